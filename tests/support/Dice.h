// Seeded random cases. They are drawn from the engine alone, so that they are the same with every
// standard library.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "vek/Geometry.h"

namespace test {

class Dice {
 public:
  explicit Dice(uint32_t seed = 1) : engine_(seed) {}

  uint32_t below(uint32_t limit) { return static_cast<uint32_t>(engine_() % limit); }

  // Both ends included.
  int operator()(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }

  float between(double low, double high) {
    constexpr uint32_t kSteps = 1 << 20;
    return static_cast<float>(low + (high - low) * below(kSteps) / kSteps);
  }

  std::vector<Vek_pt_i2d> points(int count, int low, int high) {
    std::vector<Vek_pt_i2d> result(count);
    for (Vek_pt_i2d& p : result) p = {(*this)(low, high), (*this)(low, high)};
    return result;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace test
