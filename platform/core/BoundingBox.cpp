// A box is judged by its eight corners: it is outside when all of them are beyond one plane.
#include "vek/BoundingBox.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vek/Vector.h"

namespace {

using Corners = std::array<Vek_pt_d3d, 8>;

// Bit 0 of the index picks x, bit 1 y and bit 2 z, and a set bit takes the maximum: corner 5 is
// (xmax, ymin, zmax).
Corners cornersOf(const Vek_bounds_f3d& box) {
  Corners corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    corners[i] = {i & 1 ? box.xmax : box.xmin, i & 2 ? box.ymax : box.ymin,
                  i & 4 ? box.zmax : box.zmin};
  }
  return corners;
}

// `planes` has a bit for each bound of `clip`, in their order.
uint32_t viewStatus(const VekContext& context, const Corners& corners, const vek::Matrix& toDevice,
                    const Vek_bounds_d3d& clip, uint32_t planes) {
  // Here k / 2 is the axis and k % 2 tells the upper bound from the lower. Bit k of `planes`
  // stands for entry k, so this order must not change.
  const double bounds[] = {clip.xmin, clip.xmax, clip.ymin, clip.ymax, clip.zmin, clip.zmax};
  Vek_bounds_d2d extent{INFINITY, -INFINITY, INFINITY, -INFINITY};
  for (const Vek_pt_d3d& corner : corners) {
    const vek::Row p = vek::Row{corner.x, corner.y, corner.z, 1} * toDevice;
    const double w = p[3];
    // Written so that a w that is not a number also ends the test.
    if (!(w > 0)) return 0;  // the image of such a box is not bounded by its corners
    for (size_t k = 0; k < std::size(bounds); ++k) {
      // Scaling the bound by w saves a division and, with w above 0, keeps the sign. For an upper
      // bound of 100, w = 2 and p = 250, beyond is 250 - 200 = 50, so the corner is outside.
      const double beyond = (p[k / 2] - bounds[k] * w) * (k % 2 ? 1 : -1);
      // One corner on or within a plane clears its bit for good, so a bit that survives the loop
      // had all eight corners beyond it.
      if (!(beyond > 0)) planes &= ~(1u << k);
    }
    extent = {std::min(extent.xmin, p[0] / w), std::max(extent.xmax, p[0] / w),
              std::min(extent.ymin, p[1] / w), std::max(extent.ymax, p[1] / w)};
  }
  if (planes != 0) return Vek_bbox::kOutsideView;
  const double size = std::max(extent.xmax - extent.xmin, extent.ymax - extent.ymin);
  // The longer side decides, so a long thin box is still drawn. A threshold of 0 or less turns the
  // test off.
  return context.bboxThreshold > 0 && size < context.bboxThreshold ? Vek_bbox::kTooSmall : 0u;
}

uint32_t modelClipStatus(const Corners& corners, std::span<const Veki_plane> planes) {
  // Holds for an empty list of planes too. Once cleared it stays cleared, but the loop goes on,
  // since a later plane may still cut all the corners.
  uint32_t status = Vek_bbox::kInsideModelClip;
  for (const Veki_plane& plane : planes) {
    const auto isCut = [&](const Vek_pt_d3d& p) {
      return vek::dot(p - plane.point, plane.normal) < 0;
    };
    if (std::ranges::all_of(corners, isCut)) return Vek_bbox::kOutsideModelClip;
    if (std::ranges::any_of(corners, isCut)) status = 0;
  }
  return status;
}

}  // namespace

uint32_t VekiUt2dCheckBbox(VekContext2d* context, Vek_bbox_primitive, const Vek_bbox* bbox,
                           VekViewGrp2dItf* view) {
  if (bbox->type == Vek_bbox::Type::Status) return bbox->status;
  const Vek_bounds_d2d clip = view->getDcClipBounds();
  return viewStatus(*context, cornersOf(bbox->box), view->getDvmTrans()->matrix(),
                    {clip.xmin, clip.xmax, clip.ymin, clip.ymax}, view->getClipPlaneMask());
}

uint32_t VekiUt3dCheckBbox(VekContext3d* context, Vek_bbox_primitive, const Vek_bbox* bbox,
                           VekViewGrp3dItf* view) {
  if (bbox->type == Vek_bbox::Type::Status) return bbox->status;
  const Corners corners = cornersOf(bbox->box);
  // The two results are independent bits: the model clip test uses the untransformed corners, so
  // it counts even where viewStatus gave up with 0.
  return viewStatus(*context, corners, view->getDvmTrans()->matrix(), view->getDcClipBounds(),
                    view->getClipPlaneMask()) |
         modelClipStatus(corners, view->activeModelClipPlanes());
}

uint32_t vek_context_check_bbox(VekContext* context, Vek_bbox_primitive primitive,
                                const Vek_bbox* bbox) {
  // No box means no finding, the same answer as for a box that is merely in view.
  if (!bbox) return 0;
  if (context->dimension == vek::Dimension::Two) {
    auto* flat = static_cast<VekContext2d*>(context);
    return VekiUt2dCheckBbox(flat, primitive, bbox, &flat->viewGroup);
  }
  auto* solid = static_cast<VekContext3d*>(context);
  return VekiUt3dCheckBbox(solid, primitive, bbox, &solid->viewGroup);
}
