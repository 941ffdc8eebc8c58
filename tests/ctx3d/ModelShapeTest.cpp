// Arcs, circles, elliptical arcs and rectangles in model coordinates, as they go back into LI-1.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "tests/support/Pieces3d.h"
#include "vek/Vector.h"

namespace {

using namespace test;
using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;
using Fill = Vek_arc_fill_style;
using Approx = Vek_curve_approx;

constexpr double kPi = std::numbers::pi, kTurn = 2 * kPi;

// A NaN coordinate doesn't match, because the comparison is then false.
MATCHER_P3(IsAt, x, y, z, "") { return std::hypot(arg.x - x, arg.y - y, arg.z - z) < 1e-5; }

// One hand-over to the polyline or the polygon operation.
struct Sent {
  unsigned long flags = 0;  // 0 for polylines
  Vek_bbox* bbox = nullptr;
  std::vector<Piece> shapes;
  std::vector<Vek_pt_f3d> normals;
};

// Both operations that shapes are handed on to are replaced by functions that store their
// arguments in sent. A test draws records and then reads there what LI-1 would have received.
struct ModelShape : testing::Test, Stage3d {
  ModelShape() : Stage3d(400, 400) {}

  void record(unsigned long flags, const Vek_facet_list* facets, Vek_bbox* bbox,
              std::span<Vek_pt_list> lists) {
    // Replaces the previous hand-over, so sent describes the latest one. Points and normals are
    // copied while the call that supplies them is still running.
    sent = {flags, bbox, {}, {}};
    for (const Vek_pt_list& list : lists) sent.shapes.emplace_back(Veki_point_list::of(list));
    const Veki_facet_list given = Veki_facet_list::of(facets);
    for (uint32_t i = 0; i < given.numFacets; ++i) sent.normals.push_back(given.normals[i]);
  }

  // The maximum is set along with the value because it caps the count. A count of n means n points
  // round a full turn with the closing one included, so n - 1 chords.
  void useSteps(uint32_t count) {
    ctx.curveApproxType = Approx::FixedCount;
    ctx.curveApproxValue = static_cast<float>(count);
    ctx.curveMaxSteps = count;
  }

  template <class Record>
  const Sent& draw(const std::vector<Record>& records) {
    // Emptied first, so a draw that hands nothing on leaves no shapes behind. The returned
    // reference is to this same member, which the next draw overwrites.
    sent = {};
    auto list = vek::shapeList(records);
    // The list type that shapeList makes from the records selects the operation; the branches for
    // the other types are discarded at compile time.
    if constexpr (std::is_same_v<decltype(list), Vek_arc_list>) ctx.multiArc(list);
    if constexpr (std::is_same_v<decltype(list), Vek_circle_list>) ctx.multiCircle(list);
    if constexpr (std::is_same_v<decltype(list), Vek_rect_list>) ctx.multiRectangle(list);
    if constexpr (std::is_same_v<decltype(list), Vek_ell_list>) ctx.multiEllipticalArc(list);
    return sent;
  }

  template <class Record>
  std::vector<Vek_pt_f3d> pointsOf(const Record& record) {
    // Returns a copy that outlasts later draws. With nothing handed on, at(0) throws.
    return draw<Record>({record}).shapes.at(0).points;
  }

  std::vector<std::string> takeReports() {
    std::vector<std::string> texts;
    // Takes the reports out of the system, so each call returns those added since the last one. A
    // report without text1 ends in a space, as the expected strings of the memory test do.
    for (const VekErrorReport& report : std::exchange(system.reports, {})) {
      texts.push_back(report.file + " " + report.code + " " + report.text1);
    }
    return texts;
  }

  template <class Real>
  void checkRandomArcs(uint32_t seed);

