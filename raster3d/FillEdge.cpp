// On which side of a whole number a face's side crosses a row, decided exactly.
//
// The side from (ux, uy) to (lx, ly) crosses row r at X = lx + (r - ly)(ux - lx) / (uy - ly), so
// X - n has the sign of
//   N = lx uy - ly ux + n (ly - uy) + r (ux - lx)
// times that of uy - ly. The corners are floats, so a product of two of them is exact in double, as
// is a float times a whole number below 2^29. The row and n, of magnitude below 2^40, are split
// into a multiple of 2^16 and the rest, each of whose products with a float is exact: N is a sum of
// ten exact terms.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "raster3d/SpanOutput.h"

namespace {

// A sum of doubles kept without error, as parts that do not overlap, from the least to the
// greatest; the greatest part has the sum's sign.
template <size_t kMostTerms>
class ExactSum {
 public:
  void add(double term) {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
      const double sum = term + parts_[i];
      const double error = roundingError(term, parts_[i], sum);
      if (error != 0) parts_[kept++] = error;
      term = sum;
    }
    if (term != 0) parts_[kept++] = term;
    count_ = kept;
  }

  // A whole number of magnitude below 2^40 times a float, as two exact terms.
  void addProduct(double whole, float factor) {
    constexpr int kHalfBits = 16;
    constexpr double kHalf = 1 << kHalfBits;
    const auto bits = static_cast<int64_t>(whole);
    const int64_t high = bits >> kHalfBits, low = bits & ((int64_t{1} << kHalfBits) - 1);
    add(static_cast<double>(high) * factor * kHalf);
    add(static_cast<double>(low) * factor);
  }

  int sign() const {
    if (count_ == 0) return 0;
    return parts_[count_ - 1] > 0 ? 1 : -1;
  }

 private:
  // What rounding a + b to `sum` dropped: exactly, with rounding to nearest and no overflow.
  static double roundingError(double a, double b, double sum) {
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return (a - aPart) + (b - bPart);
  }

  std::array<double, kMostTerms> parts_{};
  size_t count_ = 0;
};

}  // namespace

namespace swp {

double FillEdge::besideWholeNumber(double x, double row) const {
  // A vertical side is found exactly, and a level one has no rows.
  if (dx_ == 0 || upperY_ == lowerY_) return x;
  const double whole = std::nearbyint(x);
  const auto lx = static_cast<float>(lowerX_), ly = static_cast<float>(lowerY_);

  ExactSum<10> n;
  n.add(double{lx} * upperY_);
  n.add(-(double{ly} * upperX_));
  n.addProduct(whole, ly);
  n.addProduct(whole, -upperY_);
  n.addProduct(row, upperX_);
  n.addProduct(row, -lx);
  const int side = upperY_ < ly ? -n.sign() : n.sign();

  if (side < 0) return std::min(x, std::nextafter(whole, -std::numeric_limits<double>::infinity()));
  return side > 0 ? std::max(x, whole) : whole;
}

}  // namespace swp
