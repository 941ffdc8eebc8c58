// Room for one device contour: its pixels and its flag words. A small contour needs no allocation.
#pragma once

#include <array>
#include <vector>

#include "vek/PrimData.h"

namespace swp {

class ContourStorage {
 public:
  // Points the list's coordinates and flag words at room for `count` points. What an earlier call
  // provided is gone.
  void provide(Veki_point_list& list, size_t count) {
    const bool small = count <= kSmall;
    if (!small) {
      manyPixels_.resize(count);
      manyFlags_.resize(count);
    }
    list.coords = small ? fewPixels_.data() : manyPixels_.data();
    list.flags = small ? fewFlags_.data() : manyFlags_.data();
    list.ptType = list.ptType.with(Vek_pt_type::kFlag);
  }

 private:
  static constexpr size_t kSmall = 30;

  std::array<Vek_pt_i2d, kSmall> fewPixels_{};
  std::array<uint32_t, kSmall> fewFlags_{};
  std::vector<Vek_pt_i2d> manyPixels_;
  std::vector<uint32_t> manyFlags_;
};

// A vertex of the polygon clipper: device coordinates, and the flag word of the edge that ends
// here.
using ClipVertex2d = Vek_pt_flag_f2d;

}  // namespace swp