  Sent sent;
  Replaced<decltype(VekOpTable::li1MultiPolyline)> polylines{
      table().li1MultiPolyline,
      [this](Vek_bbox* bbox, unsigned long count, Vek_pt_list* lists, int) {
        record(0, nullptr, bbox, {lists, count});
      }};
  Replaced<decltype(VekOpTable::li1MultiSimplePolygon)> polygons{
      table().li1MultiSimplePolygon,
      [this](unsigned long flags, Vek_facet_list* facets, Vek_bbox* bbox, unsigned long count,
             Vek_pt_list* lists, int) {
        record(flags, facets, bbox, {lists, count});
      }};
};

// The angle that points in the x-y plane sweep about the origin, in steps of less than half a turn.
double sweepOf(const std::vector<Vek_pt_f3d>& points) {
  double sweep = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    // Each term is the signed angle between neighbours, so the sum can exceed half a turn. Points
    // at 0, 90, 180 and 270 degrees add up to 1.5 pi, where the two end points alone would give
    // -pi / 2.
    sweep += std::atan2(vek::cross(points[i - 1], points[i]).z, vek::dot(points[i - 1], points[i]));
  }
  return sweep;
}

std::vector<Vek_pt_f3d> withoutRepeats(std::vector<Vek_pt_f3d> points) {
  const auto same = [](Vek_pt_f3d a, Vek_pt_f3d b) { return vek::length(a - b) < 1e-4; };
  // Compares neighbours only, so the equal first and last points of a closed outline both stay.
  points.erase(std::unique(points.begin(), points.end(), same), points.end());
  return points;
}

void expectSamePoints(const std::vector<Vek_pt_f3d>& a, const std::vector<Vek_pt_f3d>& b) {
  // Ends this helper at once if the sizes differ, which keeps the index into b in range. The
  // calling test carries on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_LT(vek::length(a[i] - b[i]), 1e-4) << i;
}

// Walks along the points of each arc, adding up the angle from one to the next, and compares every
// point with the exact circle. Afterwards the same arc is drawn once more with its start a full
// turn further on.
template <class Real>
void ModelShape::checkRandomArcs(uint32_t seed) {
  std::mt19937 random(seed);
  const auto real = [&](double low, double high) -> Real { return uniform(random, low, high); };
  for (int round = 0; round < 300; ++round) {
    const auto steps = static_cast<uint32_t>(4 + random() % 100);
    useSteps(steps);
    const vek::Matrix tilt = vek::rotateX(real(0, 7)) * vek::rotateY(real(0, 7));
    // The first two rows of a rotation matrix are perpendicular unit vectors. They serve as the
    // exact directions, while the arc gets them stretched by factors from 0.1 to 9 and has to
    // normalise them itself.
    const Vek_pt_d3d u{tilt[0][0], tilt[0][1], tilt[0][2]}, v{tilt[1][0], tilt[1][1], tilt[1][2]};
    const auto stretched = [&](Vek_pt_d3d d) {
      return vek::Point3d<Real>{Real(d.x), Real(d.y), Real(d.z)} * real(0.1, 9);
    };
    Vek_arc_3d<Real> arc{.center = {real(-5, 5), real(-5, 5), real(-5, 5)},
                         .plane = {.dir = {stretched(u), stretched(v)}},
                         .radius = real(1, 5),
                         .start_angle = real(-15, 15)};
    const Real extent = real(0.01, kTurn - 0.01);
    arc.stop_angle = arc.start_angle + extent;
    SCOPED_TRACE(testing::Message()
                 << steps << " steps from " << arc.start_angle << " by " << extent);

    const Vek_pt_d3d center{arc.center.x, arc.center.y, arc.center.z};
    const std::vector<Vek_pt_f3d> points = pointsOf(arc);
    double angle = arc.start_angle;
    for (const Vek_pt_f3d& point : points) {
      const Vek_pt_d3d offset = vek::toDouble(point) - center;
      // Folds the difference into half a turn either way. That is unambiguous here, as with the
      // fewest steps, 4, a chord spans a third of a turn.
      const double gap =
          std::remainder(std::atan2(vek::dot(offset, v), vek::dot(offset, u)) - angle, kTurn);
      ASSERT_GT(gap, -1e-5);
      // The first point must lie at the start angle itself. Later ones may advance by at most one
      // chord, a quarter turn for 5 steps, and the check before this one forbids going back.
      ASSERT_LT(gap, (&point == points.data() ? 0 : kTurn / (steps - 1)) + 1e-5);
      angle += gap;
      const Vek_pt_d3d exact = (u * std::cos(angle) + v * std::sin(angle)) * arc.radius;
      // The tolerance grows with the radius and the distance of the centre from the origin, since
      // float coordinates are coarser there.
      ASSERT_LT(vek::length(offset - exact), 1e-5 * (arc.radius + vek::length(center)));
    }
    EXPECT_NEAR(angle, arc.stop_angle, 1e-5);

    // The extent is less than a turn, so the start now lies beyond the stop and the sweep has to
    // wrap. The shifted angle rounds differently, which can add or remove a point almost on top of
    // its neighbour, hence the comparison without repeats.
    arc.start_angle += Real(kTurn);
    expectSamePoints(withoutRepeats(pointsOf(arc)), withoutRepeats(points));
  }
}

