// The tables of the fast inverse square root, and the exact one that fills them.
//
// With x = m * 2^p for an even p and m in [1/2, 2), 1 / sqrt(x) = 1 / sqrt(m) * 2^(-p/2). An even
// biased exponent puts m in [1/2, 1), an odd one in [1, 2).
#include "nurbs/core/Isqrt.h"

#include <algorithm>
#include <cmath>

#include "nurbs/driver/NuGlobal.h"

namespace {

constexpr int kBias = 127;
constexpr int kNonFiniteExponent = 255;
constexpr uint32_t kNotANumber = 0x7fffffff;
constexpr uint32_t kMantissaMask = (1u << VekIsqrt::kMantissaBits) - 1;

// Rounded half up to `bits` bits, but never so far that it would carry into the exponent.
uint32_t roundedMantissa(float value, unsigned bits) {
  const uint32_t unit = 1u << (VekIsqrt::kMantissaBits - bits);
  const uint32_t mantissa = std::bit_cast<uint32_t>(value) & kMantissaMask;
  return std::min(mantissa + unit / 2, kMantissaMask) / unit * unit;
}

uint32_t resultExponent(int exponent) {
  if (exponent == 0 || exponent == kNonFiniteExponent) return kNotANumber;
  const int result = ((kBias - 1 - exponent) >> 1) + kBias;
  return static_cast<uint32_t>(result) << VekIsqrt::kMantissaBits;
}

}  // namespace

VekIsqrt::Method VekIsqrt::isqrt_lookup = kTable;
unsigned VekIsqrt::BITS_IN = 0;
unsigned VekIsqrt::BITS_OUT = 0;
unsigned VekIsqrt::TWO_TO_BI = 1;
unsigned VekIsqrt::TWO_TO_BO = 1;
uint32_t VekIsqrt::exp_rom[256];
uint32_t VekIsqrt::mant_rom[2 << kMaxBitsIn];
unsigned VekIsqrt::index_shift = kMantissaBits;
uint32_t VekIsqrt::index_mask = 1;

void VekIsqrt::init_inv_sqrt_table(unsigned bits_in, unsigned bits_out) {
  BITS_IN = std::min(bits_in, kMaxBitsIn);
  BITS_OUT = std::min(bits_out, kMantissaBits);
  TWO_TO_BI = 1u << BITS_IN;
  TWO_TO_BO = 1u << BITS_OUT;
  index_shift = kMantissaBits - BITS_IN;
  index_mask = 2 * TWO_TO_BI - 1;

  for (unsigned i = 0; i < TWO_TO_BI; ++i) {
    const float middle = static_cast<float>(1 + (i + 0.5) / TWO_TO_BI);
    mant_rom[i] = roundedMantissa(accurate_isqrt(middle / 2), BITS_OUT);
    mant_rom[TWO_TO_BI + i] = roundedMantissa(2 * accurate_isqrt(middle), BITS_OUT);
  }
  for (int exponent = 0; exponent <= kNonFiniteExponent; ++exponent) {
    exp_rom[exponent] = resultExponent(exponent);
  }
}

float VekIsqrt::accurate_isqrt(float x) {
  return x < kLowestInput ? reject_input() : static_cast<float>(1 / std::sqrt(double{x}));
}

float VekIsqrt::sqrt(float x) { return std::fabs(x) < kTiny ? 0 : 1 / isqrt(std::fabs(x)); }

float VekIsqrt::accurate_sqrt(float x) { return std::sqrt(std::fabs(x)); }

float VekIsqrt::reject_input() {
  VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekIsqrt::accurate_isqrt",
                            "Zero input for Isqrt");
  return 0;
}
