// The road from a 2D filler to the device: spans collect in a list of 100 and go out in batches.
//
// A filler that adds up to `n` spans in one step calls `reserve(n)` before the step, so that the
// spans of a step always travel together. The list is empty before and after.
#pragma once

#include <cstdint>

#include "vek/OpTable.h"

namespace swp {

class SpanBatch {
 public:
  static constexpr uint32_t kCapacity = 100;

  SpanBatch(Veki_span_list_2d& list, const VekOpTable2d& table, const Vek_color* color)
      : list_(list), table_(table), color_(color) {}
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

  void flush() {
    if (list_.count > 0) table_.li3MultiSpan(&list_, color_);
    list_.count = 0;
  }

 private:
  Veki_span_list_2d& list_;
  const VekOpTable2d& table_;
  const Vek_color* color_;
};

}  // namespace swp
