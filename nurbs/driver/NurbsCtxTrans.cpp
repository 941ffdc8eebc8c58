// The transforms and the view of the context, all from its view group, and the cubic that gives an
// oblique view's norm.
#include <algorithm>
#include <cmath>

#include "common/FloatMatrix.h"
#include "nurbs/core/Isqrt.h"
#include "nurbs/core/NuBasis.h"
#include "nurbs/driver/NurbsCtx.h"
#include "vek/Vector.h"

namespace {

constexpr float kThirdOfATurn = 2.094395f;
constexpr double kNearlyAThird = 0.333;
constexpr double kTripleRootTolerance = 1e-8;

float element(VekTransform* transform, size_t row, size_t column) {
  // Elements lie row by row, and points multiply from the left as row vectors. The translation is
  // therefore in row 3: element (3, 0) is at index 12.
  return swp::floatMatrixOf(transform)[4 * row + column];
}

float inverseNormOf(VekTransform* transform) {
  if (!(transform->convFlags & VekTransform::kNormValid)) {
    transform->evalNorm();
    transform->convFlags &= ~uint32_t{VekTransform::kNormValid};
  }
  return static_cast<float>(transform->normValue);
}

// Normals go through the inverse of the points' transform.
Vek_pt_f3d unitNormal(const VekTransform& inverse, Vek_pt_f3d normal) {
  // If points are stretched by 2 in x, the normal (1, 1, 0) must become (0.5, 1, 0), hence the
  // inverse. That is no longer of unit length, so it is normalised to about (0.447, 0.894, 0).
  normal = inverse.transNormal(normal);
  VekIsqrt::normalize(normal);
  return normal;
}

Vek_pt_list pointsOf(const VekNuBasis& basis, int first, int count) {
  // `dim` includes the weight, so it is taken off: a rational 2D point also has three floats, but
  // 3 - 1 is 2. The list refers to the basis's own memory, and the const_cast lets one function
  // describe both input and output.
  const bool in_3d = basis.dim - basis.rat == 3;
  const Vek_pt_type type = in_3d ? Vek_pt_f3d::kType : Vek_pt_f2d::kType;
  return {type.with(Vek_pt_type::kW, basis.rat), nullptr, static_cast<uint32_t>(count), 0,
          const_cast<float*>(basis.points()[first])};
}

}  // namespace

// ---- What kind of view it is

bool VekSwpNurbsCtx::is_V_perspective() { return is_3d_ && !view3d().isViewParallel(); }

// A 2D view counts as canonical. `is_3d_` is tested first because `view3d()` casts the view group
// without checking it.
bool VekSwpNurbsCtx::is_V_canonical() { return !is_3d_ || view3d().isViewCanonical(); }

bool VekSwpNurbsCtx::is_M_canonical() {
  return !is_3d_ || (view3d().getMNormInvTrans()->props & VekTransform::kCanonical);
}

bool VekSwpNurbsCtx::is_M_isotropic() {
  return view3d().getMNormInvTrans()->props & (VekTransform::kIsotropic | VekTransform::kCanonical);
}

bool VekSwpNurbsCtx::is_view_changed() {
  // A 2D view reports a change every time, even after `reset_view_changed`.
  return !is_3d_ || (view3d().changeFlags & VekViewGrp3dItf::kViewChanged);
}

void VekSwpNurbsCtx::reset_view_changed() {
  if (is_3d_) view3d().changeFlags &= ~VekViewGrp3dItf::kViewChanged;
}

// ---- Between model and lighting coordinates

void VekSwpNurbsCtx::trans_point_mc_to_lc(const Vek_pt_f3d& in, Vek_pt_f3d& out) {
  out = stays_in_model() ? in : view3d().getEmTrans()->transPt(in);
}

void VekSwpNurbsCtx::trans_vector_mc_to_lc(const Vek_pt_f3d& in, Vek_pt_f3d& out) {
  // Points go to lighting coordinates through `getEmTrans`, so normals take its inverse; the way
  // back swaps the two. In model coordinates the vector is copied without being normalised.
  out = stays_in_model() ? in : unitNormal(*view3d().getEmInvTrans(), in);
}

void VekSwpNurbsCtx::trans_point_lc_to_mc(const Vek_pt_f3d& in, Vek_pt_f3d& out) {
  out = stays_in_model() ? in : view3d().getEmInvTrans()->transPt(in);
}

void VekSwpNurbsCtx::trans_vector_lc_to_mc(const Vek_pt_f3d& in, Vek_pt_f3d& out) {
  out = stays_in_model() ? in : unitNormal(*view3d().getEmTrans(), in);
}

void VekSwpNurbsCtx::trans_ctrl_pt_mc_to_lc(const VekNuPoint& in, VekNuPoint& out) {
  const VekTransform& to_lc = *view3d().getEmTrans();
  // The coordinates are copied out before `out` is written, so `in` and `out` may be the same
  // point.
  const auto [x, y, z, w] = in.c;
  if (stays_in_model()) {
    out = in;
  } else if (VekNuPoint::rat) {
    const Vek_pt_f3h point = to_lc.transPt(Vek_pt_f3h{x, y, z, w});
    out = VekNuPoint(point.x, point.y, point.z, point.w);
  } else {
    const Vek_pt_f3d point = to_lc.transPt(Vek_pt_f3d{x, y, z});
    out = VekNuPoint(point.x, point.y, point.z);
  }
}

void VekSwpNurbsCtx::trans_ctrl_pt_arr(VekTransform* xf, int count, const VekNuBasis& in,
                                       VekNuBasis& out, int first) {
  // Points keep their index: `first` applies to both bases. `out` must already have its dimension,
  // weight flag and room for `first + count` points.
  xf->transPtList(pointsOf(in, first, count), pointsOf(out, first, count));
}

