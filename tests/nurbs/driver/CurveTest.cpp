// Curves against their definition, the closed forms, and the promise of each approximation type.
#include <gmock/gmock.h>

#include "tests/support/NurbsRecorder.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"

namespace test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using enum Vek_curve_approx;

void approximate(VekContext& context, Vek_curve_approx type, float value) {
  context.curveApproxType = type;
  context.curveApproxValue = value;
}

void lookFromAfar(VekContext3d& context) {
  // Points are row vectors, so the left factor is applied first: the camera is placed, then the
  // perspective follows.
  context.setViewTransform(vek::lookAt({3, 2, 5}, {}, {0, 1, 0}) * vek::perspective(0.8, 1, 1, 20));
}

template <class Context>
std::vector<NurbsPolyline> polylinesOf(Context& context, CurveRecord& record) {
  NurbsRecorder recorder(context);
  drawNurbs(context, record);
  return recorder.polylines;
}

template <class Context>
std::vector<NurbsPolyline> polylinesOf(Context& context, const SplineCurve& curve) {
  CurveRecord record(curve, context.dimension == vek::Dimension::Two ? 2 : 3);
  return polylinesOf(context, record);
}

SplineCurve randomCurve(std::mt19937& random, int order, int maxMultiplicity, bool rational) {
  const SplineBasis basis = randomBasis(random, order, 1 + int(random() % 5), maxMultiplicity);
  return {basis, randomPoints(random, basis.size(), rational)};
}

// The part of one knot interval that lies in a range.
struct Piece {
  // The share is measured against the whole knot interval: a range from 0.5 to 1.5 inside the
  // interval from 0 to 2 has a share of 0.5.
  double from, to, share;
};

std::vector<Piece> piecesOf(const SplineBasis& basis, double from, double to) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i + 1 < basis.knots.size(); ++i) {
    const double low = std::max<double>(basis.knots[i], from);
    const double high = std::min<double>(basis.knots[i + 1], to);
    // Repeated knots and intervals outside the range give low >= high and so make no piece.
    if (low < high)
      pieces.push_back({low, high, (high - low) / (double{basis.knots[i + 1]} - basis.knots[i])});
  }
  return pieces;
}

// Each end is the curve's own, a knot, or well inside a knot interval.
Vek_bounds_f1d randomRange(std::mt19937& random, const SplineBasis& basis) {
  const std::vector<Piece> spans = piecesOf(basis, basis.start(), basis.end());
  const size_t first = random() % spans.size();
  const size_t last = first + random() % (spans.size() - first);
  const auto inside = [&](const Piece& span, double t) {
    return float(std::lerp(span.from, span.to, t));
  };
  // Even when both ends fall in one span, the start is at most 0.37 and the end at least 0.81 of
  // the way through it, so the range is not empty. The braces fix the order of the two random
  // draws, which keeps a seed reproducible.
  return {inside(spans[first], random() % 2 ? 0 : 0.37),
          inside(spans[last], random() % 2 ? 1 : 0.81)};
}

template <class Context>
void expectDefinition(Context& context, unsigned seed) {
  const int dimension = context.dimension == vek::Dimension::Two ? 2 : 3;
  std::mt19937 random(seed);
  // Every sixteenth seed takes order 25, the highest that is accepted; the others take 2 to 10.
  const int order = seed % 16 == 0 ? 25 : 2 + int(random() % 9);
  const int steps = std::array{3, 6, 12}[seed % 3];
  SCOPED_TRACE(testing::Message() << dimension << "D, seed " << seed << ", order " << order);
  // A multiplicity of up to order + 1 lets the curve jump at an inner knot, which is why the two
  // sides of a knot are told apart below.
  SplineCurve curve = randomCurve(random, order, order + 1, random() % 2);
  // The factor is 0 in two dimensions and 1 in three, so a flat curve is compared with a
  // definition that has no z either.
  for (ControlPoint& point : curve.points) point.position.z *= dimension - 2;
  CurveRecord record(curve, dimension);
  if (random() % 2) record.range = randomRange(random, curve.basis);
  const auto pieces = record.range ? piecesOf(curve.basis, record.range->bmin, record.range->bmax)
                                   : piecesOf(curve.basis, curve.basis.start(), curve.basis.end());

  approximate(context, FixedCount, float(steps));
  const auto polylines = polylinesOf(context, record);
  ASSERT_EQ(polylines.size(), pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    // A cut interval gets its part of the steps, truncated but at least one: 6 steps and a share
    // of 0.63 give int(3.78) = 3.
    const int n = std::max(1, int(steps * pieces[i].share));
    ASSERT_EQ(std::ssize(polylines[i]), n + 1);
    for (int k = 0; k <= n; ++k) {
      // The last vertex belongs to the piece that ends there, so it takes the limit from below; at
      // a jump the value from above is the start of the next piece.
      const Vec3d expected = curve.at(std::lerp(pieces[i].from, pieces[i].to, double(k) / n),
                                      k == n ? Limit::FromBelow : Limit::FromAbove);
      ASSERT_LT(length(polylines[i][k].position - expected), order <= 4 ? 2e-5 : 5e-4)
          << "piece " << i << ", point " << k;
    }
  }
}

