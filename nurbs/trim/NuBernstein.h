// One coordinate of a Bezier piece as a polynomial in Bernstein form, in double precision, for
// finding where it changes sign.
//
// A polynomial changes sign no more often than its coefficients do, and halving it never adds a
// change to them, so the search only descends where there is something to find.
#pragma once

#include <array>
#include <cassert>

#include "nurbs/core/NuBasisUniBez.h"

namespace swp {

class Bernstein {
 public:
  static constexpr int kMaxOrder = 12;

  // Coordinate `dir` minus `level`, times the weight: it has the sign of the difference itself.
  Bernstein(const VekNuBasisUniBez& piece, Vek_nu_uv_dir dir, float level) : order_(piece.count) {
    assert(order_ <= kMaxOrder);
    for (int i = 0; i < order_; ++i) {
      c_[i] = piece.coords(i)[static_cast<int>(dir)] - double{level} * piece.weight(i);
    }
  }

  // Calls found(t) for every change of sign in [0, 1], in rising order. Zero counts as positive.
  template <class Found>
  void for_each_sign_change(Found found) const {
    search(0, 1, found);
  }

  // Where a stretch that rises (or falls) from t0 to t1 reaches zero: t0 if it starts there or
  // beyond, t1 if it never gets there.
  double root_between(double t0, double t1, bool rising) const {
    const auto reached = [&](double t) { return rising ? at(t) >= 0 : at(t) <= 0; };
    if (reached(t0)) return t0;
    while (t1 - t0 > kResolution) {
      const double middle = (t0 + t1) / 2;
      (reached(middle) ? t1 : t0) = middle;
    }
    return t1;
  }

 private:
  static constexpr double kResolution = 0x1p-26;  // finer than a float parameter

  double at(double t) const {
    std::array<double, kMaxOrder> c = c_;
    for (int last = order_ - 1; last > 0; --last) {
      for (int i = 0; i < last; ++i) c[i] += (c[i + 1] - c[i]) * t;
    }
    return c[0];
  }

  bool changes_sign() const {
    for (int i = 1; i < order_; ++i) {
      if ((c_[i] < 0) != (c_[0] < 0)) return true;
    }
    return false;
  }

  template <class Found>
  void search(double t0, double t1, Found& found) const {
    if (!changes_sign()) return;
    const double middle = (t0 + t1) / 2;
    if (t1 - t0 <= kResolution) return found(middle);

    Bernstein left = *this;
    Bernstein right = *this;
    for (int last = order_ - 1; last > 0; --last) {
      for (int i = 0; i < last; ++i) right.c_[i] = (right.c_[i] + right.c_[i + 1]) / 2;
      left.c_[order_ - last] = right.c_[0];
    }
    left.search(t0, middle, found);
    right.search(middle, t1, found);
  }

  int order_;
  std::array<double, kMaxOrder> c_{};
};

}  // namespace swp
