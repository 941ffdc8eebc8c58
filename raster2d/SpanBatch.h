// The road from a 2D filler to the device: spans collect in a list of 100 and go out in batches.
//
// A filler that adds up to `n` spans in one step calls `reserve(n)` before the step, so that the
// spans of a step always travel together. The list is empty before and after.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vek/OpTable.h"

namespace swp {

class SpanBatch {
 public:
  static constexpr uint32_t kCapacity = 100;

  // Whether brackets are the caller's business, or every batch gets one of its own.
  enum class Brackets { Callers, EachBatch };

  SpanBatch(Veki_span_list_2d& list, const VekOpTable2d& table, const Vek_color* color,
            Brackets brackets = Brackets::Callers)
      : list_(list), table_(table), color_(color), brackets_(brackets) {}
  SpanBatch(const SpanBatch&) = delete;
  SpanBatch& operator=(const SpanBatch&) = delete;
  ~SpanBatch() { flush(); }

  // Steps of two spans hand over from 98 on, steps of four from 96 on.
  void reserve(uint32_t spans) {
    if (list_.count + spans >= kCapacity) flush();
  }

  // Adds a span for which there is room.
  void put(int32_t x, int32_t y, int32_t length) {
    Veki_span_2d& span = list_.spans[list_.count++];
    span.length = length;
    span.y = y;
    span.x = x;
    span.dir = 1;
  }

  // Adds one span on its own, and hands the list over as soon as it is full.
  void add(int32_t x, int32_t y, int32_t length) {
    put(x, y, length);
    if (list_.count == kCapacity) flush();
  }

  // The same two for what lies inside a rectangle, if anything does.
  void putClipped(int32_t x, int32_t y, int32_t length, const Vek_bounds_i2d& clip) {
    const int32_t left = std::max(x, clip.xmin), right = std::min(x + length - 1, clip.xmax);
    if (left <= right && clip.ymin <= y && y <= clip.ymax) put(left, y, right - left + 1);
  }
  void addClipped(int32_t x, int32_t y, int32_t length, const Vek_bounds_i2d& clip) {
    putClipped(x, y, length, clip);
    if (list_.count == kCapacity) flush();
  }

  void flush() {
    if (list_.count == 0) return;
    if (brackets_ == Brackets::EachBatch) table_.li3Begin(li3KindSpans2d);
    table_.li3MultiSpan(&list_, color_);
    if (brackets_ == Brackets::EachBatch) table_.li3End(li3KindSpans2d);
    list_.count = 0;
  }

 private:
  Veki_span_list_2d& list_;
  const VekOpTable2d& table_;
  const Vek_color* color_;
  Brackets brackets_;
};

}  // namespace swp
