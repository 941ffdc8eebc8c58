// Evaluation on a control patch: choosing a form for its nets, and getting points and normals from
// them.
//
// The power form is the fast one, but it loses digits as the order grows, and its conversion is
// wasted on a few points; those cases stay in Bezier form. A hint in use replaces the derivatives.
#include <algorithm>

#include "nurbs/core/NuCasteljau.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuNetValue.h"
#include "nurbs/patch/NuOutPtRowCol.h"
#include "nurbs/patch/NuOutput.h"

swp::Scratch<VekNuBasisBiPSym> VekNuCtrlPatch::ctrl_pow;
swp::Scratch<VekNuBasisBiPSym> VekNuCtrlPatch::deriv_u_pow;
swp::Scratch<VekNuBasisBiPSym> VekNuCtrlPatch::deriv_v_pow;
swp::Scratch<VekNuBasisBiBez> VekNuCtrlPatch::deriv_u;
swp::Scratch<VekNuBasisBiBez> VekNuCtrlPatch::deriv_v;

namespace {

constexpr int kMaxPowerOrder = 8;
// The derivative nets of a rational net have twice its degree.
constexpr int kMaxRationalNormalPowerOrder = 6;

// A cross product this much shorter than is usual for the patch has no direction but rounding's.
constexpr float kVanishingCross = 1e-3f;
// Where the weight is a smaller part than this of the centre's, rounding shrinks no further with
// it.
constexpr float kMinRelativeWeight = 1.f / 8;

VekNuContext& context() { return *VekNuGlobal::context; }

float length2(const Vek_pt_f3d& v) { return vek::dot(v, v); }

Vek_pt_f3d cartesian(const VekNuPoint& point) {
  Vek_pt_f3d result;
  point.dump_3d_point(result);
  return result;
}

float weightAt(const VekNuBasisBiBez& net, const Vek_pt_f2d& uv) {
  static swp::Scratch<VekNuBasisUniBez> curve;
  net.eval_v(uv.y, *curve);
  const swp::ConstPointRun weights{curve->coords(0) + curve->dim - 1, curve->stride(),
                                   curve->count};
  return swp::bezierPoint<1>(weights, uv.x).c[0];
}

Vek_pt_f3d diagonalsCross(const VekNuBasisBiBez& net) {
  const int last_u = net.dim1 - 1, last_v = net.dim2 - 1;
  return vek::cross(net.point3d(last_u, last_v) - net.point3d(0, 0),
                    net.point3d(0, last_v) - net.point3d(last_u, 0));
}

// From a corner's two legs or, where they span nothing, from the net's diagonals.
Vek_pt_f3d cornerCross(const Vek_pt_f3d& a, const Vek_pt_f3d& b, const VekNuBasisBiBez& net) {
  const Vek_pt_f3d cross = vek::cross(a, b);
  const bool vanishes = vek::length(cross) <= kVanishingCross * std::max(length2(a), length2(b));
  return vanishes ? diagonalsCross(net) : cross;
}

}  // namespace

// --- Preparation

void VekNuCtrlPatch::init_tessellation(bool single_quad, bool small, bool norm) {
  swp::setPatchFlags(flags);
  one_by_one = single_quad;
  if (!single_quad && !lc_valid) lc_transform();
  normals = context().do_normals();
  prepare_positions(net_in_use(), normals, single_quad, small);
  if (norm) init_tessellation_norm(single_quad, small);
}

void VekNuCtrlPatch::init_tessellation_norm(bool single_quad, bool) {
  if (!normals) return;
  if (hint_in_use()) {
    if (hint->per_patch) hint->compute_lc_info();
  } else if (!single_quad) {
    prepare_tangents(*lc_net, context().mirrored);
  }
}

void VekNuCtrlPatch::mc_init_tessellation() {
  prepare_positions(compiled.mc_net, /*with_normals=*/true, /*single_quad=*/false, /*small=*/false);
  prepare_tangents(compiled.mc_net, /*mirrored=*/false);
}

