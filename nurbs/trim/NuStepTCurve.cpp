#include "nurbs/trim/NuStepTCurve.h"

#include <climits>

#include "nurbs/core/Isqrt.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuStepSurf.h"
#include "nurbs/trim/NuTrimTypes.h"
#include "vek/Saturate.h"

namespace {

// The size thresholds at the values 0, 1/2 and 1.
constexpr double kCoarseSize = 0.5;
constexpr double kMediumSize = 0.1;
constexpr double kFineSize = 0.01;

// Steps to each diagonal of a grid cell.
constexpr float kDiagonalFactor = 1.5f;

// The first float that no int holds.
constexpr float kBeyondInt = 2147483648.f;

// A count grows with its bound as long as it can be counted at all; one that cannot, such as the
// bound of a piece whose weight vanishes, gets the most steps the surface itself is allowed.
int stepsAbove(float count) {
  if (count >= 0 && count < kBeyondInt) return static_cast<int>(count) + 1;
  return VekNuGlobal::context->step_surf->get_clamped_num(INT_MAX);
}

}  // namespace

VekNuStepTCurve::~VekNuStepTCurve() = default;

std::optional<int> VekNuStepTCurve::get_nsteps_static(float size) const {
  if (type != Vek_trim_curve_approx::Fixed) swp::trimPanic("VekNuTrimCurve::get_nsteps_static");
  const int steps = vek::saturate(value * size);
  if (steps == INT_MAX || std::isnan(value * size)) return std::nullopt;
  return std::max(steps, 1);
}

float VekNuStepTCurve::get_size_threshold() const {
  return static_cast<float>(value < 0.5 ? kCoarseSize + (kMediumSize - kCoarseSize) * 2 * value
                                        : (kFineSize - kMediumSize) * 2 * value + kMediumSize * 2 -
                                              kFineSize);
}

int VekNuStepTCurve::get_nsteps_dynam(float threshold, float bound, float du, float dv) {
  const int forGrid = stepsAbove(kDiagonalFactor * bound * VekIsqrt::isqrt(du * du + dv * dv));
  return threshold > 0 ? std::max(stepsAbove(bound / threshold), forGrid) : forGrid;
}
