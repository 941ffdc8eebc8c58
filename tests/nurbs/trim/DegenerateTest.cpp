// Poles, apexes and flattened corners, which are drawn by the trimming code even without loops.
#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

constexpr double kPi = std::numbers::pi;

SplineSurface transposed(const SplineSurface& surface) {
  SplineSurface result{surface.v, surface.u, {}};
  for (int i = 0; i < surface.u.size(); ++i) {
    for (int j = 0; j < surface.v.size(); ++j) {
      result.points.push_back(surface.points[j * surface.u.size() + i]);
    }
  }
  return result;
}

double surfaceArea(const NurbsOutput& output) {
  double sum = 0;
  for (const NurbsTriangle& triangle : output.triangles) sum += length(triangle.areaVector());
  return sum;
}

// The largest difference between a vertex's normal and the expected one.
template <class Expected>
double worstNormal(const NurbsOutput& output, Expected expected) {
  double worst = 0;
  forEachVertex(output, [&](const NurbsVertex& vertex) {
    const double error = length(vertex.normal - expected(vertex));
    if (!(error <= worst)) worst = std::isnan(error) ? 2 : error;
  });
  return worst;
}

class Degenerate : public testing::Test, public TrimStage {};

TEST_F(Degenerate, SphereIsClosedWithOutwardNormals) {
  for (const double outward : {1, -1}) {
    for (const float steps : {1, 2, 5, 24}) {
      SCOPED_TRACE(testing::Message() << steps << " steps, facing " << outward);
      approximate(Approx::FixedCount, steps, steps + 1);
      const NurbsOutput output = draw(outward > 0 ? sphere() : transposed(sphere()));
      EXPECT_THAT(reports(), testing::IsEmpty());
      EXPECT_THAT(meshEdges(output.triangles, 1e-4).open, testing::IsEmpty());
      EXPECT_LT(worstNormal(output, [&](const NurbsVertex& at) { return at.position * outward; }),
                0.05);
      if (steps > 20) {
        EXPECT_NEAR(surfaceArea(output), 4 * kPi, 0.02);
      }
    }
  }
}

TEST_F(Degenerate, ConeHasItsFlanksNormalsAtTheApex) {
  approximate(Approx::FixedCount, 16, 3);
  const NurbsOutput output = draw(frustum(0));
  EXPECT_NEAR(surfaceArea(output), kPi * 0.8 * std::hypot(0.8, 1), 0.01);
  const SplineSurface cone = frustum(0);
  EXPECT_LT(worstNormal(output, [&](const NurbsVertex& at) { return cone.normalAt(4 * at.u, 0); }),
            0.1);
}

TEST_F(Degenerate, FlattenedCornersAreCutOffWithoutLosingArea) {
  SplineSurface dome = disc();
  dome.points[4].position.z = 0.5;
  for (const Loops& loops :
       {Loops{fullSquare()},
        {polygon({{0, 0}, {1, 0.01}, {0.985, 1}, {0.01, 0.99}})},
        {polygon({{0.005, 0.005}, {0.015, 0.005}, {0.5, 0.6}, {0.005, 0.03}})}}) {
    const NurbsOutput output = drawFlat(dome, loops);
    EXPECT_TRUE(fills(output, loops));
    EXPECT_LT(worstNormal(output, [](const NurbsVertex& at) { return unit(at.normal); }), 1e-3);
  }

  for (int seed = 0; seed < sweepCases(60); ++seed) {
    std::mt19937 random(seed);
    const Loops loops = randomLoops(random, {LoopKind::Polygon, seed % 2 ? 50 : 8});
    EXPECT_TRUE(fills(drawFlat(dome, loops), loops)) << loops;
  }
}

TEST_F(Degenerate, TrimmedSphereIsOpenOnlyAlongItsLoops) {
  for (int seed = 0; seed < sweepCases(40); ++seed) {
    std::mt19937 random(seed);
    const bool curved = seed % 8 > 5;
    const Loops loops = randomLoops(random, {curved ? LoopKind::Bezier : LoopKind::Polygon, 8});
    const NurbsOutput output = drawFlat(seed % 2 ? sphere() : transposed(sphere()), loops);
    EXPECT_TRUE(fills(output, loops, curved ? 2e-3 : 1e-4)) << seed << loops;
    EXPECT_TRUE(isBoundedBy(output, loops, curved ? 2e-3 : 1e-4)) << seed << loops;
    EXPECT_LT(worstNormal(output, [](const NurbsVertex& at) { return unit(at.normal); }), 1e-3);
  }
}

TEST_F(Degenerate, PoleOfAnyOrderLiesOnItsSurface) {
  std::mt19937 random(2);
  for (const int order : {9, 10, 16}) {
    SplineSurface fan = randomGraph(random, clampedBasis(order, order), clampedBasis(3, 3), false);
    std::fill_n(fan.points.begin(), order, ControlPoint{{0, -1, 0}});
    const NurbsOutput output = draw(fan);
    EXPECT_TRUE(fills(output, {fullSquare()}));
    forEachVertex(output, [&](const NurbsVertex& vertex) {
      ASSERT_LT(length(vertex.position - fan.at(vertex.u, vertex.v)), 2e-4) << order;
    });
  }
}

TEST_F(Degenerate, MeridiansRunFromPoleToPole) {
  approximate(Approx::FixedCount, 16);
  showIsoLines(IsoPlacement::PerPatch, 1, 0);
  for (const bool swapped : {false, true}) {
    if (swapped) showIsoLines(IsoPlacement::PerPatch, 0, 1);
    // Each of the four quarters draws both its borders and its middle.
    double drawn = 0;
    for (const NurbsPolyline& line : draw(swapped ? transposed(sphere()) : sphere()).polylines) {
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        const Vec3d step = line[k + 1].position - line[k].position;
        if (std::abs(step.z) > 1e-6) drawn += length(step);
      }
    }
    EXPECT_NEAR(drawn, 12 * kPi, 0.05) << swapped;
  }
}

TEST_F(Degenerate, SubdividedPoleStaysClosed) {
  lookClosely({0.1, 0.05, 1.1}, {});
  for (const SplineSurface& ball : {sphere(), transposed(sphere())}) {
    const NurbsOutput output = draw(ball);
    EXPECT_GT(output.triangles.size(), 24u * kCloseSteps * kCloseSteps);
    EXPECT_TRUE(fills(output, {fullSquare()}));
    EXPECT_THAT(meshEdges(output.triangles, 1e-5).open, testing::IsEmpty());
  }
}

}  // namespace
}  // namespace test
