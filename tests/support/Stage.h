// A system, a raster and a context on it, ready to draw with.
#pragma once

#include <vector>

#include "vek/Context.h"

namespace test {

inline constexpr Vek_color kBlack{0, 0, 0}, kWhite{1, 1, 1};
inline constexpr Vek_color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

template <class Context>
struct Stage {
  explicit Stage(int32_t width = 64, int32_t height = 64,
                 vek::PipeColorType type = vek::PipeColorType::Rgb)
      : raster(width, height, type) {}

  auto& table() { return ctx.dpCtx->opTable; }

  uint32_t pixel(int32_t x, int32_t y) const { return raster.pixel(x, y); }

  // All pixels, row by row.
  std::vector<uint32_t> picture() const {
    return {raster.pixels.row(0), raster.pixels.row(raster.pixels.height)};
  }

  VekSysState system;
  VekRaster raster;
  Context ctx{system, raster};
};

using Stage2d = Stage<VekContext2d>;
using Stage3d = Stage<VekContext3d>;

// Primitive data whose current level is the given lists, taken as device coordinates: what a test
// hands to an LI-2 entry.
class DeviceLevel {
 public:
  explicit DeviceLevel(std::vector<Vek_pt_list> lists, Vek_facet_list facets = {})
      : lists_(std::move(lists)), facets_(facets) {
    data.setApiData(lists_.size(), 0, 0, nullptr, lists_.data(), &facets_);
  }

  VekLevel* operator->() { return data.getCurrentLevelData(); }

  VekPrimData data;

 private:
  std::vector<Vek_pt_list> lists_;
  Vek_facet_list facets_;
};

}  // namespace test
