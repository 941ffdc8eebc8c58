// Curve pieces against the Bernstein sum in double precision. Random points lie in [-1, 1]^3.
#include "nurbs/core/NuBasisTrim.h"
#include "nurbs/core/NuBasisUniPow.h"
#include "tests/nurbs/core/Nets.h"

namespace test {
namespace {

using Dir = Vek_nu_uv_dir;

template <class Check>
void forRandomCurves(int maxOrder, Check check) {
  // The seed is fixed, so each run sees the same curves. Checks share these dice, so a check that
  // draws a number changes the curves that follow.
  Dice dice(7);
  for (int order = 1; order <= maxOrder; ++order) {
    for (int trial = 0; trial < 8; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << order << ", trial " << trial);
      check(dice.net<VekNuBasisUniBez>(order, 1, trial % 2), dice);
    }
  }
}

TEST(CurveBasis, EveryEvaluatorGivesTheCurve) {
  forRandomCurves(12, [](const VekNuBasisUniBez& curve, Dice&) {
    const double tolerance = curve.count <= 4 ? 2e-5 : 5e-4;
    // The step counts lie on both sides of the points where the evaluator changes its form, such
    // as 4 and 5 for order 4.
    for (int steps : {1, 4, 5, 8, 9, 12, 64}) {
      VekNuPtF3dArr points;
      VekNuPtF2dArr shadows;
      curve.eval(steps, points);
      curve.eval(steps, shadows);
      // This must hold before points[k] is read. A failure leaves only this lambda, so the
      // remaining curves are still checked.
      ASSERT_EQ(points.count, steps + 1);
      for (int k = 0; k <= steps; ++k) {
        const Vek_pt_d3d expected = exact(curve, 1.0 * k / steps);
        ASSERT_LT(apart(points[k], expected), tolerance) << k << " of " << steps;
        ASSERT_LT(apart(shadows[k], expected), tolerance) << k << " of " << steps;
      }
    }
  });
}

TEST(CurveBasis, TheFormFollowsTheStepsAndTheOrder) {
  // A type_info can't be copied, hence the reference in the return type. It outlives the curve
  // that the chosen form may depend on.
  const auto form = [](int order, int steps) -> const std::type_info& {
    const auto curve = Dice(1).net<VekNuBasisUniBez>(order, 1, false);
    const VekNuBasisUni& chosen = *curve.get_optimal_basis(steps);
    return typeid(chosen);
  };
  // Order 4 changes from Bezier to power form between 4 and 5 steps. With more steps the order
  // decides: 2 and 4 give power, 8 the symmetric form, and 9 stays Bezier.
  EXPECT_EQ(form(4, 4), typeid(VekNuBasisUniBez));
  EXPECT_EQ(form(4, 5), typeid(VekNuBasisUniPow));
  EXPECT_EQ(form(4, 8), typeid(VekNuBasisUniPow));
  EXPECT_EQ(form(8, 9), typeid(VekNuBasisUniSym));
  EXPECT_EQ(form(2, 12), typeid(VekNuBasisUniPow));
  EXPECT_EQ(form(9, 12), typeid(VekNuBasisUniBez));
}

TEST(CurveBasis, EndsSnapToTheControlPoints) {
  // The huge middle value makes the snapping visible. Near the start the curve is about 0.1 +
  // 1800t, so t = 0.000004 would give 0.107 without it. At 0.99998 the curve is evaluated
  // properly, to about 0.736.
  const auto curve = curveOf({{0.1f}, {900}, {0.7f}});
  EXPECT_EQ(curve.eval_point(0.000004f).c[0], 0.1f);
  EXPECT_EQ(curve.eval_point(0.999995f).c[0], 0.7f);
  EXPECT_GT(curve.eval_point(0.99998f).c[0], 0.72f);
}

TEST(CurveBasis, ForwardDifferencesMarchAlongTheCurve) {
  forRandomCurves(6, [](const VekNuBasisUniBez& curve, Dice&) {
    VekNuBasisUniPow power;
    VekNuBasisUniFd differences;
    VekNuPtF3dArr points;
    curve.conv_basis(Vek_nu_basis_conv_tp::BezierToPower, curve, power);
    // The differences are made for steps of 1/10, so the evaluation has to march with the same
    // count. Each point builds on the one before and rounding adds up, hence the wide tolerance.
    power.conv_fd_basis(10, differences);
    differences.eval_array(10, points);
    for (int k = 0; k <= 10; ++k) EXPECT_LT(apart(points[k], exact(curve, k / 10.0)), 5e-4);
  });
}

TEST(CurveBasis, PartsAndQuarterPointsLieOnTheParent) {
  forRandomCurves(10, [](const VekNuBasisUniBez& curve, Dice& dice) {
    const float cut = dice.real(0, 1);
    VekNuBasisUniBez left, right, keptLeft = curve, keptRight = curve;
    curve.decast_subdiv(cut, &left, &right);
    // Here the curve is cut into itself, with null for the half that isn't wanted. The result must
    // match the separate cut to the last bit, so no control point may be overwritten before it is
    // used.
    keptLeft.decast_subdiv(cut, &keptLeft, nullptr);
    keptRight.decast_subdiv(cut, nullptr, &keptRight);
    EXPECT_EQ(floatsOf(keptLeft), floatsOf(left));
    EXPECT_EQ(floatsOf(keptRight), floatsOf(right));

    Vek_pt_f3d p[5], half;
    // p[k] stands for t = k/4. The middle has to be identical for both values of the first
    // argument, not merely close.
    curve.quick_decast(2, p[0], p[4], half, p[1], p[3]);
    curve.quick_decast(3, p[0], p[4], p[2], p[1], p[3]);
    EXPECT_EQ(apart(half, vek::toDouble(p[2])), 0);
    for (int k = 0; k <= 4; ++k) {
      const double t = k / 4.0;
      EXPECT_LT(apart(p[k], exact(curve, t)), 1e-5);
      // With a cut at 0.4, t = 0.5 on the left half is 0.2 on the parent, and on the right half
      // 0.4 + 0.5 * 0.6 = 0.7.
      EXPECT_LT(apart(exact(left, t), exact(curve, t * cut)), 1e-5);
      EXPECT_LT(apart(exact(right, t), exact(curve, cut + t * (1 - cut))), 1e-5);
    }
  });
}

// The second derivative of a rational piece of order 15 has degree 42.
TEST(CurveBasis, DerivativesFollowTheQuotientRuleAtAnyDegree) {
  forRandomCurves(15, [](const VekNuBasisUniBez& curve, Dice&) {
    VekNuBasisUniBez first, second, raised;
    curve.deriv(first);
    curve.deriv2(second);
    // The factor multiplies the degree, not the order: 15 points of degree 14 become 29 points of
    // degree 28.
    curve.degelev(2, raised);
    EXPECT_EQ(raised.count, 2 * curve.count - 1);
    for (double t : {0.0, 0.3, 0.55, 1.0}) {
      // The error is measured against the size of the derivative net. The tiny constant leaves
      // room for rounding where that bound is 0 or close to it.
      EXPECT_LE(apart(exact(first, t), exact(curve, t, 0, 1)), 1e-5 * first.bound() + 1e-12);
      EXPECT_LE(apart(exact(second, t), exact(curve, t, 0, 2)), 1e-4 * second.bound() + 1e-12);
      EXPECT_LT(apart(exact(raised, t), exact(curve, t)), 1e-5);
    }
  });
}

TEST(TrimBasis, TheControlPolygonIsComparedFromTheGivenPoint) {
  const auto piece = curveOf<VekNuBasisTrim>({{0.2f, 0.5f}, {0.3f, 0.9f}, {0.7f, 0.9f}});
  const auto compare = [&](Dir dir, float c, int index) {
    // The index goes in as the starting point and comes back as the leg that meets the line, or -1
    // if none does. From point 0, u = 0.5 is met on leg 1, between 0.3 and 0.7; from point 2 only
    // 0.7 is left, so the answer is side 1.
    const int side = piece.compare_iso(dir, c, index);
    return std::pair{side, index};
  };
  EXPECT_EQ(compare(Dir::U, 0.5f, 0), std::pair(0, 1));
  EXPECT_EQ(compare(Dir::U, 0.5f, 2), std::pair(1, -1));
  EXPECT_EQ(compare(Dir::U, 0.8f, 0), std::pair(-1, -1));
  EXPECT_EQ(compare(Dir::V, 0.5f, 0), std::pair(0, 0));
}

TEST(TrimBasis, RootsAreFoundOnlyWhereThereAreAny) {
  const auto root = [](const std::vector<std::vector<float>>& values, int leg = 0) {
    float t = 0;
    // A root lies in [0, 1], so -1 can stand for none.
    return curveOf<VekNuBasisTrim>(values).find_root(leg, t) ? t : -1;
  };
  EXPECT_NEAR(root({{-1}, {1}}), 0.5, 1e-5);
  // The values give -1 + 3t - t^2, which is zero at (3 - sqrt(5)) / 2, about 0.382.
  EXPECT_NEAR(root({{-1}, {0.5f}, {1}}), (3 - std::sqrt(5.0)) / 2, 1e-5);
  EXPECT_EQ(root({{0}, {1}}), 0);
  EXPECT_NEAR(root({{1}, {1}, {0}}, 1), 1, 1e-5);
  // The control polygon crosses zero but the curve 1 - 3t + 3t^2 never goes below 0.25, so a
  // crossing leg alone doesn't prove a root.
  EXPECT_EQ(root({{1}, {-0.5f}, {1}}), -1);
  EXPECT_EQ(root({{1}}), -1);
}

TEST(TrimBasis, AQuarterCircleIsCutExactlyOnTheLine) {
  const float w = std::sqrt(0.5f);
  // The points are stored already multiplied by their weights: the middle one is (1, 1) with
  // weight w.
  const auto arc = curveOf<VekNuBasisTrim>({{1, 0, 1}, {w, w, w}, {0, 1, 1}}, true);
  for (Dir dir : swp::kDirections) {
    for (float c = 0.05f; c < 1; c += 0.1f) {
      VekNuBasisTrim::Half left, right;
      EXPECT_FALSE(arc.split(dir, 0, c + 1, left, right));
      ASSERT_TRUE(arc.split(dir, 0, c, left, right));
      const Vek_pt_f2d cut = right->point2d(0);
      EXPECT_FLOAT_EQ(dir == Dir::U ? cut.x : cut.y, c);
      // Both halves must hold the very same cut point, or a gap would open between them.
      EXPECT_EQ(apart(left->point2d(2), {cut.x, cut.y}), 0);
      EXPECT_NEAR(std::hypot(cut.x, cut.y), 1, 2e-5);
    }
  }
}

// u peaks at t = 2/3 with 2/3, and v at t = 1/3 with 2/3.
TEST(TrimBasis, IsCutAtItsEarlierExtremeWithLevelTangents) {
  const auto hook = curveOf<VekNuBasisTrim>({{0, 0.5f}, {1, 1}, {0.5f, 0}});
  VekNuBasisTrim::Half left, right;
  ASSERT_TRUE(hook.find_extreme_within(1, true, true, left, right));
  EXPECT_NEAR(right->point2d(0).y, 2.0 / 3, 1e-5);
  // The control points beside the cut get exactly its v, so neither half can overshoot the extreme
  // near its end.
  EXPECT_EQ(left->point2d(1).y, right->point2d(0).y);
  EXPECT_EQ(right->point2d(1).y, right->point2d(0).y);

  // With the last flag off, the earlier peak of v is ignored and the cut moves to the peak of u.
  ASSERT_TRUE(hook.find_extreme_within(1, true, false, left, right));
  EXPECT_NEAR(right->point2d(1).x, 2.0 / 3, 1e-5);

  // Here u = t^2 and v = 2t - t^2 are level only at t = 0 and t = 1, and an extreme at an end
  // calls for no cut.
  const auto levelAtEnds = curveOf<VekNuBasisTrim>({{0, 0}, {0, 1}, {1, 1}});
  EXPECT_FALSE(levelAtEnds.find_extreme_within(1, true, true, left, right));
}

}  // namespace
}  // namespace test
