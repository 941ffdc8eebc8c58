// The power patch's iso-curves and derivatives. A derivative's coefficients do not depend on the
// point of expansion, so all of this serves the centred form unchanged.
#include "nurbs/core/NuBasisBiPow.h"

#include "nurbs/core/NuNetAlgebra.h"
#include "nurbs/core/NuSampling.h"

using swp::NetForm;
using Dir = Vek_nu_uv_dir;

void VekNuBasisBiPow::eval_u(float u, VekNuBasisUniPow& out) const {
  swp::isoCurve(*this, swp::kPowerForm, Dir::U, u, out);
}

void VekNuBasisBiPow::eval_v(float v, VekNuBasisUniPow& out) const {
  swp::isoCurve(*this, swp::kPowerForm, Dir::V, v, out);
}

void VekNuBasisBiPow::norm_deriv_u(VekNuBasisBiPow& out) const {
  rat ? rat_deriv(Dir::U, out) : poly_deriv_u(out);
}

void VekNuBasisBiPow::norm_deriv_v(VekNuBasisBiPow& out) const {
  rat ? rat_deriv(Dir::V, out) : poly_deriv_v(out);
}

void VekNuBasisBiPow::poly_deriv_u(VekNuBasisBiPow& out) const {
  swp::hodograph(NetForm::Power, *this, Dir::U, out);
}

void VekNuBasisBiPow::poly_deriv_v(VekNuBasisBiPow& out) const {
  swp::hodograph(NetForm::Power, *this, Dir::V, out);
}

void VekNuBasisBiPow::rat_deriv(Dir dir, VekNuBasisBiPow& out) const {
  swp::tangentNet(NetForm::Power, *this, dir, out);
}

void VekNuBasisBiPow::mul(const VekNuBasisBiPow& b, VekNuBasisBiPow& out) const {
  if (swp::expectScalar(*this, "VekNuBasisUniPow::mul"))
    swp::multiply(NetForm::Power, *this, b, out);
}
