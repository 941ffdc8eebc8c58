// The pick tests against distances and winding numbers, away from ties.
#include <numbers>

#include "pipelib/SwpCtx2dDef.h"
#include "tests/raster2d/Li2Canvas.h"

namespace test::li2 {
namespace {

using vek::InteriorStyle;

// Calls the pipeline's pick functions directly, with the aperture set in the context, and works
// out the expected answer with geometry of its own.
class Pick2d : public testing::Test, public Canvas {
 protected:
  Pick2d() { ctx.pickMode = true; }

  // A hit is one flush and then one record; a miss is neither.
  bool recorded(int result) {
    // Both counters go back to zero here, so that the next call is judged by itself; a pick that
    // bypasses this function would spoil the one after it.
    EXPECT_EQ(std::exchange(flush.calls, 0), static_cast<size_t>(result));
    EXPECT_EQ(ctx.pickHitCount, static_cast<uint32_t>(result));
    ctx.clearPickHits();
    return result;
  }

  bool picksPolygon(const std::vector<Points>& contours) {
    VekLevel& level = *load(listsOf(contours))->getCurrentLevelData();
    return recorded(pipeline.pickPolygon(level.numPtLists, level.ptLists));
  }

  void setRandomAperture() {
    // In tenths of a pixel: the lower corner lies between 20 and 70 and the sides are 0 to 9 long,
    // so the aperture may shrink to a line or a point but stays on the raster.
    const double x = dice(200, 700) / 10.0, y = dice(200, 700) / 10.0;
    aperture = {x, x + dice(0, 90) / 10.0, y, y + dice(0, 90) / 10.0};
  }

  // How near a path comes to the aperture, in the chessboard metric; negative inside.
  double gapTo(const Points& path, bool closed) const {
    double gap = 1e9;
    // An open path has one segment fewer. Adding to i instead of subtracting from size() keeps an
    // empty path from wrapping round; it has no segment and stays 1e9 away.
    for (size_t i = 0; i + !closed < path.size(); ++i) {
      const Vek_pt_i2d a = path[i], b = path[(i + 1) % path.size()];
      // The step is a power of two, so t reaches 1 exactly. Samples are at most 216 / 512 = 0.42
      // pixels apart on either axis for the longest polygon edges below, which the margins of the
      // callers absorb.
      for (double t = 0; t <= 1; t += 1.0 / 512) {
        const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        gap = std::min(gap, std::max(std::max(aperture.xmin - x, x - aperture.xmax),
                                     std::max(aperture.ymin - y, y - aperture.ymax)));
      }
    }
    return gap;
  }

  // Adds up the angles by which the contour turns about the aperture's lower corner. They come to
  // a multiple of 2 pi, so 1 parts zero from the rest despite rounding; winding twice counts like
  // once. One corner speaks for the whole aperture as long as the contour does not touch it.
  bool windsAround(const Points& contour) const {
    const auto angleOf = [this](Vek_pt_i2d p) {
      return std::atan2(p.y - aperture.ymin, p.x - aperture.xmin);
    };
    double turned = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
      turned += std::remainder(angleOf(contour[(i + 1) % contour.size()]) - angleOf(contour[i]),
                               2 * std::numbers::pi);
    }
    return std::abs(turned) > 1;
  }

  VekSwpCtx2dDef& pipeline = static_cast<VekSwpCtx2dDef&>(ctx.pipeline());
  Vek_bounds_d2d& aperture = ctx.pickAperture;
  // The flush has to come before the hit is recorded: the count must still be zero when it is
  // called.
  Replaced<decltype(VekOpTable2d::li1PickBufferFlush)> flush{
      table().li1PickBufferFlush, [this](int) { EXPECT_EQ(ctx.pickHitCount, 0u); }};
  Dice dice;
};

TEST_F(Pick2d, MarkersHitTheTruncatedApertureWithItsBorder) {
  aperture = {10.7, 12.9, 20.2, 21.5};
  for (int y = 18; y < 24; ++y) {
    for (int x = 8; x < 15; ++x) {
      // The bounds 10.7 to 12.9 and 20.2 to 21.5 are cut to 10 to 12 and 20 to 21. The marker
      // stands there twice, yet one record is expected.
      const Points points{{0, 0}, {x, y}, {x, y}};
      Veki_point_list list = Veki_point_list::of(vek::pointList(points));
      EXPECT_EQ(recorded(pipeline.pickMarker(&list)), x >= 10 && x <= 12 && y >= 20 && y <= 21);
    }
  }
}

TEST_F(Pick2d, PolylinesHitWhereTheyCrossTheAperture) {
  int hits = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    setRandomAperture();
    const Points path = dice.points(dice(0, 4), 0, kSize);
    const bool closed = dice(0, 1);
    // A single point has no segment when open, so it is doubled to give gapTo() something to
    // measure.
    const double gap = gapTo(path.size() == 1 ? Points(2, path[0]) : path, closed);
    if (std::abs(gap) < 1.1) continue;
    Veki_point_list list = Veki_point_list::of(vek::pointList(path));
    ASSERT_EQ(recorded(pipeline.pickPolyline(&list, closed)), gap < 0) << trial;
    hits += gap < 0;
  }
  EXPECT_GT(hits, 30);
}

