// Single points, weights and the inverse square root.
#include "tests/nurbs/core/Nets.h"

namespace test {
namespace {

using testing::ElementsAre;

TEST(Point, IsReadAsItsArraySays) {
  // With the flag set the third number is a weight, so both entries are the point (0.75, 0.25); in
  // the next curve it is z.
  const auto rational = curveOf({{1.5f, 0.5f, 2}, {0.75f, 0.25f, 1}}, true);
  const auto plain = curveOf({{1.5f, 0.5f, 2}});
  Vek_pt_f3d p;
  rational.point(0).dump_3d_point(p);
  EXPECT_EQ(apart(p, {0.75, 0.25, 0}), 0);
  EXPECT_TRUE(rational.point(0).is_equal(rational.point(1), 1e-6f));
  plain.point(0).dump_3d_point(p);
  EXPECT_EQ(apart(p, {1.5, 0.5, 2}), 0);
  EXPECT_FALSE(plain.point(0).is_equal(VekNuPoint(1.5f, 0.5f, 2.1f), 0.05f));

  VekNuPoint r;
  rational.point(0).xform_subdiv(0, -1, r);
  EXPECT_THAT(r.c, ElementsAre(1, 1, 2, 0));
  // The offsets are scaled by the weight before they are subtracted: x is (1.5 - 0.5 * 2) / 0.5 =
  // 1 and y is (0.5 - 0.125 * 2) / 0.25 = 1.
  rational.point(0).xform_param(0.5f, 0.125f, 0.5f, 0.25f, r);
  EXPECT_THAT(r.c, ElementsAre(1, 1, 2, 0));
}

TEST(Point, ArithmeticTouchesOnlyTheCurrentDimension) {
  for (int dim = 1; dim <= 4; ++dim) {
    VekNuPoint::dim = dim;
    VekNuPoint p(1, 1, 1, 1);
    const VekNuPoint q(2, 2, 2, 2);
    (p.*VekNuPoint::addequal_proc[dim - 1])(q);
    (p.*VekNuPoint::mulequal_proc[dim - 1])(3);
    (p.*VekNuPoint::addmul_proc[dim - 1])(q, 5);
    (p.*VekNuPoint::muladd_proc[dim - 1])(2, q, p);
    p -= q;
    // A touched component goes 1 + 2 = 3, 3 * 3 = 9, 9 + 2 * 5 = 19, 19 * 2 + 2 = 40 and 40 - 2 =
    // 38; the others keep their 1.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.c[k], k < dim ? 38 : 1) << dim;
  }
}

TEST(Weights, BadOnesAreWarningsButDoNotCancelAnEarlierError) {
  const auto curve = curveOf({{1, 1}, {1, 0}, {1, -1}}, true);
  RecordingSink sink;
  curve.check_sign_weights(Vek_nu_error_enum::CurveWeight);
  EXPECT_EQ(sink.raisedBy.size(), 2u);
  EXPECT_FALSE(sink.abort_flag);
  EXPECT_EQ(sink.status, VekNuError::Status::Warning);

  sink.enabled = false;
  // The error sets the flag although the sink is disabled, and the two weight warnings that follow
  // must not lower the status again.
  VekNuGlobal::error->error(Vek_nu_error_enum::CurveKnotCount, "earlier");
  curve.check_sign_weights(Vek_nu_error_enum::CurveWeight);
  EXPECT_TRUE(sink.abort_flag);
  EXPECT_EQ(sink.status, VekNuError::Status::Error);
}

TEST(Weights, AZeroOneGivesFiniteCoordinates) {
  auto curve = curveOf({{3, 0, 0}, {1, 1, 1}}, true);
  Vek_pt_f2d dumped;
  // This has to be read before wdivide() rewrites the points; a zero weight counts as 1e-30, so x
  // is 3 / 1e-30.
  curve.point(0).dump_2d_point(dumped);
  EXPECT_TRUE(std::isfinite(curve.bound()));
  const Vek_pt_f2d direct = curve.point2d(0);
  curve.wdivide();
  for (Vek_pt_f2d p : {dumped, direct, curve.point2d(0)}) {
    EXPECT_FLOAT_EQ(p.x, 3e30f);
    EXPECT_EQ(p.y, 0);
  }
}

TEST(Weights, DividingThemOutKeepsThePointsThroughACopy) {
  auto curve = curveOf({{2, 0, 2}, {0, 6, 2}}, true);
  EXPECT_EQ(curve.bound(), 3);
  curve.wdivide();
  EXPECT_EQ(curve.stride(), 3);
  // The stride is still 3 after the division, so a copy that assumed tightly packed points would
  // take the first point's old weight for a coordinate.
  EXPECT_THAT(floatsOf(VekNuBasisUniBez(curve)), ElementsAre(1, 0, 0, 3));
}

TEST(Weights, AreSmallWithinAFactorOfTwoAndAHalf) {
  EXPECT_TRUE(curveOf({{0, 1}, {0, 2}, {0, 2.4f}}, true).small_weights());
  EXPECT_FALSE(curveOf({{0, 1}, {0, 2.5f}}, true).small_weights());
  // Equal weights have a ratio of 1, so it is their size alone that fails here.
  EXPECT_FALSE(curveOf({{0, 5000}, {0, 5000}}, true).small_weights());
  EXPECT_TRUE(curveOf({{0, 1}, {0, 9}}).small_weights());
}

TEST(Isqrt, IsAccurateToSixteenBitsAtEveryMagnitude) {
  RecordingSink sink;
  for (unsigned bitsIn : {20u, 15u}) {
    VekIsqrt::init_inv_sqrt_table(bitsIn, 16);
    double worst = 0;
    // Stepping through the bit patterns visits 2048 evenly spaced mantissas for each exponent of
    // the normal floats.
    for (uint32_t bits = 0x00800000; bits < 0x7f800000; bits += 0x1000) {
      const float x = std::bit_cast<float>(bits);
      worst = std::max(worst, std::fabs(VekIsqrt::isqrt(x) * std::sqrt(double{x}) - 1));
    }
    EXPECT_LT(worst, 0x1p-16) << bitsIn;
  }
  EXPECT_LT(VekIsqrt::isqrt(1), 1);
  EXPECT_NEAR(VekIsqrt::sqrt(-9), 3, 1e-4);
}

TEST(Isqrt, PanicsOnlyForClearlyNegativeInput) {
  RecordingSink sink;
  EXPECT_TRUE(std::isnan(VekIsqrt::isqrt(0)));
  EXPECT_TRUE(std::isinf(VekIsqrt::accurate_isqrt(0)));
  EXPECT_EQ(VekIsqrt::isqrt(-1e-6f), VekIsqrt::isqrt(1e-6f));
  // This must come before the call with -1, which sets the flag; -1e-6 is still treated as its
  // magnitude.
  EXPECT_FALSE(sink.abort_flag);
  EXPECT_EQ(VekIsqrt::isqrt(-1), 0);
  EXPECT_TRUE(sink.abort_flag);
}

TEST(Isqrt, NormalisesAllButVectorsWithoutADirection) {
  RecordingSink sink;
  for (auto normalize : {VekIsqrt::normalize, VekIsqrt::normalize_exact}) {
    // The square of 1e-20 is 1e-40, below the smallest normal float, so tiny has to come back
    // unchanged.
    Vek_pt_f3d ordinary{3, 4, 0}, zero, tiny{1e-20f, 0, 0};
    for (Vek_pt_f3d* v : {&ordinary, &zero, &tiny}) normalize(*v);
    EXPECT_LT(apart(ordinary, {0.6, 0.8, 0}), 0x1p-16);
    EXPECT_EQ(apart(zero, {}), 0);
    EXPECT_EQ(tiny.x, 1e-20f);
  }
}

}  // namespace
}  // namespace test
