// How far beyond the clip rectangle a 2D line may lie and still show.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "vek/Attributes.h"
#include "vek/Geometry.h"

namespace swp {

inline bool isWideLine(float width) {
  constexpr float kThinnestWideLine = 2;
  return width >= kThinnestWideLine;
}

inline Vek_bounds_f2d widened(const Vek_bounds_d2d& clip, double reach) {
  return {static_cast<float>(clip.xmin - reach), static_cast<float>(clip.xmax + reach),
          static_cast<float>(clip.ymin - reach), static_cast<float>(clip.ymax + reach)};
}

// A line is drawn through the pixels of its points, a point's pixel being its coordinates truncated
// toward zero: these bounds hold every point whose pixel lies no further than `reach` from the
// rectangle, and, up to the rounding to float, no other.
inline Vek_bounds_f2d pixelsWithin(const Vek_bounds_d2d& clip, double reach) {
  // The float next to one that is not zero, toward zero.
  const auto inward = [](float bound) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(bound) - 1);
  };
  // The bounds and reaches are far within 64 bits; a conversion truncates them toward zero.
  // trunc(x) >= first, where first = ceil(bound).
  const auto from = [&](double bound) {
    auto first = static_cast<int64_t>(bound);
    first += static_cast<double>(first) < bound;
    return first >= 1 ? static_cast<float>(first) : inward(static_cast<float>(first - 1));
  };
  // trunc(x) <= last, where last = floor(bound).
  const auto to = [&](double bound) {
    auto last = static_cast<int64_t>(bound);
    last -= static_cast<double>(last) > bound;
    return last <= -1 ? static_cast<float>(last) : inward(static_cast<float>(last + 1));
  };
  return {from(clip.xmin - reach), to(clip.xmax + reach), from(clip.ymin - reach),
          to(clip.ymax + reach)};
}

// A wide line of w whole pixels shows up to w / 2 beyond the rectangle, its spans being cut to the
// rectangle later; a projecting cap's corners reach further, by up to the diagonal of a square of
// that size, and a miter's tip by up to the miter limit times w / 2 (a longer one is bevelled).
// Nothing of a segment, cap or join further than this reach can show, except the tips of miters
// longer than kLongestMiter.
inline double reachOf(const Veki_stroke& stroke) {
  if (!isWideLine(stroke.width)) return 0;
  constexpr double kLongestMiter = 1 << 16;
  const double half = std::trunc(std::min(stroke.width, 1e9f)) * 0.5;
  double reach = stroke.cap == Vek_line_cap::Projecting ? half * std::sqrt(2.0) : half;
  if (stroke.join == Vek_line_join::Miter) {
    reach = std::max(reach, std::min(half * stroke.miterLimit, kLongestMiter));
  }
  return reach;
}

// Points within these bounds lie within the line's reach; a point beyond them by less than a pixel
// may still lie in a pixel within it.
inline Vek_bounds_f2d lineBounds(const Vek_bounds_d2d& clip, const Veki_stroke& stroke) {
  return widened(clip, reachOf(stroke));
}

// Exactly the points whose pixels lie within the line's reach.
inline Vek_bounds_f2d pixelBounds(const Vek_bounds_d2d& clip, const Veki_stroke& stroke) {
  return pixelsWithin(clip, reachOf(stroke));
}

}  // namespace swp
