// The last step of every pixel: the bounds of the raster, and the context's raster operation.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vek/Context.h"

namespace vek {

// Where a raster's pixels and depths lie, which share one layout as the raster's constructor
// makes them. A copy held by a loop is read once: the raster's own fields would be read again
// after every write to a pixel, as a pixel word might be any word.
struct RasterRows {
  uint32_t* pixels;
  uint32_t* depths;
  size_t rowWords;  // from one row to the next
  int32_t width, height;

  explicit RasterRows(const VekRaster& raster)
      : pixels(raster.pixels.row(0)),
        depths(raster.depths.row(0)),
        rowWords(raster.pixels.linebytes / sizeof(uint32_t)),
        width(raster.pixels.width),
        height(raster.pixels.height) {}

  size_t offset(int32_t x, int32_t y) const { return y * rowWords + x; }
  uint32_t* pixel(int32_t x, int32_t y) const { return pixels + offset(x, y); }
  uint32_t* depth(int32_t x, int32_t y) const { return depths + offset(x, y); }
};

// Lives for one call of a device entry, during which no attribute changes.
class Canvas {
 public:
  explicit Canvas(const VekContext& context)
      : raster_(*context.raster), rasterOp_(context.rasterOp) {}

  const VekRaster& raster() const { return raster_; }
  bool copies() const { return rasterOp_ == raster_op::kCopy; }

  void write(uint32_t& target, uint32_t source) const {
    target = copies() ? source : combine(source, target);
  }

  void plot(int32_t x, int32_t y, uint32_t source) const {
    if (raster_.pixels.contains(x, y)) write(raster_.pixel(x, y), source);
  }

 private:
  uint32_t combine(uint32_t source, uint32_t target) const {
    constexpr uint32_t kRgbBits = packPixel(255, 255, 255);
    const auto when = [this](int row, uint32_t bits) { return rasterOp_ >> row & 1 ? bits : 0; };
    const uint32_t result = when(0, ~source & ~target) | when(1, ~source & target) |
                            when(2, source & ~target) | when(3, source & target);
    return result & (raster_.device.isRgb() ? kRgbBits : VekDevice::kMaxIndex);
  }

  const VekRaster& raster_;
  uint32_t rasterOp_;
};

// Calls visit(sourceX, sourceY, targetX, targetY) for every pixel of the rectangle that both
// `source` and, with the rectangle's corner moved to `position`, `target` hold.
template <class Visit>
void forEachCopiedPixel(const Vek_bounds_i2d& rectangle, Vek_pt_i2d position,
                        const VekPixRectMem& source, const VekPixRectMem& target, Visit visit) {
  const int64_t dx = int64_t{position.x} - rectangle.xmin,
                dy = int64_t{position.y} - rectangle.ymin;
  const int64_t firstX = std::max<int64_t>({rectangle.xmin, 0, -dx});
  const int64_t firstY = std::max<int64_t>({rectangle.ymin, 0, -dy});
  const int64_t lastX =
      std::min<int64_t>({rectangle.xmax, source.width - 1, target.width - 1 - dx});
  const int64_t lastY =
      std::min<int64_t>({rectangle.ymax, source.height - 1, target.height - 1 - dy});
  for (int64_t y = firstY; y <= lastY; ++y) {
    for (int64_t x = firstX; x <= lastX; ++x) {
      visit(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + dx),
            static_cast<int32_t>(y + dy));
    }
  }
}

}  // namespace vek
