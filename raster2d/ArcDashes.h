// Dash patterns measured along an ellipse: the place in a pattern, and path length against angle.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "raster2d/DeviceArc.h"

namespace swp {

// A place in a dash pattern. The phase flips at every dash, so a pattern with an odd number of
// dashes comes round as its own negative.
class DashState {
 public:
  DashState() = default;
  // At least one dash must have a whole pixel.
  DashState(std::span<const float> dashes, int32_t offset);

  size_t phase() const { return phase_; }  // 0 in a dash, 1 in a gap
  size_t index() const { return index_; }
  uint32_t used() const;
  void nextDash();

  int64_t remaining = 0;  // pixels left of the current dash

 private:
  std::span<const float> dashes_;
  size_t index_ = 0, phase_ = 0;
};

// The path length from angle 0 to each whole degree of the first quadrant, along chords.
using DashLengthMap = std::array<double, 91>;

DashLengthMap buildDashLengthMap(const Veki_arc& arc);

// Follows the ellipse from `start` toward `end` for `remaining` pixels, and takes off what it has
// used. The angle that it returns is at least one unit further, and never past `end`.
int32_t advanceDashAngle(int32_t start, int32_t end, const DashLengthMap& map, int64_t& remaining);

}  // namespace swp
