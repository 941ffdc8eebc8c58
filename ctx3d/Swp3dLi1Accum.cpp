// The accumulation buffer, which lies on the device beside the displayed one.
//
// Pixels are read into memory, summed there by the core, and written back. The buffer has 48 bits a
// pixel where the device can hold them, and 32 otherwise. Without memory nothing is done.
#include <algorithm>

#include "common/Failure.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "vek/Accumulate.h"

namespace {

constexpr Vek_pt_i2d kOrigin{};

// Both entry points test this first and return without touching the device when it fails.
bool canAccumulate(const VekContext3d& context) {
  return context.accumBufferMode != vekNoBuffer && context.device->hasKnownColorType();
}

// Takes 48 bits only when the mode is vekAccumulationBuffer and the device supports it; any other
// mode gets 32 bits even on such a device. Clearing and summing both ask here, so they agree on
// the pixel layout.
int32_t accumulationDepth(const VekContext3d& context) {
  const bool wide =
      context.accumBufferMode == vekAccumulationBuffer && context.device->has48BitAccumulation;
  return wide ? VekPixRectMem::kDepth48 : VekPixRectMem::kDepth32;
}

// A component from 0 to 1, truncated to a level from 0 to `top`.
uint16_t levelOf(float component, double top) {
  // The test for above zero also sends NaN to 0, and the cap at 1 keeps the cast in range. With
  // top 0xff, 0.5 gives 127.5, cut to 127.
  return static_cast<uint16_t>(component > 0 ? std::min(double{component}, 1.0) * top : 0);
}

template <class Pixel>
void fill(const VekPixRectMem& rectangle, Pixel pixel) {
  for (int32_t y = 0; y < rectangle.height; ++y)
    std::fill_n(rectangle.row<Pixel>(y), rectangle.width, pixel);
}

void fillWithColor(const VekPixRectMem& rectangle, const Vek_color& color) {
  const bool wide = rectangle.depth == VekPixRectMem::kDepth48;
  // 0xff00 is 255 times 256, so 0.5 becomes 0x7f80, whose high byte is the 127 that the 32-bit
  // form gets.
  const double top = wide ? 0xff00 : 0xff;
  const uint16_t r = levelOf(color.r, top), g = levelOf(color.g, top), b = levelOf(color.b, top);
  wide ? fill(rectangle, vek::Pixel48{b, g, r}) : fill(rectangle, vek::packPixel(r, g, b));
}

// One axis of a rectangle that lies in both buffers.
struct Stretch {
  int32_t displayed = 0, accumulated = 0;  // where it starts in each
  int32_t length = 0;
};

// Clips one axis, with `last` inclusive, against both buffers at once. Whatever is cut from the
// low end moves both starts, so source and target pixels stay paired: first -5, last 10, position
// 2 and size 100 skip 5 and give starts 0 and 7, length 11. The 64-bit sums can't overflow for
// 32-bit coordinates.
Stretch inBothBuffers(int64_t first, int64_t last, int64_t position, int64_t bufferSize) {
  const int64_t skipped = -std::min({first, position, int64_t{0}});
  first += skipped;
  position += skipped;
  const int64_t length = std::min(last - first + 1, bufferSize - std::max(first, position));
  // No overlap gives length 0, which li1Accumulate takes as nothing to do.
  if (length <= 0) return {};
  return {static_cast<int32_t>(first), static_cast<int32_t>(position),
          static_cast<int32_t>(length)};
}

// The bounds are inclusive, hence the minus one.
Vek_bounds_i2d rectangleAt(Vek_pt_i2d corner, const VekPixRectMem& size) {
  return {corner.x, corner.x + size.width - 1, corner.y, corner.y + size.height - 1};
}

void readAll(const VekOpTable3d& table, long buffer, Vek_pt_i2d corner, VekPixRectMem& pixels) {
  const Vek_bounds_i2d rectangle = rectangleAt(corner, pixels);
  table.li3ReadPixRect(&rectangle, &kOrigin, buffer, &pixels);
}

void writeAll(const VekOpTable3d& table, long buffer, Vek_pt_i2d corner,
              const VekPixRectMem& pixels) {
  const Vek_bounds_i2d whole = rectangleAt(kOrigin, pixels);
  table.li3WritePixRect(&whole, &corner, buffer, &pixels, nullptr);
}

}  // namespace

void VekSwpCtx3dDef::li1ClearAccumulation(Vek_color* color, int tableSelector) {
  if (!canAccumulate(*ctx)) return;
  swp::whileMemoryLasts([&] {
    VekPixRectMemAllocated pixels;
    pixels.reallocate(ctx->device->width, ctx->device->height, accumulationDepth(*ctx));
    fillWithColor(pixels, *color);

    const VekOpTable3d& table = dpCtx->table(tableSelector);
    const swp::Bracket writing(table, li3KindPixWrite3d);
    writeAll(table, ctx->accumBufferMode, kOrigin, pixels);
  });
}

void VekSwpCtx3dDef::li1Accumulate(Vek_bounds_i2d* source, Vek_pt_i2d* position, float sourceWeight,
                                   float accumulationWeight, long resultBuffer, int tableSelector) {
  if (!canAccumulate(*ctx)) return;
  const Stretch x = inBothBuffers(source->xmin, source->xmax, position->x, ctx->device->width);
  const Stretch y = inBothBuffers(source->ymin, source->ymax, position->y, ctx->device->height);
  if (x.length == 0 || y.length == 0) return;
  const Vek_pt_i2d displayedAt{x.displayed, y.displayed},
      accumulatedAt{x.accumulated, y.accumulated};
  const VekOpTable3d& table = dpCtx->table(tableSelector);

  swp::whileMemoryLasts([&] {
    VekPixRectMemAllocated frame, sum;
    frame.reallocate(x.length, y.length, VekPixRectMem::kDepth32);
    sum.reallocate(x.length, y.length, accumulationDepth(*ctx));
    {
      // The inner scope ends the read bracket before the write bracket opens. An image of weight 0
      // is not read from the device.
      const swp::Bracket reading(table, li3KindPixRead3d);
      if (sourceWeight != 0) readAll(table, vekDisplayedBuffer, displayedAt, frame);
      if (accumulationWeight != 0) readAll(table, ctx->accumBufferMode, accumulatedAt, sum);
    }

    const swp::Bracket writing(table, li3KindPixWrite3d);
    // Weights 0 and 1 would give back what the accumulation buffer already holds, so it is not
    // written.
    if (sourceWeight == 0 && accumulationWeight == 1) return;
    const Vek_bounds_i2d whole = rectangleAt(kOrigin, sum);
    VekiUtAccumulate(&frame, &whole, sourceWeight, accumulationWeight, &sum, &kOrigin);
    writeAll(table, ctx->accumBufferMode, accumulatedAt, sum);

    if (resultBuffer == vekNoBuffer) return;
    const bool wide = sum.depth == VekPixRectMem::kDepth48;
    // The frame has already been summed, so its memory can take the 32-bit copy of a 48-bit sum. A
    // 32-bit sum is written as it is.
    if (wide) VekiUtPixRect48to32(&frame, &whole, &sum, &kOrigin);
    writeAll(table, resultBuffer, displayedAt, wide ? frame : sum);
  });
}