// Chooses the form for positions and the one for normals.
void VekNuCtrlPatch::prepare_positions(const VekNuBasisBiBez& net, bool with_normals,
                                       bool single_quad, bool small) {
  const int order = std::max(net.dim1, net.dim2);
  use_bez = use_bez_norm = single_quad || small || order > kMaxPowerOrder;
  if (with_normals && net.rat) {
    // Rational derivative nets are so much cheaper in power form that it pays even for few points.
    use_bez_norm = single_quad || order > kMaxRationalNormalPowerOrder;
    if (!use_bez_norm) use_bez = false;
  }
  if (!use_bez) VekNuBasisBi::conv_basis(Vek_nu_basis_conv_tp::BezierToSymmetric, net, *ctrl_pow);
}

void VekNuCtrlPatch::prepare_tangents(const VekNuBasisBiBez& net, bool mirrored) {
  if (use_bez_norm) {
    net.norm_deriv_u(*deriv_u);
    net.norm_deriv_v(*deriv_v);
  } else {
    ctrl_pow->norm_deriv_u(*deriv_u_pow);
    ctrl_pow->norm_deriv_v(*deriv_v_pow);
  }
  const auto [du, dv] = tangents(swp::kPatchCentre);
  const float vanishing = kVanishingCross * vek::length(du) * vek::length(dv);
  VekNuOutPoint::cross_rule = {mirrored, vanishing * vanishing};
}

const VekNuSurfPrim* VekNuCtrlPatch::hint_in_use() const {
  return hint && hint->use_optim() ? hint.get() : nullptr;
}

// --- Lines and points

VekNuCtrlPatch::Tangents VekNuCtrlPatch::tangents(const Vek_pt_f2d& uv) const {
  if (use_bez_norm) return {swp::valueAt(*deriv_u, uv), swp::valueAt(*deriv_v, uv)};
  return {swp::valueAt(*deriv_u_pow, uv), swp::valueAt(*deriv_v_pow, uv)};
}

Vek_pt_f3d VekNuCtrlPatch::tangent_cross(const Vek_pt_f2d& uv) const {
  const auto [du, dv] = tangents(uv);
  return vek::cross(du, dv);
}

// Each derivative net of a rational patch carries the square of the weight, so a cross product may
// be short merely because the weight is small there.
bool VekNuCtrlPatch::cross_vanishes(const Vek_pt_f3d& cross, const Vek_pt_f2d& uv) const {
  const VekNuBasisBiBez& net = net_in_use();
  const float weight = net.rat ? weightAt(net, uv) / weightAt(net, swp::kPatchCentre) : 1;
  const float shrink = std::pow(std::clamp(weight, kMinRelativeWeight, 1.f), 4.f);
  return length2(cross) <= VekNuOutPoint::cross_rule.vanishing2 * shrink * shrink;
}

void VekNuCtrlPatch::eval_position(const VekNuBasisBiBez& net, VekNuOutPoint& p) const {
  use_bez ? p.eval(net) : p.eval(*ctrl_pow);
}

void VekNuCtrlPatch::eval_normal(VekNuOutPoint& p) const {
  use_bez_norm ? p.compute_normal(*deriv_u, *deriv_v)
               : p.compute_normal(*deriv_u_pow, *deriv_v_pow);
}

void VekNuCtrlPatch::eval(VekNuOutPtRowCol* line) {
  use_bez ? line->eval_bez(*lc_net) : line->eval_pow(*ctrl_pow);
  if (!normals) return;
  if (const VekNuSurfPrim* shape = hint_in_use()) return line->set_normals(shape);
  use_bez_norm ? line->compute_normals_bez(*deriv_u, *deriv_v)
               : line->compute_normals_pow(*deriv_u_pow, *deriv_v_pow);
}

void VekNuCtrlPatch::eval(VekNuOutPoint& p) {
  eval_pt_only(p);
  if (!normals) return;
  const VekNuSurfPrim* shape = hint_in_use();
  shape ? shape->set_normal(p) : eval_normal(p);
}

void VekNuCtrlPatch::eval(VekNuOutPtRow* row, VekNuOutPoint& p) {
  if (use_bez || use_bez_norm) return eval(p);  // a row keeps its curves only in power form
  row->eval_point(p);
  if (!normals) return;
  const VekNuSurfPrim* shape = hint_in_use();
  shape ? shape->set_normal(p) : row->compute_normal_point(p);
}

