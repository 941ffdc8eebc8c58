// A surface patch in tensor-product Bezier form over the unit square: iso-curves, subdivision,
// derivative nets, products, and the cone that holds its normals.
//
// Parameters within the tolerance of 0 or 1 give the border's own control points, so patches that
// share a border meet exactly.
#pragma once

#include "nurbs/core/NuBasisUniBez.h"

class VekNuBasisBiBez : public VekNuBasisBi {
 public:
  enum class Product {
    Scale,  // a scalar net times any net
    Cross,  // of two 3D nets
  };

  // The cosine that get_normal_cone gives when the normals fit no cone.
  static constexpr float kNoCone = -1;

  // --- NuBasisBiBez.cpp

  // The curve in v at a fixed u, and the curve in u at a fixed v.
  virtual void eval_u(float u, VekNuBasisUniBez& out) const;
  virtual void eval_v(float v, VekNuBasisUniBez& out) const;

  // The centre as a grid of nu by nv steps sees it: a direction of one step is a chord. The
  // homogeneous form makes this net current.
  void eval_midpoint(int nu, int nv, VekNuPoint& out) const;
  void eval_midpoint(int nu, int nv, Vek_pt_f3d& out) const;

  // The quarters: a low u and low v, b low u and high v, c high u and high v, d high u and low v.
  void subdivide(VekNuBasisBiBez* a, VekNuBasisBiBez* b, VekNuBasisBiBez* c,
                 VekNuBasisBiBez* d) const;

  // --- NuBasisBiBzD.cpp

  // Exact derivatives, rational when the net is.
  virtual void deriv_u(VekNuBasisBiBez& out) const;
  virtual void deriv_v(VekNuBasisBiBez& out) const;
  virtual void deriv_uu(VekNuBasisBiBez& out) const;
  virtual void deriv_vv(VekNuBasisBiBez& out) const;
  virtual void deriv_uv(VekNuBasisBiBez& out) const;

  // Polynomial nets that point along the first derivatives, which is all that a normal needs.
  virtual void norm_deriv_u(VekNuBasisBiBez& out) const;
  virtual void norm_deriv_v(VekNuBasisBiBez& out) const;

  // Hodographs, float by float: a weight is differentiated like a coordinate. Too low a degree
  // gives an empty net.
  virtual void poly_deriv_u(VekNuBasisBiBez& out) const;
  virtual void poly_deriv_v(VekNuBasisBiBez& out) const;
  virtual void poly_deriv_uu(VekNuBasisBiBez& out) const;
  virtual void poly_deriv_vv(VekNuBasisBiBez& out) const;
  virtual void poly_deriv_uv(VekNuBasisBiBez& out) const;
  // The first ones, written at this net's own degrees.
  void deriv_u_elev(VekNuBasisBiBez& out) const;
  void deriv_v_elev(VekNuBasisBiBez& out) const;

  // The quotient rules. With `direction_only` the result is the numerator alone.
  virtual void rat_deriv(Vek_nu_uv_dir dir, bool direction_only, VekNuBasisBiBez& out) const;
  virtual void rat_deriv2(Vek_nu_uv_dir dir, VekNuBasisBiBez& out) const;
  virtual void rat_deriv_uv(VekNuBasisBiBez& out) const;

  // The same surface at `factor` times both degrees. An empty net stays empty.
  void degelev(int factor, VekNuBasisBiBez& out) const;
  void mul(const VekNuBasisBiBez& b, VekNuBasisBiBez& out, Product mode) const;

  // --- NuNormalCone.cpp

  // The net of Su x Sv (times the cubed weight), from this net's hodographs, which lose their
  // weights on the way.
  void normal_bunch(VekNuBasisBiBez& su, VekNuBasisBiBez& sv, VekNuBasisBiBez& out) const;

  // Of such a normal net: a unit axis and the cosine of the half-angle, or kNoCone. `extent` is the
  // patch's size, against which a normal counts as zero.
  void get_normal_cone(float extent, Vek_pt_f3d& axis, float& cosine) const;

  // Of the patch, for 0 < cosine <= 1: the apexes of the two cones of eye points from which all of
  // it faces the eye, or all of it faces away.
  void cone_apex(Vek_pt_f3d& front, Vek_pt_f3d& back, const Vek_pt_f3d& axis, float cosine) const;
};
