// Horner's rule on a run of power coefficients: the one kernel behind the power curves, the power
// patches and the rows of a tessellation grid.
//
// It is inline and fixed to one point size, so a caller's loop over a row has no dispatch in it.
#pragma once

#include "nurbs/core/NuCoords.h"

namespace swp {

// p(t) = sum of c[i] * t^i, for points of N floats.
template <int N>
struct PowerCurve {
  ConstPointRun c;
  Vek_nu_rat rat = false;

  // Parameters within the tolerance of 0 or 1 are taken as exactly that.
  Coords<N> at(float t) const {
    if (c.count == 0) return {};
    if (nearlyZero(t)) return c.load<N>(0);
    return horner<1>(c.count - 1, nearlyEqual(t, 1) ? 1 : t);
  }

  // p(s) and p(-s) from one evaluation of the even part E and the odd part O: E + sO and E - sO.
  void mirrored(float s, Coords<N>& plus, Coords<N>& minus) const {
    if (c.count < 2) {
      // A constant, or nothing. Kept free of calls so that the common path saves no registers.
      plus = minus = c.count == 0 ? Coords<N>{} : c.load<N>(0);
      return;
    }
    const int degree = c.count - 1;
    const Coords<N> even = horner<2>(degree & ~1, s * s);
    const Coords<N> odd = horner<2>((degree - 1) | 1, s * s) * s;
    plus = even + odd;
    minus = even - odd;
  }

  // The same in Cartesian form, as Vek_pt_f2d or Vek_pt_f3d.
  template <class Point>
  void eval(float t, Point& out) const {
    out = cartesian<Point>(at(t), rat);
  }
  template <class Point>
  void sym_eval(float s, Point& plus, Point& minus) const {
    Coords<N> ahead, behind;
    mirrored(s, ahead, behind);
    plus = cartesian<Point>(ahead, rat);
    minus = cartesian<Point>(behind, rat);
  }

 private:
  // The polynomial in x whose coefficients are every kStep-th one, from c[top] down.
  template <int kStep>
  Coords<N> horner(int top, float x) const {
    Coords<N> sum = c.load<N>(top);
    for (int i = top - kStep; i >= 0; i -= kStep) sum = sum * x + c.load<N>(i);
    return sum;
  }
};

// The same as a value, for the loops of NuSampling.h.
inline constexpr auto kPowerForm = [](auto n, ConstPointRun curve, float t) {
  return PowerCurve<n>{curve}.at(t);
};

}  // namespace swp
