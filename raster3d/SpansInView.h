// The part of a face's spans that lies in a view, handed to the device as the whole spans would
// light it there.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/ColorMath.h"
#include "vek/OpTable.h"
#include "vek/Saturate.h"

namespace swp {

// Hands the device only the pixels of a piece's spans that lie in the view, each as the whole span
// would have lit it: depth and colour move on by the steps cut off, as the device moves them on
// where a span leaves its raster. So a piece lights in a view exactly the pixels that it lights
// drawn whole, and leaves the same depths and colours there, wherever the view's sides lie. While
// it lives it takes the place of the table's span entry.
class SpansInView {
 public:
  SpansInView(VekOpTable3d& table, const Vek_bounds_d3d& view, bool rgb)
      : table_(table),
        device_(table.li3MultiSpan),
        view_{vek::saturate(std::ceil(view.xmin)), vek::saturate(std::floor(view.xmax)),
              vek::saturate(std::ceil(view.ymin)), vek::saturate(std::floor(view.ymax))},
        rgb_(rgb) {
    table.li3MultiSpan.bind(*this);
  }
  ~SpansInView() { table_.li3MultiSpan = device_; }
  SpansInView(const SpansInView&) = delete;
  SpansInView& operator=(const SpansInView&) = delete;

  void operator()(const Veki_span_list_3d* list, const Vek_color* color, int* hit) const {
    for (Veki_span_3d& span : std::span(list->spans, list->count)) cut(span, !color);
    device_(list, color, hit);
  }

 private:
  void cut(Veki_span_3d& span, bool ownColors) const {
    if (span.y < view_.ymin || span.y > view_.ymax) {
      span.length = 0;
      return;
    }
    // The first and last pixels, in the span's direction, and the view's sides that they meet.
    const int64_t first = span.x, last = int64_t{span.x} + int64_t{span.dir} * (span.length - 1);
    const int64_t nearSide = span.dir > 0 ? view_.xmin : view_.xmax;
    const int64_t farSide = span.dir > 0 ? view_.xmax : view_.xmin;
    const int64_t before = std::max<int64_t>((nearSide - first) * span.dir, 0);
    const int64_t after = std::max<int64_t>((last - farSide) * span.dir, 0);
    if (before + after >= span.length) {
      span.length = 0;
      return;
    }
    span.length -= static_cast<int32_t>(before + after);
    if (before == 0) return;
    const auto steps = static_cast<int32_t>(before);
    span.x = static_cast<int32_t>(first + before * span.dir);
    span.z = static_cast<int32_t>(span.z + int64_t{span.dz} * steps);
    if (!ownColors) return;
    if (rgb_) {
      span.color = span.color + span.dcolor * static_cast<float>(steps);
    } else {
      const int64_t index = static_cast<int32_t>(span.color.index()) +
                            int64_t{static_cast<int32_t>(span.dcolor.index())} * steps;
      span.color = Vek_color::ofIndex(static_cast<uint32_t>(index));
    }
  }

  VekOpTable3d& table_;
  const decltype(VekOpTable3d::li3MultiSpan) device_;
  const Vek_bounds_i2d view_;
  const bool rgb_;
};

}  // namespace swp
