// Binomial coefficients, for the Bernstein polynomials of any degree.
#pragma once

#include <array>

namespace swp {

// Up to this degree the coefficients are looked up.
inline constexpr int kTabledDegree = 21;

inline constexpr auto kPascalTriangle = [] {
  std::array<std::array<float, kTabledDegree + 1>, kTabledDegree + 1> rows{};
  for (int n = 0; n <= kTabledDegree; ++n) {
    rows[n][0] = 1;
    for (int k = 1; k <= n; ++k) rows[n][k] = rows[n - 1][k - 1] + rows[n - 1][k];
  }
  return rows;
}();

// C(n, k), which is 0 for k outside 0 to n.
constexpr double binomial(int n, int k) {
  if (k < 0 || k > n) return 0;
  if (n <= kTabledDegree) return kPascalTriangle[n][k];
  double value = 1;
  for (int i = 1; i <= k; ++i) value = value * (n - k + i) / i;
  return value;
}

}  // namespace swp
