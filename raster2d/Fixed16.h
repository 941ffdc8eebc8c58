// 16.16 fixed-point arithmetic for the conic rasterizer. Results are truncated toward zero.
//
// A value is kept in 64 bits, so that sums of the coordinates of a large ellipse and their
// products with a weight need no care.
#pragma once

#include <cstdint>

namespace swp {

using Fixed = int64_t;

inline constexpr int kFixedBits = 16;
inline constexpr Fixed kFixedOne = Fixed{1} << kFixedBits;
inline constexpr Fixed kFixedHalf = kFixedOne / 2;

constexpr Fixed toFixed(int64_t whole) { return whole * kFixedOne; }
constexpr int64_t fixFloor(Fixed a) { return a >> kFixedBits; }
constexpr int64_t fixRound(Fixed a) { return fixFloor(a + kFixedHalf); }

constexpr Fixed fixMul(Fixed a, Fixed b) { return a * b / kFixedOne; }

// 0 when the divisor is.
constexpr Fixed fixDiv(Fixed a, Fixed b) { return b == 0 ? 0 : a * kFixedOne / b; }

// Three Newton steps from a guess within a factor of two; 0 for a negative argument.
constexpr Fixed fixSqrt(Fixed a) {
  if (a <= 0) return 0;
  Fixed guess = a;
  if (a > kFixedOne) {
    for (Fixed rest = a; rest > kFixedOne; rest /= 4) guess /= 2;
  } else {
    for (Fixed rest = a; rest < kFixedOne; rest *= 4) guess *= 2;
  }
  for (int step = 0; step < 3; ++step) guess = (guess + fixDiv(a, guess)) / 2;
  return guess;
}

}  // namespace swp