TEST(NurbsCurve, EqualsItsDefinition) {
  Stage2d flat;
  flat.ctx.setVdcWindow({-1.5, 1.5, -1.5, 1.5});
  flat.ctx.setModelTransform(vek::rotateZ(0.4));
  Stage3d parallel, perspective, sheared;
  lookFromAfar(perspective.ctx);
  parallel.ctx.setModelTransform(vek::rotateX(1) * vek::scale(0.5, 0.5, 0.5));
  sheared.ctx.setModelTransform(vek::rotateY(1) * vek::scale(0.5, -0.3, 0.4));
  const StateCheck flatState(flat.ctx), perspectiveState(perspective.ctx);

  // A failed ASSERT leaves only expectDefinition(), so the loop has to look for failures itself to
  // stop at the first bad seed.
  for (unsigned seed = 0; seed < 300 && !HasFailure(); ++seed) {
    expectDefinition(flat.ctx, seed);
    for (Stage3d* stage : {&parallel, &perspective, &sheared}) expectDefinition(stage->ctx, seed);
  }
  EXPECT_THAT(flat.system.reports, IsEmpty());
  EXPECT_THAT(sheared.system.reports, IsEmpty());
}

TEST(NurbsCurve, IntegerPointsAreTakenAtTheirValue) {
  Stage2d stage;
  approximate(stage.ctx, FixedCount, 2);
  // The two empty points only give the record its knots and its order; the integer lists below
  // replace them.
  CurveRecord record({clampedBasis(2, 2), {{}, {}}}, 2);
  const Vek_pt_i2d plain[] = {{10, 20}, {30, 60}};
  const Vek_pt_i2h weighted[] = {{10, 20, 1}, {90, 180, 3}};

  record.curve.ctrlPts = vek::pointList(plain);
  // The middle vertex of a line in two steps is the average: (10 + 30) / 2 = 20 and (20 + 60) / 2
  // = 40.
  EXPECT_LT(length(polylinesOf(stage.ctx, record).at(0).at(1).position - Vec3d{20, 40}), 1e-4);
  record.curve.ctrlPts = vek::pointList(weighted);
  // Weighted coordinates are already multiplied by their weight, so the middle is (10 + 90) / (1 +
  // 3) = 25 and (20 + 180) / (1 + 3) = 50.
  EXPECT_LT(length(polylinesOf(stage.ctx, record).at(0).at(1).position - Vec3d{25, 50}), 1e-4);
}

TEST(NurbsCurve, TheRationalCircleIsRound) {
  Stage3d stage(512, 512);
  for (float steps : {3.f, 7.f, 64.f}) {
    approximate(stage.ctx, FixedCount, steps);
    const auto quarters = polylinesOf(stage.ctx, circleCurve({}, 0.8));
    ASSERT_THAT(quarters, SizeIs(4));
    for (const NurbsPolyline& quarter : quarters) {
      // A rational curve lies on the circle at each parameter, not just at the ends of a quarter,
      // so the step count must not affect the radius.
      for (const NurbsVertex& vertex : quarter) EXPECT_NEAR(length(vertex.position), 0.8, 0.8e-5);
    }
  }
}

