// A surface patch in power form, from which a grid is evaluated: one reduction to a curve for each
// row, then Horner's rule for each point.
#pragma once

#include "nurbs/core/NuBasisUniPow.h"

// p(u, v) = sum of a[i][j] * u^i * v^j.
class VekNuBasisBiPow : public VekNuBasisBi {
 public:
  // The curve in v at a fixed u, and the curve in u at a fixed v.
  virtual void eval_u(float u, VekNuBasisUniPow& out) const;
  virtual void eval_v(float v, VekNuBasisUniPow& out) const;

  // Polynomial nets that point along the first derivatives, which is all that a normal needs.
  virtual void norm_deriv_u(VekNuBasisBiPow& out) const;
  virtual void norm_deriv_v(VekNuBasisBiPow& out) const;

  // Float by float: a weight is differentiated like a coordinate.
  virtual void poly_deriv_u(VekNuBasisBiPow& out) const;
  virtual void poly_deriv_v(VekNuBasisBiPow& out) const;
  // The numerator of the quotient rule: the derivative times the squared weight.
  virtual void rat_deriv(Vek_nu_uv_dir dir, VekNuBasisBiPow& out) const;

  // This scalar net times b.
  void mul(const VekNuBasisBiPow& b, VekNuBasisBiPow& out) const;
};

// p(u, v) = sum of a[i][j] * (u - 1/2)^i * v^j. The operations do not shift: callers pass u - 1/2,
// and the curves that eval_v gives are VekNuBasisUniSym.
class VekNuBasisBiPSym : public VekNuBasisBiPow {};
