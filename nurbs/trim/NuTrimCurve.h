// One NURBS curve of a trim loop, in the surface's unit parameter square.
//
// Construction checks the curve and cuts it into Bezier pieces; a curve that fails leaves the abort
// flag set and is never compiled. Its loop then has it write one or more segments for each piece.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nurbs/driver/NuPcSpan.h"
#include "nurbs/trim/NuStepTCurve.h"

class VekNuSegTrim;

class VekNuTrimCurve : public VekNuPcSpan {
 public:
  // Points are (u, v) or (uw, vw, w), and the range is normalised like the knots. Nothing passed is
  // referred to afterwards. A null `approximation` means the default for the order.
  VekNuTrimCurve(int order, const VekNuPointArr* points, const VekFloatArr* raw_knots, float umin,
                 float umax, bool visible, const VekNuStepTCurve* approximation);

  void check_input() override;

  // Makes `next` start where this curve ends, inside `domain`. True when it had to be moved.
  bool check_discontinuity(VekNuTrimCurve& next, const Vek_bounds_f2d& domain);

  // None when the approximation is of no known type, or asks for more than an int holds.
  std::optional<int> get_num_segments() const;
  void gen_segments(std::vector<std::unique_ptr<VekNuSegTrim>>& segments,
                    const Vek_bounds_f2d& domain) const;

 private:
  bool stays_curved() const;
  std::optional<int> num_segments_of(const VekNuSpan& piece) const;

  Vek_nu_edge_flag edge_flag_;
  VekNuStepTCurve approximation_;
};
