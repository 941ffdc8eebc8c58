// Face culling and face distinguishing of strips and stars: one walk along the triangles, which
// begins a new run wherever the side that is seen changes.
#include "surf3d/TriangleRuns.h"

#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/FaceTextures.h"
#include "surf3d/SideTest.h"
#include "surf3d/SurfaceLighting.h"

namespace {

using swp::SideTest;
using swp::ViewKind;
using Run = Veki_swp_tri_info;
using Side = Veki_surf_attr_3d;

// The point from which triangle 0 is looked at: in a star, the first of the rim.
enum ReferencePoint : uint32_t { kStripReference = 0, kStarReference = 1 };

// Calls visit(Veki_swp_dist_info) in order. A side that `standsAlone` gets a run for each triangle.
template <class Real, class StandsAlone, class Visit>
void forEachSideRun(const Run& whole, ReferencePoint reference, const SideTest<Real> sideOf,
                    StandsAlone standsAlone, Visit visit) {
  // The shift makes points[i] a corner of triangle i in both shapes: point i in a strip, point i +
  // 1 in a star. Without it, triangle 0 of a star would be tested at point 0, which only holds the
  // centre's place.
  const auto points = whole.ptList.coords.as<Vek_pt_f3d>() + reference;
  const auto normals = whole.facets.normals;
  // The count is unsigned and two less than the points, so a run must come with at least two
  // points; exactly two give no triangle and no visit.
  const uint32_t triangles = swp::trianglesOf(whole);
  // Each round starts where the last one ended, so the runs cover the triangles in order, without
  // gap or overlap. Seen as front, front, back, back, front, five triangles give (first, count) =
  // (0, 2), (2, 2), (4, 1).
  for (size_t first = 0, end = 0; first < triangles; first = end) {
    const bool front = sideOf.isFront(normals[first], points[first]);
    const Side* side = sideOf.side(front);
    const size_t limit = standsAlone(side) ? first + 1 : triangles;
    // Starting at first + 1 gives every run at least one triangle, so the outer loop always
    // advances. The limit is tested before the normal is read, which keeps the walk inside the
    // facets.
    for (end = first + 1; end < limit && sideOf.isFront(normals[end], points[end]) == front;) ++end;
    visit(
        Veki_swp_dist_info{static_cast<uint32_t>(first), static_cast<uint32_t>(end - first), side});
  }
}

// Keeps the runs of one side or, with null, of both.
template <class Real>
void buildRuns(const Run& whole, ReferencePoint reference, const SideTest<Real>& sideOf,
               const Side* kept, std::vector<Run>& runs) {
  runs.clear();
  forEachSideRun(
      whole, reference, sideOf, [](const Side*) { return false; },
      [&](const Veki_swp_dist_info& run) {
        // Sides are compared by address, so `kept` must be the very object that the side test
        // hands out, not a copy of it. A run of triangles 2 and 3 takes points 2 to 5 and thus
        // shares two points with each neighbour.
        if (!kept || run.side == kept) runs.push_back(swp::partOf(whole, run));
      });
}

void buildStripRuns(const VekSwpCtx3dDef& pipeline, ViewKind view, const Run& whole,
                    const Side* kept, std::vector<Run>& runs) {
  buildRuns(whole, kStripReference, SideTest<double>(*pipeline.ctx, *pipeline.viewGroup, view),
            kept, runs);
}

// `standsAlone` is asked about the attributes that draw a side.
template <class StandsAlone>
uint32_t buildPieces(const VekSwpCtx3dDef& pipeline, const Run& batch, ReferencePoint reference,
                     StandsAlone standsAlone, Veki_swp_dist_info* pieces) {
  const VekContext3d& ctx = *pipeline.ctx;
  const bool frontAlone = standsAlone(ctx.surfFrontAttrs);
  // A back face may be drawn with other attributes than its own, and those decide whether it is
  // cut up. The piece itself still records the side that was seen.
  const bool backAlone = standsAlone(*swp::drawnSide(ctx, &ctx.surfBackAttrs));
  // `pieces` needs room for one entry per triangle, because a side that stands alone fills it that
  // far: 498 for a full strip batch of 500 points, 18 for a star batch of 20.
  uint32_t count = 0;
  forEachSideRun(
      batch, reference, SideTest<float>(ctx, *pipeline.viewGroup),
      [&](const Side* seen) { return seen->isFront ? frontAlone : backAlone; },
      [&](const Veki_swp_dist_info& piece) { pieces[count++] = piece; });
  return count;
}

}  // namespace

