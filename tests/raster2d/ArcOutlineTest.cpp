/*
 * Checks the point lists generated for elliptical arcs against the exact ellipse. A Case describes
 * an arc about (100, 50) and generate() turns it into integer device points. followsArc() compares
 * those points with an ExactArc, while the flag test matches their flag words directly. The last
 * test calls the sine and cosine generator without the fixture.
 */
#include <gmock/gmock.h>

#include <random>

#include "tests/raster2d/ArcStage.h"

namespace test {
namespace {

struct Case {
  int rx = 0, ry = 0;
  float rotation = 0;
  int from = 0, to = 360;  // degrees
  unsigned long step = 1;

  friend std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.rx << " by " << c.ry << " turned " << c.rotation << " from " << c.from << " to "
               << c.to << " step " << c.step;
  }
};

class ArcPoints : public testing::Test {
 protected:
  std::vector<Vek_pt_flag_i2d> generate(const Case& c, uint32_t flag = 1) {
    Vek_pt_flag_f2d center{100, 50, flag};
    Veki_point_list list;
    static_cast<VekSwpCtx2dDef&>(stage.ctx.pipeline())
        .createEllipticalArc(&center, c.rx, c.ry, c.rotation, float(c.from * kPi / 180),
                             float(c.to * kPi / 180), &list, c.step);
    // The centre goes in as floats but the list holds integer points, which are copied out before
    // the list is destroyed.
    const auto* first = list.coords.as<Vek_pt_flag_i2d>().data();
    return {first, first + list.numPts};
  }

  // The points lie on the arc, and run from its start to its end without a gap or a turn back.
  testing::AssertionResult followsArc(const Case& c) {
    const double cosine = std::cos(c.rotation), sine = std::sin(c.rotation);
    // A whole ellipse is expected to begin at angle 0 whatever its start, so -100 to 260 is
    // checked as 0 to 2 pi.
    const bool whole = c.to - c.from >= 360;
    const double from = whole ? 0 : c.from * kPi / 180;
    // An arc through zero ends a turn later: 340 to 10 becomes 340 to 370, so that t can rise all
    // the way.
    const double to = whole ? 2 * kPi : (c.to + (c.to < c.from ? 360 : 0)) * kPi / 180;
    const ExactArc arc{{100, 50}, Xy{cosine, sine} * c.rx, Xy{sine, -cosine} * c.ry, from, to};
    const double tolerance = (c.rotation == 0 ? 1.5 : 3) + (c.step > 1 ? 2.0 * c.step : 0);
    const auto points = generate(c);
    const auto failure = [&] { return testing::AssertionFailure() << c << ": "; };
    if (points.empty()) return failure() << "no points";
    if ((xy(points.front()) - arc.at(from)).length() > tolerance) return failure() << "start";
    if ((xy(points.back()) - arc.at(to)).length() > tolerance) return failure() << "end";

    // A cursor moves along the arc, only ever forward, to within reach of each point.
    const double stride = 0.05 * double(c.step) / std::max({c.rx, c.ry, 1});
    double t = from;
    for (const auto& point : points) {
      while ((arc.at(t) - xy(point)).length() > tolerance) {
        if (t >= to) return failure() << "point " << xy(point) << " is astray or out of order";
        // The jump is no longer than the distance still missing, or one stride if that is more. At
        // step 1, 10 pixels beyond the tolerance give 200 strides of 0.05 pixels, so the cursor
        // does not leap over a matching place.
        t = std::min(
            to, t + std::max(1.0, ((arc.at(t) - xy(point)).length() - tolerance) * 20 / c.step) *
                        stride);
      }
    }
    // Samples every seventh pair. Where points are missing on a bend, the middle of the chord
    // leaves the arc.
    for (size_t i = 1; i < points.size(); i += 7) {
      const Xy middle = (xy(points[i - 1]) + xy(points[i])) * 0.5;
      if (arc.distanceTo(middle) > tolerance) return failure() << "gap at " << middle;
    }
    return testing::AssertionSuccess();
  }

  Stage2d stage;
};

TEST_F(ArcPoints, RunAlongTheArcForEveryStartAndEndDegree) {
  const Vek_pt_i2d radii[] = {{0, 0},   {1, 1},     {2, 1},   {9, 0},
                              {30, 30}, {400, 400}, {200, 3}, {3, 90}};
  std::mt19937 random(1);
  for (const auto [rx, ry] : radii) {
    for (int degree = 0; degree <= 360; ++degree) {
      const int span = 1 + int(random() % (rx < 100 ? 358 : 40));
      // The start wraps below zero: degree 10 with span 30 runs from 340 to 10.
      ASSERT_TRUE(followsArc({rx, ry, 0, (degree + 360 - span) % 360, degree}));
    }
  }
}

TEST_F(ArcPoints, FollowRotatedThinnedAndWholeEllipses) {
  std::mt19937 random(2);
  for (int round = 0; round < 150; ++round) {
    const int start = int(random() % 720) - 360;
    const int extent = round % 2 ? 360 : 1 + int(random() % 359);
    // Braced initializers are evaluated left to right, which keeps the order of the random draws
    // fixed.
    ASSERT_TRUE(followsArc({1 + int(random() % 300), 1 + int(random() % 300),
                            round % 3 ? float(random() % 300) / 100 - 1.5f : 0, start,
                            start + extent, round % 5 ? 1 : 1 + random() % 25}));
  }
  for (const Case& c : {Case{18000, 18000, 0, 0, 360, 19}, Case{18000, 40, 0, 0, 360, 19},
                        Case{2000000, 900000, 0, 10, 300, 2200}, Case{2, 300, 0, 10, 200, 3}}) {
    EXPECT_TRUE(followsArc(c));
  }
}

TEST_F(ArcPoints, CarryTheCentresFlagWordAndNeedAWholeDegree) {
  using testing::Field;
  const auto flagIs = [](auto matcher) { return Field(&Vek_pt_flag_i2d::flag, matcher); };
  EXPECT_THAT(generate({20, 10}, 5), testing::Each(flagIs(5u)));
  EXPECT_THAT(generate({20, 10, 0, 10, 350}, 0), testing::Each(flagIs(0u)));
  EXPECT_THAT(generate({20, 10, 0, 100, 260}, 5), testing::Each(flagIs(5u)));
  // Here some points carry 1 although the centre's word is 5.
  EXPECT_THAT(generate({20, 10, 0, 10, 80}, 5), testing::Contains(flagIs(1u)));
  EXPECT_THAT(generate({20, 10, 0, 33, 33}), testing::IsEmpty());
}

TEST(EllipseSinCos, GivesAPointForEachDegreeThroughZero) {
  std::vector<Vek_pt_flag_i2d> points(181);
  Veki_point_list list = Veki_point_list::of(vek::pointList(points));
  ASSERT_EQ(veki_ellipse_sincos(100, 50, float(-kPi / 2), float(kPi / 2), &list), 181);
  EXPECT_EQ(list.point<Vek_pt_i2d>(0), (Vek_pt_i2d{0, -50}));
  // Index 135 is 45 degrees: 70.7 and 35.4 lose their fractions, where rounding would give 71.
  EXPECT_EQ(list.point<Vek_pt_i2d>(135), (Vek_pt_i2d{70, 35}));
  EXPECT_EQ(list.point<Vek_pt_i2d>(180), (Vek_pt_i2d{0, 50}));
}

}  // namespace
}  // namespace test
