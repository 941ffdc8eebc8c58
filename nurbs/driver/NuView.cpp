// Hull tests, the normal cone test, and the scales of parallel and perspective views.
//
// The view is E Q G. After the rigid E, Q is a shear (q1, q2) or a perspective w = 1 + q1 z with
// the eye at z = -1 / q1, and G scales by (sx, sy, sz) and shifts by (tx, ty) into VDC.
#include "nurbs/driver/NuView.h"

#include <algorithm>
#include <cmath>

#include "nurbs/core/Isqrt.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuCtrlCompile.h"
#include "vek/Vector.h"
#include "vek/ViewGroup.h"

namespace {

using swp::kNuTolerance;
namespace patch_flag = swp::patch_flag;

constexpr float kSlightShear = 0.25f;  // below this a shear is ignored
constexpr float kFarOutside = 1.75f;   // in half-widths of the view volume, from its middle
constexpr float kNearEye = 0.1f;       // as a share of the eye's distance from the view plane
constexpr float kSmallInView = 0.05f;  // as a share of the window
constexpr float kFarAway = 1e10f;

VekNuContext& context() { return *VekNuGlobal::context; }

float square(float a) { return a * a; }

// Two bits for each axis, the lower one for the lower limit.
int axisOutcode(int axis, float coordinate, float limit) {
  const int side = coordinate < -limit ? 1 : coordinate > limit ? 2 : 0;
  return side << 2 * axis;
}

bool isBehind(const Veki_plane& plane, Vek_pt_f3d point) {
  const Vek_pt_f3d offset = vek::toFloat(vek::toDouble(point) - plane.point);
  return vek::dot(vek::toDouble(offset), plane.normal) < 0;
}

// Whether `direction` makes an acute angle with every normal of a cone about `axis` whose
// half-angle has the squared sine `term`.
bool facesWholeCone(Vek_pt_f3d direction, Vek_pt_f3d axis, float term) {
  const float along = vek::dot(direction, axis);
  return along > kNuTolerance &&
         square(along) > vek::dot(direction, direction) * term + kNuTolerance;
}

}  // namespace

// ---- Clip tests

bool VekNuView::check_clip_vec(const VekIntArr& codes, bool& need_clip, int mask) {
  int any = 0;
  int all = mask;
  for (int code : codes) {
    any |= code & mask;
    all &= code;
  }
  need_clip = any != 0;
  return need_clip && all != 0;
}

bool VekNuView::model_clip_test(const VekNuBasis& basis, bool& need_clip) {
  static swp::Scratch<VekIntArr> scratch;
  int count = 0;
  const Veki_plane* planes = nullptr;
  context().inq_model_planes(count, planes);
  count = std::clamp(count, 0, int{vek::kMaxModelClipPlanes});

  VekIntArr& codes = *scratch;
  codes.set_dim(basis.count);
  for (int i = 0; i < basis.count; ++i) {
    const Vek_pt_f3d point = basis.point3d(i);
    codes[i] = 0;
    for (int plane = 0; plane < count; ++plane) codes[i] |= isBehind(planes[plane], point) << plane;
  }
  return check_clip_vec(codes, need_clip, static_cast<int>((1u << count) - 1));
}

bool VekNuView::view_clip_test(const VekNuBasis& basis, VekIntArr& codes, bool& need_clip,
                               bool& far) {
  codes.set_dim(basis.count);
  for (int i = 0; i < basis.count; ++i) {
    const float* const xyz = basis.coords(i);
    const float w = basis.weight(i);
    int code = 0;
    for (int axis = 0; axis < 3; ++axis) {
      code |= axisOutcode(axis, xyz[axis], std::fabs(w));
      far |= std::fabs(xyz[axis]) > kFarOutside * w;
    }
    codes[i] = code;
  }
  return check_clip_vec(codes, need_clip, context().inq_clip_flags());
}

bool VekNuView::view_clip_test2d(const VekNuBasis& basis, VekIntArr& codes, bool& need_clip) {
  codes.set_dim(basis.count);
  for (int i = 0; i < basis.count; ++i) {
    const Vek_pt_f2d point = basis.point2d(i);
    codes[i] = axisOutcode(0, point.x, 1) | axisOutcode(1, point.y, 1);
  }
  return check_clip_vec(codes, need_clip, context().inq_clip_flags());
}

