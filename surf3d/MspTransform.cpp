// The transform variants of a batch of simple polygons: one loop, for each shape and kind of point.
#include "surf3d/MspBatch.h"
#include "surf3d/SurfaceTransform.h"

namespace swp {
namespace {

// Zero is no real corner count, so it can mark the shape whose count comes from the list itself.
constexpr uint32_t kAnyCorners = 0;
constexpr uint32_t kFewestConvexPoints = 2;

// Of a triangle or quadrilateral only the first `kCorners` points count.
template <class Point, uint32_t kCorners>
ClipStatus transformPolygons(const Projector projector, const VekLevel& model, VekLevel& device,
                             uint32_t first, uint32_t end, uint32_t& start) {
  constexpr uint32_t kFewestPoints = kCorners == kAnyCorners ? kFewestConvexPoints : kCorners;
  const auto outcodeOf = [&](const swp::ClipPoint& clip) { return projector.outcodeByBits(clip); };

  // This is the result when the range is empty.
  ClipStatus status = ClipStatus::Outside;
  uint32_t accepted = 0;
  start = first;
  // Device list k must belong to position `start + k`, so polygons outside the view can be skipped
  // only before the first accepted one. From position 10, the results Outside, Inside, Inside,
  // Outside give `start` 11 and 2 lists; the caller resumes at 13 and skips that polygon as a
  // leading one.
  for (uint32_t position = first; position < end; ++position) {
    const Veki_point_list& in = model.ptLists[mspFacetSides[position].facet];
    Veki_point_list& out = device.ptLists[accepted];
    const uint32_t count = kCorners == kAnyCorners ? in.numPts : kCorners;
    // Set whatever the outcome, as the caller needs the count of a polygon that it clips. A
    // triangle list with 2 points gets 3 here, and the caller compares the two counts to notice.
    out.numPts = count;
    // A list that is too short is not read at all: a quadrilateral with 3 points counts as
    // outside.
    status = in.numPts < kFewestPoints
                 ? ClipStatus::Outside
                 : transformContour<Point>(projector, outcodeOf, in.coords.as<Point>(), count,
                                           out.coords.as<Vek_pt_f3h>().data());
    if (status == ClipStatus::Inside) {
      ++accepted;
    } else if (status == ClipStatus::Outside && accepted == 0) {
      ++start;
    } else {
      break;
    }
  }
  device.numPtLists = accepted;
  // The status is that of the last polygon looked at. With Crossing, its list is the one at
  // `accepted`, just after the filled ones.
  return status;
}

}  // namespace

ClipStatus transformMspTri3d(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                             uint32_t first, uint32_t end, uint32_t* start) {
  return transformPolygons<Vek_pt_f3d, 3>(Projector(*view), *model, *device, first, end, *start);
}

ClipStatus transformMspTri3dUseW(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                                 uint32_t first, uint32_t end, uint32_t* start) {
  return transformPolygons<Vek_pt_f3h, 3>(Projector(*view), *model, *device, first, end, *start);
}

ClipStatus transformMspQuad3d(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                              uint32_t first, uint32_t end, uint32_t* start) {
  return transformPolygons<Vek_pt_f3d, 4>(Projector(*view), *model, *device, first, end, *start);
}

ClipStatus transformMspQuad3dUseW(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                                  uint32_t first, uint32_t end, uint32_t* start) {
  return transformPolygons<Vek_pt_f3h, 4>(Projector(*view), *model, *device, first, end, *start);
}

// Up to `in.numPts` points are written for a polygon, so each slot must fit the longest one;
// convexShape takes that maximum as the slot size.
ClipStatus transformCvxMsp3d(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                             uint32_t first, uint32_t end, uint32_t* start) {
  return transformPolygons<Vek_pt_f3d, kAnyCorners>(Projector(*view), *model, *device, first, end,
                                                    *start);
}

ClipStatus transformCvxMsp3dUseW(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                                 uint32_t first, uint32_t end, uint32_t* start) {
  return transformPolygons<Vek_pt_f3h, kAnyCorners>(Projector(*view), *model, *device, first, end,
                                                    *start);
}

}  // namespace swp
