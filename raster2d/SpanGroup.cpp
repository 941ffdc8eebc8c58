// Making one span list of a span group, sorted and merged or merely concatenated.
//
// Merging is for raster operations under which writing a pixel twice differs from writing it once.
// Where spans of several colours overlap, the one drawn last shows, as if each had been written in
// turn: what a pixel shows depends only on the spans that cover it, and not on where the clip
// rectangle cut them.
#include "raster2d/SpanGroup.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "common/Failure.h"

namespace swp {

SpanArray::SpanArray(Veki_span_list_2d list)
    : spans_(list.spans), count_(list.count), capacity_(list.count) {}

Veki_span_list_2d SpanArray::release() {
  capacity_ = 0;
  return {std::exchange(count_, 0), spans_.release()};
}

// The headroom is what the join after a segment's body usually needs.
void SpanArray::grow(size_t more) {
  constexpr uint64_t kHeadroom = 8;
  constexpr uint64_t kMostSpans = std::numeric_limits<int32_t>::max() / sizeof(Veki_span_2d);
  const uint64_t capacity = std::max((capacity_ + kHeadroom) * 2, count_ + kHeadroom + more);
  if (capacity > kMostSpans) throw std::bad_alloc();

  void* grown = std::realloc(spans_.get(), capacity * sizeof(Veki_span_2d));
  if (!grown) throw std::bad_alloc();
  std::ignore = spans_.release();
  spans_.reset(static_cast<Veki_span_2d*>(grown));
  capacity_ = static_cast<uint32_t>(capacity);
}

}  // namespace swp

namespace {

using swp::SpanArray;
using Row = std::span<Veki_span_2d>;

template <class Visit>
void forEachSpanList(const Veki_lspan_group& group, Visit visit) {
  for (const Veki_lspan_set& set : group.sets) {
    for (const SpanArray& list : set.spanLists) visit(list.spans());
  }
}

size_t countSpans(const Veki_lspan_group& group) {
  size_t count = 0;
  forEachSpanList(group, [&](Row spans) { count += spans.size(); });
  return count;
}

std::vector<SpanArray> splitIntoRows(const Veki_lspan_group& group) {
  std::vector<SpanArray> rows(static_cast<size_t>(group.ymax - group.ymin) + 1);
  forEachSpanList(group, [&](Row spans) {
    for (const Veki_span_2d& span : spans) {
      if (span.y >= group.ymin && span.y <= group.ymax) rows[span.y - group.ymin].append(span);
    }
  });
  return rows;
}

// Spans that start in the same column keep their order.
void insertionSortByX(Row row) {
  for (size_t i = 1; i < row.size(); ++i) {
    const Veki_span_2d span = row[i];
    size_t place = i;
    for (; place > 0 && row[place - 1].x > span.x; --place) row[place] = row[place - 1];
    row[place] = span;
  }
}

// Returns where the pivot comes to lie, with no larger x before it and no smaller one after it.
size_t partitionByX(Row row) {
  Veki_span_2d& pivot = row.front();
  Veki_span_2d& middle = row[row.size() / 2];
  if (middle.x > pivot.x) std::swap(middle, pivot);
  if (middle.x > row.back().x) std::swap(middle, row.back());

  for (size_t i = 0, j = row.size();;) {
    do ++i;
    while (i < row.size() && row[i].x < pivot.x);
    do --j;
    while (pivot.x < row[j].x);
    if (i >= j) {
      std::swap(pivot, row[j]);
      return j;
    }
    std::swap(row[i], row[j]);
  }
}

void sortSpansByX(Row row) {
  constexpr size_t kShortestPartitioned = 9;
  while (row.size() >= kShortestPartitioned) {
    const size_t pivot = partitionByX(row);
    Row shorter = row.first(pivot), longer = row.subspan(pivot + 1);
    if (shorter.size() > longer.size()) std::swap(shorter, longer);
    sortSpansByX(shorter);
    row = longer;
  }
  insertionSortByX(row);
}

int32_t endOf(const Veki_span_2d& span) { return span.x + span.length; }

Veki_span_2d partOf(Veki_span_2d span, int32_t start, int32_t end) {
  span.x = start;
  span.length = end - start;
  return span;
}

// Spans of one colour that overlap or touch become one.
void mergeRowSpans(Row row, SpanArray& out) {
  Veki_span_2d run = row.front();
  for (const Veki_span_2d& next : row.subspan(1)) {
    if (next.x <= endOf(run)) {
      run = partOf(run, run.x, std::max(endOf(run), endOf(next)));
      continue;
    }
    out.append(run);
    run = next;
  }
  out.append(run);
}

// The runs of one row's spans of several colours, each pixel in the colour of the last span that
// covers it. The row holds its spans in the order they were drawn. Sweeping the spans by their
// starts, the drawn-last span among those begun and not ended shows, up to its end or to the next
// start; `latest` is a heap of the spans begun, by their order, from which ended ones are dropped
// as they come to its top.
class RowPainter {
 public:
  void paint(Row row, SpanArray& out) {
    byStart_.resize(row.size());
    for (uint32_t i = 0; i < row.size(); ++i) byStart_[i] = i;
    std::ranges::sort(byStart_, {}, [row](uint32_t i) { return row[i].x; });
    latest_.clear();
    std::optional<Veki_span_2d> run;
    size_t next = 0;
    int32_t at = row[byStart_[0]].x;
    for (;;) {
      for (; next < row.size() && row[byStart_[next]].x <= at; ++next) {
        latest_.push_back(byStart_[next]);
        std::ranges::push_heap(latest_);
      }
      while (!latest_.empty() && endOf(row[latest_.front()]) <= at) {
        std::ranges::pop_heap(latest_);
        latest_.pop_back();
      }
      if (latest_.empty()) {
        if (next == row.size()) break;
        at = row[byStart_[next]].x;
        continue;
      }
      const Veki_span_2d& shown = row[latest_.front()];
      const int32_t until =
          next < row.size() ? std::min(endOf(shown), row[byStart_[next]].x) : endOf(shown);
      if (run && endOf(*run) == at && run->value == shown.value) {
        run->length = until - run->x;
      } else {
        if (run) out.append(*run);
        run = partOf(shown, at, until);
      }
      at = until;
    }
    if (run) out.append(*run);
  }

