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
    const auto [inside, closed] = trianglesHolding(output, point);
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

// Corners where a curve first hooks back by less than the tolerance while the other flank bends
// sharply: beyond the hook, one flank lies above the other, and that decides whether the corner
// opens or closes a region.
TEST_F(CurvedEdge, FlanksOfACornerAreComparedAlikeBeyondAHook) {
  const Drawing drawings[] = {
      // A hole's top, whose leaving flank hooks right before it falls away below the arriving one.
      {{fullSquare(),
        Loop({piece({{{0.625113476, 0.875835245}},
                     {{0.625931539, 0.875147336}},
                     {{0.499532859, 0.874463882}},
                     {{0.50059337, 0.875529906}}}),
              piece({{{0.50059337, 0.875529906}},
                     {{0.499202647, 1}},
                     {{0.62439858, 0.874213697}},
                     {{0.625113476, 0.875835245}}})}),
        Loop({piece({{{0.374896652, 0.500844313}},
                     {{0.500613006, 0.375519225}},
                     {{0.625911608, 0.37466994}},
                     {{0.249775742, 0.125183108}},
                     {{0.500114642, 0.250631081}},
                     {{0.375161238, 0.125865698}}}),
              piece({{{0.375161238, 0.125865698}},
                     {{0.375915877, 0.37466371}},
                     {{0.375838608, 0.249082723}},
                     {{0.374896652, 0.500844313}}})})},
       2,
       6,
       5},
      // An island's top, where both flanks hook back before they fall away to the right.
      {{Loop({piece({{{0.125771, 0.874613769}}, {{0.124986435, 0.125803196}}}),
              piece({{{0.124986435, 0.125803196}},
                     {{0.249028883, 0}, 0.79151429},
                     {{0.625813794, 0.124714318}, 1.36134132},
                     {{0.125624777, 0.75030586}, 0.497195726},
                     {{0.37408573, 0.499458299}}}),
              piece({{{0.37408573, 0.499458299}},
                     {{0.250910791, 0.749788847}},
                     {{0.125771, 0.874613769}}})}),
        Loop({piece({{{0.625259424, 0.375462088}},
                     {{0.624235812, 0.375541517}},
                     {{0.750345319, 0.249822681}},
                     {{0.874916013, 0.24908705}},
                     {{0.875819302, 0.375335257}}}),
              piece({{{0.875819302, 0.375335257}},
                     {{0.875023931, 0.375575536}, 1.36622082},
                     {{0.625047408, 0.37518225}, 1.33031692},
                     {{0.625259424, 0.375462088}}})}),
        Loop({piece({{{0.6244865, 0.625974589}},
                     {{0.74941166, 0.625072954}, 1.76686845},
                     {{0.750254558, 0.749113873}, 1.58467722},
                     {{0.749948958, 0.624392647}, 0.498364047},
                     {{0.875183492, 0.750373637}}}),
              piece({{{0.875183492, 0.750373637}}, {{0.874515523, 0.874896138}}}),
              piece({{{0.874515523, 0.874896138}},
                     {{1, 0.750187741}, 1.4501772},
                     {{0.875550711, 0.999813078}, 1.32909497},
                     {{0.874316466, 0.875345935}, 2.39750106},
                     {{0.750900532, 0.999744813}}}),
              piece({{{0.750900532, 0.999744813}}, {{0.6244865, 0.625974589}}})})},
       2,
       8,
       7},
      // A spike's tip just past a knot line: a dip between a flank that crests a hair above it and
      // one that hooks right before it climbs away to the left.
      {{Loop({piece({{{0.750261663, 0.874223618}},
                     {{0.375079472, 1}},
                     {{0.749771834, 0.749314615}},
                     {{0.249086688, 0.5007603}},
                     {{0.125086329, 0.500518762}},
                     {{0.124085538, 0.374548971}}}),
              piece({{{0.124085538, 0.374548971}},
                     {{0.500128451, 0.499088183}, 1.65784047},
                     {{0.500974123, 0.374385655}}}),
              piece({{{0.500974123, 0.374385655}},
                     {{0.749793834, 0.750609764}},
                     {{0.37428649, 0.500157245}},
                     {{1, 0.50015029}},
                     {{0.750261663, 0.874223618}}})}),
        Loop({piece({{{0.250695114, 0.7501691}},
                     {{0.500373469, 0.875383308}},
                     {{0.500582012, 0.874240444}}}),
              piece({{{0.500582012, 0.874240444}},
                     {{0.500827021, 0.875436306}},
                     {{0.375809092, 0.874754436}}}),
              piece({{{0.375809092, 0.874754436}}, {{0.250695114, 0.7501691}}})}),
        Loop({piece({{{0.750178506, 0.249608697}},
                     {{0.624758366, 0.375509039}},
                     {{0.624018108, 0.250820718}},
                     {{0.499000059, 0.374255263}},
                     {{0.750178506, 0.249608697}}})})},
       2,
       7,
       4},
  };
  for (const Drawing& drawing : drawings) expectCoveredOnce(drawing);
}

// A rational curve whose control points all lie on the knot line v = 3/4 (and the same turned over
// the diagonal onto u = 3/4): its weights keep no float coordinate of it exact, yet it has no turn,
// and its points lie on the line exactly as the patches' rows there do.
TEST_F(CurvedEdge, RationalCurvesAlongAKnotLineStayOnIt) {
  const Loop island({piece({{{0.875, 0.75}}, {{0.25, 0.75}, 1.15228429}, {{0.25, 0.75}}}),
                     piece({{{0.25, 0.75}}, {{0, 0.375}}, {{0, 0.625}}, {{0.375, 0.375}}}),
                     piece({{{0.375, 0.375}}, {{0.875, 0.75}}})});
  std::vector<SplineCurve> turned;
  for (SplineCurve curve : island.curves) {
    for (ControlPoint& point : curve.points) point.position = {point.position.y, point.position.x};
    turned.push_back(curve);
  }
  for (const Loop& loop : {island, reversed(Loop(turned))}) {
    for (const Loops& loops : {Loops{loop}, Loops{fullSquare(), reversed(loop)}}) {
      expectCoveredOnce({loops, 4, 5, 6});
      const NurbsOutput output = drawFlat(unitPlane(4, 4), loops);
      for (const NurbsTriangle& triangle : output.triangles) {
        for (const NurbsVertex& corner : triangle.corners) {
          for (const double along : {corner.u, corner.v}) {
            if (std::abs(along - 0.75) < 1e-6) {
              EXPECT_EQ(along, 0.75) << loops;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace test
