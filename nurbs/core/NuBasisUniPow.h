// The curve forms that are cheaper than Bezier's for many points: power coefficients, Taylor
// coefficients about the midpoint, and forward differences.
#pragma once

#include "nurbs/core/NuBasis.h"
#include "nurbs/core/NuHorner.h"

// The forward differences at t = 0 for one fixed step, which the `n` of eval_array must match.
class VekNuBasisUniFd : public VekNuBasisUni {
 public:
  void eval_array(int n, VekNuPtF3dArr& out) const override;
  void eval_array(int n, VekNuPtF2dArr& out) const override;

  // Advances by one step: the first coefficient becomes the next point.
  void fd_march();
};

// p(t) = sum of c[i] * t^i.
class VekNuBasisUniPow : public VekNuBasisUni {
 public:
  void eval(float t, Vek_pt_f3d& out) const override;
  void eval(float t, Vek_pt_f2d& out) const override;
  void eval_array(int n, VekNuPtF3dArr& out) const override;
  void eval_array(int n, VekNuPtF2dArr& out) const override;
  // Homogeneous when the piece is rational; makes this basis current.
  VekNuPoint eval_point(float t) const;

  // For loops over many points: the inline evaluator for a known point size, and a way to hand the
  // right one to `work`. A surface's rows are of size 3, or 4 when rational.
  template <int N>
  swp::PowerCurve<N> curve() const {
    assert(N == dim);
    return {points(), rat};
  }
  template <class Work>
  void with_curve(Work&& work) const {
    swp::withDimension(dim, [&](auto n) { work(curve<n>()); });
  }
  template <class Work>
  void with_curve3d(Work&& work) const {
    rat ? work(curve<4>()) : work(curve<3>());
  }

  // Becomes its own first n-th, reparametrised over [0, 1].
  void subdivide_basis(int n);
  // The differences for n steps. This piece is subdivided on the way.
  void conv_fd_basis(int n, VekNuBasisUniFd& fd);
};

// p(1/2 + s) = sum of c[i] * s^i, so `eval` takes s. One evaluation yields the two points at 1/2 +
// s and 1/2 - s.
class VekNuBasisUniSym : public VekNuBasisUniPow {
 public:
  void eval_array(int n, VekNuPtF3dArr& out) const override;
  void eval_array(int n, VekNuPtF2dArr& out) const override;

  virtual void sym_eval(float s, Vek_pt_f3d& plus, Vek_pt_f3d& minus) const;
  virtual void sym_eval(float s, Vek_pt_f2d& plus, Vek_pt_f2d& minus) const;
  virtual void sym_eval_midpoint(Vek_pt_f3d& out) const;
  virtual void sym_eval_midpoint(Vek_pt_f2d& out) const;
  // Homogeneous when the piece is rational; makes this basis current.
  void sym_eval_point(float s, VekNuPoint& plus, VekNuPoint& minus) const;
};
