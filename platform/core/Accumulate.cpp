/*
 * Blends a rectangle of pixels into another buffer by two weights, and copies pixels between
 * buffers of different depth. Both operations leave the walk over the area to
 * vek::forEachCopiedPixel and take each pixel through floats on one scale, whatever the depth of
 * either side. Limiting and rounding wait until a pixel is stored.
 */
#include "vek/Accumulate.h"

#include "device/Canvas.h"
#include "vek/Saturate.h"

namespace {

constexpr float kWideUnit = 256;  // one level of 8 bits, in a 48-bit pixel
constexpr float kTopLevel = 255;

// The components of a pixel, each from 0 to 255.
Vek_color read(const VekPixRectMem& rectangle, int32_t x, int32_t y) {
  if (rectangle.depth == VekPixRectMem::kDepth48) {
    const vek::Pixel48 pixel = rectangle.row<vek::Pixel48>(y)[x];
    return {pixel.r / kWideUnit, pixel.g / kWideUnit, pixel.b / kWideUnit};
  }
  // Red is in the lowest byte; the cast drops whatever lies above the byte shifted down.
  const auto level = [pixel = rectangle.row(y)[x]](int shift) {
    return static_cast<float>(static_cast<uint8_t>(pixel >> shift));
  };
  return {level(0), level(8), level(16)};
}

void write(const VekPixRectMem& rectangle, int32_t x, int32_t y, const Vek_color& levels) {
  const bool wide = rectangle.depth == VekPixRectMem::kDepth48;
  const auto stored = [unit = wide ? kWideUnit : 1](float level) {
    // The cap comes before the scaling, so a sum of 300 is stored as level 255 at either depth.
    // Plain copies need it too: a 48-bit component of 65535 reads as nearly 256, which would round
    // to 256 and not fit a byte.
    return vek::saturate<uint16_t>(std::min(level, kTopLevel) * unit + 0.5f);
  };
  if (wide) {
    // Pixel48 is filled blue first, whereas packPixel takes red first.
    rectangle.row<vek::Pixel48>(y)[x] = {stored(levels.b), stored(levels.g), stored(levels.r)};
  } else {
    rectangle.row(y)[x] = vek::packPixel(stored(levels.r), stored(levels.g), stored(levels.b));
  }
}

}  // namespace

void VekiUtAccumulate(const VekPixRectMem* source, const Vek_bounds_i2d* area, float sourceWeight,
                      float targetWeight, VekPixRectMem* target, const Vek_pt_i2d* position) {
  const auto sum = [=](float added, float kept) {
    return sourceWeight * added + targetWeight * kept;
  };
  vek::forEachCopiedPixel(
      *area, *position, *source, *target, [&](int32_t u, int32_t v, int32_t x, int32_t y) {
        // The target is read before it is overwritten. The weights need not add up to 1: levels
        // 100 and 200 give 150 with weights of 0.5 each.
        const Vek_color added = read(*source, u, v), kept = read(*target, x, y);
        write(*target, x, y, {sum(added.r, kept.r), sum(added.g, kept.g), sum(added.b, kept.b)});
      });
}

void VekiUtPixRect48to32(VekPixRectMem* target, const Vek_bounds_i2d* area,
                         const VekPixRectMem* source, const Vek_pt_i2d* position) {
  vek::forEachCopiedPixel(*area, *position, *source, *target,
                          [&](int32_t u, int32_t v, int32_t x, int32_t y) {
                            // The fraction is rounded here: 32896 in a 48-bit pixel reads as 128.5
                            // and becomes 129 in 8 bits.
                            write(*target, x, y, read(*source, u, v));
                          });
}