TEST_F(ModelShape, ArcFollowsItsCircleFromStartToStopWithoutAGap) {
  checkRandomArcs<float>(1);
  checkRandomArcs<double>(2);
}

TEST_F(ModelShape, ArcRunsTowardGreaterAnglesForAtMostOneTurn) {
  // Equal angles mean a full turn, and so does an excess as small as 0.00005 over one. Otherwise
  // whole turns are added or removed until the sweep fits: 0 to 3 pi leaves pi, 0 to -5 pi gives
  // -5 pi + 6 pi = pi, and 3 to 1 gives a turn less 2.
  const struct {
    double start, stop, sweep;
  } cases[] = {{1, 1, kTurn},
               {0, kTurn, kTurn},
               {0.5, 0.50005 + kTurn, kTurn},
               {kPi / 2, 0, 1.5 * kPi},
               {0, 3 * kPi, kPi},
               {-kPi / 2, 2, 2 + kPi / 2},
               {3, 1, kTurn - 2},
               {0, -5 * kPi, kPi},
               {1e6, 1e6 + kTurn, kTurn},
               {-1e9, -1e9 + 2, 2},
               {1, 1 + 1000 * kTurn + 3, 3},
               {1e300, 1e300, kTurn}};
  for (const auto& [start, stop, sweep] : cases) {
    const auto points =
        pointsOf(Vek_arc_d3d{.radius = 1, .start_angle = start, .stop_angle = stop});
    EXPECT_NEAR(sweepOf(points), sweep, 1e-5) << start << " to " << stop;
    // At 1e300 neighbouring doubles are far more than a turn apart, so only the sweep is checked
    // there.
    if (std::abs(start) < 1e10) {
      EXPECT_THAT(points[0], IsAt(std::cos(start), std::sin(start), 0));
    }
  }

  // The point at angle 0 comes twice.
  useSteps(5);
  // Five steps place points at 0, pi / 2, pi, 3 pi / 2 and 2 pi of the circle. The start and the
  // stop, both at 1, bring the total to 7.
  EXPECT_THAT(pointsOf(Vek_arc_f3d{.radius = 1, .start_angle = 1, .stop_angle = 1}), SizeIs(7));

  // Both angles are finite, yet their difference of 6e38 doesn't fit in a float. This arc must
  // survive, while those with an infinite or NaN angle are dropped.
  const Vek_arc_f3d widest{.radius = 1, .start_angle = -3e38f, .stop_angle = 3e38f};
  EXPECT_THAT(draw<Vek_arc_f3d>({{.start_angle = INFINITY}, widest, {.stop_angle = NAN}}).shapes,
              SizeIs(1));
}

