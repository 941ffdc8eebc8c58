// The derivatives, elevation and products of a Bezier patch, as named entries to the calculus of
// nets.
#include "nurbs/core/NuBasisBiBez.h"
#include "nurbs/core/NuNetAlgebra.h"

using swp::NetForm;
using Dir = Vek_nu_uv_dir;

void VekNuBasisBiBez::deriv_u(VekNuBasisBiBez& out) const {
  // Differentiating a rational net float by float would not give the surface's derivative. For u /
  // (1 + u) the floats (u, 1 + u) have derivatives (1, 1), whose quotient is 1, but the true
  // derivative is 1 / (1 + u)^2.
  rat ? rat_deriv(Dir::U, /*direction_only=*/false, out) : poly_deriv_u(out);
}

void VekNuBasisBiBez::deriv_v(VekNuBasisBiBez& out) const {
  rat ? rat_deriv(Dir::V, /*direction_only=*/false, out) : poly_deriv_v(out);
}

void VekNuBasisBiBez::deriv_uu(VekNuBasisBiBez& out) const {
  rat ? rat_deriv2(Dir::U, out) : poly_deriv_uu(out);
}

void VekNuBasisBiBez::deriv_vv(VekNuBasisBiBez& out) const {
  rat ? rat_deriv2(Dir::V, out) : poly_deriv_vv(out);
}

void VekNuBasisBiBez::deriv_uv(VekNuBasisBiBez& out) const {
  rat ? rat_deriv_uv(out) : poly_deriv_uv(out);
}

void VekNuBasisBiBez::norm_deriv_u(VekNuBasisBiBez& out) const {
  // Leaving out the squared weight changes the length, not the direction. For u / (1 + u) the
  // numerator is 1 everywhere, though the derivative at u = 1 is 1/4.
  rat ? rat_deriv(Dir::U, /*direction_only=*/true, out) : poly_deriv_u(out);
}

void VekNuBasisBiBez::norm_deriv_v(VekNuBasisBiBez& out) const {
  rat ? rat_deriv(Dir::V, /*direction_only=*/true, out) : poly_deriv_v(out);
}

void VekNuBasisBiBez::poly_deriv_u(VekNuBasisBiBez& out) const {
  swp::hodograph(NetForm::Bezier, *this, Dir::U, out);
}

void VekNuBasisBiBez::poly_deriv_v(VekNuBasisBiBez& out) const {
  swp::hodograph(NetForm::Bezier, *this, Dir::V, out);
}

void VekNuBasisBiBez::poly_deriv_uu(VekNuBasisBiBez& out) const {
  swp::secondHodograph(*this, Dir::U, out);
}

void VekNuBasisBiBez::poly_deriv_vv(VekNuBasisBiBez& out) const {
  swp::secondHodograph(*this, Dir::V, out);
}

void VekNuBasisBiBez::poly_deriv_uv(VekNuBasisBiBez& out) const { swp::mixedHodograph(*this, out); }

void VekNuBasisBiBez::deriv_u_elev(VekNuBasisBiBez& out) const {
  // From a 4 by 4 net the plain hodographs are 3 by 4 in u and 4 by 3 in v, so their points do not
  // correspond. Here both come out 4 by 4.
  swp::elevatedHodograph(*this, Dir::U, out);
}

void VekNuBasisBiBez::deriv_v_elev(VekNuBasisBiBez& out) const {
  swp::elevatedHodograph(*this, Dir::V, out);
}

void VekNuBasisBiBez::rat_deriv(Dir dir, bool direction_only, VekNuBasisBiBez& out) const {
  if (direction_only) {
    swp::tangentNet(NetForm::Bezier, *this, dir, out);
  } else {
    swp::rationalDerivative(*this, dir, out);
  }
}

void VekNuBasisBiBez::rat_deriv2(Dir dir, VekNuBasisBiBez& out) const {
  // Naming one direction twice asks for the pure second derivative; rat_deriv_uv names both for
  // the mixed one.
  swp::rationalSecondDerivative(*this, dir, dir, out);
}

void VekNuBasisBiBez::rat_deriv_uv(VekNuBasisBiBez& out) const {
  swp::rationalSecondDerivative(*this, Dir::U, Dir::V, out);
}

void VekNuBasisBiBez::degelev(int factor, VekNuBasisBiBez& out) const {
  // The factor multiplies degrees, not orders: a bicubic 4 by 4 net with factor 2 becomes 7 by 7.
  swp::elevate(*this, factor, out);
}

// Unlike the other products, this one is formed even after its operand was reported.
void VekNuBasisBiBez::mul(const VekNuBasisBiBez& b, VekNuBasisBiBez& out, Product mode) const {
  // The order of operands matters here: swapping them reverses the vectors of the result.
  if (mode == Product::Cross) {
    swp::crossMultiply(*this, b, out);
  } else {
    swp::expectScalar(*this, "VekNuBasisBiBez::mul");
    swp::multiply(NetForm::Bezier, *this, b, out);
  }
}
