// One 2D polygon of any number of contours, from model coordinates to LI-2 or the pick test.
//
// Each contour is kept whole, clipped or dropped on its own, and every vertex that goes on has a
// flag word.
#include "common/Failure.h"
#include "common/Scopes.h"
#include "pipelib/ClippedPolygon.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"

using swp::ClipStatus;

namespace {

using Pipeline = VekSwpCtx2dDef;

template <class Point>
ClipStatus transformPolygon(const swp::DeviceMap& map, Veki_point_list& in, Veki_point_list& out) {
  // The points are written straight into `out`, which must already have room for `in.numPts` of
  // them.
  const ClipStatus status =
      swp::transformContour<Point>(map, in, in.numPts, out.coords.as<Vek_pt_i2d>());
  // The count is set only for a contour that is wholly inside. Otherwise it stays at the 0 the
  // caller put there, which is how toDevice recognises a contour that left nothing.
  if (status == ClipStatus::Inside) out.numPts = in.numPts;
  return status;
}

// Picks the transform by point type and by whether the points carry a flag word. The result is a
// pointer to member and needs a pipeline object to be called on.
Pipeline::Transform Pipeline::*variantFor(Vek_pt_type type) {
  if (type.hasFlag()) {
    return swp::byPointType(type, &Pipeline::transformPgonI2dFlag,
                            &Pipeline::transformPgonI2dFlagUseW, &Pipeline::transformPgonF2dFlag,
                            &Pipeline::transformPgonF2dFlagUseW);
  }
  return swp::byPointType(type, &Pipeline::transformPgonI2d, &Pipeline::transformPgonI2dUseW,
                          &Pipeline::transformPgonF2d, &Pipeline::transformPgonF2dUseW);
}

// Used for contours that are kept whole, so input and output points match one to one. Points
// without a flag word of their own get kEdge, which makes each side of the contour an edge.
void fillPgonEdgeFlags(const Veki_point_list& in, Veki_point_list& out) {
  for (uint32_t i = 0; i < in.numPts; ++i)
    out.flags[i] = in.ptType.hasFlag() ? in.flags[i] : vek::vertex_flag::kEdge;
}

// What is left of the contours.
struct DeviceContours {
  uint32_t kept = 0;  // the first lists of the level
  bool crossed = false;
};

// Fills the first lists of `device` with what is left of the contours.
DeviceContours toDevice(Pipeline& pipeline, std::span<Veki_point_list> contours,
                        Veki_point_list* device, swp::ContourStorage* storage) {
  // The first contour decides the transform for all of them, so the contours must share one point
  // type and there must be at least one. li1Polygon returns early on zero lists for that reason.
  const auto transform = variantFor(contours[0].ptType);
  DeviceContours result;
  for (Veki_point_list& contour : contours) {
    // The output list is numbered by what has been kept, not by the input contour. With contours
    // inside, outside, inside, the first fills list 0, the second tries list 1 and leaves it
    // empty, and the third takes list 1 again, so `kept` ends at 2 without a gap.
    Veki_point_list& out = device[result.kept];
    out.numPts = 0;
    storage[result.kept].provide(out, contour.numPts);
    switch ((pipeline.*transform)(&contour, &out)) {
      case ClipStatus::Inside: fillPgonEdgeFlags(contour, out); break;
      case ClipStatus::Crossing:
        // Clipping starts again from the model contour, and uses the same storage entry that was
        // provided for this output list.
        pipeline.clipPolygon(&contour, &out, storage[result.kept]);
        result.crossed = true;
        break;
      case ClipStatus::Outside: break;
    }
    // Moves on only if something is left, so a contour that was clipped to nothing also gives its
    // list and storage to the next one.
    result.kept += out.numPts > 0;
  }
  return result;
}

}  // namespace

ClipStatus VekSwpCtx2dDef::transformPgonI2d(Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_i2d>(swp::polygonMap(*viewGroup, *ctx), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPgonI2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_i2h>(swp::polygonMap(*viewGroup, *ctx), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPgonF2d(Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_f2d>(swp::polygonMap(*viewGroup, *ctx), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPgonF2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_f2h>(swp::polygonMap(*viewGroup, *ctx), *in, *out);
}

// A flag word lies behind the coordinates, and is copied once the contour is known to be whole.
ClipStatus VekSwpCtx2dDef::transformPgonI2dFlag(Veki_point_list* in, Veki_point_list* out) {
  return transformPgonI2d(in, out);
}

ClipStatus VekSwpCtx2dDef::transformPgonI2dFlagUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPgonI2dUseW(in, out);
}

ClipStatus VekSwpCtx2dDef::transformPgonF2dFlag(Veki_point_list* in, Veki_point_list* out) {
  return transformPgonF2d(in, out);
}

ClipStatus VekSwpCtx2dDef::transformPgonF2dFlagUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPgonF2dUseW(in, out);
}

void VekSwpCtx2dDef::li1Polygon(Vek_facet_type facetType, Vek_facet* facet, Vek_bbox* bbox,
                                unsigned long numLists, Vek_pt_list* lists, int tableSelector) {
  // Both statics are shared by every pipeline object and keep their contents between calls, so one
  // call must be finished before another begins.
  static VekPrimData filePrimData;
  static swp::ContourStorage forOneContour;
  if (numLists == 0) return;
  swp::reportingOutOfMemory(*ctx, {"Swp2dLi1Pgon", __LINE__}, [&] {
    Vek_facet_list facets{facetType, 1, facet};
    filePrimData.setApiData(numLists, 0, 0, bbox, lists, &facets);
    const swp::LevelScope levels(filePrimData);
    const std::span contours = filePrimData.getCurrentLevelData()->lists();
    VekLevel& device = *filePrimData.newLevel(true);

    // The device lists point into this storage, so it has to outlive the pick or hand-over below.
    // A single contour uses the static storage instead and needs no vector here.
    std::vector<swp::ContourStorage> forSeveral(numLists > 1 ? numLists : 0);
    // Can be run repeatedly: each run reads the model contours afresh, refills the device lists
    // from the start and sets their number again. The hand-over in parts relies on this.
    const auto clip = [&] {
      const DeviceContours left = toDevice(*this, contours, device.ptLists,
                                           numLists > 1 ? forSeveral.data() : &forOneContour);
      device.numPtLists = left.kept;
      return left;
    };
    const DeviceContours left = clip();
    // A pick tests the clipped device contours and hands nothing to LI-2.
    if (ctx->pickMode) {
      if (left.kept > 0) pickPolygon(device.numPtLists, device.ptLists);
      return;
    }
    const auto handOver = [&] { dpCtx->table(tableSelector).li2GeneralPolygon(&filePrimData, 0); };
    // Only a polygon with a crossing contour goes this way, and it does so even if the first clip
    // left nothing; `left.kept > 0` passes that result on.
    if (left.crossed && swp::clipsApart(*ctx)) {
      swp::handOverApart(
          *ctx, left.kept > 0, [&] { return clip().kept > 0; }, handOver);
    } else if (left.kept > 0) {
      handOver();
    }
  });
}
