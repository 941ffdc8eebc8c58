// The pixels that the 3D fill rule gives a triangle whose corners lie on a grid of quarter pixels,
// or of a finer power of two, worked out in integers: pixel (X, Y) is covered when top < Y <=
// bottom and, on row Y, the triangle's left side < X <= its right side.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "vek/Geometry.h"

namespace test {

// 128 bits hold the products of corners within 2 pixels of the origin on a grid of 2^-60 pixels.
#ifdef __SIZEOF_INT128__
__extension__ using Int128 = __int128;
#else
// Where the compiler has no 128-bit integer: two's complement in two 64-bit halves, with just what
// the cover test asks of it. Sums and products wrap as the built-in type's would.
class Int128 {
 public:
  constexpr Int128(int64_t value = 0)  // NOLINT(google-explicit-constructor): stands in for one
      : high_(value < 0 ? ~uint64_t{0} : 0), low_(static_cast<uint64_t>(value)) {}

  friend constexpr Int128 operator+(Int128 a, Int128 b) {
    const uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr Int128 operator-(Int128 a, Int128 b) {
    return a + Int128{~b.high_, ~b.low_} + 1;
  }
  friend constexpr Int128 operator*(Int128 a, Int128 b) {
    const Int128 low = productOf(a.low_, b.low_);
    return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
  }

  friend constexpr bool operator==(Int128 a, Int128 b) = default;
  friend constexpr bool operator<(Int128 a, Int128 b) {
    if (a.high_ != b.high_) return static_cast<int64_t>(a.high_) < static_cast<int64_t>(b.high_);
    return a.low_ < b.low_;
  }
  friend constexpr bool operator>(Int128 a, Int128 b) { return b < a; }
  friend constexpr bool operator<=(Int128 a, Int128 b) { return !(b < a); }

 private:
  constexpr Int128(uint64_t high, uint64_t low) : high_(high), low_(low) {}

  // The full product of two 64-bit numbers, from their 32-bit halves.
  static constexpr Int128 productOf(uint64_t a, uint64_t b) {
    constexpr uint64_t kHalf = 0xffffffff;
    const uint64_t lowLow = (a & kHalf) * (b & kHalf), highLow = (a >> 32) * (b & kHalf);
    const uint64_t lowHigh = (a & kHalf) * (b >> 32), highHigh = (a >> 32) * (b >> 32);
    const uint64_t middle = (lowLow >> 32) + (highLow & kHalf) + (lowHigh & kHalf);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kHalf)};
  }

  uint64_t high_, low_;
};
#endif

template <int kStepBits>
class GridTriangle {
 public:
  static constexpr int64_t kSteps = int64_t{1} << kStepBits;  // grid points to a pixel
  using Int = std::conditional_t<(kStepBits > 8), Int128, int64_t>;

  explicit GridTriangle(const std::array<Vek_pt_f2d, 3>& corners) {
    for (size_t i = 0; i < corners.size(); ++i) {
      corners_[i] = {onGrid(corners[i].x), onGrid(corners[i].y)};
      top_ = std::min(top_, corners_[i].y);
      bottom_ = std::max(bottom_, corners_[i].y);
    }
  }

  bool covers(int64_t x, int64_t y) const {
    const Int column = Int{x} * kSteps, row = Int{y} * kSteps;
    if (row <= top_ || row > bottom_) return false;
    bool rightOfSome = false, leftOfSome = false;
    for (size_t i = 0; i < corners_.size(); ++i) {
      Point a = corners_[i], b = corners_[(i + 1) % corners_.size()];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      if (row < a.y || row > b.y) continue;
      // The side's x on the row is a.x + (row - a.y) (b.x - a.x) / (b.y - a.y).
      const Int along = a.x * (b.y - a.y) + (row - a.y) * (b.x - a.x);
      const Int here = column * (b.y - a.y);
      rightOfSome |= here > along;
      leftOfSome |= here <= along;
    }
    return rightOfSome && leftOfSome;
  }

 private:
  struct Point {
    Int x = 0, y = 0;
  };

  static Int onGrid(float coordinate) {
    const double steps = double{coordinate} * static_cast<double>(kSteps);
    if (steps != std::round(steps)) throw std::invalid_argument("corner off the grid");
    return static_cast<Int>(steps);
  }

  std::array<Point, 3> corners_;
  Int top_ = INT64_MAX, bottom_ = INT64_MIN;
};

using ExactTriangle = GridTriangle<2>;

}  // namespace test
