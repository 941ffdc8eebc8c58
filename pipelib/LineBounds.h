// How far beyond the clip rectangle a 2D line may lie and still show.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

// A line is drawn through the pixels of its points, a point's pixel being its coordinates rounded
// down: these bounds hold every point whose pixel lies no further than `reach` from the rectangle,
// and, up to the rounding to float, no other.
inline Vek_bounds_f2d pixelsWithin(const Vek_bounds_d2d& clip, double reach) {
  // floor(x) >= first where x >= first = ceil(bound), and floor(x) <= last = floor(bound) where x
  // is below last + 1.
  const auto from = [&](double bound) { return static_cast<float>(std::ceil(bound)); };
  // The float next below a whole number.
  const auto justBelow = [](float whole) {
    const auto bits = std::bit_cast<uint32_t>(whole);
    if (whole == 0) return -std::numeric_limits<float>::denorm_min();
    return std::bit_cast<float>(whole > 0 ? bits - 1 : bits + 1);
  };
  const auto to = [&](double bound) {
    return justBelow(static_cast<float>(std::floor(bound) + 1));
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
