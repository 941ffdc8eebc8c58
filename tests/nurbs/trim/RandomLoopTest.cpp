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
  double weld = TrimStage::kWeld;  // finer where the loops' slivers are narrower than the usual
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
    return filled ? stage.isBoundedBy(output, loops, slack, GetParam().weld) : filled;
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

// A hole whose edge runs 2.6e-7 to 9.7e-7 left of the knot line u = 1/2, so that the kept sliver
// beside it lies in the left patches, and its corner nearly meets a point of the right patches'
// border: the weld joins the two, and the sliver's edge and the border become one edge used twice.
// That is the loop's edge all the same, and a triangle left out beside the line is still a crack.
TEST(UnequalPatches, ASliverBesideASeamIsBoundedByItsLoop) {
  const Loops loops{fullSquare(), polygon({{0.499999739, 0.124999814},
                                           {0.249999596, 0.374999621},
                                           {0.125000136, 0.499999339},
                                           {0.49999903, 0.374999287}})};
  for (int seed = 0; seed < 12; ++seed) {
    std::mt19937 random(seed);
    const SplineSurface surface =
        randomGraph(random, clampedBasis(3, 6), clampedBasis(4, 5), false);
    TrimStage stage;
    stage.ctx.surfApprox.flags = 0;
    stage.approximate(Approx::DeviationModel, 0.001f * static_cast<float>(1 + seed));
    NurbsOutput output = stage.drawFlat(surface, loops);
    EXPECT_TRUE(stage.fills(output, loops)) << "seed " << seed;
    EXPECT_TRUE(TrimStage::isBoundedBy(output, loops)) << "seed " << seed;

    const auto near = [](const NurbsTriangle& triangle) {
      return std::ranges::any_of(triangle.corners, [](const NurbsVertex& corner) {
        return length(corner.position - Vec3d{0.5, 0.375}) < 3e-5;
      });
    };
    // The largest triangle at the sliver's corner, on the right of the line.
    const auto beside = std::ranges::max_element(output.triangles, {}, [&](const auto& triangle) {
      return near(triangle) ? triangle.parameterArea() : 0.0;
    });
    ASSERT_GT(beside->parameterArea(), 1e-5);
    output.triangles.erase(beside);
    EXPECT_FALSE(TrimStage::isBoundedBy(output, loops)) << "seed " << seed;
  }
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
                    Sweep{"CirclesOnEighths", {LoopKind::Circle, 8}, 16},
                    Sweep{"PolygonsWithinAHairOfEighths", {LoopKind::Polygon, 8, 1e-7}, 400},
                    Sweep{"PolygonsWithinTheToleranceOfEighths", {LoopKind::Polygon, 8, 1e-5}, 80},
                    Sweep{"BeziersWithinAMillionthOfEighths", {LoopKind::Bezier, 8, 1e-6}, 24}),
    [](const auto& sweep) { return sweep.param.name; });

// Corners up to twice the tolerance from the knot lines leave slivers and corner pieces 2e-6 to
// 2e-5 wide beside the lines, so the mesh is welded only across a seam's float rounding. Bezier
// control points within the tolerance of eighths run curves and tips along the lines and the outer
// border. At 2000 seeds, seed 645 of the Beziers' subdivision test reports a crack along the curve
// rising just above v = 0, where pairing the triangles' edges by their exact corners finds none:
// the check takes the curve's nearly level steps, joined end to end, for one line together with a
// short edge of the loop above, and reports what they leave between them.
INSTANTIATE_TEST_SUITE_P(
    NearTies, RandomLoops,
    testing::Values(Sweep{"PolygonsTwiceTheTolerance", {LoopKind::Polygon, 8, 2e-5}, 2720, 1e-6},
                    Sweep{"BeziersAtTheTolerance", {LoopKind::Bezier, 8, 1e-5}, 300, 1e-6}),
    [](const auto& sweep) { return sweep.param.name; });

// Corners a hair beside a grid corner, beyond both its lines, where one line is reached by an edge
// that runs along it or leaves along it and the other is passed by a tip narrower than a float
// step: both of the tip's crossings of its line round to one point on the corner's side of the
// other line. The loops of seeds 1126, 313, 734 and 1419 of PolygonsWithinAHairOfEighths, as holes.
TEST(RandomLoopCases, TipsNarrowerThanAFloatStepBesideAGridCorner) {
  const Polygon corners[] = {
      {{0.500000014, 0.625000045},
       {0.499999909, 0.499999956},
       {0.374999948, 0.750000036},
       {0.500000092, 0.750000003}},
      {{0.500000005, 0.625000077}, {0.499999909, 0.499999972}, {0.374999972, 0.874999935}},
      {{0.624999881, 0.375}, {0.24999994, 0.50000006}, {0.50000006, 0.5}},
      {{0.125000015, 0.74999994}, {0.124999933, 0.875}, {0.25000003, 0.75000006}},
  };
  for (const Polygon& clockwise : corners) {
    for (const bool turned : {false, true}) {
      Polygon drawn = clockwise;
      if (turned) {
        for (Vec3d& point : drawn) point = {point.y, point.x};
        std::reverse(drawn.begin() + 1, drawn.end());
      }
      const Loop hole = polygon(drawn);
      for (const bool island : {false, true}) {
        const Loops loops = island ? Loops{reversed(hole)} : Loops{fullSquare(), hole};
        for (const int patches : {2, 4}) {
          for (const bool fixed : {true, false}) {
            TrimStage stage;
            if (fixed) {
              stage.approximate(Approx::FixedCount, 6, 1);
            } else {
              stage.ctx.surfApprox = {};
            }
            const NurbsOutput output = stage.drawFlat(unitPlane(patches, patches), loops);
            const testing::AssertionResult filled = stage.fills(output, loops, 2e-7);
            EXPECT_TRUE(filled ? TrimStage::isBoundedBy(output, loops) : filled)
                << patches << " patches, " << (fixed ? "6 by 1 steps" : "default") << loops;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace test
