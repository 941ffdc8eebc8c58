// Step counts of curve pieces, from their derivative bounds and the scale of the view.
#include "nurbs/driver/NuStepCurve.h"

#include <cmath>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuSpanNurb.h"
#include "nurbs/driver/NuView.h"

namespace {

constexpr int kMaxPolynomialOrder = 15;
constexpr float kSmallPieceWeight = 2;
constexpr float kNegligibleBend = 1e-5f;  // of the second derivative, in units of the value

// The steps that keep a chord within `tolerance` of a piece whose second derivative is at most d2.
float stepsForDeviation(float d2, float tolerance) { return std::sqrt(d2 * 0.125f / tolerance); }

}  // namespace

float VekNuStepCurve::relative_map_size(float value) {
  return RelativeMap{0.25f, 0.04f, 0.005f}(value);
}

float VekNuStepCurve::relative_map_dev(float value) {
  return RelativeMap{0.025f, 0.0015f, 0.0001f}(value);
}

int VekNuStepCurve::get_num(const VekNuSpanNurb& piece) {
  if (measure_ == Measure::Count) return fixed_count(value_u_ * piece.scale);

  // A 2D view never changes a piece's kind, and it has no lighting basis while it is cached.
  VekNuContext& context = *VekNuGlobal::context;
  const VekNuBasis& basis = context.is_3d() ? *piece.lc_basis : piece.basis;
  if (basis.count > (basis.rat ? VekNuSpanNurb::kMaxBoundedRatOrder : kMaxPolynomialOrder)) {
    VekNuGlobal::error->error(Vek_nu_error_enum::CurveApproxOrder, "VekNuStepCurve::get_num");
    VekNuGlobal::error->recover(Vek_nu_warning_enum::CurveApprox);
    return kFallbackSteps;
  }

  if (units_ == Units::Model) {
    scale_ = 1;
  } else if (transforms_canonical()) {
    bool near = false;
    scale_ = context.view->mc_scale(basis, *VekNuSpanNurb::clip_bitvec, near) * unit_in_vdc();
  } else {
    return vdc_get_num(piece);
  }
  return get_optimal_num(compute_evals(piece.deriv_bound, piece.deriv2_bound));
}

int VekNuStepCurve::vdc_get_num(const VekNuSpanNurb& piece) {
  static swp::Scratch<VekNuBasisUniBez> derivative;
  const VekNuBasisUniBez& projected = in_vdc(piece.basis);
  projected.deriv(*derivative);
  const float d1 = derivative->bound() / unit_in_vdc();
  projected.deriv2(*derivative);
  const float d2 = derivative->bound() / unit_in_vdc();
  scale_ = 1;
  return get_optimal_num(compute_evals(d1, d2));
}

int VekNuStepCurve::compute_evals(float d1, float d2) {
  const bool straight = std::fabs(d2) < scale_ * kNegligibleBend;
  if (measure_ == Measure::Length) return truncate(d1 / (scale_ * value_u_));
  if (measure_ == Measure::Deviation) {
    return straight ? 0 : truncate(stepsForDeviation(d2, scale_ * value_u_));
  }

  make_scale_relative();
  const float length = d1 / scale_;
  float steps = length / relative_map_size(value_u_);
  if (!straight) {
    steps = larger_count(steps, stepsForDeviation(d2, scale_ * relative_map_dev(value_u_)));
  }
  return truncate(steps * small_piece_weight(length, kSmallPieceWeight));
}
