// The calls into the operation table, each in its coordinate system and with its stroke or edges.
#include "nurbs/driver/NurbsHandOver.h"

#include "common/ScopeExit.h"
#include "common/Scopes.h"
#include "nurbs/driver/NurbsCtx.h"
#include "vek/TexCoords.h"

namespace swp {
namespace {

// Passes polylines, triangles and meshes to the operation table of the context that the current
// adapter holds, looked up anew for each use. The draw functions set the coordinate system and
// edge state around a send, while the replay functions send with whatever the context has at that
// moment. Both end in the same calls, so a change to a send affects drawn and cached primitives
// alike.
VekSwpNurbsCtx& adapter() { return VekSwpNurbsCtx::current(); }
const VekOpTable3d& table3d() { return adapter().context3d().dpCtx->opTable; }

template <class HandOver>
void inLightingCoordinatesIf(bool in_lc, HandOver hand_over) {
  if (!in_lc) return hand_over();
  // The scope object lives until the function returns, so the hand-over runs inside it.
  const CoordSysScope lighting(adapter().view3d().viewCache, Vek_coord_sys_3d::Lighting);
  hand_over();
}

template <class Context>
void sendPolylines(Context& context, std::span<Vek_pt_list> polylines) {
  // The polyline call takes no stroke argument, so the stroke is assigned in the context
  // beforehand.
  context.assignCurStrokeAsLine();
  context.dpCtx->opTable.li1MultiPolyline(nullptr, polylines.size(), polylines.data(), 0);
}

void sendTriangles(Vek_pt_list& triangles, bool all_edges) {
  using namespace vek::triangle_flag;
  table3d().li1TriangleList(nullptr, &triangles, kFlagged | (all_edges ? kAllEdges : 0), 0);
}

// Judges by the first list alone: the span must not be empty, and 2D and 3D polylines must not be
// mixed in one call. A type other than plain Vek_pt_f2d counts as 3D.
bool areFlat(std::span<const Vek_pt_list> polylines) {
  return polylines.front().ptType == Vek_pt_f2d::kType;
}

}  // namespace

void replayPolylines(std::span<Vek_pt_list> polylines) {
  areFlat(polylines) ? sendPolylines(adapter().context2d(), polylines)
                     : sendPolylines(adapter().context3d(), polylines);
}

void replayTriangles(Vek_pt_list& triangles) { sendTriangles(triangles, false); }

void replayMesh(int columns, int rows, Vek_pt_list& mesh) {
  // The table entry takes rows before columns, the reverse of this function's own order.
  table3d().li1QuadrilateralMesh(static_cast<unsigned long>(rows),
                                 static_cast<unsigned long>(columns), nullptr, &mesh, 0);
}

void drawPolylines(std::span<Vek_pt_list> polylines, bool in_lc) {
  if (areFlat(polylines)) {
    // In 2D in_lc plays no part; the device system is set in either case.
    const CoordSysScope device(adapter().view2d().viewCache, Vek_coord_sys_2d::Device);
    sendPolylines(adapter().context2d(), polylines);
  } else {
    inLightingCoordinatesIf(in_lc, [&] { sendPolylines(adapter().context3d(), polylines); });
  }
}

void drawTriangles(Vek_pt_list& triangles, bool in_lc) {
  inLightingCoordinatesIf(in_lc, [&] { sendTriangles(triangles, adapter().do_facet_edges()); });
}

void drawMesh(int columns, int rows, Vek_pt_list& mesh, bool in_lc) {
  // The mesh call has no argument for edges, unlike the triangle call, so the choice travels
  // through the context for the length of this draw.
  const ScopedValue edges(adapter().context3d().stripEdgeFlags, adapter().do_facet_edges());
  inLightingCoordinatesIf(in_lc, [&] { replayMesh(columns, rows, mesh); });
}

const Vek_pt_list& withVertexTextures(const Vek_pt_list& vertices, vek::OwnedLists& storage) {
  const bool made =
      VekiUtTextureVertex(&adapter().context3d(), &adapter().view3d(), &vertices, &storage);
  // The result refers either to storage or to the caller's list, so both have to outlive its use.
  return made ? storage.lists().front() : vertices;
}

}  // namespace swp
