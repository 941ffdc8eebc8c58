// The LI-1 triangle list: independent triangles, a strip, a star, or a list in which each vertex
// says how it continues the triangles before it. Facet i belongs to triangle i.
//
// Nothing is transformed here. Every kind is cut into strips and stars, and an independent triangle
// is a star of three points.
#include <optional>

#include "common/Failure.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/FaceTextures.h"
#include "surf3d/SideTest.h"
#include "surf3d/TriangleRoad.h"
#include "surf3d/TriangleRuns.h"
#include "vek/ModelClip.h"
#include "vek/Normals.h"

namespace {

namespace triangle_flag = vek::triangle_flag;
namespace vertex_flag = vek::vertex_flag;
using swp::kTrianglePoints;
using swp::ScopedValue;

constexpr const char* kFile = "Swp3dLi1Tlist";
constexpr const char* kNoFlagWords = "di-175";
constexpr swp::ReportSite kFlagWordsSite{kFile, 273}, kNormalsSite{kFile, 746};
constexpr swp::TriangleSites kStarSites{kFile, 1020, 1046, 1108};

constexpr uint32_t withBits(uint32_t flags, uint32_t mask, uint32_t bits) {
  return (flags & ~mask) | bits;
}

// Consecutive triangles of a flagged list that one renderer can draw.
struct FlaggedRun {
  uint32_t kind = triangle_flag::kIndependent;
  uint32_t firstPoint = 0, firstFacet = 0, triangles = 0;
  bool reversed = false;      // its first triangle winds the other way
  bool followsStrip = false;  // a star, about the point before its first

  uint32_t end() const { return triangles == 0 ? 0 : firstPoint + triangles + 2; }
};

// The kind of run that a vertex continues; Independent when it starts a new triangle.
uint32_t continuationAt(const Veki_point_list& points, uint32_t index) {
  switch (index < points.numPts ? points.flags[index] & vertex_flag::kClassMask : 0) {
    case vertex_flag::kStrip: return triangle_flag::kStrip;
    case vertex_flag::kStar: return triangle_flag::kStar;
    default: return triangle_flag::kIndependent;
  }
}

// A strip continues from the last edge of a star, and a star from the far edge of a strip. The run
// after an empty one is the first.
std::optional<FlaggedRun> runAfter(const FlaggedRun& last, const Veki_point_list& points) {
  const uint32_t next = last.end();
  FlaggedRun run{.firstFacet = last.firstFacet + last.triangles, .triangles = 1};
  if (next > 0) run.kind = continuationAt(points, next);

  if (run.kind == triangle_flag::kIndependent) {
    if (points.numPts - next < kTrianglePoints) return std::nullopt;
    run.kind = continuationAt(points, next + kTrianglePoints);
    run.firstPoint = next;
    run.reversed = points.flags[next] & vertex_flag::kReversed;
  } else {
    run.firstPoint = next - 2;
    run.followsStrip = run.kind == triangle_flag::kStar;
    run.reversed = last.reversed != (!run.followsStrip || last.triangles % 2 == 0);
  }
  while (run.kind != triangle_flag::kIndependent && continuationAt(points, run.end()) == run.kind) {
    ++run.triangles;
  }
  return run;
}

// The current level holds the star, and `list` the points that it is part of. Its first spoke has
// been drawn with the strip.
void renderStarAfterStrip(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, Veki_point_list list,
                          const FlaggedRun& run, std::vector<uint32_t>& words, int tableSelector) {
  Veki_point_list& star = *primitive.getCurrentLevelData()->ptLists;
  words.resize(star.numPts);
  for (size_t i = 0; i < words.size(); ++i) words[i] = star.flags[i];
  words[1] = vertex_flag::kInternal;
  star.flags = words.data();

  list.advance(run.firstPoint - 1);
  pipeline.renderTriangleStar(&primitive, &list, tableSelector);
}

void handOnModelClipped(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, Vek_facet_list* facets,
                        Vek_pt_list* points, uint32_t flags, const VekOpTable3d& table) {
  vek::OwnedLists whole, kept;
  VekiUtGetTriStrips(facets, points, flags, &whole);
  const std::span strips = whole.lists();
  const std::span stripFacets = whole.facetLists();

  const uint32_t allEdges = flags & triangle_flag::kAllEdges;
  const ScopedValue once(VekSwpCtx3dDef::tlist_do_mclip, false);
  const ScopedValue edges(pipeline.ctx->stripEdgeFlags, allEdges != 0);
  for (size_t i = 0; i < strips.size(); ++i) {
    primitive.setApiData(1, 0, allEdges, nullptr, &strips[i], &stripFacets[i]);
    VekiUtPdModelClipTstrip(pipeline.ctx, pipeline.viewGroup, &primitive, &kept);
    const std::span pieces = kept.lists();
    const std::span pieceFacets = kept.facetLists();
    for (size_t j = 0; j < pieces.size(); ++j)
      table.li1TriangleStrip(&pieceFacets[j], &pieces[j], 0);
  }
}

// A device whose strip entry leads back to the triangle list must not be handed the strip again.
void handOnStrip(VekSwpCtx3dDef& pipeline, Vek_facet_list* facets, Vek_pt_list* points,
                 uint32_t flags, int tableSelector) {
  const ScopedValue edges(pipeline.ctx->stripEdgeFlags, (flags & triangle_flag::kAllEdges) != 0);
  if (std::exchange(VekSwpCtx3dDef::tlist_called_di, true)) {
    pipeline.li1TriangleStrip(facets, points, tableSelector);
  } else {
    pipeline.dpCtx->table(tableSelector).li1TriangleStrip(facets, points, 0);
  }
  VekSwpCtx3dDef::tlist_called_di = false;
}

}  // namespace

