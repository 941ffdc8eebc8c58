// The loop behind the transform variants of all surfaces: one pass takes points to the device, and
// stops at the first that shows them to cross the border of the view.
#pragma once

#include <cstdint>

#include "common/ClipStatus.h"
#include "ctx3d/Swp3dTransform.h"
#include "vek/Strided.h"

namespace swp {

// The leading points of a list that are all inside the view, or all beyond one of its planes.
struct LeadingStretch {
  uint32_t length = 0;
  bool inside = false;

  ClipStatus statusOf(uint32_t listLength) const {
    if (length < listLength) return ClipStatus::Crossing;
    return inside ? ClipStatus::Inside : ClipStatus::Outside;
  }
};

// `first` stands in for point 0, and `count` is at least 1. A stretch that is inside is written to
// `out`. `Real` is the precision of the mapping: double for strips and stars, float for polygons.
template <class Real, class Point, class Outcode>
[[gnu::always_inline]] inline LeadingStretch transformStretch(const Projector& projector,
                                                              Outcode outcodeOf, const Point& first,
                                                              vek::Strided<const Point> points,
                                                              uint32_t count, Vek_pt_f3h* out) {
  Vek_pt_f3h clip = projector.toClip(first);
  uint32_t end = 1;
  if (uint32_t shared = outcodeOf(clip)) {
    while (end < count && (shared &= outcodeOf(projector.toClip(points[end]))) != 0) ++end;
    return {end, false};
  }

  out[0] = projector.toDeviceWithW<Real>(clip);
  for (; end < count; ++end) {
    clip = projector.toClip(points[end]);
    if (outcodeOf(clip) != 0) break;
    out[end] = projector.toDeviceWithW<Real>(clip);
  }
  return {end, true};
}

// Only at Inside are all of `out` written.
template <class Point, class Outcode>
[[gnu::always_inline]] inline ClipStatus transformContour(const Projector& projector,
                                                          Outcode outcodeOf,
                                                          vek::Strided<const Point> points,
                                                          uint32_t count, Vek_pt_f3h* out) {
  return transformStretch<float>(projector, outcodeOf, points[0], points, count, out)
      .statusOf(count);
}

}  // namespace swp
