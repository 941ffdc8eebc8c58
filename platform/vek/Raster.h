// Pixels in memory: plain rectangles, and the raster that a context draws into.
//
// A 32-bit pixel is an index, or r | g << 8 | b << 16. A 48-bit pixel is three 16-bit halves, each
// 256 times the 8-bit value.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "vek/Geometry.h"

namespace vek {

struct Pixel48 {
  uint16_t b = 0, g = 0, r = 0;
};

constexpr uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// A component from 0 to 1 as a rounded byte. Anything else is clamped, and not-a-number is 0.
inline uint32_t toByte(float component) {
  const float scaled = component * 255 + 0.5f;
  const float low = scaled > 0 ? scaled : 0;
  return static_cast<uint32_t>(static_cast<int32_t>(low < 255 ? low : 255));
}

inline uint32_t packPixel(const Vek_color& color) {
  return packPixel(toByte(color.r), toByte(color.g), toByte(color.b));
}

inline Vek_color unpackPixel(uint32_t pixel) {
  const auto component = [pixel](int shift) {
    return static_cast<float>(pixel >> shift & 255) / 255;
  };
  return {component(0), component(8), component(16)};
}

enum class PipeColorType : int32_t { Index = 0, Rgb = 2 };
enum class DeviceColorType : int32_t { Other = 0, Index = 3, Rgb = 4 };

}  // namespace vek

class VekPixRectMem;

class VekPixRect {
 public:
  virtual ~VekPixRect() = default;
  virtual VekPixRectMem* getMemPixRect() = 0;
};

// Rows of pixels, top first, `linebytes` apart.
class VekPixRectMem : public VekPixRect {
 public:
  static constexpr int32_t kDepth32 = 32, kDepth48 = 48;
  static constexpr int32_t kVariantFormat = 1;

  VekPixRectMem* getMemPixRect() override { return this; }
  void* getMemoryAddress() const { return memory_; }

  // `Pixel` is uint32_t or vek::Pixel48, as `depth` says.
  template <class Pixel = uint32_t>
  Pixel* row(int32_t y) const {
    return reinterpret_cast<Pixel*>(static_cast<std::byte*>(memory_) +
                                    static_cast<size_t>(y) * linebytes);
  }
  bool contains(int64_t x, int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }

  int32_t width = 0, height = 0;
  int32_t depth = kDepth32;  // bits in a pixel
  size_t linebytes = 0;
  int32_t formatWord = 0;

 protected:
  void* memory_ = nullptr;
};

class VekPixRectMemAllocated : public VekPixRectMem {
 public:
  VekPixRectMemAllocated() = default;
  VekPixRectMemAllocated(const VekPixRectMemAllocated&) = delete;
  VekPixRectMemAllocated& operator=(const VekPixRectMemAllocated&) = delete;

  // Words after the last row, so that a loop over whole vectors of four pixels may read and put
  // back up to three words past the end of any row.
  static constexpr size_t kSlackWords = 3;

  // New pixels, all 0. Throws std::bad_alloc, and is then empty.
  void reallocate(int32_t newWidth, int32_t newHeight, int32_t newDepth);
  void deallocate();

 private:
  std::vector<uint32_t> words_;
};

// What a pipeline may know of the device that it draws for.
struct VekDevice {
  static constexpr uint32_t kMaxDepth = (1 << 24) - 1;
  static constexpr uint32_t kMaxIndex = 4095;

  vek::PipeColorType pipeColorType = vek::PipeColorType::Rgb;
  vek::DeviceColorType colorType = vek::DeviceColorType::Rgb;
  int32_t width = 0, height = 0;
  double maxDepth = kMaxDepth;
  bool has48BitAccumulation = true;

  bool isRgb() const { return pipeColorType == vek::PipeColorType::Rgb; }
  bool hasKnownColorType() const {
    return colorType == vek::DeviceColorType::Index || colorType == vek::DeviceColorType::Rgb;
  }
};

// A picture with its depth buffer: the target of a context, or the source of an image.
class VekRaster {
 public:
  VekRaster(int32_t columns, int32_t rows, vek::PipeColorType type = vek::PipeColorType::Rgb);
  VekRaster(const VekRaster&) = delete;
  VekRaster& operator=(const VekRaster&) = delete;

  // The pixel value of a colour, clamped, and back.
  uint32_t pixelOf(const Vek_color& color) const {
    return device.isRgb() ? vek::packPixel(color) : std::min(color.index(), VekDevice::kMaxIndex);
  }
  Vek_color colorOf(uint32_t pixel) const {
    return device.isRgb() ? vek::unpackPixel(pixel) : Vek_color::ofIndex(pixel);
  }

  uint32_t& pixel(int32_t x, int32_t y) const { return pixels.row(y)[x]; }
  uint32_t& depth(int32_t x, int32_t y) const { return depths.row(y)[x]; }

  // Every pixel to the background, every depth to the farthest.
  void clear(const Vek_color& background = {});
  void clearDepth();

  double width, height;
  std::array<uint32_t, 3> imageInfo{};
  VekPixRect* pixRect = &pixels;
  VekDevice device;
  VekPixRectMemAllocated pixels;
  VekPixRectMemAllocated depths;
  VekPixRectMemAllocated accumulation;  // empty until it is first used
};
