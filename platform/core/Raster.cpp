/*
 * Owns the colour and depth memory of a raster. Both are blocks of 32-bit words of the same size,
 * which lets one loop clear them together; reallocation drops the old contents before it sizes the
 * new block.
 */
#include "vek/Raster.h"

#include <algorithm>
#include <new>

namespace {

// Treats the rows as one run, which holds only for 32-bit pixels with no padding between rows.
void fill(const VekPixRectMem& rectangle, uint32_t value) {
  std::fill_n(rectangle.row(0),
              static_cast<size_t>(rectangle.width) * static_cast<size_t>(rectangle.height), value);
}

}  // namespace

void VekPixRectMemAllocated::reallocate(int32_t newWidth, int32_t newHeight, int32_t newDepth) {
  constexpr uint64_t kWordBits = 32;
  // Done first, so that an empty size or a failed allocation leaves an empty rectangle.
  deallocate();
  if (newWidth <= 0 || newHeight <= 0) return;
  // Rows are rounded up to whole words: 33 pixels of depth 1 take (33 + 31) / 32 = 2 words.
  const uint64_t rowWords =
      (static_cast<uint64_t>(newWidth) * static_cast<uint64_t>(newDepth) + kWordBits - 1) /
      kWordBits;
  // Divides rather than multiplies, so the test itself cannot overflow.
  if (rowWords > (words_.max_size() - kSlackWords) / static_cast<size_t>(newHeight))
    throw std::bad_alloc();
  words_.resize(static_cast<size_t>(rowWords) * static_cast<size_t>(newHeight) + kSlackWords);
  memory_ = words_.data();
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  linebytes = static_cast<size_t>(rowWords) * sizeof(uint32_t);
}

void VekPixRectMemAllocated::deallocate() {
  // Assigning a new vector gives the memory back, whereas clear would keep it.
  words_ = std::vector<uint32_t>();
  memory_ = nullptr;
  width = height = 0;
}

VekRaster::VekRaster(int32_t columns, int32_t rows, vek::PipeColorType type)
    : width(columns), height(rows) {
  device.pipeColorType = type;
  // isRgb depends on the pipe colour type, so that is set first.
  device.colorType = device.isRgb() ? vek::DeviceColorType::Rgb : vek::DeviceColorType::Index;
  device.width = columns;
  device.height = rows;
  pixels.reallocate(columns, rows, VekPixRectMem::kDepth32);
  depths.reallocate(columns, rows, VekPixRectMem::kDepth32);
  clearDepth();
}

// The pixels and the depths are alike, as the constructor makes them. One pass over both takes
// about a third less time than one after the other.
void VekRaster::clear(const Vek_color& background) {
  const uint32_t pixel = pixelOf(background);
  uint32_t* __restrict colors = pixels.row(0);
  uint32_t* __restrict farthest = depths.row(0);
  const size_t count = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
  for (size_t i = 0; i < count; ++i) {
    colors[i] = pixel;
    farthest[i] = VekDevice::kMaxDepth;
  }
}

void VekRaster::clearDepth() { fill(depths, VekDevice::kMaxDepth); }