// ---- Facing

bool VekNuView::normal_cone_test(const Vek_nu_normal_cone& cone, bool& cull_needed,
                                 bool& silhouette_possible, int& faceness) {
  if (cone.term < -kNuTolerance) return false;
  Vek_pt_f3d eye;
  context().inq_mc_eyepoint(eye);
  faceness = context().is_V_perspective()
                 ? cone_faceness(cone, eye - cone.front_apex, eye - cone.back_apex)
                 : cone_faceness(cone, -eye, -eye);
  if (faceness == patch_flag::kFacingUndecided) return false;

  silhouette_possible = false;
  using enum vek::CullMode;
  const bool front = faceness == patch_flag::kFrontFacing;
  const vek::CullMode culled = context().inq_face_cull();
  if (culled == (front ? Back : Front)) cull_needed = false;
  return culled == (front ? Front : Back);
}

int VekNuView::cone_faceness(const Vek_nu_normal_cone& cone, Vek_pt_f3d from_front_apex,
                             Vek_pt_f3d from_back_apex) {
  if (facesWholeCone(from_front_apex, cone.axis, cone.term)) return patch_flag::kFrontFacing;
  if (facesWholeCone(from_back_apex, -cone.axis, cone.term)) return patch_flag::kBackFacing;
  return patch_flag::kFacingUndecided;
}

// In a parallel view the "eye point" is the direction of sight.
void VekNuView::compute_viewdir(const Vek_pt_f3d& point, Vek_pt_f3d& direction) {
  Vek_pt_f3d eye;
  if (swp::inModelCoordinates(context().gcache_mode)) {
    context().inq_mc_eyepoint(eye);
  } else {
    context().inq_lc_eyepoint(eye);
  }
  if (context().is_V_perspective()) {
    direction = eye - point;
    VekIsqrt::normalize(direction);
  } else {
    direction = -eye;
  }
}

// ---- Scales

void VekNuView::compute_view_model_params() {
  if (stale_ || context().is_view_changed()) {
    compute_view_params();
    context().reset_view_changed();
    stale_ = false;
  }
  model_norm_ = context().inq_M_norm_inv();
}

void VekNuView::compute_view_params() {
  if (!context().is_3d()) {
    view_norm_ = context().inq_V_norm_inv();
    return;
  }
  Vek_pt_f3d scale;
  context().inq_Gsc(scale.x, scale.y, scale.z);
  if (context().is_V_perspective()) {
    compute_perspective_params(scale);
  } else {
    compute_parallel_params(scale);
  }
}

void VekNuView::compute_parallel_params(Vek_pt_f3d scale) {
  const auto [sx, sy, sz] = scale;
  float q1 = 0, q2 = 0;
  context().inq_Qelems(q1, q2);
  parallel_size_ = std::max(std::fabs(sx), std::fabs(sy));

  if (std::fabs(q1) < kSlightShear && std::fabs(q2) < kSlightShear) {
    view_norm_ = 1 / std::max(parallel_size_, std::fabs(sz));
  } else if (swp::nearlyEqual(q1, q2) && swp::nearlyEqual(sx, sy)) {
    // One stretch is sx; the squares of the other two are the roots of x² - b x + sx² sz².
    const float b = square(sx) + 2 * square(sx) * square(q1) + square(sz);
    const float stretch = std::sqrt((b + std::sqrt(b * b - 4 * square(sx) * square(sz))) * 0.5f);
    view_norm_ = 1 / std::max(stretch, std::fabs(sx));
  } else {
    view_norm_ = 1 / std::sqrt(mat_norm(sx, sy, sz, q1, q2));
  }
}

// The largest root of the characteristic polynomial of the matrix times its transpose. Solving it
// takes twelfth powers of the scales, so those are first brought near 1, exactly, by a power of 2.
float VekNuView::mat_norm(float a, float b, float c, float d, float e) {
  int exponent = 0;
  std::frexp(std::max({std::fabs(a), std::fabs(b), std::fabs(c)}), &exponent);
  const double unit = std::ldexp(1.0, exponent);

  const auto square = [](double value) { return value * value; };
  const double aa = square(a / unit), bb = square(b / unit), cc = square(c / unit);
  const double dd = square(d), ee = square(e);
  const float root =
      context().cubic_root(static_cast<float>(-(aa * (1 + dd) + bb * (1 + ee) + cc)),
                           static_cast<float>(aa * bb * (1 + dd + ee) + cc * (aa + bb)),
                           static_cast<float>(-aa * bb * cc));
  return static_cast<float>(root * square(unit));
}

