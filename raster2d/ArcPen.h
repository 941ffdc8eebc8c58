// What the parts of an arc's outline are drawn with: its bands, rings, caps and joins.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster2d/SpanBatch.h"

namespace swp {

struct ArcPen {
  Veki_span_list_2d& spanList;
  const VekOpTable2d& table;
  const Vek_color* color = nullptr;
  Vek_bounds_i2d clip;    // no span leaves it
  int32_t lineWidth = 0;  // as asked for

  // A thin line is drawn one pixel wide.
  int32_t width() const { return std::max(lineWidth, 1); }

  bool shows(int32_t row) const { return clip.ymin <= row && row <= clip.ymax; }

  SpanBatch batch(SpanBatch::Brackets brackets = SpanBatch::Brackets::Callers) const {
    return {spanList, table, color, brackets};
  }
};

}  // namespace swp