TEST_F(Pick2d, PolygonsHitOnAnEdgeOrInsideAnOddNumberOfContours) {
  int interiors = 0, holes = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    setRandomAperture();
    std::vector<Points> contours(dice(1, 2));
    double gap = 1e9;
    int enclosing = 0;
    for (Points& contour : contours) {
      // Reaches 60 pixels beyond the raster on all sides, so that contours often enclose the
      // aperture without touching it.
      contour = dice.points(dice(3, 6), -60, kSize + 60);
      gap = std::min(gap, gapTo(contour, true));
      enclosing += windsAround(contour);
    }
    if (std::abs(gap) < 1.3) continue;
    ASSERT_EQ(picksPolygon(contours), gap < 0 || enclosing == 1) << trial;
    interiors += gap > 0 && enclosing == 1;
    holes += gap > 0 && enclosing == 2;
  }
  // Guards against a run in which the random contours hardly ever produce the cases in question.
  EXPECT_GT(interiors, 100);
  EXPECT_GT(holes, 10);
}

TEST_F(Pick2d, UnseenInteriorsAreNotPicked) {
  const std::vector<Points> large{{{-900, -50}, {900, -50}, {0, 900}}};
  // Starts in the last column, 95, deep inside the triangle, so a hit can come from the interior
  // alone. Moved on by 0.5 it lies beyond the last pixel and no longer counts as visible.
  aperture = {kSize - 1, 120, 5, 9};
  ctx.surfFrontAttr.interiorStyle = InteriorStyle::Hollow;
  EXPECT_TRUE(picksPolygon(large));
  ctx.pickVisibleOnly = true;
  EXPECT_FALSE(picksPolygon(large));
  ctx.surfFrontAttr.interiorStyle = InteriorStyle::Solid;
  EXPECT_TRUE(picksPolygon(large));
  aperture.xmin += 0.5;
  EXPECT_FALSE(picksPolygon(large));
}

TEST_F(Pick2d, CirclesHitWithTheirDiscOrTheirOutline) {
  for (int trial = 0; trial < 4000; ++trial) {
    // The aperture is a box about the origin, turned and perhaps mirrored by the model transform.
    const double w = dice(1, 20), h = dice(1, 20), angle = dice(0, 62) / 10.0;
    const double mirror = dice(0, 1) ? 1 : -1;
    const auto model = [&](double x, double y) {
      return Vek_pt_f2d{float(mirror * (x * std::cos(angle) - y * std::sin(angle))),
                        float(x * std::sin(angle) + y * std::cos(angle))};
    };
    Vek_pt_f2d corners[] = {model(w, h), model(-w, h), model(-w, -h), model(w, -h)};
    // The fractions keep the centre off the sides of the box, whose half sizes are whole numbers.
    const double x = dice(0, 30) + 0.37, y = dice(0, 30) + 0.21, radius = dice(0, 50);
    Vek_pt_flag_f2d center{model(x, y).x, model(x, y).y, uint32_t(dice(0, 1))};
    // Turning and mirroring keep distances, so these are taken in the frame of the box. With w = h
    // = 2 and the centre at (5.37, 2.21) they are 3.38 and 8.49: radius 4 crosses the box, while
    // radius 9 encloses it and touches only when filled.
    const double nearest = std::hypot(std::max(x - w, 0.0), std::max(y - h, 0.0));
    const double farthest = std::hypot(x + w, y + h);
    if (std::abs(nearest - radius) < 0.01 || std::abs(farthest - radius) < 0.01) continue;

    const auto style = ctx.surfFrontAttr.interiorStyle = InteriorStyle(dice(3, 5));
    ctx.surfEdgeFlag = dice(0, 1);
    const bool filled = style == InteriorStyle::Patterned;
    // An empty interior can still be hit by its edge, which needs both the context's edge flag and
    // the flag of the centre point.
    const bool shows = style != InteriorStyle::Empty || (ctx.surfEdgeFlag && center.flag);
    const bool touches = nearest == 0 || (nearest < radius && (filled || radius < farthest));
    ASSERT_EQ(recorded(pipeline.pickCircle(corners, center, radius)), shows && touches) << trial;
  }
}

}  // namespace
}  // namespace test::li2
