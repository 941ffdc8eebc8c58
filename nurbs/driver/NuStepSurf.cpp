// Step counts of surface patches, from their derivative bounds and the scale of the view.
#include "nurbs/driver/NuStepSurf.h"

#include <algorithm>
#include <cmath>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuView.h"
#include "nurbs/patch/NuCtrlPatch.h"

namespace {

// Turns the derivative bounds of a Bézier patch into the step counts nu and nv. check_1X1 makes an
// early estimate from the model net, while get_num takes its scale from the lighting net. Both set
// scale_ and then go through compute_num, compute_evals and round_evals, unless the count is
// fixed, the order is too high or the transforms are not canonical. scale_ belongs to the patch in
// hand and relative measures multiply it in place, so it must be set anew before each evaluation.
constexpr int kMaxRationalOrder = 6;
constexpr int kMaxPolynomialOrder = 10;
constexpr float kSmallPatchWeight = 1.5f;
constexpr float kSilhouetteWeight = 1.5f;
constexpr float kNegligibleBend = 0.001f;  // of a second derivative, in units of the value
constexpr float kLeastBendRatio = 0.01f;   // below it the two directions are stepped apart
constexpr float kUnknownSize = 500;        // pixels

}  // namespace

// At 0.5 a step may span 0.07 of the view's extent, so a flat side as long as that extent asks for
// 1 / 0.07 = 14.3 steps, which rounds to 16.
float VekNuStepSurf::relative_map_size(float value) {
  return RelativeMap{0.25f, 0.07f, 0.01f}(value);
}

float VekNuStepSurf::relative_map_dev(float value) {
  return RelativeMap{0.05f, 0.007f, 0.0002f}(value);
}

bool VekNuStepSurf::check_1X1(const VekNuCtrlPatch& patch, int& nu, int& nv, float& su, float& sv,
                              bool& decided) {
  su = sv = kUnknownSize;
  decided = measure_ == Measure::Count;
  if (decided) {
    nu = fixed_count(value_u_);
    nv = fixed_count(value_v_);
    return nu == 1 && nv == 1;
  }

  VekNuContext& context = *VekNuGlobal::context;
  const VekNuCtrlCompile& compiled = patch.compiled;
  float to_vdc = 0;
  // Returning here leaves nu and nv unwritten, `decided` false and both sides at kUnknownSize.
  if (!compiled.has_bounds || !transforms_canonical() ||
      !context.view->scale_1x1(compiled.mc_net, compiled.extent, scale_, to_vdc)) {
    return false;
  }

  if (units_ == Units::Model) {
    scale_ = 1;
  } else {
    scale_ *= unit_in_vdc();
    su = compiled.bound_u * to_vdc / ratio_;
    sv = compiled.bound_v * to_vdc / ratio_;
  }
  compute_num(patch, nu, nv);
  const bool single = nu == 1 && nv == 1;
  // In perspective the scale rests on one corner and the patch's extent, so a count above one
  // stays open until get_num has looked at the depth of each net point.
  decided = single || units_ == Units::Model || !context.is_V_perspective();
  return single;
}

void VekNuStepSurf::get_num(const VekNuCtrlPatch& patch, int& nu, int& nv, bool& near) {
  if (measure_ == Measure::Count) {
    nu = fixed_count(value_u_);
    nv = fixed_count(value_v_);
    return;
  }

  const VekNuBasisBiBez& net = *patch.lc_net;
  if (std::max(net.dim1, net.dim2) > (net.rat ? kMaxRationalOrder : kMaxPolynomialOrder)) {
    VekNuGlobal::error->error(Vek_nu_error_enum::SurfApproxOrder, "VekNuStepSurf::get_num");
    VekNuGlobal::error->recover(Vek_nu_warning_enum::SurfApprox);
    // These counts bypass the clamp to the context's limits.
    nu = nv = kFallbackSteps;
    return;
  }

  if (units_ == Units::Model) {
    scale_ = 1;
  } else if (transforms_canonical()) {
    VekNuView& view = *VekNuGlobal::context->view;
    scale_ = view.mc_scale(net, *VekNuCtrlPatch::clip_bitvec, near) * unit_in_vdc();
  } else {
    return vdc_get_num(patch, nu, nv);
  }
  compute_num(patch, nu, nv);
}

