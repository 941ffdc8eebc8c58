// The approximation attributes, and the safe way from a floating-point estimate to a step count.
#include "nurbs/driver/NuStepAnal.h"

#include <algorithm>
#include <array>
#include <limits>

#include "nurbs/core/NuBasisBiBez.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "vek/Saturate.h"

namespace {

// Indexed by the raw count.
constexpr std::array<uint8_t, 67> kRoundedCounts = {
    1,  1,  2,  4,  4,  4,  8,  8,  8,  8,  12, 12, 12, 12, 16, 16, 16, 16, 20, 20, 20, 20, 24,
    24, 24, 24, 28, 28, 28, 28, 32, 32, 32, 32, 36, 36, 36, 36, 40, 40, 40, 40, 40, 48, 48, 48,
    48, 48, 48, 48, 48, 56, 56, 56, 56, 56, 56, 56, 56, 64, 64, 64, 64, 64, 64, 64, 64};

// More than any array can hold, and far enough from INT_MAX to count the points as well.
constexpr int kMostSteps = 1 << 30;

// The view that a relative value in pixels refers to is this many pixels wide.
constexpr float kReferencePixels = 500;

// A piece is small below this share of the view's extent.
constexpr float kSmallPiece = 0.2f;
constexpr float kSmallPieceSlope = 5;

}  // namespace

VekNuStepAnal::VekNuStepAnal() {
  init(/*min_steps=*/1, /*max_steps=*/64, /*vdc_extent=*/1, kReferencePixels,
       Vek_curve_approx::RelativePixels, /*value_u=*/0.5f, /*value_v=*/10);
}

VekNuStepAnal::~VekNuStepAnal() = default;

void VekNuStepAnal::init(int min_steps, int max_steps, float vdc_extent, float device_extent,
                         Vek_curve_approx type, float value_u, float value_v) {
  min_steps_ = min_steps;
  max_steps_ = max_steps;
  vdc_extent_ = vdc_extent;
  ratio_ = vdc_extent / device_extent;
  value_u_ = value_u;
  value_v_ = value_v;
  set_type(type);
}

// A relative value is always judged in the view, and an unknown type is taken as relative.
void VekNuStepAnal::set_type(Vek_curve_approx type) {
  const auto set = [this](Measure measure, Units units) {
    measure_ = measure;
    units_ = units;
  };
  switch (type) {
    using enum Vek_curve_approx;
    case FixedCount: return set(Measure::Count, Units::Model);
    case LengthModel: return set(Measure::Length, Units::Model);
    case LengthVdc: return set(Measure::Length, Units::Vdc);
    case LengthPixels: return set(Measure::Length, Units::Pixel);
    case DeviationModel: return set(Measure::Deviation, Units::Model);
    case DeviationVdc: return set(Measure::Deviation, Units::Vdc);
    case DeviationPixels: return set(Measure::Deviation, Units::Pixel);
    case RelativePixels: return set(Measure::Relative, Units::Pixel);
    default: return set(Measure::Relative, Units::Vdc);
  }
}

int VekNuStepAnal::get_clamped_num(int n) const {
  return std::clamp(n < min_steps_ ? min_steps_ : std::min(n, max_steps_), 1, kMostSteps);
}

int VekNuStepAnal::get_optimal_num(int n) const {
  const auto index = static_cast<size_t>(n);
  return get_clamped_num(index < kRoundedCounts.size() ? kRoundedCounts[index] : n);
}

int VekNuStepAnal::truncate(float raw_count) {
  return raw_count >= 0 ? vek::saturate<int>(raw_count) : std::numeric_limits<int>::max();
}

float VekNuStepAnal::larger_count(float a, float b) {
  return a >= 0 && b >= 0 ? std::max(a, b) : std::numeric_limits<float>::infinity();
}

float VekNuStepAnal::RelativeMap::operator()(float value) const {
  return value < 0.5f ? (middle - coarse) * 2 * value + coarse
                      : (fine - middle) * 2 * value + 2 * middle - fine;
}

float VekNuStepAnal::small_piece_weight(float relative_length, float most) {
  return relative_length < kSmallPiece ? most - (most - 1) * kSmallPieceSlope * relative_length : 1;
}

float VekNuStepAnal::unit_in_vdc() const {
  return units_ == Units::Pixel && measure_ != Measure::Relative ? ratio_ : 1;
}

void VekNuStepAnal::make_scale_relative() {
  scale_ = units_ == Units::Pixel ? scale_ * kReferencePixels * ratio_ : scale_ * vdc_extent_;
}

bool VekNuStepAnal::transforms_canonical() {
  return VekNuGlobal::context->is_V_canonical() && VekNuGlobal::context->is_M_canonical();
}

// With weights that are much alike, the polynomial through the Cartesian points of the elevated
// piece is close to it, and far cheaper to differentiate.
template <class Basis>
const Basis& VekNuStepAnal::in_vdc(const Basis& model) {
  static swp::Scratch<Basis> projected, elevated;
  VekNuContext& context = *VekNuGlobal::context;
  projected->set_dim(4, true, model.dim1, model.dim2);
  context.trans_ctrl_pt_arr(context.inq_VM(), model.count, model, *projected);
  if (!projected->small_weights()) return *projected;
  projected->degelev(2, *elevated);
  elevated->wdivide();
  return *elevated;
}

template const VekNuBasisUniBez& VekNuStepAnal::in_vdc(const VekNuBasisUniBez&);
template const VekNuBasisBiBez& VekNuStepAnal::in_vdc(const VekNuBasisBiBez&);