void VekNuCtrlPatch::eval_pt_only(VekNuOutPoint& p) { eval_position(net_in_use(), p); }

void VekNuCtrlPatch::eval_midpoint(int nu, int nv, VekNuOutPoint& p) {
  p.uv = swp::kPatchCentre;
  lc_net->eval_midpoint(nu, nv, p.point);
  if (!normals) return;
  if (const VekNuSurfPrim* shape = hint_in_use()) return shape->set_normal(p);
  if (!use_bez_norm) return eval_normal(p);
  Vek_pt_f3d du, dv;
  deriv_u->eval_midpoint(nu, nv, du);
  deriv_v->eval_midpoint(nu, nv, dv);
  p.compute_normal(du, dv);
}

// --- Corners

void VekNuCtrlPatch::eval_1X1(VekNuOutPoint* four) {
  for (const Vek_nu_corner_tp corner : swp::kMeshCorners) eval_corner(corner, *four++);
}

void VekNuCtrlPatch::eval_corner(Vek_nu_corner_tp corner, VekNuOutPoint& p) {
  const VekNuBasisBiBez& net = net_in_use();
  const swp::CornerInfo& info = swp::kCornerInfo[corner];
  const swp::CornerIndices at(corner, net.dim1, net.dim2);
  // Each high side reverses one leg, and with it their cross product.
  const bool reversed = info.high_u != info.high_v;
  p.uv = info.uv();
  eval_corner(net.point(at.corner), net.point(reversed ? at.next_in_v : at.next_in_u),
              net.point(reversed ? at.next_in_u : at.next_in_v), p);
}

void VekNuCtrlPatch::eval_corner(const VekNuPoint& c, const VekNuPoint& a, const VekNuPoint& b,
                                 VekNuOutPoint& p) {
  VekNuPoint lighting = c;
  if (!lc_valid) context().trans_ctrl_pt_mc_to_lc(c, lighting);
  p.point = cartesian(lighting);

  if (!context().do_normals()) return;
  if (const VekNuSurfPrim* shape = hint_in_use()) return shape->set_normal(p);
  const Vek_pt_f3d cross =
      cornerCross(cartesian(a) - cartesian(c), cartesian(b) - cartesian(c), net_in_use());
  Vek_pt_f3d normal = context().mirrored ? -cross : cross;
  if (!lc_valid) context().trans_vector_mc_to_lc(cross, normal);
  VekIsqrt::normalize(normal);
  p.set_normal(normal);
}

const VekNuBasisBiBez* VekNuCtrlPatch::inq_comb_ctrl() {
  if (hint) hint->compute_lc_info();
  return &net_in_use();
}

// --- Model coordinates

void VekNuCtrlPatch::mc_eval(VekNuOutPoint& p) {
  eval_position(compiled.mc_net, p);
  eval_normal(p);
}

// A point brought from the model keeps the surface's own normal unless the hint is a plane or a
// sphere. A cylinder or a cone only says which way the surface faces, inward or outward.
void VekNuCtrlPatch::eval_from_mc(const VekNuOutPoint& from, VekNuOutPoint& to) {
  context().trans_point_mc_to_lc(from.point, to.point);
  if (!normals) return;
  const VekNuSurfPrim* shape = hint_in_use();
  if (shape &&
      (shape->type == Vek_nurbs_surf_type::Flat || shape->type == Vek_nurbs_surf_type::Sphere)) {
    return shape->set_normal(to);
  }
  Vek_pt_f3d normal;
  context().trans_vector_mc_to_lc(from.normal, normal);
  if (shape) {
    shape->set_normal(to);
    if (vek::dot(to.normal, normal) < 0) normal = -normal;
  }
  to.set_normal(normal);
}

void VekNuCtrlPatch::mc_eval_from_lc(const VekNuOutPoint& from, VekNuOutPoint& to) {
  context().trans_point_lc_to_mc(from.point, to.point);
  if (!normals) return;
  Vek_pt_f3d normal;
  context().trans_vector_lc_to_mc(from.normal, normal);
  to.set_normal(normal);
}