 private:
  std::vector<uint32_t> byStart_, latest_;
};

bool hasOneColor(Row row) {
  return std::ranges::all_of(
      row, [value = row[0].value](const Veki_span_2d& span) { return span.value == value; });
}

void sortAndMerge(const Veki_lspan_group& group, SpanArray& out) {
  if (group.ymin > group.ymax) return;
  RowPainter painter;
  for (const SpanArray& row : splitIntoRows(group)) {
    if (row.spans().empty()) continue;
    if (hasOneColor(row.spans())) {
      sortSpansByX(row.spans());
      mergeRowSpans(row.spans(), out);
    } else {
      painter.paint(row.spans(), out);
    }
  }
}

void concatenate(const Veki_lspan_group& group, SpanArray& out) {
  forEachSpanList(group, [&](Row spans) {
    out.extendTo(std::ranges::copy(spans, out.roomFor(spans.size())).out);
  });
}

template <class Collect>
void consume(Veki_lspan_group& source, Veki_span_list_2d& out, Collect collect) {
  const Veki_lspan_group group = std::exchange(source, {});
  const size_t count = countSpans(group);
  if (count == 0) return;
  swp::whileMemoryLasts([&] {
    SpanArray spans;
    spans.roomFor(count);
    collect(group, spans);
    out = spans.release();
  });
}

}  // namespace

void VekiSortSpans(Veki_lspan_group* group, Veki_span_list_2d* out) {
  consume(*group, *out, sortAndMerge);
}

void VekiCombineSpans(Veki_lspan_group* group, Veki_span_list_2d* out) {
  consume(*group, *out, concatenate);
}
