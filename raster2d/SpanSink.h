// Where the rows of a wide line's pieces go: one segment's span list in a span group, cut to the
// clip rectangle when the piece may reach beyond it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster2d/SpanGroup.h"
#include "vek/Geometry.h"

namespace swp {

// The rows from `first` up to, not including, `end`.
struct RowRange {
  int64_t first = 0, end = 0;

  bool empty() const { return first >= end; }
};

struct Columns {
  int64_t left = 0, right = 0;  // both included
};

struct SpanSink {
  Veki_lspan_group& group;
  SpanArray& list;
  const Vek_color* value = nullptr;  // null when the whole group has one colour
  Vek_bounds_i2d clip;
  bool clips = true;  // false promises that every pixel lies inside `clip`

  SpanSink clipping() const { return {group, list, value, clip, true}; }

  RowRange visible(RowRange rows) const {
    if (!clips) return rows;
    return {std::max<int64_t>(rows.first, clip.ymin), std::min(rows.end, clip.ymax + int64_t{1})};
  }

  // Appends a span for each of some visible rows, from the top. `nextRow()` gives its columns; a
  // row whose ends have crossed has no span.
  template <class NextRow>
  void appendRows(RowRange rows, NextRow nextRow) const {
    Veki_span_2d* const first = list.roomFor(static_cast<size_t>(rows.end - rows.first));
    Veki_span_2d* const end =
        clips ? writeRows<true>(first, rows, nextRow) : writeRows<false>(first, rows, nextRow);
    if (end == first) return;
    list.extendTo(end);
    group.ymin = std::min(group.ymin, first->y);
    group.ymax = std::max(group.ymax, end[-1].y);
  }

 private:
  template <bool Clips, class NextRow>
  Veki_span_2d* writeRows(Veki_span_2d* out, RowRange rows, NextRow nextRow) const {
    const Columns bounds{clip.xmin, clip.xmax};
    const Vek_color* const color = value;
    for (int64_t y = rows.first; y < rows.end; ++y) {
      Columns row = nextRow();
      if (Clips) row = {std::max(row.left, bounds.left), std::min(row.right, bounds.right)};
      if (row.right < row.left) continue;
      *out++ = {.length = static_cast<int32_t>(row.right - row.left + 1),
                .y = static_cast<int32_t>(y),
                .x = static_cast<int32_t>(row.left),
                .value = color};
    }
    return out;
  }
};

}  // namespace swp
