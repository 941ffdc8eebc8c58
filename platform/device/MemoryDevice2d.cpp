#include "device/MemoryDevice2d.h"

#include "device/Canvas.h"

namespace vek {
namespace {

// std::fill_n for at least one pixel. Most runs are short, and their lengths cannot be predicted,
// so a fixed number of overlapping stores stands in for the loop.
inline void fillRun(uint32_t* first, size_t count, uint32_t pixel) {
  constexpr size_t kShort = 4, kLong = 16;
  if (count < kShort) {
    first[0] = first[count / 2] = first[count - 1] = pixel;
  } else if (count <= kLong) {
    for (size_t start = 0; start < kLong; start += kShort) {
      std::fill_n(first + std::min(start, count - kShort), kShort, pixel);
    }
  } else {
    uint32_t* const last = first + count - kLong;
    for (; first < last; first += kLong) std::fill_n(first, kLong, pixel);
    std::fill_n(last, kLong, pixel);
  }
}

// `fill(first, count, pixel)` writes one run. The raster's layout is copied, since any store could
// otherwise be taken to change it. A list in one colour and a list of spans in their own colours
// get a loop each, so that the one colour is worked out, and spread for the stores, once.
template <class Fill>
void drawSpans(const VekRaster& raster, const Veki_span_list_2d& list, const Vek_color* color,
               Fill fill) {
  const VekPixRectMem pixels = raster.pixels;
  const auto each = [&](auto pixelOf) {
    for (const Veki_span_2d& span : std::span(list.spans, list.count)) {
      const int64_t first = std::max(span.x, 0);
      const int64_t end = std::min<int64_t>(int64_t{span.x} + span.length, pixels.width);
      if (first >= end || static_cast<uint32_t>(span.y) >= static_cast<uint32_t>(pixels.height)) {
        continue;
      }
      fill(pixels.row(span.y) + first, static_cast<size_t>(end - first), pixelOf(span));
    }
  };
  if (color) {
    const uint32_t pixel = raster.pixelOf(*color);
    each([pixel](const Veki_span_2d&) { return pixel; });
  } else {
    each([&raster](const Veki_span_2d& span) { return raster.pixelOf(*span.value); });
  }
}

}  // namespace

void MemoryDevice2d::li3SetVectorAttr(const Veki_vector_attr_2d* attributes) {
  dashing_ = Dashing(attributes->style, attributes->pattern);
  gapPixel_ = attributes->altColor ? context_.raster->pixelOf(*attributes->altColor) : 0;
}

void MemoryDevice2d::li3MultiDot(VekPrimData* primitive, const Vek_color* color) {
  if (context_.pickMode) return;
  const Canvas canvas(context_);
  for (const Veki_point_list& list : primitive->getCurrentLevelData()->lists()) {
    for (uint32_t i = 0; i < list.numPts; ++i) {
      const auto& dot = list.point<Vek_pt_i2d>(i);
      canvas.plot(dot.x, dot.y, canvas.raster().pixelOf(color ? *color : list.colors[i]));
    }
  }
}

uint32_t MemoryDevice2d::li3Vector(const Veki_vector_2d* vector, const Vek_color* color) {
  const VectorWalk walk = vector->cutFrom ? VectorWalk(*vector->cutFrom, *vector->from, *vector->to)
                                          : VectorWalk(*vector->from, *vector->to);
  if (context_.pickMode) return walk.steps();
  const Canvas canvas(context_);
  const VekRaster& raster = canvas.raster();
  const uint32_t dashPixel = raster.pixelOf(*color);
  walk.forEachPixel(raster.pixels, vector->lastPixel, [&](uint32_t step, int32_t x, int32_t y) {
    if (dashing_.inDash(vector->dashOffset, step)) {
      canvas.write(raster.pixel(x, y), dashPixel);
    } else if (dashing_.fillsGaps()) {
      canvas.write(raster.pixel(x, y), gapPixel_);
    }
  });
  return walk.steps();
}

void MemoryDevice2d::li3MultiSpan(const Veki_span_list_2d* list, const Vek_color* color) {
  if (context_.pickMode) return;
  const Canvas canvas(context_);
  if (canvas.copies()) {
    drawSpans(canvas.raster(), *list, color, [](auto... run) { fillRun(run...); });
  } else {
    drawSpans(canvas.raster(), *list, color, [&](uint32_t* first, size_t count, uint32_t pixel) {
      for (uint32_t& target : std::span(first, count)) canvas.write(target, pixel);
    });
  }
}

void MemoryDevice2d::li3WritePixRect(const Vek_bounds_i2d* rectangle, const Vek_pt_i2d* position,
                                     long buffer, const VekPixRectMem* source,
                                     const Veki_image_info*) {
  if (context_.pickMode || buffer != vekDisplayedBuffer) return;
  const Canvas canvas(context_);
  const VekRaster& raster = canvas.raster();
  forEachCopiedPixel(*rectangle, *position, *source, raster.pixels,
                     [&](int32_t u, int32_t v, int32_t x, int32_t y) {
                       canvas.write(raster.pixel(x, y), source->row(v)[u]);
                     });
}

}  // namespace vek