void VekNuView::compute_perspective_params(Vek_pt_f3d scale) {
  const auto [sx, sy, sz] = scale;
  Vek_bounds_f3d window;
  context().inq_vdc_window(window.xmin, window.xmax, window.ymin, window.ymax, window.zmin,
                           window.zmax);
  float tx = 0, ty = 0, q1 = 0, unused = 0;
  context().inq_Gtr(tx, ty);
  context().inq_Qelems(q1, unused);

  // The unit square of VDC, on the view plane.
  const float left = -tx / sx, right = (1 - tx) / sx, bottom = -ty / sy, top = (1 - ty) / sy;
  window_reach_ = std::max({std::fabs(left), std::fabs(right), std::fabs(bottom), std::fabs(top)});
  const float window_size = std::min(std::fabs(right - left), std::fabs(top - bottom));

  scale_square_ = square(std::max(std::fabs(sx), std::fabs(sy)));
  depth_scale_square_ = square(sz);
  eye_depth_ = -(1 / q1);
  eye_square_ = square(eye_depth_);

  far_depth_ = window.zmin / (sz - window.zmin * q1);
  float near_depth = window.zmax / (sz - window.zmax * q1);
  if (std::fabs(near_depth - eye_depth_) > std::fabs(far_depth_ - eye_depth_)) {
    std::swap(near_depth, far_depth_);
  }
  near_distance_ = std::fabs(near_depth - eye_depth_);
  depth_spread_ = window_size * std::fabs((far_depth_ - eye_depth_) / eye_depth_);
}

// A perspective magnifies most what is nearest to the eye and furthest from the line of sight.
float VekNuView::mc_scale(const VekNuBasis& basis, const VekIntArr& codes, bool& near) {
  compute_view_model_params();
  if (!context().is_V_perspective()) return model_norm_ * view_norm_;

  float nearest = kFarAway;
  float widest_slope_square = 0;
  for (int i = 0; i < basis.count; ++i) {
    const Vek_pt_f3d point = basis.point3d(i);
    const float depth = std::fabs(point.z - eye_depth_);
    if (depth <= near_distance_) continue;
    nearest = std::min(nearest, depth);
    if (codes[i] == 0) {
      widest_slope_square =
          std::max(widest_slope_square, (square(point.x) + square(point.y)) / square(depth));
    }
  }
  nearest = std::max(nearest, near_distance_);
  near |= std::fabs(nearest / eye_depth_) < kNearEye;

  float scale = 0;
  compute_scale(nearest, square(nearest) * widest_slope_square, scale);
  return scale;
}

void VekNuView::compute_scale(float depth, float off_axis_square, float& scale) const {
  const float window_square = square(window_reach_ * depth / eye_depth_);
  const float stretch_square =
      ((square(depth) + std::min(off_axis_square, window_square)) * scale_square_ +
       eye_square_ * depth_scale_square_) *
      0.5f;
  scale = std::fabs(model_norm_ * square(depth) / (eye_depth_ * std::sqrt(stretch_square)));
}

bool VekNuView::scale_1x1(const VekNuBasis& basis, float size, float& scale, float& factor) {
  compute_view_model_params();
  if (!context().is_V_perspective()) {
    scale = model_norm_ * view_norm_;
    factor = parallel_size_ / model_norm_;
    return true;
  }

  // Depths are compared in lighting coordinates, also while tessellating for a cache.
  const Vek_pt_f3d corner = context().inq_EM()->transPt(basis.point3d(0));
  const float lc_size = size / model_norm_;
  if (std::fabs(corner.z - eye_depth_) <= lc_size) return false;
  const float depth =
      (corner.z < eye_depth_ ? corner.z + lc_size : corner.z - lc_size) - eye_depth_;
  const float per_window = std::fabs((far_depth_ - eye_depth_) / (depth * depth_spread_));
  if (lc_size * per_window > kSmallInView) return false;

  compute_scale(std::fabs(depth), square(corner.x) + square(corner.y), scale);
  factor = 1 / scale;
  return true;
}
