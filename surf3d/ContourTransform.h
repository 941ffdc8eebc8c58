// The loop behind the transform variants of polygons, single and in batches: one pass over a
// contour takes it to the device, in single precision, and finds out whether it needs clipping.
#pragma once

#include <cstdint>

#include "common/ClipStatus.h"
#include "ctx3d/Swp3dTransform.h"
#include "vek/Strided.h"

namespace swp {

// `count` is at least 1. Only at Inside are all of `out` written: the loop stops at the first point
// that shows the contour to cross the border of the view.
template <class Point, class Outcode>
[[gnu::always_inline]] inline ClipStatus transformContour(const Projector& projector,
                                                          Outcode outcodeOf,
                                                          vek::Strided<const Point> points,
                                                          uint32_t count, Vek_pt_f3h* out) {
  Vek_pt_f3h clip = projector.toClip(points[0]);
  if (uint32_t shared = outcodeOf(clip)) {
    for (uint32_t i = 1; i < count && shared != 0; ++i) {
      shared &= outcodeOf(projector.toClip(points[i]));
    }
    return shared != 0 ? ClipStatus::Outside : ClipStatus::Crossing;
  }

  out[0] = projector.toDeviceWithW<float>(clip);
  for (uint32_t i = 1; i < count; ++i) {
    clip = projector.toClip(points[i]);
    if (outcodeOf(clip) != 0) return ClipStatus::Crossing;
    out[i] = projector.toDeviceWithW<float>(clip);
  }
  return ClipStatus::Inside;
}

}  // namespace swp
