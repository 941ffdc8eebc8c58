// The store in which wide polylines collect their spans before the device gets them as one list.
//
// A group has one set for each polyline, and a set one span list for each segment. It holds no
// negative row or column. Making the one list consumes it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "vek/DeviceRecords.h"

namespace swp {

// A growable array of spans. Its spare room is left untouched, for a scan loop to write directly.
class SpanArray {
 public:
  SpanArray() = default;
  // Takes over a list that `release` gave away.
  explicit SpanArray(Veki_span_list_2d list);

  std::span<Veki_span_2d> spans() const { return {spans_.get(), count_}; }
  Veki_span_list_2d list() const { return {count_, spans_.get()}; }
  [[nodiscard]] Veki_span_list_2d release();

  // The end of the array, with room for `more` spans. `extendTo` keeps those that were written.
  Veki_span_2d* roomFor(size_t more) {
    if (capacity_ - count_ < more) grow(more);
    return spans_.get() + count_;
  }
  void extendTo(const Veki_span_2d* end) { count_ = static_cast<uint32_t>(end - spans_.get()); }

  void append(const Veki_span_2d& span) {
    *roomFor(1) = span;
    ++count_;
  }

 private:
  struct Free {
    void operator()(Veki_span_2d* spans) const { std::free(spans); }
  };

  void grow(size_t more);

  std::unique_ptr<Veki_span_2d[], Free> spans_;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace swp

struct Veki_lspan_set {
  std::vector<swp::SpanArray> spanLists;  // none when the polyline has fewer than two points
};

struct Veki_lspan_group {
  static constexpr int32_t kNoRowYet = 10000;

  // Begins the next polyline.
  void addSet(size_t numSpanLists) {
    sets.push_back({std::vector<swp::SpanArray>(numSpanLists)});
    current = sets.back().spanLists.data();
  }

  std::vector<Veki_lspan_set> sets;
  swp::SpanArray* current = nullptr;   // the span lists of the polyline being drawn
  int32_t ymin = kNoRowYet, ymax = 0;  // every span lies between these rows
};

// Both empty the group into a new list, whose array the caller releases with `free`. Without spans,
// or without memory, `out` stays as it is.

// Sorts by row and column, and merges what overlaps or touches, so that each pixel is written once.
void VekiSortSpans(Veki_lspan_group* group, Veki_span_list_2d* out);

// Keeps every span as it is, in the order of sets and segments.
void VekiCombineSpans(Veki_lspan_group* group, Veki_span_list_2d* out);
