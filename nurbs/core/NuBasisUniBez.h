// A curve piece in Bezier form: evaluation, subdivision, derivatives, elevation and products.
//
// Parameters within the tolerance of 0 or 1 give the end control points themselves, so pieces that
// share a control point meet exactly.
#pragma once

#include "nurbs/core/NuBasis.h"

class VekNuBasisUniBez : public VekNuBasisUni {
 public:
  // By de Casteljau's algorithm.
  void eval(float t, Vek_pt_f3d& out) const override;
  void eval(float t, Vek_pt_f2d& out) const override;
  void eval_array(int n, VekNuPtF3dArr& out) const override;
  void eval_array(int n, VekNuPtF2dArr& out) const override;
  // Homogeneous when the piece is rational; makes this basis current.
  VekNuPoint eval_point(float t) const;

  // n + 1 evenly spaced points, through whichever form is cheapest for that many.
  virtual void eval(int n, VekNuPtF3dArr& out) const;
  virtual void eval(int n, VekNuPtF2dArr& out) const;
  // That form. It is valid until the next call.
  const VekNuBasisUni* get_optimal_basis(int n) const;

  // By halving alone: the ends at any level, the middle from level 2, the quarters from level 3.
  void quick_decast(int level, Vek_pt_f3d& p_first, Vek_pt_f3d& p_last, Vek_pt_f3d& p_half,
                    Vek_pt_f3d& p_quarter, Vek_pt_f3d& p_three_quarters) const;

  // The pieces over [0, t] and [t, 1]. Either may be null, and either may be this piece.
  void decast_subdiv(float t, VekNuBasisUniBez* left, VekNuBasisUniBez* right) const;

  // Exact derivatives, rational when the piece is.
  void deriv(VekNuBasisUniBez& d) const { rat ? rat_deriv(d) : poly_deriv(d); }
  void deriv2(VekNuBasisUniBez& d) const { rat ? rat_deriv2(d) : poly_deriv2(d); }
  virtual void poly_deriv(VekNuBasisUniBez& d) const;
  virtual void poly_deriv2(VekNuBasisUniBez& d) const;
  virtual void rat_deriv(VekNuBasisUniBez& d) const;
  virtual void rat_deriv2(VekNuBasisUniBez& d) const;
  // The hodograph, written at this piece's own degree.
  void deriv_elev(VekNuBasisUniBez& e) const;

  // The same curve at `factor` times the degree. An empty piece stays empty.
  void degelev(int factor, VekNuBasisUniBez& r) const;
  // This scalar piece times q.
  void mul(const VekNuBasisUniBez& q, VekNuBasisUniBez& r) const;
};
