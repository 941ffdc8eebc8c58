// The Bezier curve piece, and the choice of the form in which to evaluate it.
//
// De Casteljau costs order^2 for each point and needs no set-up. The power form costs that once and
// then `order` for each point, and the symmetric form only half of that for each point.
#include "nurbs/core/NuBasisUniBez.h"

#include "nurbs/core/NuBasisUniPow.h"
#include "nurbs/core/NuCasteljau.h"
#include "nurbs/core/NuNetAlgebra.h"
#include "nurbs/core/NuSampling.h"

namespace {

using swp::kBezierForm;
using swp::NetForm;

constexpr Vek_nu_uv_dir kAlong = Vek_nu_uv_dir::U;

constexpr int kMinStepsForPower = 5;
constexpr int kMinStepsForSymmetric = 9;
// Above this order the converted forms lose too many digits.
constexpr int kMaxConvertedOrder = 8;
constexpr int kLinearOrder = 2;

constexpr int kHalvesLevel = 2;

}  // namespace

// Away from the ends, kBezierForm runs the same splitBezier as decast_subdiv, without a left part,
// and returns the right part's first point. A point evaluated at t therefore agrees with the
// control point that the halves share when the piece is cut there.
void VekNuBasisUniBez::eval(float t, Vek_pt_f3d& out) const {
  swp::sampleCurve(*this, kBezierForm, t, out);
}

void VekNuBasisUniBez::eval(float t, Vek_pt_f2d& out) const {
  swp::sampleCurve(*this, kBezierForm, t, out);
}

void VekNuBasisUniBez::eval_array(int n, VekNuPtF3dArr& out) const {
  swp::sampleEvenly(*this, kBezierForm, n, out);
}

void VekNuBasisUniBez::eval_array(int n, VekNuPtF2dArr& out) const {
  swp::sampleEvenly(*this, kBezierForm, n, out);
}

VekNuPoint VekNuBasisUniBez::eval_point(float t) const {
  return swp::sampleHomogeneous(*this, kBezierForm, t);
}

void VekNuBasisUniBez::eval(int n, VekNuPtF3dArr& out) const {
  get_optimal_basis(n)->eval_array(n, out);
}

void VekNuBasisUniBez::eval(int n, VekNuPtF2dArr& out) const {
  get_optimal_basis(n)->eval_array(n, out);
}

// With order 4, n = 4 evaluates this piece itself, n = 5 to 8 the power form and n = 9 or more the
// symmetric one. Order 2 keeps the power form from 5 steps on, and order 9 is never converted. The
// two static buffers serve all pieces, and each call that needs one converts afresh.
const VekNuBasisUni* VekNuBasisUniBez::get_optimal_basis(int n) const {
  static swp::Scratch<VekNuBasisUniSym> symmetric;
  static swp::Scratch<VekNuBasisUniPow> power;
  if (n < kMinStepsForPower || dim1 > kMaxConvertedOrder) return this;
  if (n >= kMinStepsForSymmetric && dim1 != kLinearOrder) {
    conv_basis(Vek_nu_basis_conv_tp::BezierToSymmetric, *this, *symmetric);
    return symmetric.get();
  }
  conv_basis(Vek_nu_basis_conv_tp::BezierToPower, *this, *power);
  return power.get();
}

// Outputs above the requested level are left unwritten.
void VekNuBasisUniBez::quick_decast(int level, Vek_pt_f3d& p_first, Vek_pt_f3d& p_last,
                                    Vek_pt_f3d& p_half, Vek_pt_f3d& p_quarter,
                                    Vek_pt_f3d& p_three_quarters) const {
  static swp::Scratch<VekNuBasisUniBez> left, right;
  eval(0.0f, p_first);
  eval(1.0f, p_last);
  if (level == kHalvesLevel) {
    eval(0.5f, p_half);
  } else if (level > kHalvesLevel) {
    decast_subdiv(0.5f, left.get(), right.get());
    // The halves meet at the middle, so it is read off as an end control point; the middle of each
    // half is then a quarter point of the whole.
    right->eval(0.0f, p_half);
    left->eval(0.5f, p_quarter);
    right->eval(0.5f, p_three_quarters);
  }
}

// Control values 0, 2, 0 cut at 0.5 give 0, 1, 1 and 1, 1, 0. The kernel copies the curve into the
// right part before it writes the left, which is why either may be this piece. They must not be
// the same object, since left points would overwrite working points still in use.
void VekNuBasisUniBez::decast_subdiv(float t, VekNuBasisUniBez* left,
                                     VekNuBasisUniBez* right) const {
  if (left) left->shape_like(*this);
  if (right) right->shape_like(*this);
  const swp::PointRun before = left ? left->points() : swp::PointRun{};
  // The rounds run in the right part's storage, so an unwanted right part still needs room of the
  // same size.
  const swp::PointRun after = right ? right->points() : swp::casteljauWorkspace(dim, count);
  swp::withDimension(dim, [&](auto n) { swp::splitBezier<n>(points(), t, before, after); });
}

void VekNuBasisUniBez::poly_deriv(VekNuBasisUniBez& d) const {
  swp::hodograph(NetForm::Bezier, *this, kAlong, d);
}

void VekNuBasisUniBez::poly_deriv2(VekNuBasisUniBez& d) const {
  swp::secondHodograph(*this, kAlong, d);
}

void VekNuBasisUniBez::rat_deriv(VekNuBasisUniBez& d) const {
  swp::rationalDerivative(*this, kAlong, d);
}

void VekNuBasisUniBez::rat_deriv2(VekNuBasisUniBez& d) const {
  swp::rationalSecondDerivative(*this, kAlong, kAlong, d);
}

void VekNuBasisUniBez::deriv_elev(VekNuBasisUniBez& e) const {
  swp::elevatedHodograph(*this, kAlong, e);
}

void VekNuBasisUniBez::degelev(int factor, VekNuBasisUniBez& r) const {
  swp::elevate(*this, factor, r);
}

void VekNuBasisUniBez::mul(const VekNuBasisUniBez& q, VekNuBasisUniBez& r) const {
  // For a piece that is not scalar the product is skipped and r is not written.
  if (swp::expectScalar(*this, "VekNuBasisUniBez::mul"))
    swp::multiply(NetForm::Bezier, *this, q, r);
}
