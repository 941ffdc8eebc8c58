// An axis-aligned elliptical arc in device coordinates, and the angles that go with it.
//
// Angles are in 1/64 degree, counter-clockwise as seen on the screen, and parametric: angle t is
// the point (rx cos t, ry sin t), which is the polar direction t only on a circle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numbers>

#include "raster2d/Plane.h"

struct Veki_arc {
  int32_t x = 0, y = 0;           // top left corner of the whole ellipse's box
  int32_t width = 0, height = 0;  // of that box
  int32_t angle1 = 0;             // start
  int32_t angle2 = 0;             // signed extent
  uint32_t flag = 0;              // non-zero: the arc has an edge when edges are on
};

namespace swp {

inline constexpr int32_t kUnitsPerDegree = 64;
inline constexpr int32_t kQuarterTurn = 90 * kUnitsPerDegree;
inline constexpr int32_t kHalfTurn = 2 * kQuarterTurn;
inline constexpr int32_t kFullTurn = 4 * kQuarterTurn;

// One angle unit in radians. Rotations and angles that differ by less count as equal.
inline constexpr double kAxisTolerance = std::numbers::pi / kHalfTurn;

// Bounds the corner and the size of a box that is scan-converted. It is far beyond any raster, and
// keeps every pixel coordinate and every error term of a circle within 32 bits.
inline constexpr int32_t kMaxArcSize = 1 << 22;

inline bool isScannable(const Veki_arc& arc) {
  return std::min(arc.x, arc.y) >= -kMaxArcSize && std::min(arc.width, arc.height) >= 0 &&
         std::max({arc.x, arc.y, arc.width, arc.height}) <= kMaxArcSize;
}

// The same direction in [0, kFullTurn).
constexpr int32_t normalizeAngle(int64_t angle) {
  const auto rest = static_cast<int32_t>(angle % kFullTurn);
  return rest < 0 ? rest + kFullTurn : rest;
}

constexpr double toDegrees(int64_t angle) { return static_cast<double>(angle) / kUnitsPerDegree; }

// The signed extent, at most one turn either way.
constexpr int32_t extentOf(const Veki_arc& arc) {
  return std::clamp(arc.angle2, -kFullTurn, kFullTurn);
}

constexpr int64_t endAngleOf(const Veki_arc& arc) { return int64_t{arc.angle1} + extentOf(arc); }

// Where the arc begins when it is followed counter-clockwise, in [0, kFullTurn).
constexpr int32_t counterClockwiseStart(const Veki_arc& arc) {
  return normalizeAngle(arc.angle2 < 0 ? endAngleOf(arc) : arc.angle1);
}

constexpr bool isWholeEllipse(const Veki_arc& arc) {
  return arc.angle2 >= kFullTurn || arc.angle2 <= -kFullTurn;
}

constexpr bool isFlat(const Veki_arc& arc) { return arc.width == 0 || arc.height == 0; }

// Positions that differ by no more than this are the same.
inline constexpr double kArcEpsilon = 0.000001;

inline bool nearlyEqual(double a, double b) { return a - b <= kArcEpsilon && b - a <= kArcEpsilon; }
inline bool nearlyEqual(PlanePoint a, PlanePoint b) {
  return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y);
}

inline PlanePoint halfSizeOf(const Veki_arc& arc) { return {arc.width * 0.5, arc.height * 0.5}; }

}  // namespace swp

// The straight end of a wide arc, relative to the ellipse's centre with y downward. Turning
// counter-clockwise on the screen from `cwCorner` to `ccwCorner` goes round the free side.
struct Veki_arc_face {
  swp::PlanePoint cwCorner, centre, ccwCorner;
};