TEST_F(ModelShape, FillStyleChoosesPolylinePieOrChord) {
  useSteps(5);
  // Between angles 1 and 2 the only step of a quarter turn is pi / 2, so the arc has three points,
  // the middle one at (1, 2 + 2, 3). A pie puts the centre in front of them.
  const std::vector<Vek_arc_f3d> arcs{{{1, 2, 3}, 0x40, {}, 2, 1, 2}};
  EXPECT_EQ(draw(arcs).flags, 0u);
  EXPECT_THAT(sent.shapes[0].flags, ElementsAre(1, 1, 1));

  ctx.arcFillStyle = Fill::Chord;
  EXPECT_EQ(draw(arcs).flags, 8u);
  EXPECT_THAT(sent.shapes[0].flags, ElementsAre(0x40, 0x40, 0x40));
  EXPECT_THAT(sent.shapes[0].points[1], IsAt(1, 4, 3));

  ctx.arcFillStyle = Fill::Pie;
  EXPECT_THAT(draw(arcs).shapes[0].points, SizeIs(4));
  EXPECT_THAT(sent.shapes[0].points[0], IsAt(1, 2, 3));
}

TEST_F(ModelShape, OpenArcsMakeTheLineStrokeCurrentAndUseTheSelectedTable) {
  ctx.line.width = 7;
  Vek_arc_list noArcs;
  Vek_ell_list noEllipses;
  table().li1MultiArc(&noArcs, 0);
  // The stroke is made current even for an empty list. Writing 1 back makes sure that the
  // elliptical call has to set the width again itself.
  EXPECT_EQ(std::exchange(ctx.curStroke.width, 1.0f), 7);
  table().li1MultiEllipticalArc(&noEllipses, 0);
  EXPECT_EQ(ctx.curStroke.width, 7);

  Vek_bbox box;
  const Vek_arc_f3d arcs[] = {{.radius = 1}};
  Vek_arc_list list = vek::shapeList(arcs);
  list.bbox = &box;
  // A nonzero last argument sends the arc to the alternative table, with the caller's box passed
  // through and 0 as the argument handed on.
  Replaced other(ctx.dpCtx->opTableAlt.li1MultiPolyline, [&](Vek_bbox* bbox, auto, auto, int next) {
    EXPECT_EQ(bbox, &box);
    EXPECT_EQ(next, 0);
  });
  table().li1MultiArc(&list, 1);
  EXPECT_EQ(other.calls, 1u);
  EXPECT_EQ(polylines.calls, 0u);
}

TEST_F(ModelShape, CircleIsARegularPolygonEvenWhenArcsAreOpen) {
  for (const uint32_t n : {4u, 5u, 33u, 500u}) {
    useSteps(n);
    const auto points = pointsOf(Vek_circle_d3d{{3, -1, 2}, 0x20, {}, 1.5});
    // A polygon closes itself, so the point that would repeat the first is left out and n steps
    // give n - 1 corners.
    ASSERT_THAT(points, SizeIs(n - 1));
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      // Sums the signed area, with the modulus joining the last corner to the first. For n = 5 the
      // corners make a square of area 2 * 2.25 = 4.5, and a clockwise order would turn the sign.
      area += vek::cross(vek::toDouble(points[i]), vek::toDouble(points[(i + 1) % (n - 1)])).z / 2;
    }
    EXPECT_NEAR(area, (n - 1) / 2.0 * 1.5 * 1.5 * std::sin(kTurn / (n - 1)), 1e-5);
    EXPECT_EQ(sent.flags, 8u);
    EXPECT_THAT(sent.shapes[0].flags, Each(0x20u));
  }
}

