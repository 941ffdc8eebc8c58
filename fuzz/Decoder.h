// Turns a fuzzer's bytes into values. Most come out ordinary, so that primitives get far along
// their road; a few are whatever a float can be. Once the bytes have run out, everything is 0 or
// lowest.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vek/Geometry.h"
#include "vek/Matrix.h"
#include "vek/Saturate.h"

namespace fuzz {

class Decoder {
 public:
  explicit Decoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool hasMore() const { return next_ < bytes_.size(); }
  uint32_t byte() { return hasMore() ? bytes_[next_++] : 0; }
  uint32_t below(uint32_t limit) { return byte() % limit; }
  bool chance(uint32_t oneIn = 2) { return below(oneIn) == oneIn - 1; }

  uint32_t word() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
    return bits;
  }

  // One of an enumeration's first `count` values or, now and then, one of the two after them.
  template <class Enum>
  Enum choice(uint32_t count) {
    const uint32_t value = byte();
    return static_cast<Enum>(value >= 250 ? count + value % 2 : value % count);
  }

  // Mostly between the two, and often on a sixteenth of the way, where ties lie.
  float number(float low, float high) {
    constexpr float kOdd[] = {0,    -0.0f, 1e-40f, 1e-20f, 1e-5f,  -1,       3e4f,      2e7f,
                              3e9f, -3e9f, 1e20f,  3e38f,  -3e38f, INFINITY, -INFINITY, NAN};
    const uint32_t value = byte();
    if (value < 102) return low + (high - low) * static_cast<float>(value % 17) / 16;
    if (value < 250)
      return low + (high - low) * static_cast<float>((value - 102) << 8 | byte()) / (148 << 8);
    return value < 254 ? kOdd[below(std::size(kOdd))] : std::bit_cast<float>(word());
  }

  int32_t integer(float low, float high) { return vek::saturate(number(low, high)); }
  Vek_color color() { return {number(0, 1), number(0, 1), number(0, 1)}; }
  Vek_pt_f3d vector(float reach = 1.5f) {
    return {number(-reach, reach), number(-reach, reach), number(-reach, reach)};
  }

  // The identity, a similarity, an affine map, or anything.
  vek::Matrix matrix(float shift) {
    const uint32_t kind = below(6);
    if (kind < 2) return {};
    const Vek_pt_f3d turn = vector(3), move = vector(shift);
    const float size = number(0.25f, 2.25f);
    vek::Matrix m = vek::rotateX(kind == 2 ? 0 : turn.x) * vek::rotateZ(turn.z) *
                    vek::scale(size, size, size) * vek::translate(move.x, move.y, move.z);
    for (uint32_t i = kind < 4 ? 0 : below(5); i > 0; --i) {
      const uint32_t row = below(4), column = below(kind == 4 ? 3 : 4);
      m[row][column] = number(-2, 2);
    }
    return m;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

}  // namespace fuzz
