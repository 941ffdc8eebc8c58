// What the polygon clipper and the line clipper share.
#include "ctx3d/Swp3dClip.h"

#include <algorithm>
#include <cmath>

#include "ctx3d/Swp3dTransform.h"
#include "vek/Saturate.h"

namespace swp {

// Builds the clip box in device space, finds where an edge crosses one of its sides, and turns the
// result into a device point or colour. Points are loaded in single precision or, for exact work,
// in double. An edge's place on a side travels as two fractions, one from each end, from
// `crossingAt` to `interpolate`; `divideByW` then rounds the point and `settle` holds it to the
// bounds.
BoxBounds boundsOf(const Vek_bounds_d3d& box, double margin) {
  const auto low = [margin](double bound) { return static_cast<float>(bound - margin); };
  const auto high = [margin](double bound) { return static_cast<float>(bound + margin); };
  return {low(box.xmin),  high(box.xmax), low(box.ymin),
          high(box.ymax), low(box.zmin),  high(box.zmax)};
}

// The half pixel widens x and y only, before the rounding to float: 0 to 100 becomes -0.5 to
// 100.5, while z keeps its range.
ClipBox::ClipBox(const VekViewGrp3dItf& view, ClipReach reach)
    : clipPlaneMask(view.getClipPlaneMask()) {
  Vek_bounds_d3d box = view.getDcClipBounds();
  if (reach == ClipReach::PixelOuterSides) {
    constexpr double kHalfPixel = 0.5;
    box.xmin -= kHalfPixel;
    box.xmax += kHalfPixel;
    box.ymin -= kHalfPixel;
    box.ymax += kHalfPixel;
  }
  clipBounds = boundsOf(box);
}

EdgeFraction ClipBox::crossingAt(const ExactPoint& from, const ExactPoint& to, BoxSide side,
                                 double rounded) const {
  // Distances 3 and -1 give t = 0.75 and rest = 0.25. Each comes from its own division, since 1 -
  // t would lose digits when rest is tiny.
  const double fromDistance = distance(from, side), toDistance = distance(to, side);
  const double t = fromDistance / (fromDistance - toDistance);
  const double rest = toDistance / (toDistance - fromDistance);
  // Two zero distances give 0/0, so the caller's rounded fraction decides.
  if (std::isnan(t) || std::isnan(rest)) return {rounded, 1 - rounded};
  // Both ends on one side: distances 1 and 3 give t = -0.5, which becomes the nearer end.
  if (t < 0) return {0, 1};
  if (rest < 0) return {1, 0};
  return {t, rest};
}

std::optional<Vek_pt_f3d> ClipBox::settle(Vek_pt_f3d point) const {
  if (!isFinite(point)) return std::nullopt;
  for (BoxSide side; side.index < kBoxSides; ++side.index) {
    float& value = coordinate(point, side.axis());
    const float bound = clipBounds[side.index];
    // Rounding can leave a point just past a side; only sides enabled in the mask pull it back.
    if ((clipPlaneMask & side.bit()) && side.excludes(value - bound)) value = bound;
  }
  return point;
}

Vek_pt_f3h loadClipPoint(Vek_pt_type type, vek::Strided<void> coords, size_t index,
                         const std::array<float, 16>* matrix, bool negate) {
  const Vek_pt_f3d& xyz = coords.as<Vek_pt_f3d>()[index];
  const Vek_pt_f3h given{xyz.x, xyz.y, xyz.z, type.hasW() ? coords.as<Vek_pt_f3h>()[index].w : 1};
  if (!matrix) return given;
  const Vek_pt_f3h p = transformPoint(given, *matrix);
  // Negating all four coordinates flips the sign of w but leaves the divided point unchanged.
  return negate ? Vek_pt_f3h{-p.x, -p.y, -p.z, -p.w} : p;
}

ExactPoint loadExactPoint(Vek_pt_type type, vek::Strided<void> coords, size_t index,
                          const vek::Matrix* matrix, bool negate) {
  const Vek_pt_f3d& xyz = coords.as<Vek_pt_f3d>()[index];
  const double w = type.hasW() ? coords.as<Vek_pt_f3h>()[index].w : 1;
  if (!matrix) return {xyz.x, xyz.y, xyz.z, w};
  const double sign = negate ? -1 : 1;
  const vek::Row p = vek::Row{xyz.x, xyz.y, xyz.z, w} * *matrix;
  return {sign * p[0], sign * p[1], sign * p[2], sign * p[3]};
}

Vek_pt_f3d divideByW(const ExactPoint& p) {
  return {static_cast<float>(p.x / p.w), static_cast<float>(p.y / p.w),
          static_cast<float>(p.z / p.w)};
}

ExactPoint interpolate(const ExactPoint& p, const ExactPoint& q, EdgeFraction place) {
  // Starting from the nearer end makes a fraction of 0 return that end exactly, even for {1, 0}.
  const bool nearerP = place.t <= place.rest;
  const ExactPoint& start = nearerP ? p : q;
  const ExactPoint& end = nearerP ? q : p;
  const double t = nearerP ? place.t : place.rest;
  const auto along = [t](double a, double b) { return a + t * (b - a); };
  return {along(start.x, end.x), along(start.y, end.y), along(start.z, end.z),
          along(start.w, end.w)};
}

Vek_color interpolateColor(const Vek_color& a, const Vek_color& b, double t, bool rgb) {
  if (rgb) return {interpolate(a.r, b.r, t), interpolate(a.g, b.g, t), interpolate(a.b, b.b, t)};
  // The signed difference lets indices fall: from 10 to 4 at t = 0.5 adds -3, which wraps to 7.
  const auto difference = static_cast<int32_t>(b.index() - a.index());
  return Vek_color::ofIndex(a.index() + static_cast<uint32_t>(vek::saturate(t * difference)));
}

}  // namespace swp
