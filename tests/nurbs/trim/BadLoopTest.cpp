// Loops that are wrong: each is reported, and costs at most the trimming.
#include <functional>

#include "tests/nurbs/trim/TrimStage.h"
#include "tests/support/Allocations.h"

namespace test {
namespace {

using testing::Contains;

// Feeds damaged trim loops to the tessellator and checks the area drawn together with the reports.
// A curve that can be mended leaves the intended region, whereas a hopeless one costs the trimming
// and gives the full parameter area of 1. The damage is done either to the SplineCurve objects
// before addLoop or to the Vek_trim_curve records it returns. Further tests take loops that fail
// as a whole, odd approximation values, random tangles and failing allocations, where no exact
// mesh is asked for but the result must stay bounded and the context usable.
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The left half of the unit square, in three curves of which the second is a rational quadratic.
std::vector<SplineCurve> leftHalf() {
  std::vector<SplineCurve> curves =
      beziers({{{0, 0}, {0.5, 0}}, {{0.5, 0}, {0.5, 0.5}, {0.5, 1}}, {{0.5, 1}, {0, 1}, {0, 0}}})
          .curves;
  // The three points lie on one line, so the weight shifts the parameters but not the shape, and
  // the area stays 0.5.
  curves[1].points[1].weight = 2;
  // Order 2 with 3 points is a polyline, which keeps the corner at (0, 1) sharp.
  curves[2].basis = clampedBasis(2, 3);
  return curves;
}

// Spreads the points evenly over x = 0.5, so the curve is the same straight edge at any order and
// only the order is on trial. The order must be at least 2, or the division is by zero.
SplineCurve rightEdgeOfOrder(int order) {
  SplineCurve curve{clampedBasis(order, order), {}};
  for (int k = 0; k < order; ++k) curve.points.push_back({{0.5, k / (order - 1.0)}});
  return curve;
}

class BadLoop : public testing::Test, public TrimStage {
 protected:
  double areaDrawn(SurfaceRecord& record) { return parameterCover(draw(record).triangles).area; }
};

TEST_F(BadLoop, SpoiltCurvesAreMendedOrDropTheTrimming) {
  using Splines = std::vector<SplineCurve>&;
  using Records = std::span<Vek_trim_curve>;
  constexpr double kMended = 0.5, kUntrimmed = 1;
  struct Case {
    const char* name;
    double area;
    std::function<void(Splines)> spoilSplines;
    std::function<void(Records)> spoilRecords = {};
  };
  // Mended cases keep 0.5 because the damage lies on or beyond the border. The gap from (0.5, 1)
  // to (0.4, 1), for example, is closed along the top edge. The case with two faults at once shows
  // that the graver one decides.
  const Case cases[] = {
      {"gap", kMended, [](Splines s) { s[2].points[0].position.x = 0.4; }},
      {"end outside", kMended,
       [](Splines s) { s[1].points[2].position.y = s[2].points[0].position.y = 1.01; }},
      {"corner outside", kMended,
       [](Splines s) {
         s[2].points[1].position = {-0.2, 1.3};
       }},
      {"too high to stay a curve", kMended, [](Splines s) { s[1] = rightEdgeOfOrder(11); }},
      {"zero weight", kMended, [](Splines s) { s[1].points[1].weight = 0; }},
      {"too high", kUntrimmed, [](Splines s) { s[1] = rightEdgeOfOrder(16); }},
      {"broken", kUntrimmed,
       [](Splines s) {
         // The inner knot has the multiplicity of the order, so the curve falls into two pieces.
         // Six knots less order 2 need the four points set below.
         s[2].basis.knots = {0, 0, 1, 1, 2, 2};
         s[2].points.resize(4);
       }},
      {"not a number", kUntrimmed, [](Splines s) { s[1].points[1].position.x = kNotANumber; }},
      {"infinite", kUntrimmed, [](Splines s) { s[2].points[1].position.x = kInfinity; }},
      {"order 1", kUntrimmed, {}, [](Records r) { r[0].order = 1; }},
      {"too few points", kUntrimmed, {}, [](Records r) { r[1].ctrlPts.numPts = 2; }},
      {"falling knots", kUntrimmed, {}, [](Records r) { r[2].knots[2] = -1; }},
      {"reversed range",
       kUntrimmed,
       {},
       [](Records r) {
         r[1].range = {0.8f, 0.2f};
       }},
      {"empty range",
       kUntrimmed,
       {},
       [](Records r) {
         r[2].range = {1, 1};
       }},
      {"knot count, then a zero weight", kUntrimmed, [](Splines s) { s[1].points[1].weight = 0; },
       [](Records r) { --r[0].numKnots; }},
      {"unknown approximation",
       kUntrimmed,
       {},
       [](Records r) { r[1].approxType = Vek_trim_curve_approx{7}; }},
      {"too many steps",
       kUntrimmed,
       {},
       [](Records r) {
         r[1].approxType = Vek_trim_curve_approx::Fixed;
         r[1].approxValue = 1e12f;
       }},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    std::vector<SplineCurve> curves = leftHalf();
    if (bad.spoilSplines) bad.spoilSplines(curves);
    SurfaceRecord record(unitPlane(3, 2));
    // The splines must be spoilt before this call, which builds the records from them, and the
    // records after it.
    const Records records = record.addLoop(curves, kFinestCurves);
    if (bad.spoilRecords) bad.spoilRecords(records);
    EXPECT_NEAR(areaDrawn(record), bad.area, 1e-4);
    // A report is due even where the curve could be mended.
    EXPECT_THAT(reports(), Contains("di-228"));
  }
}

TEST_F(BadLoop, FailedSweepDrawsTheWholeSurface) {
  const Loop first = polygon({{0.05, 0.05}, {0.2, 0.05}, {0.1, 0.2}});
  const Loop lateHole = reversed(circle({0.87, 0.87}, 0.1));
  // The corner (0.6, 0.6) lies on the closing edge from (0.7, 0.7) to (0.3, 0.3), so the loop
  // touches itself.
  const Loop cusp = polygon({{0.3, 0.3}, {0.7, 0.3}, {0.6, 0.6}, {0.7, 0.7}, {0.3, 0.3}});
  // A level spike out and back, so that the run of level steps has no chord to take its sense from.
  const Loop spike = polygon({{0.5, 0.2}, {0.8, 0.2}, {0.5, 0.2}, {0.6, 0.8}, {0.2, 0.5}});
  // In the second set a sound triangle comes before the clockwise hole that no outer loop
  // encloses. Whatever was made of the triangle must not show up beside or instead of the full
  // surface.
  for (const Loops& loops : {Loops{lateHole}, {first, lateHole}, {cusp}, {spike}}) {
    TrimmedSurface surface(unitPlane(4, 4), loops);
    EXPECT_NEAR(areaDrawn(surface), 1, 1e-4) << loops;
    EXPECT_THAT(reports(), Contains("di-228"));
  }
}

TEST_F(BadLoop, LoopsThatEncloseNothingAreLeftOut) {
  const Loop kept = polygon({{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}});
  for (const Loop& empty :
       {polygon({{0.6, 0.8}, {0.9, 0.8}}), polygon({{0.8, 0.8}, {0.8, 0.8}}), Loop({})}) {
    TrimmedSurface surface(unitPlane(2, 2), {empty, kept});
    // The remaining triangle has legs of 0.8, thus 0.8 * 0.8 / 2 = 0.32.
    EXPECT_NEAR(areaDrawn(surface), 0.32, 1e-4);
    // One report for each curve of the empty loop, so a loop without curves passes silently.
    EXPECT_EQ(reports(), std::vector<std::string>(empty.curves.size(), "di-228"));
  }
}

TEST_F(BadLoop, AnyApproximationValueGivesAModestMesh) {
  for (const float value : {-1e30f, -1.0f, 19.0f / 18, 2.0f, kInfinity, kNotANumber}) {
    const Loops loops{circle({0.5, 0.5}, 0.3)};
    const NurbsOutput output =
        drawFlat(unitPlane(2, 2), loops, {Vek_trim_curve_approx::Adaptive, value});
    EXPECT_TRUE(fills(output, loops, 0.02)) << value;
    EXPECT_LT(output.triangles.size(), 1000u) << value;
  }
}

// Crossing loops are not always noticed, so all that is asked is that they do no harm.
TEST_F(BadLoop, TangledAndWildLoopsDoNoHarm) {
  const double wild[] = {0, -1, 1e-7, 1e-4, 0.500011, 0.49999, 1.0005, 3, 1e30, kNotANumber};
  for (int seed = 0; seed < sweepCases(300); ++seed) {
    std::mt19937 random(seed);
    const auto number = [&]() -> double {
      if (seed % 3 == 0 && random() % 16 == 0) return wild[random() % std::size(wild)];
      // Odd seeds use eighths with up to three steps of 8e-6 added, such as 0.375016, so that
      // points coincide or nearly do. Even seeds spread evenly over 0 to 1.
      return seed % 2 ? random() % 9 / 8.0 + random() % 4 * 8e-6 : random() / 0x1p32;
    };
    SurfaceRecord record(seed % 5 ? unitPlane(1 + seed % 4, 1 + seed % 3) : disc());
    for (int loop = random() % 2; loop < 2; ++loop) {
      const int order = 2 + random() % 4;
      SplineCurve curve{clampedBasis(order, order + 1 + random() % 3), {}};
      // Leaves room for one more point, which repeats the first and so closes the curve.
      while (std::ssize(curve.points) < curve.basis.size() - 1) {
        curve.points.push_back({{number(), number()}, seed % 7 ? 1 : number()});
      }
      curve.points.push_back(curve.points[0]);
      record.addLoop({curve},
                     seed % 4 ? TrimStyle{Vek_trim_curve_approx::Adaptive, 0.2f} : TrimStyle{});
    }
    forEachVertex(draw(record), [&](const NurbsVertex& vertex) {
      // The unit square reaches 1.42 from the origin and the disc 1, so 2 is out of reach for a
      // sound vertex. A NaN fails the comparison too.
      ASSERT_LT(length(vertex.position), 2) << "seed " << seed;
    });
  }
}

TEST_F(BadLoop, RunningOutOfMemoryLeaksNothingAndSpoilsNothing) {
  const Loops loops{polygon({{0, 0}, {1, 0.01}, {0.9, 1}}), reversed(circle({0.7, 0.4}, 0.1))};
  SplineSurface fan = unitPlane(2, 1, 3);
  // Pulls the first row together into one point, so that the surface has a collapsed border as
  // well as trimming.
  std::fill_n(fan.points.begin(), fan.u.size(), ControlPoint{{0.5, 0, 0.3}});
  TrimmedSurface surface(fan, loops, {Vek_trim_curve_approx::Adaptive, 0});
  const size_t triangles = draw(surface).triangles.size();

  const size_t failures =
      failEachAllocation([&] { drawNurbs(ctx, surface); },
                         [&] {
                           // Takes the triangles of the failed attempt out of the recorder, so
                           // they do not count towards the next one. The mesh must be complete
                           // unless something was reported.
                           const size_t drawn = recorder.take().triangles.size();
                           EXPECT_TRUE(!reports().empty() || drawn == triangles);
                         });
  // Guards against a run that hardly allocates and would prove nothing.
  EXPECT_GT(failures, 100u);
  // The same context and surface must still give the full mesh after the failures.
  EXPECT_EQ(draw(surface).triangles.size(), triangles);
}

}  // namespace
}  // namespace test
