// Lighting and depth cue of one piece of a strip or star, into buffers that hold one batch.
//
// Lit per vertex, the result belongs to the points, and lit per facet to the facets; the other of
// the two then has no colours.
#include "surf3d/TriangleShading.h"

#include <array>

#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/SurfaceDepthCue.h"
#include "surf3d/SurfaceLighting.h"
#include "surf3d/TriangleRuns.h"
#include "vek/Vector.h"

namespace {

using Piece = Veki_swp_tri_info;
using Side = Veki_surf_attr_3d;
using swp::isLitPerVertex;
using swp::LightSources;

using BatchColors = std::array<Vek_color, swp::kStripBatch>;
// A lit piece points into these buffers instead of owning its colours. Lighting the next piece
// overwrites them, so a piece must be used up before another is lit.
BatchColors litColors, firstComponents, secondComponents;
// Cueing writes to buffers of its own because the list being cued may still have its colours in
// litColors.
BatchColors cuedColors, cuedEdgeColors, cuedSecondEdgeColors;

uint32_t resultCount(const Side& side, const Piece& piece) {
  // A strip piece of 6 points gives 6 results per vertex but 4 per facet. The count never exceeds
  // the number of points, so a piece within one batch fits the buffers.
  return isLitPerVertex(side) ? piece.ptList.numPts : swp::trianglesOf(piece);
}

bool isLitFromOneVertexNormal(const VekSwpCtx3dDef& pipeline, const Side& side,
                              const Piece& piece) {
  return pipeline.li1SelectNormal(piece.ptList.ptType, side.isFront) == swp::NormalSource::OnePoint;
}

// A facet of a star is lit at its first rim point, with what the centre has of colour and normal.
LightSources starSources(const VekSwpCtx3dDef& pipeline, const Side& side, const Piece& star) {
  LightSources sources = swp::lightSourcesOf(pipeline, side, star.ptList, star.facets);
  // Lit per vertex, result i belongs to point i, the centre included, so nothing is shifted.
  if (isLitPerVertex(side)) return sources;
  // Point 0 is the centre, so facet i is lit at point i + 1, the same point at which its side was
  // tested.
  sources.points += 1;
  if (swp::takesFirstPointColor(pipeline, side, star.ptList, star.facets)) {
    // Every facet then reads the centre's colour; plain indexing would move on to the rim's
    // colours. Colours that come from the facets keep their index.
    sources.colors = sources.colors.repeating();
  }
  if (isLitFromOneVertexNormal(pipeline, side, star)) sources.normals = sources.normals.repeating();
  return sources;
}

void useLitColors(const Side& side, Piece& piece) {
  const bool perVertex = isLitPerVertex(side);
  // Lit per facet, the points must stop claiming colours, or their unlit ones would compete with
  // the lit facet colours.
  piece.ptList.ptType = piece.ptList.ptType.with(Vek_pt_type::kColor, perVertex);
  if (perVertex) {
    piece.ptList.colors = litColors.data();
    piece.ptList.compFlags |= Veki_point_list::kColors;
    // Only the colour flag goes here, so the facets keep their other data. The assignment in the
    // other branch drops every flag but colour.
    piece.facets.flags &= ~Veki_facet_list::kColors;
  } else {
    piece.facets.colors = litColors.data();
    piece.facets.flags = Veki_facet_list::kColors;
  }
}

void addLightComponents(const VekSwpCtx3dDef& pipeline, const Side& side,
                        const LightSources& sources, Piece& piece) {
  // `side` holds the attributes that draw, whereas piece.side is the side seen, so it must be set
  // before this call. When no components are produced, the piece stays as it was.
  if (!swp::lightComponents(pipeline, side, piece.side->isFront, sources, resultCount(side, piece),
                            firstComponents.data(), secondComponents.data())) {
    return;
  }
  if (isLitPerVertex(side)) {
    piece.ptList.lightComp1 = firstComponents.data();
    piece.ptList.lightComp2 = secondComponents.data();
    piece.ptList.hasLightComps = true;
  } else {
    piece.facets.lightColors1 = firstComponents.data();
    piece.facets.lightColors2 = secondComponents.data();
    piece.facets.hasLightColors = true;
  }
}

}  // namespace

// Of all roads only this one reverses the vertex normal with which a facet is lit.
void VekSwpCtx3dDef::lightTstrip(const swp::SurfaceLighting& lighting, const Side& side,
                                 Piece& piece) const {
  LightSources sources = swp::lightSourcesOf(*this, side, piece.ptList, piece.facets);
  // Or-ing keeps a reversal that the sources already ask for.
  sources.reversed |= ctx->reverseNormals && isLitFromOneVertexNormal(*this, side, piece);
  lighting.light(side, piece.side->isFront, sources, resultCount(side, piece), litColors.data());
  // This replaces the colours and flags from which the sources were taken, so it has to come after
  // the lighting.
  useLitColors(side, piece);
}

void VekSwpCtx3dDef::lightTstar(const Side& side, Piece& piece) const {
  const auto light = ctx->device->isRgb() ? VekiUtCalcLightingRgb : VekiUtCalcLightingIndex;
  const LightSources sources = starSources(*this, side, piece);
  for (uint32_t i = 0, count = resultCount(side, piece); i < count; ++i) {
    // The normal is negated in a local copy, so the caller's data stays unchanged and the next
    // piece finds it as it was.
    const Vek_pt_f3d normal = sources.reversed ? -sources.normals[i] : sources.normals[i];
    light(ctx, viewGroup, &sources.colors[i], &normal, &sources.points[i], &side,
          piece.side->isFront, &litColors[i]);
  }
  useLitColors(side, piece);
}

void VekSwpCtx3dDef::calcLightTstripComp(const Side& side, Piece& piece) const {
  addLightComponents(*this, side, swp::lightSourcesOf(*this, side, piece.ptList, piece.facets),
                     piece);
}

void VekSwpCtx3dDef::calcLightTstarComp(const Side& side, Piece& piece) const {
  // Sharing starSources with lightTstar keeps the components at the same rim points and normals as
  // the lit colours.
  addLightComponents(*this, side, starSources(*this, side, piece), piece);
}

void veki_swp_depth_cue_tstrip(VekContext3d* ctx, VekViewGrp3dItf* view, const Side& side,
                               Veki_point_list& list, const Veki_facet_list& facets,
                               swp::DeviceShape shape, bool textured,
                               const std::optional<Veki_lead_point>& ownPoint) {
  const swp::SurfaceCuer cuer(ctx, view, side, list.ptType, facets, textured);
  const swp::SurfaceCuer::Room room{cuedColors.data(), cuedEdgeColors.data(),
                                    cuedSecondEdgeColors.data()};
  // A polygon is cued as one piece, any other shape triangle by triangle. The facets are read
  // only, so the outcome reaches the caller through `list`, which must be drawn before the next
  // piece reuses the room.
  if (shape == swp::DeviceShape::Polygon) return cuer.cuePiece(list, room, ownPoint);
  cuer.cueTriangles(list, room, ownPoint);
}
