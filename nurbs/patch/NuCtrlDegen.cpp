/*
 * Finds the corners and borders of a Bezier patch where the control net gives no usable normal,
 * and answers whether a parameter point lies on one. The four corners are tested first, from the
 * legs to their neighbouring control points, and a net that passes gets no record at all.
 * Otherwise the corner results are combined into border flags, and a corner keeps a flag of its
 * own only if no flagged border covers it. Subdivision then hands the flags down without looking
 * at the children's nets.
 */
#include "nurbs/patch/NuCtrlDegen.h"

#include <algorithm>

#include "nurbs/patch/NuBorder.h"
#include "vek/Vector.h"

namespace {

// Both are parts of the net's extent.
constexpr double kCollapsedLeg = 0.005;
constexpr double kParallelLegs = 1e-5;

// Whether the inner control points of a border coincide with those of the next line inward.
bool doubledInside(const VekNuBasisBiBez& net, Vek_nu_border_tp border, float tolerance) {
  // Depth 0 is the border itself and depth 1 the next line inward.
  const auto point = [&](int k, int depth) {
    return net.point3d(swp::borderPointIndex(border, k, net.dim1, net.dim2, depth));
  };
  // The end points are left out because the corner tests have already compared them. With an order
  // of 2 there are no inner points, and the answer is true.
  for (int k = 1; k < net.order(swp::kBorderInfo[border].dir) - 1; ++k) {
    if (!swp::negligible(point(k, 0) - point(k, 1), tolerance)) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<VekNuCtrlDegen> VekNuCtrlDegen::check_degeneracy(const VekNuBasisBiBez* net,
                                                                 float extent) {
  // For an extent of 10, a leg counts as collapsed when each of its components is below 0.05.
  const float collapse_tol = static_cast<float>(extent * kCollapsedLeg);
  const float parallel_tol = static_cast<float>(extent * kParallelLegs);
  CornerTests tests;
  if (!check_corners(*net, collapse_tol, parallel_tol, tests)) return nullptr;

  auto degen = std::make_unique<VekNuCtrlDegen>();
  set_degeneracy(*net, collapse_tol, tests, *degen);
  return degen;
}

bool VekNuCtrlDegen::check_corners(const VekNuBasisBiBez& net, float collapse_tol,
                                   float parallel_tol, CornerTests& tests) {
  for (const Vek_nu_corner_tp which : swp::kCorners) {
    const swp::CornerIndices at(which, net.dim1, net.dim2);
    // At a high side the leg points back into the patch. Its sign does not matter, since only its
    // size and whether it is parallel to the other are tested.
    const Vek_pt_f3d leg_u = net.point3d(at.next_in_u) - net.point3d(at.corner);
    const Vek_pt_f3d leg_v = net.point3d(at.next_in_v) - net.point3d(at.corner);
    const bool collapsed_u = swp::negligible(leg_u, collapse_tol);
    const bool collapsed_v = swp::negligible(leg_v, collapse_tol);
    const bool parallel = swp::negligible(vek::cross(leg_u, leg_v), parallel_tol);
    tests[which] = {{{collapsed_u, collapsed_v}}, collapsed_u || collapsed_v || parallel};
  }
  // The loop fills in all four corners before this, because `set_degeneracy` reads every one of
  // them.
  return std::ranges::any_of(tests, &CornerTest::degenerate);
}

void VekNuCtrlDegen::set_degeneracy(const VekNuBasisBiBez& net, float collapse_tol,
                                    const CornerTests& tests, VekNuCtrlDegen& degen) {
  for (const Vek_nu_border_tp which : swp::kBorders) {
    const swp::BorderInfo& info = swp::kBorderInfo[which];
    const auto both_legs_collapse = [&](Vek_nu_uv_dir dir) {
      return tests[info.first_corner].leg_collapsed[dir] &&
             tests[info.last_corner].leg_collapsed[dir];
    };
    // Either the border shrinks to a point, judged by its end legs alone, or the surface stands
    // still on leaving it. For UMin, which runs in v, the first case needs the v legs collapsed at
    // U0V0 and U0V1; the second needs both u legs collapsed and the inner points doubled.
    degen.border[which] =
        both_legs_collapse(info.dir) ||
        (both_legs_collapse(swp::across(info.dir)) && doubledInside(net, which, collapse_tol));
  }
  // This needs the finished border flags, so it cannot join the loop above.
  for (const Vek_nu_corner_tp which : swp::kCorners) {
    const swp::CornerInfo& info = swp::kCornerInfo[which];
    degen.corner[which] =
        tests[which].degenerate && !degen.border[info.u_border] && !degen.border[info.v_border];
  }
}

// Only outer borders and the shared corner are written; a child's other flags keep their values. A
// flagged UMin reaches c0 and c1.
void VekNuCtrlDegen::subdivide(VekNuCtrlDegen* c0, VekNuCtrlDegen* c1, VekNuCtrlDegen* c2,
                               VekNuCtrlDegen* c3) const {
  const auto child = swp::quarters(c0, c1, c2, c3);
  for (const Vek_nu_corner_tp which : swp::kCorners) {
    child[which]->corner[which] = corner[which];
    swp::copyOuterBorders(which, border, child[which]->border);
  }
}

bool VekNuCtrlDegen::pt_is_degenerate(const Vek_pt_f2d& uv) const {
  const auto lies_on = [&](Vek_nu_border_tp which) {
    const swp::BorderInfo& info = swp::kBorderInfo[which];
    // A border along u has a fixed v, so VMax compares `uv.y` with 1.
    return swp::nearlyEqual(info.dir == Vek_nu_uv_dir::U ? uv.y : uv.x, info.fixed());
  };
  const auto on_degenerate_border = [&](Vek_nu_border_tp which) {
    return border[which] && lies_on(which);
  };
  const auto at_degenerate_corner = [&](Vek_nu_corner_tp which) {
    const swp::CornerInfo& info = swp::kCornerInfo[which];
    return corner[which] && lies_on(info.u_border) && lies_on(info.v_border);
  };
  return std::ranges::any_of(swp::kBorders, on_degenerate_border) ||
         std::ranges::any_of(swp::kCorners, at_degenerate_corner);
}
