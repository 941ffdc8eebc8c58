// On which side of a whole number a face's side crosses a row, decided exactly.
//
// The side from (ux, uy) to (lx, ly) crosses row r at X = lx + (r - ly)(ux - lx) / (uy - ly), so
// X - n has the sign of
//   N = lx uy - ly ux + n (ly - uy) + r (ux - lx)
// times that of uy - ly. The corners are floats, so a product of two of them is exact in double, as
// is a float times a whole number below 2^29. The row and n, of magnitude below 2^40, are split
// into a multiple of 2^16 and the rest, each of whose products with a float is exact: N is a sum of
// ten exact terms. A turn of three float corners is a sum of six products of two of them.
#include <algorithm>
#include <array>
#include <bit>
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

// x, of magnitude below 2^51, rounded to a whole number: adding 1.5 * 2^52 leaves no fraction.
// std::nearbyint, and std::nextafter for the next, would be library calls.
double nearestWholeNumber(double x) {
  constexpr double kShift = 0x1.8p52;
  return (x + kShift) - kShift;
}

// The greatest double below a whole number.
double below(double whole) {
  if (whole == 0) return -std::numeric_limits<double>::denorm_min();
  const auto bits = std::bit_cast<int64_t>(whole);
  return std::bit_cast<double>(whole > 0 ? bits - 1 : bits + 1);
}

}  // namespace

namespace swp {

double FillEdge::besideWholeNumber(double x, double row, Corners side) {
  const auto [lowerX, lowerY, dx, upperX, upperY] = side;
  // A vertical side is found exactly, and a level one has no rows.
  if (dx == 0 || upperY == lowerY) return x;
  const double whole = nearestWholeNumber(x);
  const auto lx = static_cast<float>(lowerX), ly = static_cast<float>(lowerY);

  ExactSum<10> n;
  n.add(double{lx} * upperY);
  n.add(-(double{ly} * upperX));
  n.addProduct(whole, ly);
  n.addProduct(whole, -upperY);
  n.addProduct(row, upperX);
  n.addProduct(row, -lx);
  const int sign = upperY < ly ? -n.sign() : n.sign();

  if (sign < 0) return std::min(x, below(whole));
  return sign > 0 ? std::max(x, whole) : whole;
}

int exactTurn(float ax, float ay, float bx, float by, float cx, float cy) {
  // The products ax ay of both terms cancel.
  ExactSum<6> turn;
  turn.add(double{bx} * cy);
  turn.add(-(double{bx} * ay));
  turn.add(-(double{ax} * cy));
  turn.add(-(double{by} * cx));
  turn.add(double{by} * ax);
  turn.add(double{ay} * cx);
  return turn.sign();
}

}  // namespace swp