void VekSwpCtx3dDef::li1TriangleList(Vek_facet_list* facets, Vek_pt_list* points,
                                     unsigned long flags, int tableSelector) {
  using namespace vek::triangle_flag;
  if (!points) return;
  const auto word = static_cast<uint32_t>(flags);
  const uint32_t kind = word & kKindMask;
  if (kind == kFlagged && !points->ptType.hasFlag()) {
    return swp::reportError(*ctx, kFlagWordsSite, kNoFlagWords);
  }
  if (points->numPts < kTrianglePoints) return;

  swp::whileMemoryLasts([&] {
    const VekOpTable3d& table = dpCtx->table(tableSelector);
    const auto resend = [&](Vek_pt_list* textured) {
      table.li1TriangleList(facets, textured, flags, 0);
    };
    if (swp::resendWithVertexTexels(*this, 1, points, resend)) return;

    static VekPrimData filePrimData;
    if (tlist_do_mclip && ctx->modelClipPlaneCount > 0) {
      return handOnModelClipped(*this, filePrimData, facets, points, word, table);
    }
    if (kind == kStrip) return handOnStrip(*this, facets, points, word, tableSelector);

    filePrimData.setApiData(1, 0, word, nullptr, points, facets);
    if (kind == kFlagged) return renderPerVertexTriangles(&filePrimData, tableSelector);
    filePrimData.apiFlags = withBits(word, kOrientationMask, kOrientationByContext);
    kind == kStar ? renderTriangleStar(&filePrimData, nullptr, tableSelector)
                  : renderIndepTriangles(&filePrimData, tableSelector);
  });
}

bool VekSwpCtx3dDef::renderTriangleStar(VekPrimData* primitive, const Veki_point_list* center,
                                        int tableSelector) {
  return swp::renderTriangles<swp::TriangleRoute::Star>(*this, kStarSites, *primitive, center,
                                                        tableSelector);
}

bool VekSwpCtx3dDef::renderIndepTriangles(VekPrimData* primitive, int tableSelector) {
  const swp::LevelScope levels(*primitive);
  VekLevel& triangle = *primitive->newLevel(true);
  Veki_point_list& corners = *triangle.ptLists;
  const uint32_t count = corners.numPts / kTrianglePoints;

  std::vector<Vek_pt_f3d> normals;
  if (swp::sidesMatter(*ctx) && !triangle.facets.hasNormals()) {
    if (!swp::reportingOutOfMemory(*ctx, kNormalsSite, [&] { normals.resize(count); }))
      return false;
    // The star takes these for given normals, and turns them back under `reverseNormals`.
    if (!VekiUtPdComputeIndepTriFnPl(ctx->geomNormal != ctx->reverseNormals, /*normalize=*/true,
                                     &corners, primitive->apiFlags, normals.data())) {
      return false;
    }
    triangle.facets.normals = normals.data();
    triangle.facets.flags |= Veki_facet_list::kNormals;
  }

  corners.numPts = kTrianglePoints;
  for (uint32_t i = 0; i < count; ++i) {
    renderTriangleStar(primitive, nullptr, tableSelector);
    corners.advance(kTrianglePoints);
    triangle.facets.advance(1);
  }
  return true;
}

void VekSwpCtx3dDef::renderPerVertexTriangles(VekPrimData* primitive, int tableSelector) {
  using namespace vek::triangle_flag;
  const VekLevel& given = *primitive->getCurrentLevelData();
  const Veki_swp_tri_info list{*given.ptLists, given.facets};
  const bool generalStrips = swp::needsGeneralPath(*ctx, given);

  uint32_t& flags = primitive->apiFlags;
  const ScopedValue givenFlags(flags, flags);
  const ScopedValue edges(ctx->stripEdgeFlags, (flags & kAllEdges) != 0);
  const swp::AttrScope winding(ctx, vekGeomNormalAttr);
  const swp::LevelScope levels(*primitive);
  VekLevel& level = *primitive->newLevel(true);
  std::vector<uint32_t> starFlagWords;

  for (auto run = runAfter({}, list.ptList); run; run = runAfter(*run, list.ptList)) {
    *level.ptLists = swp::partOf(list, run->firstPoint, run->triangles).ptList;
    level.facets = swp::partOf(list, run->firstFacet, run->triangles).facets;
    flags = withBits(flags, kKindMask, run->kind);
    if (!list.facets.hasNormals()) {
      const bool reversed = run->reversed != winding.saved();
      winding.set(reversed);
      flags =
          withBits(flags, kOrientationMask, reversed ? kOrientationReversed : kOrientationForward);
    }

    if (run->kind == kIndependent) {
      renderIndepTriangles(primitive, tableSelector);
    } else if (run->kind == kStrip) {
      generalStrips ? renderTriangleStripGen(primitive, tableSelector)
                    : renderTriangleStripFast(primitive, tableSelector);
    } else if (run->followsStrip) {
      renderStarAfterStrip(*this, *primitive, list.ptList, *run, starFlagWords, tableSelector);
    } else {
      renderTriangleStar(primitive, nullptr, tableSelector);
    }
  }
}
