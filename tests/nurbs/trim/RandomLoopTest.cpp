// Seeded sweeps over valid loops. Set VEK_TRIM_CASES for a long run.
#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

// Chords of a hundredth of a patch, and the reference's own 48 to a span, stray this far.
constexpr double kCurveSlack = 2e-3;

struct Sweep {
  const char* name;
  LoopRecipe recipe;
  int cases;
};

class RandomLoops : public testing::TestWithParam<Sweep> {
 protected:
  template <class Check>
  void forEachCase(int cases, Check check) {
    for (int seed = 0; seed < sweepCases(cases); ++seed) {
      std::mt19937 random(seed);
      const Loops loops = randomLoops(random, GetParam().recipe);
      const testing::AssertionResult result = check(random, loops);
      EXPECT_TRUE(result) << "seed " << seed << loops;
    }
  }

  testing::AssertionResult matches(const NurbsOutput& output, const Loops& loops) {
    const double slack = GetParam().recipe.kind == LoopKind::Polygon ? 1e-4 : kCurveSlack;
    const testing::AssertionResult filled = stage.fills(output, loops, slack);
    return filled ? stage.isBoundedBy(output, loops, slack) : filled;
  }

  TrimStage stage;
};

TEST_P(RandomLoops, TrianglesFillThemExactly) {
  forEachCase(GetParam().cases, [&](std::mt19937& random, const Loops& loops) {
    const int patches = 1 << random() % 3;
    const float stepsU = 1 + random() % 8, stepsV = 1 + random() % 8;
    stage.approximate(Approx::FixedCount, stepsU, stepsV);
    return matches(stage.drawFlat(unitPlane(patches, patches), loops), loops)
           << "; " << patches << " patches, " << stepsU << " by " << stepsV << " steps";
  });
}

TEST_P(RandomLoops, UnequalPatchesLeaveNoCrack) {
  forEachCase(GetParam().cases / 8, [&](std::mt19937& random, const Loops& loops) {
    const SplineSurface surface =
        randomGraph(random, clampedBasis(3, 6), clampedBasis(4, 5), false);
    stage.ctx.surfApprox.flags = 0;
    if (random() % 3 == 0) stage.showIsoLines(IsoPlacement::OverSurface, 4, 2);
    stage.approximate(Approx::DeviationModel, 0.001f * static_cast<float>(1 + random() % 20));
    return matches(stage.drawFlat(surface, loops), loops);
  });
}

TEST_P(RandomLoops, SubdivisionLeavesNoCrack) {
  stage.lookClosely({0.5, -0.04, 0.02}, {0.5, 1, 0.02});
  ASSERT_GT(stage.draw(unitPlane(1, 1)).triangles.size(), 4 * std::pow(TrimStage::kCloseSteps, 2));

  forEachCase(GetParam().cases / 16, [&](std::mt19937& random, const Loops& loops) {
    const double x = random() / 0x1p32;
    stage.lookClosely({x, -0.04, 0.02}, {x, 1, 0.02});
    const int patches = 1 + random() % 2;
    return matches(stage.drawFlat(unitPlane(patches, patches), loops), loops);
  });
}

INSTANTIATE_TEST_SUITE_P(
    , RandomLoops,
    testing::Values(Sweep{"FreePolygons", {LoopKind::Polygon}, 160},
                    Sweep{"PolygonsOnEighths", {LoopKind::Polygon, 8}, 400},
                    Sweep{"PolygonsNearEighths", {LoopKind::Polygon, 8, 1e-6}, 80},
                    Sweep{"FreeBeziers", {LoopKind::Bezier}, 24},
                    Sweep{"BeziersOnEighths", {LoopKind::Bezier, 8}, 24},
                    Sweep{"BeziersNearEighths", {LoopKind::Bezier, 8, 1e-3}, 24},
                    Sweep{"FreeSplines", {LoopKind::Smooth}, 16},
                    Sweep{"SplinesOnEighths", {LoopKind::Smooth, 8}, 16},
                    Sweep{"FreeCircles", {LoopKind::Circle}, 16},
                    Sweep{"CirclesOnEighths", {LoopKind::Circle, 8}, 16}),
    [](const auto& sweep) { return sweep.param.name; });

}  // namespace
}  // namespace test
