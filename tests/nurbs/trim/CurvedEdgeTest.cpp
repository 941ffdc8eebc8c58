// Curved trim edges that turn back, or nearly turn back, by less than the tolerance within which
// two heights count as one: the kept area is covered once all the same, and no triangle winds
// against the surface.
#include "tests/nurbs/trim/TrimStage.h"
#include "tests/support/MeshChecks.h"

namespace test {
namespace {

// How far the mesh, which meets a curve in chords, may stray from it.
constexpr double kChords = 2e-3;
// Float points of a curve lie up to about 6e-8 off it, so a chord a tenth long may wind backwards
// over a few times 6e-9 where the curve is level within that; a fold over a wave of 1e-6 is larger.
constexpr double kBackwardOnChords = 2e-8;

// How many triangles hold a point strictly inside, and how many on their border or inside.
std::pair<int, int> holdersOf(const NurbsOutput& output, Vec3d point) {
  int inside = 0, closed = 0;
  for (const NurbsTriangle& triangle : output.triangles) {
    double least = 1;
    for (int k = 0; k < 3; ++k) {
      const Vec3d a = triangle.corners[k].position, b = triangle.corners[(k + 1) % 3].position;
      least = std::min(least, cross(b - a, point - a).z);
    }
    inside += least > 0;
    closed += least >= 0;
  }
  return {inside, closed};
}

// The mesh has the loops' area up to its chords, nothing of it winds backwards, and every probe
// further than the chords from the loops lies in exactly one triangle.
testing::AssertionResult coversOnce(const NurbsOutput& output, const Loops& loops) {
  const ParameterCover cover = parameterCover(output.triangles);
  if (std::abs(cover.area - area(loops)) > kChords) {
    return testing::AssertionFailure() << "area " << cover.area << " for " << area(loops);
  }
  if (cover.reversed > kBackwardOnChords) {
    return testing::AssertionFailure() << "area " << cover.reversed << " wound backwards";
  }
  std::mt19937 random(7);
  for (int k = 0; k < 400; ++k) {
    const Vec3d point{random() / 0x1p32, random() / 0x1p32};
    if (!encloses(loops, point) || distanceTo(loops, point) < kChords) continue;
    const auto [inside, closed] = holdersOf(output, point);
    if (closed < 1 || inside > 1) {
      return testing::AssertionFailure() << point << " lies in " << inside << " triangles";
    }
  }
  return testing::AssertionSuccess();
}

// Loops on the plane of so many patches each way, drawn in a fixed number of steps.
struct Drawing {
  Loops loops;
  int patches;
  float stepsU, stepsV;
};

class CurvedEdge : public testing::Test, public TrimStage {
 protected:
  // Nothing is reported, and the mesh covers the loops once.
  void expectCoveredOnce(const Drawing& drawing) {
    approximate(Approx::FixedCount, drawing.stepsU, drawing.stepsV);
    const NurbsOutput output = drawFlat(unitPlane(drawing.patches, drawing.patches), drawing.loops);
    EXPECT_TRUE(fills(output, drawing.loops, kChords)) << drawing.loops;
    EXPECT_TRUE(coversOnce(output, drawing.loops)) << drawing.loops;
  }
};

// A cubic top from (0.8, 0.6 + rise) to (0.2, 0.6) whose middle control points stand `wave` above
// and below its chord: it rises and falls by about 0.29 · wave, about the tolerance 1e-5.
TEST_F(CurvedEdge, WavyTopsAreCoveredOnce) {
  for (const double wave : {0.0, 1e-5, 3.4e-5, 5e-5, 1e-4}) {
    for (const double rise : {0.0, 4e-6, -4e-6, 2e-5}) {
      const Loop island =
          beziers({{{0.2, 0.2}, {0.8, 0.2}},
                   {{0.8, 0.2}, {0.8, 0.6 + rise}},
                   {{0.8, 0.6 + rise}, {0.6, 0.6 + wave}, {0.4, 0.6 - wave}, {0.2, 0.6}},
                   {{0.2, 0.6}, {0.2, 0.2}}});
      for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
        for (const int patches : {1, 3}) {
          for (const int steps : {0, 2, 5, 7}) {  // 0: the default approximation
            ctx.surfApprox = {};
            if (steps > 0) approximate(Approx::FixedCount, steps);
            EXPECT_TRUE(coversOnce(drawFlat(unitPlane(patches, patches), loops), loops))
                << "wave " << wave << ", rise " << rise << ", " << patches << " patches, " << steps
                << " steps" << loops;
          }
        }
      }
    }
  }
}

// One Bezier curve of so many weighted control points.
SplineCurve piece(std::initializer_list<ControlPoint> points) {
  const int order = static_cast<int>(points.size());
  return {clampedBasis(order, order), points};
}

// Curves that arrive at an end level or upright, where the derivative vanishes, and curves that
// double back within a hair of an end: a turn there is no turn, and the loops are drawn whole.
TEST_F(CurvedEdge, ExtremesAtAnEndAreNoTurns) {
  const Drawing drawings[] = {
      {{Loop({piece({{{0, 0.25}}, {{0.25, 0}}, {{0, 0.25}}, {{0, 0.125}}, {{0.125, 0.125}}}),
              piece({{{0.125, 0.125}}, {{0, 0.5}, 1.82062183}, {{0, 0.25}}})}),
        Loop({piece({{{0.75, 0.625}}, {{0.75, 0.5}}}),
              piece({{{0.75, 0.5}},
                     {{0.875, 0.625}, 0.759842115},
                     {{0.875, 0.625}, 0.977770407},
                     {{0.875, 0.625}}}),
              piece({{{0.875, 0.625}},
                     {{0.875, 0.625}},
                     {{0.875, 0.625}},
                     {{0.75, 0.625}},
                     {{0.75, 0.625}},
                     {{0.75, 0.625}}})})},
       1,
       1,
       6},
      {{Loop({piece({{{0.125497343, 0.624416709}},
                     {{0, 0.375562938}},
                     {{0.250656549, 0.249639009}},
                     {{0.249814544, 0.375250243}},
                     {{0, 0.124202356}},
                     {{0.250119111, 0.1242236}}}),
              piece({{{0.250119111, 0.1242236}},
                     {{0.124344976, 0.249244577}, 2.1667422},
                     {{0.749933101, 0.374161991}, 2.10513428},
                     {{0.25063381, 0.500955469}, 1.51575754},
                     {{0.750660634, 0.625264944}, 2.13233704},
                     {{0.625269502, 0.874860095}}}),
              piece({{{0.625269502, 0.874860095}},
                     {{0.624564562, 0.874820732}},
                     {{0.250180522, 0.374149211}},
                     {{0.125497343, 0.624416709}}})}),
        Loop({piece({{{0.250991404, 0.875613264}},
                     {{0.374921952, 0.749006847}},
                     {{0.375809834, 0.75023317}}}),
              piece({{{0.375809834, 0.75023317}},
                     {{0.374474986, 0.749322484}, 0.934470637},
                     {{0.500821099, 0.874839136}, 1.61316821},
                     {{0.250991404, 0.875613264}}})})},
       1,
       1,
       2},
  };
  for (const Drawing& drawing : drawings) expectCoveredOnce(drawing);
}

// Sides that bend by less than the tolerance over a whole strip, beside rows their chords come
// within the tolerance of: a chord that bends into the kept area is still a reflex angle there, and
// a row is met on the chord that reaches it.
TEST_F(CurvedEdge, SidesBendingByLessThanTheToleranceAreCoveredOnce) {
  const Drawing drawings[] = {
      {{Loop({piece({{{0.374719022, 0.624638818}},
                     {{0.500181926, 0.375270099}, 2.38085677},
                     {{0.374705591, 0.625150856}, 2.10518539},
                     {{0.250657827, 0.249244405}}}),
              piece({{{0.250657827, 0.249244405}},
                     {{0.124289672, 0.249541864}},
                     {{0.125060215, 0.125438164}},
                     {{0.625670047, 0.125325646}},
                     {{0.499550771, 0.375815602}}}),
              piece({{{0.499550771, 0.375815602}},
                     {{0.375907503, 0.749222534}},
                     {{0.374719022, 0.624638818}}})}),
        Loop({piece({{{0.624983828, 0.375494318}}, {{0.749538637, 0.37553825}}}),
              piece({{{0.749538637, 0.37553825}},
                     {{0.874499734, 0.250384946}},
                     {{0.874022527, 0.249302359}},
                     {{0.874004874, 0.37574729}}}),
              piece({{{0.874004874, 0.37574729}},
                     {{0.874643932, 0.500479874}},
                     {{0.875005513, 0.500823181}}}),
              piece({{{0.875005513, 0.500823181}}, {{0.624983828, 0.375494318}}})})},
       1,
       1,
       2},
      {{Loop({piece({{{0.12461133, 0.999628415}},
                     {{0, 0.499816089}},
                     {{0.250090119, 0.250548343}},
                     {{0.625638462, 0.1252441}}}),
              piece({{{0.625638462, 0.1252441}},
                     {{0.750698759, 0.374407566}},
                     {{0.999555071, 0.249608569}},
                     {{0.750652631, 0.500565786}},
                     {{1, 0.749585621}}}),
              piece({{{1, 0.749585621}}, {{1, 1}, 1.93101505}, {{1, 1}}}),
              piece({{{1, 1}},
                     {{0.625464853, 0.999948921}},
                     {{0.625291995, 1}},
                     {{0.749491912, 1}},
                     {{0.624226701, 0.749710215}},
                     {{0.12461133, 0.999628415}}})})},
       1,
       7,
       7},
  };
  for (const Drawing& drawing : drawings) expectCoveredOnce(drawing);
}

// Sides that leave a corner on a column, or come within a hair right of one, and rise beside it
// through a strip that the other side also passes: the strip's cell beyond the column holds both
// sides, and the column's grid points there lie outside the kept area.
TEST_F(CurvedEdge, SidesAHairRightOfAColumnAreCoveredOnce) {
  const Drawing drawings[] = {
      {{Loop({piece({{{0.5, 0.25}},
                     {{0.75, 0.625}, 1.27736381},
                     {{0.625, 0.75}, 0.725304151},
                     {{0.75, 0.75}}}),
              piece({{{0.75, 0.75}},
                     {{0.375, 1}, 1.06744176},
                     {{0.75, 0.875}, 1.60835459},
                     {{0.5, 0.5}, 1.80707919},
                     {{0.5, 0.625}, 2.15928491},
                     {{0.5, 0.25}}})})},
       1,
       2,
       5},
      {{Loop({piece({{{0.249739328, 0.250751927}}, {{0.874971668, 0.875335157}}}),
              piece({{{0.874971668, 0.875335157}},
                     {{0.499160891, 0.749890453}},
                     {{0.749925462, 0.874635599}},
                     {{0.625833904, 0.500744773}},
                     {{0.124675013, 0.249054202}},
                     {{0.249739328, 0.250751927}}})}),
        Loop({piece({{{0.750905672, 0.249029715}},
                     {{0.875505405, 0.249728715}},
                     {{0.875771433, 0.3750153}},
                     {{0.875067556, 0.374127034}}}),
              piece({{{0.875067556, 0.374127034}},
                     {{0.874748642, 0.374349131}},
                     {{0.750905672, 0.249029715}}})})},
       1,
       7,
       3},
      {{Loop({piece({{{0.653525473, 0.684785621}},
                     {{0.404057644, 0.40668475}},
                     {{0.336063978, 0.310369478}},
                     {{0.355251995, 0.0121998528}},
                     {{0.460916237, 0.129819468}}}),
              piece({{{0.460916237, 0.129819468}},
                     {{0.665440855, 0.590169996}},
                     {{0.402061058, 0.575977064}},
                     {{0.794954565, 0.671060482}}}),
              piece({{{0.794954565, 0.671060482}}, {{0.653525473, 0.684785621}}})})},
       2,
       6,
       4},
  };
  for (const Drawing& drawing : drawings) expectCoveredOnce(drawing);
}

}  // namespace
}  // namespace test