// 10, 20, 24 and 36 steps sum to a parameter just above 1.
TEST(NurbsCurve, AColorSplineOfTheControlPointsPaintsEachVertexWithItsPosition) {
  Stage3d stage;
  for (unsigned seed = 0; seed < 60; ++seed) {
    std::mt19937 random(seed);
    const int order = 2 + int(seed % 4);
    // Inner knots repeat at most order - 1 times, which keeps the curve connected, so position and
    // color agree at a knot whichever side each is taken from.
    const SplineCurve curve = randomCurve(random, order, order - 1, seed % 2);
    CurveRecord record(curve);
    record.setColors(curve);
    if (seed % 3 == 0) record.range = randomRange(random, curve.basis);
    approximate(stage.ctx, FixedCount, std::array{10.f, 20.f, 24.f, 36.f, 5.f}[seed % 5]);
    const auto polylines = polylinesOf(stage.ctx, record);
    ASSERT_FALSE(polylines.empty());
    for (const NurbsPolyline& polyline : polylines) {
      for (const NurbsVertex& vertex : polyline) {
        ASSERT_LT(length(vertex.color - vertex.position), 1e-4) << "seed " << seed;
      }
    }
  }
}

TEST(NurbsColor, IsWhiteOutsideTheKnotsAndCheapAtAnyOrder) {
  std::mt19937 random(1);
  // The plain recursion for a basis function calls itself twice per order, which at order 60 would
  // come to about 2^59 calls; the test would not finish if colors were evaluated that way.
  const SplineSurface spline{clampedBasis(60, 61), uniformBasis(3, 5),
                             randomPoints(random, 305, true)};
  SurfaceRecord record(spline);
  record.setColors(spline);
  const auto colorAt = [&](float u, float v) {
    const Vek_color color = VekSwpNurbs::evalSurfColor(*record.colors, {u, v});
    return Vec3d{color.r, color.g, color.b};
  };
  // Color parameters run from 0 to 1 and are stretched over the knots: u becomes 2u, so 0.3 is
  // 0.6, and v becomes 1 + 5v, so 0.5 is 3.5 and 0.4 below is 3.
  EXPECT_LT(length(colorAt(0.3f, 0.5f) - spline.at(0.6, 3.5)), 1e-4);
  EXPECT_LT(length(colorAt(0.5f, 0.4f) - spline.at(1, 3)), 1e-4) << "on inner knots";
  // An overshoot of 0.00005 is taken as the end of the knots, while 0.001 is already outside and
  // white.
  EXPECT_LT(length(colorAt(1.00005f, 0.5f) - spline.at(2, 3.5)), 1e-4);
  EXPECT_EQ(colorAt(1.001f, 0.5f), (Vec3d{1, 1, 1}));

  const float knots[] = {0, 1, 2};
  // An order 1 function includes both ends of its interval, so at the shared knot 1 both functions
  // are 1 and the sum is 2 rather than 1.
  EXPECT_EQ(VekSwpNurbs::bspl(0, 1, 1, knots) + VekSwpNurbs::bspl(1, 1, 1, knots), 2);
  EXPECT_EQ(VekSwpNurbs::bspl(0, 2, 0.25f, knots), 0.25f);
}

// ---- Step counts

// The longest segment and the largest deviation of a whole curve, after a map.
struct Coarseness {
  double length = 0, deviation = 0;
};

template <class Map>
Coarseness coarsenessOf(const SplineCurve& curve, const std::vector<NurbsPolyline>& polylines,
                        Map map) {
  const auto pieces = piecesOf(curve.basis, curve.basis.start(), curve.basis.end());
  // Polyline i is measured against piece i below, so the comparison means something only while the
  // two lists match one to one.
  EXPECT_EQ(polylines.size(), pieces.size());
  Coarseness worst;
  for (size_t i = 0; i < polylines.size(); ++i) {
    const size_t n = polylines[i].size() - 1;
    for (size_t k = 0; k < n; ++k) {
      const Vec3d a = map(polylines[i][k].position), b = map(polylines[i][k + 1].position);
      worst.length = std::max(worst.length, length(b - a));
      // The vertices lie on the curve themselves, so the deviation is looked for between them, at
      // three parameters per segment.
      for (double t : {0.25, 0.5, 0.75}) {
        const Vec3d point =
            curve.at(std::lerp(pieces[i].from, pieces[i].to, (double(k) + t) / double(n)));
        worst.deviation = std::max(worst.deviation, distanceToSegment(map(point), a, b));
      }
    }
  }
  return worst;
}

