// Where a patch has no normal of its own: borders across which it does not move, such as a pole,
// and corners whose two tangents vanish or are parallel.
//
// The tolerances are coarse, so a thin patch counts as degenerate too.
#pragma once

#include <memory>

#include "nurbs/core/NuBasisBiBez.h"

class VekNuCtrlDegen {
 public:
  // Null when no corner is degenerate. `extent` is the size of the net.
  static std::unique_ptr<VekNuCtrlDegen> check_degeneracy(const VekNuBasisBiBez* net, float extent);

  // Gives each child what lies in its quarter.
  void subdivide(VekNuCtrlDegen* c0, VekNuCtrlDegen* c1, VekNuCtrlDegen* c2,
                 VekNuCtrlDegen* c3) const;
  bool pt_is_degenerate(const Vek_pt_f2d& uv) const;

  swp::PerBorder<bool> border;
  swp::PerCorner<bool> corner;  // only where neither border through it is degenerate

 private:
  struct CornerTest {
    swp::PerDirection<bool> leg_collapsed;
    bool degenerate = false;
  };
  using CornerTests = swp::PerCorner<CornerTest>;

  static bool check_corners(const VekNuBasisBiBez& net, float collapse_tol, float parallel_tol,
                            CornerTests& tests);
  static void set_degeneracy(const VekNuBasisBiBez& net, float collapse_tol,
                             const CornerTests& tests, VekNuCtrlDegen& degen);
};