TEST_F(ModelShape, StepCountFollowsTheApproximation) {
  // For type 1 the value is cut to a whole number and kept within the limits: 9.9 gives 9, 2 gives
  // 4, 1e20 gives 20. Type 8 goes part of the way between the limits, 4 + 0.5 * 17 = 12.5, cut to
  // 12. Where the limits cross, the least wins, and no circle gets fewer than 2 steps.
  const struct {
    int type;
    float value;
    uint32_t least, most, steps;
  } cases[] = {{1, 9.9f, 4, 20, 9}, {1, 2, 4, 20, 4},     {1, 1e20f, 4, 20, 20}, {1, -1, 4, 20, 20},
               {1, NAN, 4, 20, 4},  {8, 0.5f, 4, 21, 12}, {9, 2, 4, 20, 20},     {10, -1, 4, 20, 4},
               {10, 1, 20, 4, 20},  {0, 9, 4, 20, 4},     {11, 9, 4, 20, 4},     {1, 0, 0, 20, 2},
               {2, 0, 4, 20, 20},   {7, 1e9f, 4, 20, 4},  {5, NAN, 4, 20, 20}};
  for (const auto& c : cases) {
    ctx.curveApproxType = static_cast<Approx>(c.type);
    ctx.curveApproxValue = c.value;
    ctx.curveMinSteps = c.least;
    ctx.curveMaxSteps = c.most;
    // A circle has one point fewer than its steps.
    EXPECT_THAT(pointsOf(Vek_circle_f3d{.radius = 1}), SizeIs(c.steps - 1))
        << "type " << c.type << ", value " << c.value;
  }
}

TEST_F(ModelShape, ChordsKeepTheirLimitInEachSpaceWithoutWaste) {
  ctx.curveMaxSteps = 5000;
  ctx.setModelTransform(vek::scale(2, 1, 1) * vek::rotateX(1) * vek::translate(0.5, 0, -4));
  usePerspective(ctx);
  // Scaling z by 0 drops the depth, so lengths in VDC and pixels are measured across the picture
  // only. The matrices are read after the model transform and the perspective have been set.
  const vek::Matrix flat = vek::scale(1, 1, 0), toVdc = ctx.viewGroup.getVmTrans()->matrix() * flat;
  const vek::Matrix toPixels = ctx.viewGroup.getDvmTrans()->matrix() * flat;
  const struct {
    Approx type;
    float limit;
    vek::Matrix toSpace;
  } cases[] = {{Approx::LengthModel, 0.1f, {}},     {Approx::DeviationModel, 0.001f, {}},
               {Approx::LengthVdc, 0.05f, toVdc},   {Approx::DeviationVdc, 0.001f, toVdc},
               {Approx::LengthPixels, 6, toPixels}, {Approx::DeviationPixels, 0.2f, toPixels}};
  for (const auto& c : cases) {
    ctx.curveApproxType = c.type;
    ctx.curveApproxValue = c.limit;
    // The small circle drawn ahead would need fewer chords. Looking at the second one shows that
    // the count is worked out for each shape.
    const size_t chords =
        draw<Vek_circle_f3d>({{.radius = 0.1f}, {.radius = 0.8f}}).shapes[1].points.size();
    // Gives the exact point of the circle after k chords, carried into the space of the limit and
    // divided by its w. A k halfway between two whole numbers gives the middle of an arc between
    // corners.
    const auto at = [&](double k) {
      const double angle = k * kTurn / static_cast<double>(chords);
      const vek::Row p = vek::Row{0.8 * std::cos(angle), 0.8 * std::sin(angle), 0, 1} * c.toSpace;
      return Vek_pt_d3d{p[0], p[1], p[2]} * (1 / p[3]);
    };
    double worst = 0;
    for (double k = 0; k < static_cast<double>(chords); ++k) {
      const Vek_pt_d3d chord = at(k + 1) - at(k);
      // The cross product with a unit vector along the chord is the distance of the arc's middle
      // from the chord's line.
      const double deviation = vek::length(vek::cross(vek::normalized(chord), at(k + 0.5) - at(k)));
      // Relies on the enumerators for lengths standing before those for deviations.
      worst = std::max(worst, c.type < Approx::DeviationModel ? vek::length(chord) : deviation);
    }
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_LE(worst, c.limit);
    // The limit has to be used to at least a quarter, otherwise far too many chords would pass.
    EXPECT_GT(worst, c.limit / 4);
    // An arc over the full turn takes chords + 1 points from the same steps, and its start and
    // stop at angle 1 add two more.
    EXPECT_THAT(pointsOf(Vek_arc_f3d{.radius = 0.8f, .start_angle = 1, .stop_angle = 1}),
                SizeIs(chords + 3));
  }
}

