// How finely an adaptive trim curve is stepped, against the length that each step may cover.
#include <gmock/gmock.h>

#include <cmath>

#include "nurbs/trim/NuStepTCurve.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"

namespace test {
namespace {

constexpr float kStep = 1.f / 64;

// The most steps come from the context that is being drawn.
class TrimSteps : public testing::Test {
 protected:
  TrimSteps() { nurbsEntry(stage.ctx); }

  static int steps(float threshold, float bound) {
    return VekNuStepTCurve::get_nsteps_dynam(threshold, bound, kStep, kStep);
  }

  Stage3d stage;
};

// A curve whose speed is at most `bound` covers at most bound / n in each of n steps, and each step
// must stay within the threshold and within a grid cell's diagonal over 1.5.
TEST_F(TrimSteps, AreAsManyAsTheBoundAsksForHoweverLargeItGrows) {
  constexpr float kThreshold = 0.01f;
  const double diagonal = std::hypot(kStep, kStep);
  int previous = 0;
  for (double bound = 1; bound < 1e6; bound *= 1.01) {
    const int count = steps(kThreshold, float(bound));
    const double needed = std::max(bound / kThreshold, 1.5 * bound / diagonal);
    ASSERT_GE(count, needed * (1 - 1e-6)) << bound;
    ASSERT_LE(count, needed * (1 + 1e-6) + 1) << bound;
    ASSERT_GE(count, previous) << bound;
    previous = count;
  }
}

// These have no sensible count, and get the most that a surface is ever stepped.
TEST_F(TrimSteps, OfABoundBeyondAnyCountAreTheMost) {
  const int most = steps(0.01f, INFINITY);
  EXPECT_GE(most, 1);
  EXPECT_EQ(steps(0.01f, NAN), most);
  EXPECT_EQ(steps(0.01f, 1e30f), most);
  EXPECT_EQ(steps(1e-30f, 1e-3f), most);
}

}  // namespace
}  // namespace test
