// Float-to-integer conversion that is defined for every input.
//
// A plain cast is undefined for a value that does not fit. Geometry comes from the application, so
// any number that is not already known to fit goes through here.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

namespace vek {

// Truncates toward zero. Values beyond Int's range give its nearer end; not-a-number gives 0.
template <std::integral Int = int32_t, std::floating_point Real>
constexpr Int saturate(Real value) {
  using Limits = std::numeric_limits<Int>;
  constexpr Real kLowest = static_cast<Real>(Limits::min());
  // The first value past the highest is a power of two, which any Real holds exactly where it may
  // round max(). Its half is made in Int, which still has room for it.
  constexpr Int kHalfPastHighest = Limits::max() / 2 + 1;
  constexpr Real kPastHighest = static_cast<Real>(kHalfPastHighest) * 2;
  if (value >= kLowest && value < kPastHighest) [[likely]] {
    return static_cast<Int>(value);
  }
  return value > 0 ? Limits::max() : value < 0 ? Limits::min() : Int{0};
}

}  // namespace vek