TEST_F(ModelShape, RectangleIsSpannedByItsDirections) {
  const Vek_shape_plane<float> longer{.dir = {{2, 0, 0}, {0, 0, 3}}};
  Vek_shape_plane<float> asGiven = longer, withNormal = longer;
  // Each assignment reaches one plane only: asGiven claims unit directions that it doesn't have,
  // and withNormal claims a valid normal.
  asGiven.dir_normalized = withNormal.normal_valid = 1;
  withNormal.normal = {7, 8, 9};
  draw<Vek_rect_f3d>(
      {{{1, 1, 1}, 5, -2, 1, longer}, {{}, 0, 2, 1, asGiven}, {{}, 0, 2, 1, withNormal}});

  EXPECT_EQ(sent.flags, 10u);
  EXPECT_THAT(sent.shapes[0].points,
              ElementsAre(IsAt(1, 1, 1), IsAt(-1, 1, 1), IsAt(-1, 1, 2), IsAt(1, 1, 2)));
  EXPECT_THAT(sent.shapes[0].flags, Each(5u));
  // Directions marked as normalised are used as they are, so the far corner is at 2 * 2 and 1 * 3
  // and the computed normal has length 6.
  EXPECT_THAT(sent.shapes[1].points[2], IsAt(4, 0, 3));
  // The first normal is the cross product of the two unit directions, which the negative width
  // doesn't turn round. The third is passed on as given.
  EXPECT_THAT(sent.normals, ElementsAre(IsAt(0, -1, 0), IsAt(0, -6, 0), IsAt(7, 8, 9)));
}

TEST_F(ModelShape, ShortDirectionIsReportedAndOneWithoutLengthDropsItsShape) {
  const auto along = [](Vek_pt_d3d u, Vek_pt_d3d v) {
    return Vek_rect_d3d{.width = 1, .height = 1, .plane = {.dir = {u, v}}};
  };
  // A direction of zero or NaN length drops its rectangle. The short ones, 5e-5 and 1e-30, are
  // reported as well but still normalised, so their rectangles come out with sides of length 1.
  draw<Vek_rect_d3d>({along({}, {0, 1, 0}), along({1, 0, 0}, {0, 5e-5, 0}),
                      along({1, 0, 0}, {0, NAN, 0}), along({0, 1e-30, 0}, {0, 0, 1e30})});
  ASSERT_THAT(sent.shapes, SizeIs(2));
  EXPECT_THAT(sent.shapes[0].points[2], IsAt(1, 1, 0));
  EXPECT_THAT(sent.shapes[1].points[2], IsAt(0, 1, 1));
  EXPECT_THAT(sent.normals, ElementsAre(IsAt(0, 0, 1), IsAt(1, 0, 0)));
  EXPECT_THAT(takeReports(),
              ElementsAre("Swp3dLi1Mrect di-170 dir[0]", "Swp3dLi1Mrect di-170 dir[1]",
                          "Swp3dLi1Mrect di-170 dir[1]", "Swp3dLi1Mrect di-170 dir[0]"));

  const Vek_shape_plane<float> none{.dir = {{1, 0, 0}, {}}};
  EXPECT_THAT(draw<Vek_arc_f3d>({{.plane = none}}).shapes, IsEmpty());
  EXPECT_THAT(draw<Vek_circle_f3d>({{.plane = none}}).shapes, IsEmpty());
  EXPECT_THAT(draw<Vek_ell_3d<float>>({{.plane = none}}).shapes, IsEmpty());
  // Three shapes were dropped but only two reports are expected, since the elliptical arc goes
  // without one.
  EXPECT_THAT(takeReports(),
              ElementsAre("Swp3dLi1Marc di-170 dir[1]", "Swp3dLi1Mcir di-170 dir[1]"));
}

