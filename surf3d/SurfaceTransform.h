// The loop behind the transform variants of all surfaces: one pass takes points to the device, and
// stops at the first that shows them to cross the border of the view.
#pragma once

#include <algorithm>
#include <array>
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
// `out`. `outcodeOf` is 0 for a point that is plainly inside.
//
// Points go to clip coordinates a block at a time, ahead of the test that may end the stretch, so
// that the loops over a block are plain enough for the products of a point, or of neighbouring
// points, to run abreast. A block that lies plainly inside needs no outcode worked out. Nothing
// past the stretch is written.
template <class Point, class Outcode>
[[gnu::always_inline]] inline LeadingStretch transformStretch(const Projector& projector,
                                                              Outcode outcodeOf, const Point& first,
                                                              vek::Strided<const Point> points,
                                                              uint32_t count, Vek_pt_f3h* out) {
  constexpr uint32_t kBlock = ClipBlock::kSize;
  ClipBlock clip;
  clip.set(0, projector.toClip(first));
  uint32_t shared = outcodeOf(clip[0]);  // of all points so far, while the first is outside
  const bool inside = shared == 0;

  for (uint32_t start = 0, from = 1; start < count; start += kBlock, from = 0) {
    const uint32_t size = std::min(kBlock, count - start);
    clip.transform(projector, points + start, from, size);
    if (inside) {
      uint32_t end = clip.arePlainlyInside(from, size) ? size : from;
      while (end < size && outcodeOf(clip[end]) == 0) ++end;
      clip.toDevice(projector, end, out + start);
      if (end < size) return {start + end, true};
    } else {
      for (uint32_t i = from; i < size; ++i) {
        if ((shared &= outcodeOf(clip[i])) == 0) return {start + i, false};
      }
    }
  }
  return {count, inside};
}

// Only at Inside are all of `out` written.
template <class Point, class Outcode>
[[gnu::always_inline]] inline ClipStatus transformContour(const Projector& projector,
                                                          Outcode outcodeOf,
                                                          vek::Strided<const Point> points,
                                                          uint32_t count, Vek_pt_f3h* out) {
  return transformStretch(projector, outcodeOf, points[0], points, count, out).statusOf(count);
}

}  // namespace swp