auto flatImageUnder(const VekTransform* transform) {
  return [matrix = transform->matrix()](Vec3d point) {
    // The division by w is needed for the views in perspective; z is then dropped so that lengths
    // are measured in the plane of the picture.
    const vek::Row row = vek::Row{point.x, point.y, point.z, 1} * matrix;
    return Vec3d{row[0] / row[3], row[1] / row[3], 0};
  };
}

// Truncation allows twice the length and four times the deviation. That the worst case comes near
// the value shows that the counts are not simply large.
template <class Context>
void expectPromisesKept(Context& context) {
  struct Case {
    Vek_curve_approx type;
    float value;
  };
  // High enough that the requested length or deviation decides the count and not the maximum.
  context.curveMaxSteps = 2000;
  for (const auto [type, value] : {Case{LengthModel, 0.2f},
                                   {LengthVdc, 0.1f},
                                   {LengthPixels, 20},
                                   {DeviationModel, 0.004f},
                                   {DeviationVdc, 0.002f},
                                   {DeviationPixels, 0.5f}}) {
    approximate(context, type, value);
    const VekTransform identity;
    const bool isLength = type <= LengthPixels;
    const VekTransform* const units[] = {&identity, context.viewGroup.getVmTrans(),
                                         context.viewGroup.getDvmTrans()};
    double worst = 0;
    for (unsigned seed = 0; seed < 12; ++seed) {
      std::mt19937 random(seed);
      SplineCurve curve = randomCurve(random, 3 + int(seed % 6), 2, false);
      if (context.dimension == vek::Dimension::Two) {
        for (ControlPoint& point : curve.points) point.position.z = 0;
      }
      // This relies on the enumerators following each other as model, VDC and pixels, first for
      // length and then for deviation: DeviationVdc is 4 past LengthModel, and 4 % 3 = 1 picks the
      // second transform.
      const Coarseness found =
          coarsenessOf(curve, polylinesOf(context, curve),
                       flatImageUnder(units[(int(type) - int(LengthModel)) % 3]));
      worst = std::max(worst, isLength ? found.length : found.deviation);
    }
    // A count just below 2 is cut to 1, which nearly doubles the segments; the deviation falls
    // with the square of the count, so it can grow nearly fourfold.
    EXPECT_LT(worst, value * (isLength ? 2 : 4)) << "type " << int(type);
    EXPECT_GT(worst, value / 4) << "type " << int(type);
  }
}

vek::Matrix shear(double x, double y) {
  vek::Matrix matrix;
  // With row vectors the third row is what z contributes: x grows by x * z and y by y * z, while z
  // itself stays.
  matrix[2] = {x, y, 1, 0};
  return matrix;
}

TEST(NurbsSteps, KeepTheirPromiseInEveryKindOfView) {
  struct View {
    const char* name;
    vek::Matrix model, view;
  };
  const vek::Matrix half = vek::scale(0.5, 0.5, 0.5);
  const vek::Matrix camera =
      vek::lookAt({3, 2, 5}, {}, {0, 1, 0}) * vek::perspective(0.8, 1, 1, 20);
  const View views[] = {
      {"parallel", vek::rotateX(1) * half, {}},
      {"cabinet", {}, shear(0.5, 0.5) * half},
      {"oblique", {}, shear(0.9, -0.3) * vek::scale(0.4, 0.5, 0.2)},
      {"perspective", vek::rotateZ(1), camera},
      {"unequal scale", vek::scale(0.9, 0.3, 0.5), {}},
      {"unequal scale in perspective", vek::scale(1.2, 0.3, 0.5), camera},
  };
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    // A new stage for each view, so no setting is carried over from the view before.
    Stage3d stage(512, 512);
    stage.ctx.setModelTransform(view.model);
    stage.ctx.setViewTransform(view.view);
    expectPromisesKept(stage.ctx);
  }
  Stage2d flat(512, 512);
  flat.ctx.setVdcWindow({-1, 1, -1, 1});
  flat.ctx.setModelTransform(vek::rotateZ(1) * vek::scale(0.3, 0.6));
  expectPromisesKept(flat.ctx);
}

