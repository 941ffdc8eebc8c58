// Real positions on the device, and the rounding that takes them to pixels.
//
// Pixel centres lie on whole coordinates. A shape covers those on its left and top boundaries and
// not those on its right and bottom ones, so every boundary is rounded up.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "vek/Geometry.h"
#include "vek/Saturate.h"

namespace swp {

// A position or a direction.
struct PlanePoint {
  double x = 0, y = 0;

  bool operator==(const PlanePoint&) const = default;
  PlanePoint operator-() const { return {-x, -y}; }
  friend PlanePoint operator+(PlanePoint a, PlanePoint b) { return {a.x + b.x, a.y + b.y}; }
  friend PlanePoint operator-(PlanePoint a, PlanePoint b) { return {a.x - b.x, a.y - b.y}; }
  friend PlanePoint operator*(PlanePoint a, double s) { return {a.x * s, a.y * s}; }
};

// No raster reaches this far from the origin, and a few such distances add up within 32 bits.
inline constexpr int32_t kFarthestPoint = 1 << 29;

// A thinner line goes to the device as vectors.
inline constexpr int32_t kThinnestWideLine = 2;

// For values that are known to fit.
inline int64_t ceilToInt(double value) {
  const auto whole = static_cast<int64_t>(value);
  return whole + (static_cast<double>(whole) < value);
}

// The same for any value, and small enough to have an origin added to it.
inline int32_t ceilToPixel(double position) {
  if (std::isnan(position)) return 0;
  return static_cast<int32_t>(
      ceilToInt(std::clamp<double>(position, -kFarthestPoint, kFarthestPoint)));
}

// The last column strictly left of t / dy, for dy > 0.
constexpr int64_t lastColumnBefore(int64_t t, int64_t dy) {
  return t > 0 ? (t - 1) / dy : -(-t / dy) - 1;
}

constexpr int32_t clampToInt32(int64_t value) {
  using Limits = std::numeric_limits<int32_t>;
  return static_cast<int32_t>(std::clamp<int64_t>(value, Limits::min(), Limits::max()));
}

// For radicands that are negative by rounding alone.
inline double clampedSqrt(double v) { return v < 0 ? 0 : std::sqrt(v); }

// The clip rectangle as the pixels that a wide line or arc may touch: no negative row or column,
// and none beyond `farthest`.
inline Vek_bounds_i2d pixelBounds(const Vek_bounds_d2d& clip, int32_t farthest) {
  const auto pixel = [farthest](double bound) { return std::min(vek::saturate(bound), farthest); };
  return {std::max(pixel(clip.xmin), 0), pixel(clip.xmax), std::max(pixel(clip.ymin), 0),
          pixel(clip.ymax)};
}

}  // namespace swp
