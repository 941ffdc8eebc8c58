// 1 / sqrt(x) by two table look-ups on the bits of x, for normalising the tessellator's many
// vectors.
//
// One table gives the result's exponent; the other gives its mantissa, from the parity of the
// input's exponent and its leading mantissa bits. Each entry is the value at the middle of its
// interval, so isqrt(1) is just below 1. Zero, denormal and non-finite inputs give not-a-number.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "nurbs/core/NuTypes.h"
#include "vek/Geometry.h"

class VekIsqrt {
 public:
  enum Method : int { kAccurate = 0, kTable = 1 };

  static constexpr unsigned kMaxBitsIn = 16;
  static constexpr unsigned kMantissaBits = 23;

  static void init_inv_sqrt_table(unsigned bits_in, unsigned bits_out);

  // A clearly negative input raises a panic and gives 0.
  static float isqrt(float x) {
    return isqrt_lookup == kTable      ? inv_square_root(x)
           : isqrt_lookup == kAccurate ? accurate_isqrt(x)
                                       : 0;
  }
  static float accurate_isqrt(float x);
  static float inv_square_root(float x) {
    if (x < kLowestInput) [[unlikely]] {
      return reject_input();
    }
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const uint32_t exponent = (bits >> kMantissaBits) & 0xff;
    const uint32_t index = (bits >> index_shift) & index_mask;
    return std::bit_cast<float>(exp_rom[exponent] | mant_rom[index]);
  }

  // The square root of |x|.
  static float sqrt(float x);
  static float accurate_sqrt(float x);

  // A vector too short to have a direction is left as it is.
  static void normalize(Vek_pt_f3d& v) { scale_to_unit<isqrt>(v); }
  static void normalize_exact(Vek_pt_f3d& v) { scale_to_unit<accurate_isqrt>(v); }

  static Method isqrt_lookup;
  static unsigned BITS_IN;   // mantissa bits of the input that index the table
  static unsigned BITS_OUT;  // mantissa bits of the result that the table keeps
  static unsigned TWO_TO_BI;
  static unsigned TWO_TO_BO;
  static uint32_t exp_rom[256];
  static uint32_t mant_rom[2 << kMaxBitsIn];  // even biased exponents, then odd ones
  // Where mant_rom's index lies in the input's bits: the exponent's parity and BITS_IN bits of
  // mantissa. Derived once with the tables, so that a look-up costs a shift and a mask.
  static unsigned index_shift;
  static uint32_t index_mask;

 private:
  static constexpr float kTiny = 1e-30f;
  static constexpr float kLowestInput = kTiny - swp::kNuTolerance;

  static float reject_input();

  template <float (*inverse_root)(float)>
  static void scale_to_unit(Vek_pt_f3d& v) {
    const float length2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (length2 < std::numeric_limits<float>::min()) return;
    const float scale = inverse_root(length2);
    v = {v.x * scale, v.y * scale, v.z * scale};
  }
};