void VekSwpNurbsCtx::trans_ctrl_pt_arr_mc_to_lc(int count, const VekNuBasis& in, VekNuBasis& out) {
  if (!stays_in_model()) return trans_ctrl_pt_arr(inq_EM(), count, in, out, 0);
  for (int i = 0; i < count; ++i) std::copy_n(in.coords(i), in.dim, out.coords(i));
}

// ---- The factors of the view

VekTransform* VekSwpNurbsCtx::inq_EM() {
  // In 2D this is the same transform whose norm `inq_M_norm_inv` reads.
  return is_3d_ ? view3d().getEmTrans() : view2d().getMNormInvTrans();
}

VekTransform* VekSwpNurbsCtx::inq_CVM() {
  return is_3d_ ? view3d().getCvmTrans() : view2d().getCvmTrans();
}

float VekSwpNurbsCtx::inq_M_norm_inv() {
  return inverseNormOf(is_3d_ ? view3d().getMNormInvTrans() : view2d().getMNormInvTrans());
}

float VekSwpNurbsCtx::inq_V_norm_inv() {
  return inverseNormOf(is_3d_ ? view3d().getVNormInvTrans() : view2d().getVNormInvTrans());
}

void VekSwpNurbsCtx::inq_Gsc(float& sx, float& sy, float& sz) {
  VekTransform* const g = view3d().getGTrans();
  sx = element(g, 0, 0);
  sy = element(g, 1, 1);
  sz = element(g, 2, 2);
}

void VekSwpNurbsCtx::inq_Gtr(float& tx, float& ty) {
  VekTransform* const g = view3d().getGTrans();
  tx = element(g, 3, 0);
  ty = element(g, 3, 1);
}

void VekSwpNurbsCtx::inq_Qelems(float& q1, float& q2) {
  VekTransform* const q = view3d().getQTrans();
  // A parallel view yields two shears, what z adds to x and to y. A perspective view yields what z
  // adds to w, in `q1`; `q2` is then left unwritten, so callers must not read it.
  if (view3d().isViewParallel()) {
    q1 = element(q, 2, 0);
    q2 = element(q, 2, 1);
  } else {
    q1 = element(q, 2, 3);
  }
}

void VekSwpNurbsCtx::inq_vdc_window(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                                    float& zmax) {
  const Vek_bounds_d3d& window = context3d().vdcWindow;
  xmin = static_cast<float>(window.xmin);
  xmax = static_cast<float>(window.xmax);
  ymin = static_cast<float>(window.ymin);
  ymax = static_cast<float>(window.ymax);
  zmin = static_cast<float>(window.zmin);
  zmax = static_cast<float>(window.zmax);
}

void VekSwpNurbsCtx::inq_vdc_window(float& xmin, float& xmax, float& ymin, float& ymax) {
  const Vek_bounds_d2d& window = context2d().vdcWindow;
  xmin = static_cast<float>(window.xmin);
  xmax = static_cast<float>(window.xmax);
  ymin = static_cast<float>(window.ymin);
  ymax = static_cast<float>(window.ymax);
}

void VekSwpNurbsCtx::inq_lc_eyepoint(Vek_pt_f3d& eye) {
  eye = vek::toFloat(view3d().getLcEyePoint());
}

void VekSwpNurbsCtx::inq_mc_eyepoint(Vek_pt_f3d& eye) {
  eye = vek::toFloat(view3d().getMcEyePoint());
}

// With x = y - a/3 the cubic is y³ + p y + q. Those that come here are characteristic polynomials
// of symmetric matrices, so all roots are real and a discriminant that is not negative means a
// double one.
float VekSwpNurbsCtx::cubic_root(float a, float b, float c) {
  // The result is the largest absolute value among the roots of x³ + a x² + b x + c.
  const auto tolerance = static_cast<float>(std::fabs(a + b + c) * kTripleRootTolerance);
  const auto shift = static_cast<float>(a / 3.0);
  const float p = b - a * shift;
  // With p near 0 all three roots coincide, at a size of the cube root of |c|. For (x - 2)³, c is
  // -8 and the result is about 1.9986, as the exponent is slightly under a third.
  if (std::fabs(p) < tolerance) return static_cast<float>(std::pow(std::fabs(c), kNearlyAThird));
  // Three real roots make p zero or negative, so a positive p can come only from rounding.
  if (p > 0) return 1;

  const float s = p / 3;
  const auto r = static_cast<float>(std::sqrt(double{-s}));
  const float half_q = (2 * shift * shift * shift - shift * b + c) / 2;
  const auto size = [shift](double y) { return static_cast<float>(std::fabs(y - shift)); };
  // The double root is r or -r and the simple one is -2 times it. For (x - 1)²(x - 4), the shift
  // is -2, r is 1 and half_q is -1, so y is -1 and 2, giving sizes 1 and 4.
  if (s * s * s + half_q * half_q >= 0) {
    const float twice = half_q <= 0 ? -r : r;
    return std::max(size(twice), size(-2 * twice));
  }

  // Here s is below zero, so the divisor is not 0, and the clamp keeps rounding from taking acos
  // out of its domain. For roots 1, 2 and 3 the angle is 30 degrees, y is 1, -1 and 0, and the
  // result is 3. All three are compared because the shift can make the smallest y the largest in
  // size.
  const double angle = std::acos(std::clamp(double{half_q} / (s * r), -1.0, 1.0)) / 3;
  return std::max({size(2 * r * std::cos(angle)), size(2 * r * std::cos(angle + kThirdOfATurn)),
                   size(2 * r * std::cos(angle - kThirdOfATurn))});
}
