// A thin line between two pixels as a device lights it, and the stretch of it that lies in a
// rectangle, found in exact integer arithmetic.
//
// The line takes one pixel for each step along its longer axis, and across it the pixel nearest
// the true line, a tie going to the greater coordinate. After k of its n steps it has moved
// floor((k rise + bias) / n) pixels across, where rise is its extent across and bias is
// floor(n / 2), or floor((n - 1) / 2) when it runs toward lower coordinates across. For 32-bit ends
// the products stay below 2^64.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "vek/Geometry.h"
#include "vek/Saturate.h"

namespace swp {

// The steps from `first` to `last` along a thin line, both included; none when first > last.
struct Steps {
  uint64_t first = 1, last = 0;
};

class PixelLine {
 public:
  explicit PixelLine(const Veki_line_2d& line)
      : alongX_(std::abs(int64_t{line.to.x} - line.from.x) >=
                std::abs(int64_t{line.to.y} - line.from.y)),
        along_(axisOf(line, alongX_)),
        across_(axisOf(line, !alongX_)),
        run_(static_cast<uint64_t>(std::abs(along_.delta))),
        rise_(static_cast<uint64_t>(std::abs(across_.delta))),
        period_(std::max<uint64_t>(run_, 1)),
        bias_((period_ - (across_.delta < 0)) / 2) {}

  uint64_t steps() const { return run_; }
  bool stepsAlongX() const { return alongX_; }

  // The steps whose pixels lie in the rectangle, whose sides pass through pixel centres.
  Steps stepsIn(const Vek_bounds_d2d& clip) const {
    const Steps along = stepsAlong(rangeOf(clip, alongX_)),
                across = stepsAcross(rangeOf(clip, !alongX_));
    return {std::max(along.first, across.first), std::min(along.last, across.last)};
  }

  Vek_pt_i2d pixelAt(uint64_t step) const {
    const int64_t along = along_.start + along_.sign() * static_cast<int64_t>(step);
    const int64_t across = across_.start + across_.sign() * static_cast<int64_t>(movedAt(step));
    const auto pixel = [](int64_t coordinate) { return static_cast<int32_t>(coordinate); };
    return alongX_ ? Vek_pt_i2d{pixel(along), pixel(across)}
                   : Vek_pt_i2d{pixel(across), pixel(along)};
  }

 private:
  struct Axis {
    int64_t start = 0, delta = 0;

    int64_t sign() const { return delta < 0 ? -1 : 1; }
    // How far a coordinate range lies from the start in the line's direction, both ends included.
    std::pair<int64_t, int64_t> offsetsOf(std::pair<int64_t, int64_t> range) const {
      const int64_t near = delta < 0 ? start - range.second : range.first - start;
      return {near, near + range.second - range.first};
    }
  };

  static Axis axisOf(const Veki_line_2d& line, bool x) {
    return x ? Axis{line.from.x, int64_t{line.to.x} - line.from.x}
             : Axis{line.from.y, int64_t{line.to.y} - line.from.y};
  }

  // The pixels of the rectangle along one axis.
  static std::pair<int64_t, int64_t> rangeOf(const Vek_bounds_d2d& clip, bool x) {
    const auto low = [](double bound) { return vek::saturate(std::ceil(bound)); };
    const auto high = [](double bound) { return vek::saturate(std::floor(bound)); };
    return x ? std::pair<int64_t, int64_t>{low(clip.xmin), high(clip.xmax)}
             : std::pair<int64_t, int64_t>{low(clip.ymin), high(clip.ymax)};
  }

  uint64_t movedAt(uint64_t step) const { return (step * rise_ + bias_) / period_; }

  Steps stepsAlong(std::pair<int64_t, int64_t> range) const {
    const auto [near, far] = along_.offsetsOf(range);
    if (range.first > range.second || far < 0 || near > static_cast<int64_t>(run_)) return {};
    return {static_cast<uint64_t>(std::max<int64_t>(near, 0)),
            std::min(static_cast<uint64_t>(far), run_)};
  }

  // The first step at which the line has moved `near` pixels across, and the last before it moves
  // beyond `far`.
  Steps stepsAcross(std::pair<int64_t, int64_t> range) const {
    const auto [near, far] = across_.offsetsOf(range);
    if (range.first > range.second || far < 0 || near > static_cast<int64_t>(rise_)) return {};
    Steps steps{0, run_};
    if (near > 0) {
      steps.first = (static_cast<uint64_t>(near) * period_ - bias_ + rise_ - 1) / rise_;
    }
    if (far < static_cast<int64_t>(rise_)) {
      steps.last = ((static_cast<uint64_t>(far) + 1) * period_ - bias_ - 1) / rise_;
    }
    return steps;
  }

  bool alongX_;
  Axis along_, across_;
  uint64_t run_, rise_, period_, bias_;
};

}  // namespace swp
