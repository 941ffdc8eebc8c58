#include "device/MemoryDevice2d.h"

#include "device/Canvas.h"

namespace vek {
namespace {

// `fill(first, end, pixel)` writes one run.
template <class Fill>
void drawSpans(const Canvas& canvas, const Veki_span_list_2d& list, const Vek_color* color,
               Fill fill) {
  const VekRaster& raster = canvas.raster();
  uint32_t pixel = color ? raster.pixelOf(*color) : 0;
  for (const Veki_span_2d& span : std::span(list.spans, list.count)) {
    const PixelRun run = canvas.visiblePart(span.x, span.y, span.length);
    if (run.first >= run.end) continue;
    if (!color) pixel = raster.pixelOf(*span.value);
    uint32_t* row = raster.pixels.row(span.y);
    fill(row + run.first, row + run.end, pixel);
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
  const VectorWalk walk(*vector->from, *vector->to);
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
    drawSpans(canvas, *list, color,
              [](uint32_t* first, uint32_t* end, uint32_t pixel) { std::fill(first, end, pixel); });
  } else {
    drawSpans(canvas, *list, color, [&canvas](uint32_t* first, uint32_t* end, uint32_t pixel) {
      for (; first != end; ++first) canvas.write(*first, pixel);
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
