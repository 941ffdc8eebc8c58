// Whether a 2D primitive touches the pick aperture.
//
// Points, polylines and polygons are tested in device pixels against the aperture truncated to
// whole pixels, borders included; circles in model coordinates. A test that hits records the hit,
// once, and returns 1.
#include <algorithm>
#include <span>

#include "common/Picking.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"
#include "vek/Saturate.h"

namespace {

using namespace vek::clip_plane;
using swp::outcodeOf;
using vek::InteriorStyle;

constexpr uint32_t kInside = 0;  // as an outcode

Vek_bounds_i2d truncated(const Vek_bounds_d2d& box) {
  return {vek::saturate(box.xmin), vek::saturate(box.xmax), vek::saturate(box.ymin),
          vek::saturate(box.ymax)};
}

// Moves `to` toward `from` onto the box, at most once in x and once in y.
bool segmentMeets(Vek_pt_i2d from, Vek_pt_i2d to, const Vek_bounds_i2d& box) {
  uint32_t outcode = outcodeOf(to, box);
  if (outcode & outcodeOf(from, box)) return false;

  const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
  const auto outcodeAt = [&box](double x, double y) {
    return outcodeOf(Vek_pt_f2d{static_cast<float>(x), static_cast<float>(y)}, box);
  };
  if (outcode & (kXmin | kXmax)) {
    const double x = outcode & kXmin ? box.xmin : box.xmax;
    outcode = outcodeAt(x, to.y + (x - to.x) * dy / dx);
  }
  if (outcode & (kYmin | kYmax)) {
    const double y = outcode & kYmin ? box.ymin : box.ymax;
    outcode = outcodeAt(to.x + (y - to.y) * dx / dy, y);
  }
  return outcode == kInside;
}

bool polylineMeets(const Veki_point_list& list, bool closed, const Vek_bounds_i2d& box) {
  if (list.numPts == 0) return false;
  const auto points = list.coords.as<Vek_pt_i2d>();
  if (outcodeOf(points[0], box) == kInside) return true;
  for (uint32_t i = 1; i < list.numPts; ++i) {
    if (segmentMeets(points[i - 1], points[i], box)) return true;
  }
  return closed && segmentMeets(points[list.numPts - 1], points[0], box);
}

bool liesOutside(const Vek_bounds_d2d& aperture, const Vek_bounds_d2d& clip) {
  const auto single = [](double bound) { return double{static_cast<float>(bound)}; };
  return aperture.xmin > single(clip.xmax) || aperture.xmax < single(clip.xmin) ||
         aperture.ymin > single(clip.ymax) || aperture.ymax < single(clip.ymin);
}

// Whether a contour that does not touch the box winds around it.
bool encloses(const Veki_point_list& contour, const Vek_bounds_i2d& box) {
  const double x = (double(box.xmin) + box.xmax) / 2, y = (double(box.ymin) + box.ymax) / 2;
  const auto points = contour.coords.as<Vek_pt_i2d>();
  int64_t winding = 0;
  for (uint32_t i = 0, previous = contour.numPts - 1; i < contour.numPts; previous = i++) {
    const Vek_pt_i2d p = points[previous], q = points[i];
    if ((p.y <= y) == (q.y <= y)) continue;
    const bool downward = q.y > p.y;
    const bool clockwise = (p.x - x) * (q.y - y) > (q.x - x) * (p.y - y);
    if (clockwise == downward) winding += downward ? 1 : -1;  // it passes on the right
  }
  return winding != 0;
}

bool isFilled(InteriorStyle style) {
  return style != InteriorStyle::Hollow && style != InteriorStyle::Empty;
}

// The aperture's corners, seen from a circle's centre.
class Quadrilateral {
 public:
  static constexpr int kCorners = 4;

  Quadrilateral(const Vek_pt_f2d* corners, const Vek_pt_flag_f2d& center) {
    for (int k = 0; k < kCorners; ++k) {
      corners_[k] = {corners[k].x - center.x, corners[k].y - center.y};
    }
  }

  int cornersWithin(float radius) const {
    return countSides([radius](Vek_pt_f2d a, Vek_pt_f2d) { return isWithin(a, radius); });
  }

