// The pixels that the 3D fill rule gives a triangle whose corners lie on a grid of quarter pixels,
// worked out in integers: pixel (X, Y) is covered when top < Y <= bottom and, on row Y, the
// triangle's left side < X <= its right side.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "vek/Geometry.h"

namespace test {

class ExactTriangle {
 public:
  static constexpr int64_t kSteps = 4;  // grid points to a pixel

  explicit ExactTriangle(const std::array<Vek_pt_f2d, 3>& corners) {
    for (size_t i = 0; i < corners.size(); ++i) {
      corners_[i] = {onGrid(corners[i].x), onGrid(corners[i].y)};
      top_ = std::min(top_, corners_[i].y);
      bottom_ = std::max(bottom_, corners_[i].y);
    }
  }

  bool covers(int64_t x, int64_t y) const {
    const int64_t column = x * kSteps, row = y * kSteps;
    if (row <= top_ || row > bottom_) return false;
    bool rightOfSome = false, leftOfSome = false;
    for (size_t i = 0; i < corners_.size(); ++i) {
      Point a = corners_[i], b = corners_[(i + 1) % corners_.size()];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      if (row < a.y || row > b.y) continue;
      // The side's x on the row is a.x + (row - a.y) (b.x - a.x) / (b.y - a.y).
      const int64_t along = a.x * (b.y - a.y) + (row - a.y) * (b.x - a.x);
      const int64_t here = column * (b.y - a.y);
      rightOfSome |= here > along;
      leftOfSome |= here <= along;
    }
    return rightOfSome && leftOfSome;
  }

 private:
  struct Point {
    int64_t x = 0, y = 0;
  };

  static int64_t onGrid(float coordinate) {
    const double steps = double{coordinate} * kSteps;
    if (steps != std::round(steps)) throw std::invalid_argument("corner off the grid");
    return static_cast<int64_t>(steps);
  }

  std::array<Point, 3> corners_;
  int64_t top_ = INT64_MAX, bottom_ = INT64_MIN;
};

}  // namespace test