template <class Context>
std::vector<int> stepsOf(Context& context, const SplineCurve& curve) {
  std::vector<int> steps;
  for (const NurbsPolyline& polyline : polylinesOf(context, curve))
    steps.push_back(int(polyline.size()) - 1);
  return steps;
}

TEST(NurbsSteps, DependOnThePictureAndNotOnTheModelsUnits) {
  Stage3d stage(512, 512);
  lookFromAfar(stage.ctx);
  for (const auto& [type, value] :
       {std::pair{LengthPixels, 9.f}, {DeviationPixels, 0.3f}, {RelativePixels, 0.6f}}) {
    approximate(stage.ctx, type, value);
    std::mt19937 random(int(type) + 1);
    SplineCurve curve{clampedBasis(4, 12), randomPoints(random, 12, true)};
    stage.ctx.setModelTransform({});
    const std::vector<int> before = stepsOf(stage.ctx, curve);
    for (ControlPoint& point : curve.points) point.position = point.position * 1024;
    // Both factors are powers of two, so they cancel without rounding and the counts can be
    // compared for equality.
    stage.ctx.setModelTransform(vek::scale(0x1p-10, 0x1p-10, 0x1p-10));
    EXPECT_EQ(stepsOf(stage.ctx, curve), before);
    // Counts of 1 would agree even if the picture were ignored.
    EXPECT_THAT(before, Each(testing::Gt(1)));
  }
}

TEST(NurbsSteps, DoNotDependOnWhichContextDrewLast) {
  Stage3d near(512, 512), far(512, 512);
  Stage2d flat;
  far.ctx.setViewTransform(vek::scale(0.1, 0.1, 0.1));
  const SplineCurve circle = circleCurve({}, 0.9);
  const std::vector<int> first = stepsOf(near.ctx, circle);
  EXPECT_LT(stepsOf(far.ctx, circle).at(0), first.at(0));
  // The same circle again, after a context with a view ten times smaller has drawn; scales left
  // behind by that one would lower these counts. The flat context below repeats this with another
  // dimension.
  EXPECT_EQ(stepsOf(near.ctx, circle), first);
  stepsOf(flat.ctx, circleCurve({20, 20}, 10));
  EXPECT_EQ(stepsOf(near.ctx, circle), first);
}

TEST(NurbsSteps, OfALineOfUnitLength) {
  struct Case {
    Vek_curve_approx type;
    float value;
    uint32_t min, max;
    int steps;
  };
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  // A length value v asks for 1 / v steps, which are rounded to a coarser set: 42.5 gives 40, 43.5
  // gives 48 and 66.5 gives 64, while 67.5 is just truncated to 67. The minimum and maximum are
  // applied after that. Zero, negative, NaN and minute lengths end at the maximum, and a count of
  // 0 is raised to 1. A straight line has no deviation, so one step is enough for it. An unknown
  // type behaves like the relative one, with 12 steps for 0.5.
  const Case cases[] = {
      {LengthModel, 1 / 5.5f, 1, 64, 4},
      {LengthModel, 1 / 42.5f, 1, 64, 40},
      {LengthModel, 1 / 43.5f, 1, 64, 48},
      {LengthModel, 1 / 66.5f, 1, 99, 64},
      {LengthModel, 1 / 67.5f, 1, 99, 67},
      {LengthModel, 0.001f, 1, 64, 64},
      {LengthModel, 9, 3, 64, 3},
      {DeviationModel, 1e-6f, 1, 64, 1},
      {LengthModel, 0, 1, 42, 42},
      {LengthModel, -1, 1, 42, 42},
      {LengthModel, kNan, 1, 42, 42},
      {LengthModel, 1e-30f, 1, 42, 42},
      {FixedCount, 1e30f, 1, 42, 42},
      {FixedCount, -5, 1, 42, 1},
      {FixedCount, 7.9f, 1, 42, 7},
      {FixedCount, 5, 0, 0, 1},
      {RelativeVdc, 0, 1, 200, 2},
      {RelativeVdc, 0.5f, 1, 200, 12},
      {RelativeVdc, 0.99f, 1, 200, 87},
      {RelativeVdc, 1.1f, 1, 200, 200},
      {Vek_curve_approx(77), 0.5f, 1, 200, 12},
  };
  Stage3d stage;
  for (const Case& c : cases) {
    approximate(stage.ctx, c.type, c.value);
    stage.ctx.curveMinSteps = c.min;
    stage.ctx.curveMaxSteps = c.max;
    EXPECT_THAT(stepsOf(stage.ctx, {clampedBasis(2, 2), {{{0, 0}}, {{1, 0}}}}),
                ElementsAre(c.steps))
        << "type " << int(c.type) << ", value " << c.value;
  }
}