  bool hasSideWithin(float radius) const {
    return countSides([radius](Vek_pt_f2d a, Vek_pt_f2d b) {
             const float dx = b.x - a.x, dy = b.y - a.y;
             const float t = -(a.x * dx + a.y * dy) / (dx * dx + dy * dy);
             return t > 0 && t < 1 && isWithin({a.x + t * dx, a.y + t * dy}, radius);
           }) > 0;
  }

  // An aperture without area is in line with centres far from it, which its box tells apart.
  bool holdsCenter() const {
    if (!straddles(&Vek_pt_f2d::x) || !straddles(&Vek_pt_f2d::y)) return false;
    return countSides([](Vek_pt_f2d a, Vek_pt_f2d b) { return cross(a, b) >= 0; }) == kCorners ||
           countSides([](Vek_pt_f2d a, Vek_pt_f2d b) { return cross(a, b) < 0; }) == kCorners;
  }

 private:
  static bool isWithin(Vek_pt_f2d p, float radius) {
    return p.x * p.x + p.y * p.y <= radius * radius;
  }
  static float cross(Vek_pt_f2d a, Vek_pt_f2d b) { return a.x * b.y - b.x * a.y; }

  bool straddles(float Vek_pt_f2d::*axis) const {
    const auto [low, high] = std::ranges::minmax(corners_, {}, axis);
    return low.*axis <= 0 && high.*axis >= 0;
  }

  template <class Test>
  int countSides(Test test) const {
    int count = 0;
    for (int k = 0; k < kCorners; ++k) count += test(corners_[k], corners_[(k + 1) % kCorners]);
    return count;
  }

  std::array<Vek_pt_f2d, kCorners> corners_;
};

bool circleMeets(const Quadrilateral& aperture, float radius, bool filled) {
  const int within = aperture.cornersWithin(radius);
  if (within == 0) return aperture.holdsCenter() || aperture.hasSideWithin(radius);
  return within < Quadrilateral::kCorners || filled || aperture.holdsCenter();
}

int recordIf(bool hit, VekContext2d& context) {
  if (hit) swp::recordPick(context, context.dpCtx->opTable);
  return hit;
}

}  // namespace

int VekSwpCtx2dDef::pickMarker(Veki_point_list* points) {
  const Vek_bounds_i2d box = truncated(ctx->pickAperture);
  bool hit = false;
  for (uint32_t i = 0; i < points->numPts && !hit; ++i) {
    hit = outcodeOf(points->point<Vek_pt_i2d>(i), box) == kInside;
  }
  return recordIf(hit, *ctx);
}

int VekSwpCtx2dDef::pickPolyline(Veki_point_list* points, int closed) {
  return recordIf(polylineMeets(*points, closed, truncated(ctx->pickAperture)), *ctx);
}

// The interior counts by the parity of contours, whatever the fill rule.
int VekSwpCtx2dDef::pickPolygon(unsigned long numContours, Veki_point_list* lists) {
  if (liesOutside(ctx->pickAperture, viewGroup->getDcClipBounds())) return 0;
  const std::span contours(lists, numContours);
  for (Veki_point_list& contour : contours) {
    if (pickPolyline(&contour, /*closed=*/1)) return 1;
  }
  if (ctx->pickVisibleOnly && !isFilled(ctx->surfFrontAttr.interiorStyle)) return 0;

  const Vek_bounds_i2d box = truncated(ctx->pickAperture);
  const auto enclosing = std::ranges::count_if(
      contours, [&box](const Veki_point_list& contour) { return encloses(contour, box); });
  return recordIf(enclosing % 2 == 1, *ctx);
}

// The centre's flag word says whether the circle has an edge.
int VekSwpCtx2dDef::pickCircle(Vek_pt_f2d* corners, Vek_pt_flag_f2d& center, float radius) {
  const InteriorStyle style = ctx->surfFrontAttr.interiorStyle;
  const bool hasEdge = ctx->surfEdgeFlag && center.flag != 0;
  if (style == InteriorStyle::Empty && !hasEdge) return 0;
  return recordIf(circleMeets(Quadrilateral(corners, center), radius, isFilled(style)), *ctx);
}