bool swp::needsFacetDataTstrip(const VekContext3d& ctx, const Side& side, Vek_pt_type type,
                               bool facetColors) {
  using vek::ColorSource;
  const ColorSource source = side.faceAttr->colorSelector;
  // This range test relies on the order of the enumerators: whatever lies between Facet and Vertex
  // counts too.
  const bool fromFacets =
      facetColors && source >= ColorSource::Facet && source <= ColorSource::Vertex;

  switch (side.faceAttr3d->illumination) {
    case vek::Illumination::PerFacet:
      // The depth cue spreads a triangle's lit colour over its corners.
      if (ctx.depthCueMode && ctx.depthCuePerVertex) return true;
      [[fallthrough]];
    case vek::Illumination::None:
      // A flat triangle has a single colour, so even colours kept in the points can change from
      // one triangle to the next.
      return fromFacets || (source == ColorSource::Vertex && type.hasColor());
    case vek::Illumination::PerVertex:
      // Points without normals leave only the facet's normal to light with, and that belongs to
      // one triangle.
      if (!type.hasNormal()) return true;
      [[fallthrough]];
    case vek::Illumination::NoneInterpolated:
      // Colours interpolated over the points can stand in for facet colours unless the source is
      // Facet itself. With source Vertex and facet colours present, coloured points give false and
      // uncoloured points true.
      return fromFacets && (source == ColorSource::Facet || !type.hasColor());
  }
  return false;
}

bool swp::needsGeneralPath(const VekContext3d& ctx, const VekLevel& strip) {
  const auto needsFacetData = [&](const Side& side) {
    return needsFacetDataTstrip(ctx, side, strip.ptLists->ptType, strip.facets.hasColors());
  };
  const bool inBlendPass =
      ctx.blendMethod != vek::BlendMethod::ScreenDoor &&
      (ctx.blendPass == vek::BlendPass::Opaque || ctx.blendPass == vek::BlendPass::Transparent);
  // The back attributes count only while faces are distinguished; otherwise they cannot force the
  // general path.
  return ctx.silhouetteEdges || isTexturedOrTransparent(ctx) || ctx.pickMode || inBlendPass ||
         needsFacetData(ctx.surfFrontAttrs) ||
         (ctx.faceDistinguish && needsFacetData(ctx.surfBackAttrs));
}

void VekSwpCtx3dDef::faceCullTstripParallel(const Run& whole, std::vector<Run>& runs) {
  buildStripRuns(*this, ViewKind::Parallel, whole, swp::keptSide(*ctx), runs);
}

void VekSwpCtx3dDef::faceCullTstripPersp(const Run& whole, std::vector<Run>& runs) {
  buildStripRuns(*this, ViewKind::Perspective, whole, swp::keptSide(*ctx), runs);
}

// With null both sides are kept, so the runs together make up the whole strip, and front and back
// alternate from run to run.
void VekSwpCtx3dDef::faceDistTstripParallel(const Run& whole, std::vector<Run>& runs) {
  buildStripRuns(*this, ViewKind::Parallel, whole, nullptr, runs);
}

void VekSwpCtx3dDef::faceDistTstripPersp(const Run& whole, std::vector<Run>& runs) {
  buildStripRuns(*this, ViewKind::Perspective, whole, nullptr, runs);
}

// A run that starts at triangle 3 has rim point 3 as its point 0, so whoever uses the run must
// supply the centre separately.
void VekSwpCtx3dDef::faceCullTstar(const Run& whole, std::vector<Run>& runs) {
  buildRuns(whole, kStarReference, SideTest<float>(*ctx, *viewGroup), swp::keptSide(*ctx), runs);
}

// Lit per vertex, a strip is also cut up for facet colours that its side may not even ask for.
uint32_t VekSwpCtx3dDef::faceDistTstrip(const Run& batch, Veki_swp_dist_info* pieces) {
  const Vek_pt_type type = batch.ptList.ptType;
  const bool facetColors = batch.facets.hasColors();
  const auto standsAlone = [&](const Side& side) {
    return swp::needsFacetDataTstrip(*ctx, side, type, facetColors) ||
           (swp::isLitPerVertex(side) && facetColors && !type.hasColor());
  };
  return buildPieces(*this, batch, kStripReference, standsAlone, pieces);
}

uint32_t VekSwpCtx3dDef::faceDistTstar(const Run& batch, Veki_swp_dist_info* pieces) {
  const auto standsAlone = [&](const Side& side) {
    // Unlike a strip, a star is not cut up further for facet colours that its side does not use.
    return swp::needsFacetDataTlist(*ctx, side, batch);
  };
  return buildPieces(*this, batch, kStarReference, standsAlone, pieces);
}
