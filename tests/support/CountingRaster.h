// Counts how often each pixel is sent to a context's device, whatever the depth test makes of it.
//
// Spans and dots count as they are sent. A vector counts the pixels that it changes, so dashes are
// followed. Drawing goes on as usual.
#pragma once

#include <memory>
#include <vector>

#include "vek/Context.h"

namespace test {

class CountingRaster {
 public:
  explicit CountingRaster(VekContext2d& context);
  explicit CountingRaster(VekContext3d& context);

  int at(int32_t x, int32_t y) const { return counts_[indexOf(x, y)]; }
  const std::vector<int>& all() const { return counts_; }  // row by row
  std::vector<int> within(const Vek_bounds_i2d& area) const;
  int64_t total() const;

  // The pixels sent outside an area, those beyond the raster included.
  int64_t outside(const Vek_bounds_i2d& area) const;
  int64_t beyondRaster() const { return beyondRaster_; }

  void reset();

 private:
  template <class Table>
  void watch(Table& table);
  template <class Draw>
  uint32_t countVector(Vek_pt_i2d from, Vek_pt_i2d to, Draw draw);
  void countRun(int64_t x, int32_t y, int64_t length);
  size_t indexOf(int32_t x, int32_t y) const {
    return static_cast<size_t>(y * raster_.pixels.width + x);
  }

  VekRaster& raster_;
  std::vector<int> counts_;
  int64_t beyondRaster_ = 0;
  std::vector<std::shared_ptr<void>> hooks_;
};

}  // namespace test
