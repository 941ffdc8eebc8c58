// The general road of a 3D pixel: depth test, then the pick test or blending and the write.
#pragma once

#include <cmath>

#include "core/ColorMath.h"
#include "device/Canvas.h"
#include "vek/Saturate.h"

namespace vek {

struct Transparency {
  BlendMethod method = BlendMethod::None;
  float value = 0;

  Transparency() = default;
  Transparency(BlendMethod how, BlendEquation equation, float amount) {
    const bool applies = how == BlendMethod::ScreenDoor ||
                         (how == BlendMethod::Blended && equation != BlendEquation::None);
    if (!applies || !(amount > 0)) return;
    method = how;
    value = std::min(amount, 1.0f);
  }

  bool isOpaque() const { return method == BlendMethod::None; }
};

inline uint32_t clampDepth(double z) {
  return std::min(saturate<uint32_t>(z), VekDevice::kMaxDepth);
}

// Lives for one call of a device entry.
class FragmentWriter {
 public:
  // `hit` may be null where a call cannot pick.
  FragmentWriter(const VekContext3d& context, Transparency transparency, int* hit)
      : context_(context), canvas_(context), transparency_(transparency), hit_(hit) {}

  // Whether a pixel that passes the depth test simply replaces the old one, as with `PlainWriter`.
  bool isPlain() const {
    return !context_.pickMode && transparency_.isOpaque() && canvas_.copies();
  }

  const Canvas& canvas() const { return canvas_; }

  // (x, y) lies in the raster. `shade()` gives the pixel value, and is asked only when it shows.
  template <class Shade>
  void put(int32_t x, int32_t y, uint32_t z, Shade shade) const {
    const VekRaster& raster = canvas_.raster();
    if (context_.pickMode) return pick(x, y, z);
    if (context_.zBufferMode && z > raster.depth(x, y)) return;
    if (transparency_.method == BlendMethod::ScreenDoor && isOpenDoor(x, y)) return;

    uint32_t& pixel = raster.pixel(x, y);
    if (transparency_.method == BlendMethod::Blended && raster.device.isRgb()) {
      // It leaves the depth alone, so that what is transparent never hides anything.
      return canvas_.write(
          pixel, packPixel(mix(unpackPixel(shade()), unpackPixel(pixel), transparency_.value)));
    }
    if (context_.zBufferMode) raster.depth(x, y) = z;
    canvas_.write(pixel, shade());
  }

 private:
  // A primitive that is sent again for picking need not hit its own depths exactly: its corners
  // are rounded anew, and a span's depth drifts by up to the last bit of its step at each pixel.
  uint32_t pickSlack() const {
    constexpr uint32_t kRounding = 8;
    const auto longestSpan = static_cast<uint32_t>(canvas_.raster().pixels.width);
    return kRounding + (longestSpan >> Veki_span_3d::kDepthFractionBits);
  }

  void pick(int32_t x, int32_t y, uint32_t z) const {
    const Vek_bounds_d3d& box = context_.pickAperture;
    const bool inAperture = x + 1 > box.xmin && x <= box.xmax && y + 1 > box.ymin && y <= box.ymax;
    const bool visible = !context_.zBufferMode || z <= canvas_.raster().depth(x, y) + pickSlack();
    if (hit_ && inAperture && visible) *hit_ = 1;
  }

  // An ordered dither.
  bool isOpenDoor(int32_t x, int32_t y) const {
    static constexpr uint8_t kOrder[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return kOrder[y % 4][x % 4] + 0.5f < transparency_.value * sizeof kOrder;
  }

  const VekContext3d& context_;
  Canvas canvas_;
  Transparency transparency_;
  int* hit_;
};

// What `FragmentWriter::put` does where the writer is plain, with the attributes and the raster's
// rows read once.
class PlainWriter {
 public:
  explicit PlainWriter(const VekContext3d& context)
      : rows_(*context.raster), testsDepth_(context.zBufferMode) {}

  template <class Shade>
  void put(int32_t x, int32_t y, uint32_t z, Shade shade) const {
    uint32_t& depth = *rows_.depth(x, y);
    if (testsDepth_) {
      if (z > depth) return;
      depth = z;
    }
    *rows_.pixel(x, y) = shade();
  }

 private:
  RasterRows rows_;
  bool testsDepth_;
};

}  // namespace vek
