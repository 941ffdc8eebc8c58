// What is worked out once about a Bezier patch's control net, in model coordinates: its size,
// whether it is flat, bounds on its derivatives, and the cone that holds its normals.
//
// Every display turns the bounds into step counts and tests the cone against the eye. The children
// of a subdivision get scaled bounds and nothing else.
#pragma once

#include "nurbs/core/NuBasisBiBez.h"
#include "nurbs/patch/NuCtrlDegen.h"
#include "nurbs/patch/NuSurfPrim.h"

struct Vek_nu_normal_cone {
  static constexpr float kNone = -1;

  Vek_pt_f3d axis;     // of unit length
  float term = kNone;  // the squared sine of the half-angle
  Vek_pt_f3d back_apex;
  Vek_pt_f3d front_apex;
};

class VekNuCtrlCompile {
 public:
  virtual ~VekNuCtrlCompile() = default;

  void set_order(int dim, Vek_nu_rat rat, int nu, int nv) { mc_net.set_dim(dim, rat, nu, nv); }
  void set_point(int i, int j, const VekNuPoint& p) { mc_net.set_point(i, j, p); }

  // The whole analysis. A flat net without a hint gets one; a degenerate net gets a record.
  void compile(swp::PatchHint& hint, std::unique_ptr<VekNuCtrlDegen>& degen);
  void set_deriv_bounds(VekNuCtrlCompile* child) const;

  VekNuBasisBiBez mc_net;
  // Of |Su|, |Sv|, |Suu|, |Svv| and |Suv|. A rational net of high order has none.
  float bound_u = 0, bound_v = 0;
  float bound_uu = 0, bound_vv = 0, bound_uv = 0;
  bool has_bounds = false;
  // The surface breaks off at the u-max, or the v-max, border.
  bool disc_u = false, disc_v = false;
  float extent = 0;  // the longest side of the net's bounding box
  Vek_nu_normal_cone cone;

 private:
  void compute_extent();
  float flat_tolerance() const;
  void check_flatness(swp::PatchHint& hint) const;
  void check_straight_bnd();
  void compute_deriv_bounds();
  void compute_normal_cone(const VekNuSurfPrim* hint);

  // The hodographs of the net being compiled, which the bounds leave for the cone.
  static swp::Scratch<VekNuBasisBiBez> normal_deriv_u, normal_deriv_v;
};
