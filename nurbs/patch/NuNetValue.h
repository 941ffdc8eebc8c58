// The Cartesian value of a net, or of a derivative net, at one pair of patch parameters.
//
// The net is reduced to its curve at v, and the curve is evaluated at u: the same two steps as for
// a row, so a single point agrees with the row that it lies on.
#pragma once

#include "nurbs/core/NuBasisBiBez.h"
#include "nurbs/core/NuBasisBiPow.h"

namespace swp {

// Where a VekNuBasisBiPSym has its origin in u.
inline constexpr float kPowerCentre = 0.5f;

inline constexpr Vek_pt_f2d kPatchCentre{0.5f, 0.5f};

template <class Curve, class Net>
Vek_pt_f3d valueThroughCurve(const Net& net, float u, float v) {
  static Scratch<Curve> curve;
  net.eval_v(v, *curve);
  Vek_pt_f3d value;
  curve->eval(u, value);
  return value;
}

inline Vek_pt_f3d valueAt(const VekNuBasisBiBez& net, const Vek_pt_f2d& uv) {
  return valueThroughCurve<VekNuBasisUniBez>(net, uv.x, uv.y);
}

inline Vek_pt_f3d valueAt(const VekNuBasisBiPSym& net, const Vek_pt_f2d& uv) {
  return valueThroughCurve<VekNuBasisUniSym>(net, uv.x - kPowerCentre, uv.y);
}

}  // namespace swp