TEST_F(ModelShape, EllipticalArcIsAStretchedAndTurnedCircularArc) {
  for (const Fill fill : {Fill::Open, Fill::Pie}) {
    ctx.arcFillStyle = fill;
    // Taken under the same fill style as the ellipse, so a pie is compared with a pie. Start 4 and
    // stop 1 make the sweep wrap past a full turn.
    std::vector<Vek_pt_f3d> expected = pointsOf(Vek_arc_f3d{{}, 0, {}, 1, 4, 1});
    VekTransform placement;
    // Points are row vectors, so the stretch by the half axes acts first, then the turn, then the
    // move to the centre. The start and stop angles therefore belong to the circle before it is
    // stretched.
    placement.set(vek::scale(3, 2) * vek::rotateZ(0.7) * vek::translate(1, 2, 3), 3);
    for (Vek_pt_f3d& point : expected) point = placement.transPt(point);

    const Vek_ell_3d<double> upright{.plane = {.dir = {{0, 1, 0}, {0, 0, 1}}}, .a = 1, .b = 2};
    draw<Vek_ell_3d<double>>({{.start_angle = NAN}, upright, {{1, 2, 3}, 0, {}, 3, 2, 0.7, 4, 1}});
    // The record with the NaN angle is dropped, which moves the one under test to index 1.
    ASSERT_THAT(sent.shapes, SizeIs(2));
    expectSamePoints(sent.shapes[1].points, expected);
  }
  EXPECT_EQ(sent.flags, 8u);
  EXPECT_THAT(sent.normals, ElementsAre(IsAt(1, 0, 0), IsAt(0, 0, 1)));
}

TEST_F(ModelShape, WithoutMemoryNothingIsHandedOn) {
  const auto check = [&](auto records, const std::string& report) {
    size_t dropped = 0;
    const size_t failures =
        failEachAllocation([&] { draw(records); },
                           [&] {
                             dropped += sent.shapes.empty();
                             const size_t reports = sent.shapes.empty() && !report.empty();
                             // Builds a vector with either no entry or one copy of the expected
                             // report, so a second report for the same failure is caught as well.
                             EXPECT_EQ(takeReports(), std::vector(reports, report));
                           });
    EXPECT_GE(failures, 3u);
    // Every failed allocation must have dropped the whole call; handing on only some of the three
    // shapes isn't accepted.
    EXPECT_EQ(dropped, failures);
  };
  check(std::vector<Vek_arc_f3d>(3), "Swp3dLi1Marc di-1 ");
  check(std::vector<Vek_circle_f3d>(3), "Swp3dLi1Mcir di-1 ");
  check(std::vector<Vek_rect_f3d>(3), "Swp3dLi1Mrect di-1 ");
  check(std::vector<Vek_ell_3d<float>>(3), "");

  // The least step count wins over the most, so each shape now asks for more points than can be
  // provided. The four draws must each report this, and earlier reports don't count because
  // takeReports has removed them.
  ctx.curveMinSteps = UINT32_MAX;
  draw<Vek_arc_f3d>({{}});
  draw<Vek_circle_f3d>({{}});
  draw<Vek_arc_annot<float>>({{}});
  draw<Vek_circle_annot<float>>({{}});
  EXPECT_THAT(system.reports, AllOf(SizeIs(4), Each(Field(&VekErrorReport::code, "di-1"))));
}

}  // namespace
