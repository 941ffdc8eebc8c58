// The pixels of a thin line, and which of them its dash pattern draws.
//
// A vector takes one step along its longer axis for each pixel, and the other coordinate is the
// nearest to the true line. A tie goes to the greater coordinate, so a line covers the same pixels
// in both directions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vek/Attributes.h"
#include "vek/Raster.h"
#include "vek/Saturate.h"

namespace vek {

class VectorWalk {
 public:
  VectorWalk(Vek_pt_i2d from, Vek_pt_i2d to) : VectorWalk({from, to}, from, to) {}

  // The stretch of `line` from its pixel `from` to its pixel `to`. Steps count from `from`.
  VectorWalk(const Veki_line_2d& line, Vek_pt_i2d from, Vek_pt_i2d to)
      : from_(line.from),
        dx_(int64_t{line.to.x} - line.from.x),
        dy_(int64_t{line.to.y} - line.from.y),
        steps_(std::max(std::abs(dx_), std::abs(dy_))),
        first_(stepsTo(from)),
        last_(std::max(stepsTo(to), first_)) {}

  uint32_t steps() const { return static_cast<uint32_t>(last_ - first_); }
  bool stepsAlongX() const { return std::abs(dx_) >= std::abs(dy_); }

  // Calls visit(step, x, y) in order for the pixels that lie in `area`.
  template <class Visit>
  void forEachPixel(const VekPixRectMem& area, bool lastPixel, Visit visit) const {
    if (stepsAlongX()) {
      walk({from_.x, dx_, area.width}, {from_.y, dy_, area.height}, lastPixel, visit);
    } else {
      walk({from_.y, dy_, area.height}, {from_.x, dx_, area.width}, lastPixel,
           [&](uint32_t step, int32_t y, int32_t x) { visit(step, x, y); });
    }
  }

 private:
  struct Axis {
    int64_t start, delta, size;
  };

  // From the line's start to a pixel of it, along the longer axis.
  int64_t stepsTo(Vek_pt_i2d pixel) const {
    return stepsAlongX() ? std::abs(int64_t{pixel.x} - from_.x)
                         : std::abs(int64_t{pixel.y} - from_.y);
  }

  // At step k the minor axis has moved floor((k |delta| + bias) / steps) pixels.
  template <class Visit>
  void walk(Axis major, Axis minor, bool lastPixel, Visit visit) const {
    const int64_t forward = major.delta < 0 ? -1 : 1, sideways = minor.delta < 0 ? -1 : 1;
    const int64_t toNearEdge = forward > 0 ? -major.start : major.start - (major.size - 1);
    const int64_t first = std::max(toNearEdge, first_);
    const int64_t end = std::min(last_ + lastPixel, toNearEdge + major.size);
    if (first >= end) return;

    const auto period = static_cast<uint64_t>(std::max<int64_t>(steps_, 1));
    const auto rise = static_cast<uint64_t>(std::abs(minor.delta));
    uint64_t error = (period - (sideways < 0)) / 2 + static_cast<uint64_t>(first) * rise;
    int64_t across = minor.start;
    if (first > 0) {
      across += sideways * static_cast<int64_t>(error / period);
      error %= period;
    }
    for (int64_t step = first; step < end; ++step) {
      if (across >= 0 && across < minor.size) {
        visit(static_cast<uint32_t>(step - first_),
              static_cast<int32_t>(major.start + forward * step), static_cast<int32_t>(across));
      }
      if ((error += rise) >= period) {
        error -= period;
        across += sideways;
      }
    }
  }

  Vek_pt_i2d from_;
  int64_t dx_, dy_, steps_;
  int64_t first_, last_;  // the steps of the line that are drawn
};

// A pattern with nothing to walk along draws solid.
class Dashing {
 public:
  Dashing() = default;
  Dashing(Vek_line_style style, const VekLinePattern* pattern) {
    if (style == Vek_line_style::Solid || !pattern || !pattern->dashes || pattern->numDashes <= 0)
      return;
    dashes_ = {pattern->dashes, static_cast<size_t>(pattern->numDashes)};
    for (const float dash : dashes_) sum_ += saturate<uint32_t>(dash);
    period_ = sum_ > 0 ? saturate<uint32_t>(pattern->length) : 0;
    fillsGaps_ = style == Vek_line_style::TwoColor;
  }

  bool isSolid() const { return period_ == 0; }
  bool fillsGaps() const { return fillsGaps_; }

  // Whether the pixel `step` steps after the one at `offset` lies in a dash.
  bool inDash(uint32_t offset, uint32_t step) const {
    if (isSolid()) return true;
    uint64_t position = (uint64_t{offset} + step) % period_ % sum_;
    for (size_t i = 0;; ++i) {
      const uint32_t length = saturate<uint32_t>(dashes_[i]);
      if (position < length) return i % 2 == 0;
      position -= length;
    }
  }

 private:
  std::span<const float> dashes_;
  uint64_t sum_ = 0;
  uint32_t period_ = 0;
  bool fillsGaps_ = false;
};

}  // namespace vek
