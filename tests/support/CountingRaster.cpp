/*
 * Puts hooks into a context's operation table and keeps one count per pixel, plus a tally of what
 * went beyond the raster. Spans and dots become runs of pixels with known positions. A vector's
 * pixels are found by marking its surroundings, letting it draw and looking for lost marks. The
 * queries read these numbers, which add up until a reset.
 */
#include "tests/support/CountingRaster.h"

#include <algorithm>
#include <numeric>

#include "tests/support/Recorder.h"
#include "vek/Saturate.h"

namespace test {
namespace {

constexpr uint32_t kUntouched = 0xff000000;  // a bit pattern that no pixel has

Vek_pt_i2d pixelAt(const Vek_pt_i2d& point) { return point; }
Vek_pt_i2d pixelAt(const Vek_pt_f3d& point) {
  return {vek::saturate(point.x), vek::saturate(point.y)};
}

// Both kinds of vector give their ends as a pair of pixels, so one hook can serve both tables.
auto endsOf(const Veki_vector_2d& vector) { return std::pair(*vector.from, *vector.to); }
auto endsOf(const Veki_vector_3d& vector) {
  return std::pair(pixelAt(*vector.pt0), pixelAt(*vector.pt1));
}

}  // namespace

CountingRaster::CountingRaster(VekContext2d& context) : raster_(*context.raster) {
  watch(context.dpCtx->opTable);
}

CountingRaster::CountingRaster(VekContext3d& context) : raster_(*context.raster) {
  watch(context.dpCtx->opTable);
}

template <class Table>
void CountingRaster::watch(Table& table) {
  using Point = std::conditional_t<std::is_same_v<Table, VekOpTable2d>, Vek_pt_i2d, Vek_pt_f3d>;
  // Sizes the counts before any hook can write to them. The hooks hold `this`, so the object must
  // stay in place while they are installed.
  reset();
  hooks_.emplace_back(new Watched(table.li3MultiSpan, [this](auto* list, auto...) {
    for (const auto& span : std::span(list->spans, list->count)) {
      // A negative direction runs left from x: x = 10 with length 4 covers 7 to 10. The 64-bit sum
      // cannot overflow.
      countRun(span.dir < 0 ? int64_t{span.x} - span.length + 1 : span.x, span.y, span.length);
    }
  }));
  hooks_.emplace_back(new Watched(table.li3MultiDot, [this](VekPrimData* data, auto...) {
    for (const Veki_point_list& list : data->getCurrentLevelData()->lists()) {
      for (uint32_t i = 0; i < list.numPts; ++i) {
        const Vek_pt_i2d dot = pixelAt(list.point<Point>(i));
        countRun(dot.x, dot.y, 1);
      }
    }
  }));
  // The capture takes the table's present function before it is replaced, so that the hook can
  // still draw.
  hooks_.emplace_back(
      new Replaced(table.li3Vector, [this, draw = table.li3Vector](auto* vector, auto... rest) {
        const auto [from, to] = endsOf(*vector);
        return this->countVector(from, to, [&] { return draw(vector, rest...); });
      }));
}

// Marks the pixels around the vector in their unused top byte, and looks which marks are gone.
template <class Draw>
uint32_t CountingRaster::countVector(Vek_pt_i2d from, Vek_pt_i2d to, Draw draw) {
  const VekPixRectMem& pixels = raster_.pixels;
  // For a vector this adds the ends outside the raster, 0 to 2, not the pixels.
  beyondRaster_ += !pixels.contains(from.x, from.y) + !pixels.contains(to.x, to.y);
  const auto forEachNearby = [&](auto visit) {
    for (int32_t y = std::max(std::min(from.y, to.y), 0);
         y <= std::min(std::max(from.y, to.y), pixels.height - 1); ++y) {
      for (int32_t x = std::max(std::min(from.x, to.x), 0);
           x <= std::min(std::max(from.x, to.x), pixels.width - 1); ++x) {
        visit(raster_.pixel(x, y), counts_[indexOf(x, y)]);
      }
    }
  };
  // The marks must be set before drawing and cleared after it. A pixel that was written has lost
  // its mark and counts once, even if the vector wrote it twice; the others get their old value
  // back.
  forEachNearby([](uint32_t& pixel, int&) { pixel |= kUntouched; });
  const uint32_t steps = draw();
  forEachNearby([](uint32_t& pixel, int& count) {
    count += !(pixel & kUntouched);
    pixel &= ~kUntouched;
  });
  return steps;
}

void CountingRaster::countRun(int64_t x, int32_t y, int64_t length) {
  // Adds the whole run, then takes one off for each pixel inside. With x = -2 and length 5, pixels
  // 0 to 2 are counted and 2 remain beyond. A run above or below the raster stays beyond entirely.
  beyondRaster_ += std::max<int64_t>(length, 0);
  if (y < 0 || y >= raster_.pixels.height) return;
  const int64_t end = std::min<int64_t>(x + length, raster_.pixels.width);
  for (x = std::max<int64_t>(x, 0); x < end; ++x, --beyondRaster_)
    ++counts_[indexOf(static_cast<int32_t>(x), y)];
}

// Bounds are inclusive, and the area must lie within the raster, as `at` does not check.
std::vector<int> CountingRaster::within(const Vek_bounds_i2d& area) const {
  std::vector<int> counts;
  for (int32_t y = area.ymin; y <= area.ymax; ++y) {
    for (int32_t x = area.xmin; x <= area.xmax; ++x) counts.push_back(at(x, y));
  }
  return counts;
}

int64_t CountingRaster::total() const {
  return std::accumulate(counts_.begin(), counts_.end(), int64_t{0});
}

int64_t CountingRaster::outside(const Vek_bounds_i2d& area) const {
  const std::vector<int> inside = within(area);
  return total() - std::accumulate(inside.begin(), inside.end(), int64_t{0}) + beyondRaster_;
}

void CountingRaster::reset() {
  // The index just past the last row is width times height, the number of pixels.
  counts_.assign(indexOf(0, raster_.pixels.height), 0);
  beyondRaster_ = 0;
}

}  // namespace test