TEST(NurbsSteps, OfTooHighAnOrderAreTenWithAWarning) {
  Stage3d stage;
  stage.ctx.curveMaxSteps = 4;
  std::mt19937 random(3);
  for (const auto& [order, rational, warned] :
       {std::tuple{8, true, false}, {9, true, true}, {15, false, false}, {16, false, true}}) {
    const SplineCurve curve{clampedBasis(order, order), randomPoints(random, order, rational)};
    // Rational curves are accepted up to order 8 and others up to 15, and these stop at the
    // maximum of 4. Beyond that the count is a flat 10, which ignores the maximum.
    EXPECT_THAT(stepsOf(stage.ctx, curve), ElementsAre(warned ? 10 : 4));
    EXPECT_EQ(takeReportCodes(stage.system), std::vector<std::string>(warned, "di-130"));
  }
}

// ---- Rejection

// A piece is missing when no polyline starts at its start.
TEST(NurbsCurve, OnlyInvisiblePiecesAreDropped) {
  Stage3d stage;
  // One step per piece is enough, since only the first vertex of a polyline is looked at.
  approximate(stage.ctx, FixedCount, 1);
  size_t dropped = 0;
  for (unsigned seed = 0; seed < 400; ++seed) {
    std::mt19937 random(seed);
    const auto anywhere = [&] {
      const Vec3d point = randomPoints(random, 1, false)[0].position;
      return Vek_pt_d3d{point.x, point.y, point.z};
    };
    const Veki_plane plane{anywhere(), anywhere()};
    // The second member is the number of planes, so the plane counts for every third seed only.
    stage.ctx.setModelClipPlanes({&plane, seed % 3 == 0});
    stage.ctx.viewClipPlanes = uint32_t(random() % 4) << 4;
    stage.ctx.setViewTransform(vek::lookAt(anywhere(), anywhere(), {0, 1, 0}) *
                               (seed % 2 ? vek::perspective(1.5, 1, 0.3, 1) : vek::scale(2, 2, 3)));
    const SplineCurve curve{uniformBasis(3, 12), randomPoints(random, 12, seed % 4 < 2)};
    const auto polylines = polylinesOf(stage.ctx, curve);

    const auto isVisible = [&](Vec3d p) {
      const auto [x, y, z, w] =
          vek::Row{p.x, p.y, p.z, 1} * stage.ctx.viewGroup.getCvmTrans()->matrix();
      const Vec3d offset = p - Vec3d{plane.point.x, plane.point.y, plane.point.z};
      // The side planes count in each run, the two z planes only when their bit is set. The
      // comparisons are strict, so a point exactly on a border is not called visible.
      return std::fabs(x) < w && std::fabs(y) < w &&
             (z > -w || !(stage.ctx.viewClipPlanes & vek::clip_plane::kZmin)) &&
             (z < w || !(stage.ctx.viewClipPlanes & vek::clip_plane::kZmax)) &&
             (seed % 3 != 0 || dot(offset, {plane.normal.x, plane.normal.y, plane.normal.z}) > 0);
    };
    for (const Piece& piece : piecesOf(curve.basis, curve.basis.start(), curve.basis.end())) {
      const auto startsHere = [&](auto& line) {
        return length(line[0].position - curve.at(piece.from)) < 1e-3;
      };
      // Drawing an invisible piece is allowed; only a missing one has to prove that it could not
      // be seen.
      if (std::ranges::any_of(polylines, startsHere)) continue;
      ++dropped;
      for (int k = 0; k <= 16; ++k) {
        ASSERT_FALSE(isVisible(curve.at(std::lerp(piece.from, piece.to, k / 16.0))))
            << "seed " << seed;
      }
    }
  }
  // The 400 curves have 10 pieces each, so at least a quarter must be dropped; without this the
  // test would pass if nothing were rejected at all.
  EXPECT_GT(dropped, 1000u);
}

}  // namespace
}  // namespace test
