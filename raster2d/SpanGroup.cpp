// Making one span list of a span group, sorted and merged or merely concatenated.
//
// Merging is for raster operations under which writing a pixel twice differs from writing it once.
// Where spans of two colours overlap, the one that starts further right wins.
#include "raster2d/SpanGroup.h"

#include <algorithm>
#include <limits>
#include <new>
#include <tuple>
#include <utility>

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

// The order among equal columns decides which colour shows, so this is not left to std::sort.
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

// Overwrites the first span of a sorted row, and moves the newcomer on to its place.
void replaceFirst(Row row, const Veki_span_2d& span) {
  size_t place = 0;
  for (; place + 1 < row.size() && row[place + 1].x < span.x; ++place) row[place] = row[place + 1];
  row[place] = span;
}

void mergeRowSpans(Row row, SpanArray& out) {
  Veki_span_2d run = row.front();
  for (size_t i = 1; i < row.size();) {
    const Veki_span_2d next = row[i];
    if (next.x <= endOf(run) && next.value == run.value) {
      run = partOf(run, run.x, std::max(endOf(run), endOf(next)));
      ++i;
      continue;
    }
    // A span of another colour cuts the run, and what is left of the run beyond it waits its turn.
    out.append(partOf(run, run.x, std::min(endOf(run), next.x)));
    if (endOf(run) > endOf(next)) {
      replaceFirst(row.subspan(i), partOf(run, endOf(next), endOf(run)));
    } else {
      ++i;
    }
    run = next;
  }
  out.append(run);
}

void sortAndMerge(const Veki_lspan_group& group, SpanArray& out) {
  if (group.ymin > group.ymax) return;
  for (const SpanArray& row : splitIntoRows(group)) {
    if (row.spans().empty()) continue;
    sortSpansByX(row.spans());
    mergeRowSpans(row.spans(), out);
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
