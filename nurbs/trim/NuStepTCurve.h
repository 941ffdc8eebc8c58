// The approximation attribute of a trim curve: how many straight steps stand for one Bezier piece.
//
// A fixed approximation is cut into steps once, when its loop is compiled. An adaptive one stays a
// curve, and is stepped at every display as finely as the surface's own grid.
#pragma once

#include <optional>

#include "vek/Nurbs.h"

class VekNuStepTCurve {
 public:
  VekNuStepTCurve() = default;
  VekNuStepTCurve(Vek_trim_curve_approx type, float value) : type(type), value(value) {}
  VekNuStepTCurve(const VekNuStepTCurve&) = default;
  VekNuStepTCurve& operator=(const VekNuStepTCurve&) = default;
  virtual ~VekNuStepTCurve();

  // Fixed: the steps for a piece that covers `size` of its knot span; none when no int holds them.
  std::optional<int> get_nsteps_static(float size) const;

  // Adaptive: the longest step wanted, as a fraction of a patch.
  float get_size_threshold() const;
  // Adaptive: the steps for a piece whose derivative is at most `bound`, on a grid of du by dv.
  static int get_nsteps_dynam(float threshold, float bound, float du, float dv);

  Vek_trim_curve_approx type{};
  float value = 0;  // fixed: steps per knot span; adaptive: 0 (coarse) to 1 (fine)
};