void VekNuStepSurf::compute_num(const VekNuCtrlPatch& patch, int& nu, int& nv) {
  const VekNuCtrlCompile& c = patch.compiled;
  Evals evals = compute_evals({c.bound_u, c.bound_v, c.bound_uu, c.bound_vv, c.bound_uv});
  // Applied before rounding, so a raw count of 4 becomes 6 and ends as 8.
  if ((patch.flags & swp::patch_flag::kSilhouette) && VekNuGlobal::context->incr_silh_tess()) {
    evals = {evals.u * kSilhouetteWeight, evals.v * kSilhouetteWeight};
  }
  round_evals(evals, nu, nv);
}

void VekNuStepSurf::vdc_get_num(const VekNuCtrlPatch& patch, int& nu, int& nv) {
  using Net = VekNuBasisBiBez;
  static swp::Scratch<Net> derivative;
  const Net& projected = in_vdc(patch.compiled.mc_net);
  // Each call overwrites the same scratch net, so its bound is taken before the next derivative is
  // formed.
  const auto bound = [&](void (Net::*differentiate)(Net&) const) {
    (projected.*differentiate)(*derivative);
    return derivative->bound() / unit_in_vdc();
  };
  const Bounds bounds{bound(&Net::deriv_u), bound(&Net::deriv_v), bound(&Net::deriv_uu),
                      bound(&Net::deriv_vv), bound(&Net::deriv_uv)};
  // The bounds are already in units of the value, so no model scale may be applied again.
  scale_ = 1;
  round_evals(compute_evals(bounds), nu, nv);
}

// A single step beside three or more would make slivers, so it becomes two.
void VekNuStepSurf::round_evals(Evals evals, int& nu, int& nv) const {
  nu = get_optimal_num(truncate(evals.u));
  nv = get_optimal_num(truncate(evals.v));
  // Raw counts of 0.7 and 5.9 round to 1 and 4, and leave here as 2 and 4.
  if (nu < 2 && nv >= 3) nu = 2;
  if (nv < 2 && nu >= 3) nv = 2;
}

VekNuStepSurf::Evals VekNuStepSurf::compute_evals(const Bounds& bounds) {
  if (measure_ == Measure::Length) {
    return {bounds.u / (scale_ * value_u_), bounds.v / (scale_ * value_v_)};
  }
  if (measure_ == Measure::Deviation) return compute_evals_dev(bounds, scale_ * value_u_);

  make_scale_relative();
  const float step = scale_ * relative_map_size(value_u_);
  const Evals bend = compute_evals_dev(bounds, scale_ * relative_map_dev(value_u_));
  // The shorter side decides: at 0.1 of the extent the weight is 1.5 - 0.5 * 5 * 0.1 = 1.25, and
  // from 0.2 on it is 1.
  const float weight = small_piece_weight(std::min(bounds.u, bounds.v) / scale_, kSmallPatchWeight);
  return {larger_count(bounds.u / step, bend.u) * weight,
          larger_count(bounds.v / step, bend.v) * weight};
}

// A grid strays by at most (Suu / nu² + 2 Suv / (nu nv) + Svv / nv²) / 8. Each direction gets half
// the tolerance, and a share of the twist.
VekNuStepSurf::Evals VekNuStepSurf::compute_evals_dev(const Bounds& bounds, float tolerance) const {
  const float negligible = scale_ * kNegligibleBend;
  const bool straight_u = std::fabs(bounds.uu) < negligible;
  const bool straight_v = std::fabs(bounds.vv) < negligible;
  if (straight_u && straight_v) return {};

  // With uu = vv = uv = 8 and a tolerance of 0.25, k is 1 and both counts are 4, which strays by
  // (0.5 + 1 + 0.5) / 8 = 0.25.
  const float k = 0.5f / std::sqrt(tolerance);
  if (!straight_u && !straight_v) {
    const float u_per_v = std::sqrt(bounds.uu / bounds.vv);
    const float v_per_u = 1 / u_per_v;
    if (std::min(u_per_v, v_per_u) >= kLeastBendRatio) {
      return {k * std::sqrt(bounds.uu + bounds.uv * v_per_u),
              k * std::sqrt(bounds.vv + bounds.uv * u_per_v)};
    }
  }
  // With one direction nearly straight the ratios would run to extremes, so the twist is left out.
  return {k * std::sqrt(bounds.uu), k * std::sqrt(bounds.vv)};
}
