// The clip rectangle as the pixels that a wide line or arc may touch.
#pragma once

#include <algorithm>

#include "vek/Geometry.h"
#include "vek/Saturate.h"

namespace swp {

// No negative row or column, and none beyond `farthest`.
inline Vek_bounds_i2d pixelBounds(const Vek_bounds_d2d& clip, int32_t farthest) {
  const auto pixel = [farthest](double bound) { return std::min(vek::saturate(bound), farthest); };
  return {std::max(pixel(clip.xmin), 0), pixel(clip.xmax), std::max(pixel(clip.ymin), 0),
          pixel(clip.ymax)};
}

}  // namespace swp
