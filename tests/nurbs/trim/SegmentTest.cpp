// The rules by which segments settle ties, on which the sweep's order depends.
#include <gmock/gmock.h>

#include "nurbs/trim/NuSegLin.h"
#include "nurbs/trim/NuStepTCurve.h"
#include "nurbs/trim/NuVertex.h"

namespace {

using enum Vek_nu_trim_state;
using enum Vek_nu_border_tp;
using testing::ElementsAre;

VekNuSegLin line(Vek_pt_f2d from, Vek_pt_f2d to) {
  return {from, to, Vek_nu_edge_flag::Visible, true};
}

TEST(TrimSegment, LevelAndVerticalStepsTurnCounterClockwise) {
  const auto statesTo = [](float u, float v) { return line({0.5f, 0.5f}, {u, v}).states.values; };
  EXPECT_THAT(statesTo(0.8f, 0.5f), ElementsAre(Increasing, Increasing));
  EXPECT_THAT(statesTo(0.5f, 0.8f), ElementsAre(Decreasing, Increasing));
  EXPECT_THAT(statesTo(0.2f, 0.5f), ElementsAre(Decreasing, Decreasing));
  EXPECT_THAT(statesTo(0.5f, 0.2f), ElementsAre(Increasing, Decreasing));
  EXPECT_THAT(statesTo(0.5f, 0.5f), ElementsAre(Same, Same));
}

TEST(TrimSegment, DiagonalsPassACornerOnItsLeft) {
  constexpr Vek_bounds_f2d kCell{0.25f, 0.75f, 0.25f, 0.75f};
  const auto borderTo = [&](float u, float v) {
    return line({0.5f, 0.5f}, {u, v}).find_border_crossing(kCell).value().border;
  };
  EXPECT_EQ(borderTo(1, 1), VMax);
  EXPECT_EQ(borderTo(0, 1), UMin);
  EXPECT_EQ(borderTo(0, 0), VMin);
  EXPECT_EQ(borderTo(1, 0), UMax);
  EXPECT_EQ(borderTo(1, 0.99f), UMax);
  EXPECT_FALSE(line({0.5f, 0.5f}, {0.75f, 0.75f}).find_border_crossing(kCell));
}

// Only a level line meets each height at its start. One that rises by less than the tolerance
// still rises, and reaches a height where the straight line through its ends does.
TEST(TrimSegment, NearlyLevelLineRisesAndIsMetWhereItReachesAHeight) {
  const VekNuSegLin nearlyLevel = line({0.2f, 0.3f}, {0.8f, 0.300008f});
  EXPECT_EQ(nearlyLevel.states[Vek_nu_uv_dir::V], Increasing);
  EXPECT_NEAR(nearlyLevel.find_xsect_v(0.300004f), 0.5f, 1e-3);
  EXPECT_EQ(nearlyLevel.find_xsect_v(0.30002f), 0.8f);
  EXPECT_EQ(line({0.2f, 0.3f}, {0.8f, 0.3f}).find_xsect_v(0.30002f), 0.2f);
}

// Both flanks of these corners lie on their left, so the slopes decide which is outside.
TEST(TrimSegment, SharpCornersAreTypedByTheirSlopes) {
  const auto typeOf = [](Vek_pt_f2d from, Vek_pt_f2d to) {
    constexpr Vek_pt_f2d kTip{0.5f, 0.5f};
    return VekNuVertExtreme(line(from, kTip), line(kTip, to).new_copy()).extreme_type;
  };
  EXPECT_EQ(typeOf({0.1f, 0.4f}, {0.4f, 0.1f}), Vek_nu_extreme_tp::Split);
  EXPECT_EQ(typeOf({0.4f, 0.1f}, {0.1f, 0.4f}), Vek_nu_extreme_tp::Start);
  EXPECT_EQ(typeOf({0.1f, 0.6f}, {0.4f, 0.9f}), Vek_nu_extreme_tp::End);
  EXPECT_EQ(typeOf({0.4f, 0.9f}, {0.1f, 0.6f}), Vek_nu_extreme_tp::Merge);
}

TEST(TrimSegment, ApproximationValuesMapToStepsAndSizes) {
  using enum Vek_trim_curve_approx;
  EXPECT_EQ(VekNuStepTCurve(Fixed, 10).get_nsteps_static(0.05f), 1);
  EXPECT_EQ(VekNuStepTCurve(Fixed, 10).get_nsteps_static(0.59f), 5);
  EXPECT_FLOAT_EQ(VekNuStepTCurve(Adaptive, 0).get_size_threshold(), 0.5f);
  EXPECT_FLOAT_EQ(VekNuStepTCurve(Adaptive, 0.5f).get_size_threshold(), 0.1f);
  EXPECT_FLOAT_EQ(VekNuStepTCurve(Adaptive, 1).get_size_threshold(), 0.01f);
}

}  // namespace
