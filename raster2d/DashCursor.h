// A place in a dash pattern, as wide polylines and arcs walk along it: a dash, and the whole pixels
// that are left of it.
//
// The two tell dashes from gaps differently, which shows when a pattern has an odd number of them.
// A polyline goes by the index. An arc flips at each, so the pattern comes round as its negative.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "common/Dashes.h"

namespace swp {

class DashCursor {
 public:
  // Of a solid line: it stays in its dash.
  DashCursor() = default;

  // At least one dash must have a whole pixel.
  explicit DashCursor(std::span<const float> dashes, DashPosition position = {})
      : dashes_(dashes), period_(dashSum(dashes.data(), static_cast<int32_t>(dashes.size()))) {
    moveTo(position);
  }

  // `offset` pixels after the start of the pattern. A boundary is the start of the later dash.
  static DashCursor after(std::span<const float> dashes, uint32_t offset) {
    DashCursor cursor(dashes);
    if (offset == 0) return cursor;
    const uint64_t laps = (offset - 1) / cursor.period_;
    cursor.moveTo(dashPositionAt(dashes.data(), static_cast<int32_t>(dashes.size()),
                                 static_cast<uint32_t>(offset - laps * cursor.period_)));
    cursor.flipped_ = (laps * dashes.size() + cursor.index_) % 2 != 0;
    cursor.consume(0);
    return cursor;
  }

  void moveTo(DashPosition position) {
    index_ = position.index % dashes_.size();
    left_ = std::max(wholeLength() - position.offset, 0.0);
  }

  void nextDash() {
    if (++index_ == dashes_.size()) index_ = 0;
    flipped_ = !flipped_;
    left_ = wholeLength();
  }

  // Uses up `length`, and moves on when less than a pixel is left.
  void consume(double length) {
    left_ = std::trunc(left_ - length);
    if (left_ <= 0) nextDash();
  }

  bool isEven() const { return index_ % 2 == 0; }
  bool isFlipped() const { return flipped_; }
  double left() const { return left_; }
  double period() const { return static_cast<double>(period_); }

  DashPosition position() const {
    if (dashes_.empty()) return {};
    return {static_cast<uint32_t>(index_), static_cast<uint32_t>(wholeLength() - left_)};
  }

 private:
  double wholeLength() const { return wholePixels(dashes_[index_]); }

  std::span<const float> dashes_;
  uint64_t period_ = 0;
  size_t index_ = 0;
  double left_ = 0;
  bool flipped_ = false;
};

}  // namespace swp
