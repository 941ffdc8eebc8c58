/*
 * Draws random and hand-picked 2D figures through a context whose viewport is a small rectangle,
 * and checks that nothing lands outside it and that what lands inside matches the unclipped
 * figure. Most checks draw the same figure on two stages, one with the viewport set and one
 * without, and compare pixels. Others swap or watch an entry of the stage's function table, to
 * read the integer ends and dash offsets that clipping passes on. Random input comes from a
 * generator seeded with fixed numbers, so a failing seed or round can be run again by itself.
 */
#include <gmock/gmock.h>

#include <random>

#include "tests/support/CountingRaster.h"
#include "tests/support/Dice.h"
#include "tests/support/RandomStroke.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Saturate.h"

using testing::Each;
using testing::ElementsAre;
namespace promise = vek::polygon_flag;

namespace {

// In the order xmin, xmax, ymin, ymax, with both ends included: columns 10 to 50 and rows 14 to 45
// belong to the window.
constexpr Vek_bounds_i2d kWindow{10, 50, 14, 45};

template <class Point>
std::vector<Point> scatter(size_t count, auto make) {
  std::vector<Point> points(count);
  // The generator is taken by value and called once per point, in order. A mutable lambda
  // therefore keeps its own running state across the points, while one that captures dice by
  // reference advances the caller's engine.
  std::ranges::generate(points, make);
  return points;
}

struct Dice {
  std::mt19937 engine;
  float operator()(float low, float high) {
    // The distribution is made anew for each draw, so the engine holds the whole state and a seed
    // fixes the sequence. It needs low <= high.
    return std::uniform_real_distribution(low, high)(engine);
  }
  // The braces fix the order of evaluation: x is drawn before y.
  Vek_pt_f2d point(float low, float high) { return {(*this)(low, high), (*this)(low, high)}; }
};

TEST(Clipping2d, NothingTouchesAPixelOutsideTheRectangle) {
  // Zero, a tiny value, values far beyond the int range, infinity and NaN, which ordinary random
  // coordinates would not reach.
  const float odd[] = {0, 1e-20f, -1, 3e7f, -2e9f, 1e30f, -3e38f, INFINITY, NAN};
  for (unsigned seed = 0; seed < 400; ++seed) {
    Dice dice{std::mt19937(seed)};
    const auto number = [&](float low, float high) {
      // About one number in twelve is replaced by an odd one. Weights, widths and marker sizes go
      // through here as well, so they too can be zero, negative or NaN.
      return dice.engine() % 12 ? dice(low, high) : odd[dice.engine() % std::size(odd)];
    };
    // At least four points, because the rectangle and the two texts below take theirs from real[0]
    // to real[3].
    const auto real = scatter<Vek_pt_f2h>(4 + seed % 9, [&] {
      return Vek_pt_f2h{number(-30, 90), number(-30, 90), number(1, 1.5f)};
    });
    const auto whole = scatter<Vek_pt_i2h>(5, [&] {
      // A plain cast of NaN or 1e30 to int is undefined in C++, so the odd values have to go
      // through saturate.
      return Vek_pt_i2h{vek::saturate(number(-30, 90)), vek::saturate(number(-30, 90)),
                        vek::saturate(number(1, 3))};
    });
    // The two corners are passed as they were drawn, unsorted, so the second may lie left of or
    // below the first.
    const Vek_rect_2d<float> rectangle[] = {{real[0].x, real[0].y, 1, real[1].x, real[1].y}};

    test::Stage2d stage;
    VekContext2d& ctx = stage.ctx;
    ctx.setDcViewport(kWindow);
    if (seed % 2) ctx.setModelTransform(vek::rotateZ(dice(-1, 1)) * vek::scale(dice(0.5f, 2), 1));
    // Every third seed keeps the width at exactly 1. The others get a random or odd width, the
    // same for lines and edges.
    ctx.line.width = ctx.surfEdgeWidth = seed % 3 ? number(0, 12) : 1;
    ctx.surfEdgeFlag = seed % 4 == 0;
    ctx.markerType = seed % 2 ? vek_marker_dot : vek_marker_cross;
    ctx.markerScale = ctx.strokeTextLayout.height = ctx.textAttrWords.height = number(1, 40);
    // The raster counter and the state check are made after the attributes are set and before the
    // first draw, so they cover the drawing calls and not the setup.
    const test::CountingRaster counts(ctx);
    test::StateCheck state(ctx);
    state.keep(real);
    // The same calls run for float points with a weight and for integer ones.
    for (const Vek_pt_list& points : {vek::pointList(real), vek::pointList(whole)}) {
      ctx.polyline(points);
      ctx.multiMarker(points);
      ctx.polygon(points);
      for (const uint32_t flags : {1, 8, 10}) ctx.multiSimplePolygon(flags, {&points, 1});
    }
    ctx.multiRectangle(vek::shapeList(rectangle));
    ctx.strokeText("Wide", {real[2].x, real[2].y});
    ctx.annotationText("Wide", {real[3].x, real[3].y}, {real[0].x, real[0].y});
    // An assertion, not an expectation, so the run stops at the first seed that writes outside the
    // window.
    ASSERT_EQ(counts.outside(kWindow), 0) << "seed " << seed;
  }
}

// Shortest distance from a point to the closed contour, found by taking the minimum over its
// sides. An empty contour gives infinity.
double distanceToOutline(std::span<const Vek_pt_f2d> contour, double x, double y) {
  double nearest = INFINITY;
  for (size_t i = 0; i < contour.size(); ++i) {
    // The index wraps, so the last side joins the last vertex to the first: of four points, side 3
    // runs from contour[3] to contour[0].
    const Vek_pt_f2d a = contour[i], b = contour[(i + 1) % contour.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Where the point projects onto the side, 0 being a and 1 being b. Clamping makes the nearer
    // end count when the projection falls beyond the side: for a side from (0, 0) to (10, 0) and
    // the point (13, 4), t is 1.3, becomes 1, and the distance is 5.
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
  }
  return nearest;
}

// Turned, sheared and stretched about the middle of the raster.
vek::Matrix aboutTheMiddle(Dice& dice) {
  vek::Matrix shear;
  shear[1][0] = dice(-0.6f, 0.6f);
  // Points are rows multiplied from the left, so the leftmost factor acts first: (32, 32) moves to
  // the origin, the figure is turned, sheared and scaled there, and then moves back. The second
  // scale may be negative, which mirrors the figure, or close to zero, which flattens it.
  return vek::translate(-32, -32) * vek::rotateZ(dice(0, 7)) * shear *
         vek::scale(dice(0.6f, 1.2f), dice(-1.2f, 1.2f)) * vek::translate(32, 32);
}

// Each picture has a pixel within two of every pixel of the other.
TEST(Clipping2d, AClippedPolylineIsTheCropOfTheWholeOne) {
  const auto hasPixelNear = [](const test::Stage2d& stage, int x, int y) {
    for (int i = 0; i < 25; ++i) {
      // Walks a 5 by 5 block around (x, y): i = 0 is the offset (-2, -2), i = 12 the pixel itself
      // and i = 24 the offset (2, 2).
      if (stage.pixel(x + i % 5 - 2, y + i / 5 - 2)) return true;
    }
    return false;
  };
  for (unsigned seed = 0; seed < 150; ++seed) {
    Dice dice{std::mt19937(seed)};
    const auto points = scatter<Vek_pt_f2d>(2 + seed % 6, [&] { return dice.point(0, 63); });
    // Drawn once per seed and handed to both stages, so the two pictures differ only by the
    // viewport.
    const vek::Matrix model = seed % 2 ? aboutTheMiddle(dice) : vek::Matrix();
    test::Stage2d whole, cropped;
    cropped.ctx.setDcViewport(kWindow);
    for (test::Stage2d* stage : {&whole, &cropped}) {
      stage->ctx.setModelTransform(model);
      stage->ctx.polyline(vek::pointList(points));
    }
    // Rows 15 to 43 and columns 11 to 48. The outermost ones are left out, since a pixel there may
    // have its counterpart just across the border, where the cropped picture has nothing.
    for (int y = kWindow.ymin + 1; y < kWindow.ymax - 1; ++y) {
      for (int x = kWindow.xmin + 1; x < kWindow.xmax - 1; ++x) {
        // This direction finds pieces that clipping lost; the next one finds pieces it invented.
        ASSERT_TRUE(!whole.pixel(x, y) || hasPixelNear(cropped, x, y)) << "seed " << seed;
        ASSERT_TRUE(!cropped.pixel(x, y) || hasPixelNear(whole, x, y)) << "seed " << seed;
      }
    }
  }
}

TEST(Clipping2d, AClippedPolygonIsTheCropOfTheWholeOne) {
  for (unsigned seed = 0; seed < 150; ++seed) {
    Dice dice{std::mt19937(seed)};
    const auto contour = scatter<Vek_pt_f2d>(3 + seed % 12, [&] { return dice.point(0, 63); });
    const vek::Matrix model = seed % 2 ? aboutTheMiddle(dice) : vek::Matrix();
    // The contour in raster coordinates, needed because distanceToOutline is asked about pixels
    // while the contour is given before the model transform.
    std::vector<Vek_pt_f2d> image;
    for (const Vek_pt_f2d& point : contour) {
      // The model only turns, shears, scales and shifts, so the fourth component stays 1 and no
      // division is needed.
      const vek::Row moved = vek::Row{point.x, point.y, 0, 1} * model;
      image.push_back({static_cast<float>(moved[0]), static_cast<float>(moved[1])});
    }
    test::Stage2d whole, cropped;
    cropped.ctx.setDcViewport(kWindow);
    for (test::Stage2d* stage : {&whole, &cropped}) {
      stage->ctx.setModelTransform(model);
      stage->ctx.polygon(vek::pointList(contour));
    }
    for (int y = kWindow.ymin; y <= kWindow.ymax; ++y) {
      for (int x = kWindow.xmin; x <= kWindow.xmax; ++x) {
        // Fills must agree exactly except within two pixels of the true outline, where the cut
        // sides may round otherwise. The distance is worked out only for pixels that differ.
        ASSERT_TRUE(whole.pixel(x, y) == cropped.pixel(x, y) || distanceToOutline(image, x, y) <= 2)
            << "seed " << seed;
      }
    }
  }
}

TEST(Clipping2d, AnEdgeIsNeverDrawnAlongTheBorder) {
  // The band enters and leaves the window through its left and right sides, so clipping closes it
  // with new sides along x = 10 and x = 50.
  const Vek_pt_f2d band[] = {{0, 20}, {60, 20}, {60, 30}, {0, 30}};
  for (const uint32_t flags : {0u, promise::kConvex}) {
    test::Stage2d stage;
    stage.ctx.setDcViewport(kWindow);
    stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
    stage.ctx.surfEdgeFlag = true;
    const test::CountingRaster counts(stage.ctx);
    stage.ctx.multiSimplePolygon(flags, {{vek::pointList(band)}});
    // Rows 21 to 29 lie strictly between the band's long sides. A closing side drawn as an edge
    // would leave a count in column 10 or 50 here.
    EXPECT_THAT(counts.within({0, 63, 21, 29}), Each(0));
    EXPECT_THAT(counts.within({10, 50, 30, 30}), Each(2));
  }
}

// Every turn about the window puts two new vertices on each of its four sides.
TEST(Clipping2d, AContourMayComeOutMuchLongerThanItWent) {
  std::vector<Vek_pt_f2d> coil;
  // 404 points, from which clipping makes 8 a turn, 808 in all. The number of turns is odd, so
  // even a fill that goes by parity leaves the middle filled, just as a single turn does.
  for (int i = 0; i < 101; ++i) coil.insert(coil.end(), {{30, 5}, {56, 30}, {30, 55}, {4, 30}});
  test::Stage2d once, often, asConvex;
  for (test::Stage2d* stage : {&once, &often}) {
    stage->ctx.setDcViewport(kWindow);
    // One stage gets just the first turn, the other the whole coil.
    stage->ctx.polygon(vek::pointList(std::span(coil.data(), stage == &once ? 4 : coil.size())));
  }
  // The promise that it is convex is broken, but the clipper finds room all the same.
  asConvex.ctx.setDcViewport(kWindow);
  asConvex.ctx.multiSimplePolygon(promise::kConvex, {{vek::pointList(coil)}});
  EXPECT_EQ(often.picture(), once.picture());
  EXPECT_EQ(asConvex.picture(), once.picture());
  // Keeps the comparisons above from passing on pictures that are all empty.
  EXPECT_NE(often.pixel(30, 30), 0u);
}

// Its clipped ends are on the rectangle or inside it, and within a pixel of the line between the
// pixels of the segment's ends, which the whole segment's vector follows, however far away its ends
// were.
TEST(Clipping2d, AClippedSegmentKeepsToItsLine) {
  Dice dice{std::mt19937(9)};
  test::Stage2d stage;
  stage.ctx.setDcViewport(kWindow);
  std::vector<Vek_pt_i2d> ends;
  size_t checked = 0, distant = 0;
  // Put in place of the table's polyline function, so the test reads the integer points that
  // clipping produced instead of pixels. They pile up in ends until the next round clears it.
  const test::Replaced record(stage.table().li2MultiPolyline, [&](VekPrimData* data, int) {
    const Veki_point_list& piece = *data->getCurrentLevelData()->ptLists;
    for (uint32_t i = 0; i < piece.numPts; ++i) ends.push_back(piece.point<Vek_pt_i2d>(i));
  });
  for (int round = 0; round < 20000; ++round) {
    // Up to 10^4, 2 * 10^7 or 10^13 pixels away.
    const auto anywhere = [&] {
      // The exponent is what is drawn evenly, so near and far ends are both common, and each end
      // has its own reach. The upper bound goes round 13, 7.3 and 4, which gives the three
      // distances above.
      const float reach = std::pow(10.0f, dice(1, std::array{13.0f, 7.3f, 4.0f}[round % 3]));
      return Vek_pt_f2d{30 + dice(-reach, reach), 30 + dice(-reach, reach)};
    };
    const Vek_pt_f2d segment[] = {anywhere(), anywhere()};
    ends.clear();
    stage.ctx.polyline(vek::pointList(segment));
    // Beyond 2^23 a float is a whole number already.
    const double x0 = std::trunc(segment[0].x), y0 = std::trunc(segment[0].y);
    // In double, because differences of coordinates this large would lose their last digits in
    // float.
    const double dx = std::trunc(segment[1].x) - x0, dy = std::trunc(segment[1].y) - y0;
    checked += ends.size();
    const float farthest = std::max({std::abs(segment[0].x), std::abs(segment[0].y),
                                     std::abs(segment[1].x), std::abs(segment[1].y)});
    // Counts the rounds in which a segment with an end beyond 2^24, where a float no longer holds
    // every whole number, still reached the window.
    distant += !ends.empty() && farthest > 1 << 24;
    for (const Vek_pt_i2d& end : ends) {
      ASSERT_TRUE(end.x >= kWindow.xmin && end.x <= kWindow.xmax && end.y >= kWindow.ymin &&
                  end.y <= kWindow.ymax)
          << round;
      // The cross product over the length is the distance from the line. For a line from (0, 0)
      // along (4, 3), the end (4, 4) gives |12 - 16| / 5 = 0.8.
      const double across = std::abs((end.x - x0) * dy - (end.y - y0) * dx) / std::hypot(dx, dy);
      ASSERT_LT(across, 1.5) << round << ": " << segment[0].x << ", " << segment[0].y << " to "
                             << segment[1].x << ", " << segment[1].y << " gives " << end.x << ", "
                             << end.y << " of " << ends.size();
    }
  }
  // Without these two floors, a clipper that dropped nearly everything would pass.
  EXPECT_GT(checked, 5000u);
  EXPECT_GT(distant, 100u);
}

TEST(Clipping2d, ASegmentToADistantPointKeepsItsDirection) {
  for (const bool farFirst : {false, true}) {
    // A slope of 1/2 toward a point far beyond the int range.
    Vek_pt_f2d segment[] = {{20, 20}, {4e12f, 2e12f}};
    if (farFirst) std::ranges::reverse(segment);
    test::Stage2d stage;
    stage.ctx.setDcViewport(kWindow);
    stage.ctx.polyline(vek::pointList(segment));
    // 20 columns on from the start is 10 rows up, at (40, 30), and 28 columns on is 14 rows up, at
    // (48, 34).
    EXPECT_TRUE(stage.pixel(20, 20) && stage.pixel(40, 30) && stage.pixel(48, 34));
  }
}

// The triangle is a band of slope 1/2, or with x and y exchanged, of slope 2.
TEST(Clipping2d, APolygonWithADistantCornerKeepsItsSides) {
  for (int i = 0; i < 8; ++i) {
    // The three bits of i run through all eight combinations.
    const bool atInfinity = i & 1, reversed = i & 2, steep = i & 4;
    Vek_pt_f2h triangle[] = {{20, 20}, {20, 30}, {4e12f, 2e12f}};
    // With weight 0 this is no point but the direction (2, 1), the same one in which the distant
    // corner lies.
    if (atInfinity) triangle[2] = {2, 1, 0};
    if (reversed) std::ranges::reverse(triangle);
    for (Vek_pt_f2h& corner : triangle) {
      if (steep) std::swap(corner.x, corner.y);
    }
    test::Stage2d stage;
    stage.ctx.setDcViewport(kWindow);
    stage.ctx.polygon(vek::pointList(triangle));
    // At x = 40 the sides have risen by 10 from y = 20 and y = 30, so the band covers 30 to 40
    // there. The probes stay two pixels away from the sides, so rounding at them does not matter.
    for (const int across : {28, 32, 38, 42}) {
      const uint32_t pixel = steep ? stage.pixel(across, 40) : stage.pixel(40, across);
      EXPECT_EQ(pixel != 0, across > 30 && across < 40) << "case " << i << " at " << across;
    }
  }
}

// One dash alone, dashes shorter than a pixel and no dashes at all are patterns too.
TEST(Clipping2d, CentredDashesStayWhereTheyWere) {
  const float lengths[] = {5, 3, 2, 3}, alone[] = {5}, specks[] = {0.4f, 0.5f};
  for (int i = 0; i < 96; ++i) {
    // Of every eight cases, five use the four lengths, and one each uses no dashes, the specks and
    // the single dash.
    VekLinePattern pattern = i % 8 == 7   ? VekLinePattern(alone)
                             : i % 8 == 6 ? VekLinePattern(specks)
                             : i % 8 == 5 ? VekLinePattern(std::span(lengths, 0))
                                          : VekLinePattern(lengths);
    pattern.style = Vek_lpat_style::Centered;
    pattern.balDash = i % 2 ? Vek_lpat_bal_dash::FirstGap : Vek_lpat_bal_dash::FirstDash;
    // The start moves from column 0 to 23 and the other end between 47 and 63, so either end may
    // lie inside the window or outside it.
    Vek_pt_i2d segment[] = {{i / 4, 20}, {63 - i % 17, 20}};
    if (i % 3 == 0) std::ranges::reverse(segment);
    test::Stage2d whole, cropped;
    cropped.ctx.setDcViewport(kWindow);
    for (test::Stage2d* stage : {&whole, &cropped}) {
      stage->ctx.line = {.style = Vek_line_style::Dashed, .pattern = &pattern};
      stage->ctx.polyline(vek::pointList(segment));
    }
    // Dashes must match pixel for pixel. A pattern centred on the clipped piece instead of the
    // whole segment would shift them.
    for (int x = kWindow.xmin; x <= kWindow.xmax; ++x)
      ASSERT_EQ(whole.pixel(x, 20), cropped.pixel(x, 20)) << "case " << i;
  }
}

// The middle of the first dash, or of the first gap, lies on the whole segment's midpoint; a piece
// that begins d pixels into the segment begins d pixels further into the pattern.
TEST(Clipping2d, ACentredPatternIsPhasedFromTheWholeSegmentsMidpoint) {
  const float lengths[] = {10, 10};
  VekLinePattern pattern(lengths);
  pattern.style = Vek_lpat_style::Centered;
  struct Case {
    Vek_pt_i2d from, to;
    Vek_lpat_bal_dash balance;
    // Traced for the first case: the period is 20 and the midpoint lies 40 pixels in, so the
    // pattern starts at 5 - 40, which is 5 modulo 20. The piece begins at x = 0, 30 pixels
    // further, giving 35, or 15. In the last case half of 67 is cut to 33: 5 - 33 + 27 is -1, or
    // 19.
    uint32_t offset;
  } cases[] = {{{-30, 20}, {50, 20}, Vek_lpat_bal_dash::FirstDash, 15},
               {{10, 20}, {90, 20}, Vek_lpat_bal_dash::FirstDash, 5},
               {{-30, 20}, {50, 20}, Vek_lpat_bal_dash::FirstGap, 5},
               {{10, 20}, {90, 20}, Vek_lpat_bal_dash::FirstGap, 15},
               {{-30, 20}, {50, 40}, Vek_lpat_bal_dash::FirstDash, 15},
               {{20, -27}, {30, 40}, Vek_lpat_bal_dash::FirstDash, 19}};
  for (const Case& c : cases) {
    test::Stage2d stage;
    stage.ctx.setDcViewport({0, 60, 0, 63});
    stage.ctx.line = {.style = Vek_line_style::Dashed, .pattern = &pattern};
    // The line holds a pointer to the pattern, so this change reaches the stage as long as it
    // comes before the draw.
    pattern.balDash = c.balance;
    std::vector<uint32_t> offsets;
    const test::Replaced record(stage.table().li2MultiPolyline, [&](VekPrimData* data, int) {
      const Veki_point_list& piece = *data->getCurrentLevelData()->ptLists;
      if (piece.patternState) offsets.push_back(piece.dashOffset);
    });
    const Vek_pt_i2d segment[] = {c.from, c.to};
    stage.ctx.polyline(vek::pointList(segment));
    EXPECT_THAT(offsets, ElementsAre(c.offset)) << &c - cases;
  }
}

// A vector's dash offset is that of its first pixel, and grows by one with each step along x.
TEST(Clipping2d, CentredDashesOfASlopingSegmentShiftByAtMostAPixel) {
  // The sum of the four lengths below.
  constexpr int kPeriod = 13;
  const float lengths[] = {5, 3, 2, 3};
  VekLinePattern pattern(lengths);
  pattern.style = Vek_lpat_style::Centered;
  for (unsigned seed = 0; seed < 100; ++seed) {
    Dice dice{std::mt19937(seed)};
    // The ends lie left of column 10 and right of column 50, so the window cuts both. They are at
    // least 43 columns and at most 40 rows apart, so x is the axis the line steps along.
    Vek_pt_f2d segment[] = {{dice(0, 9), dice(5, 25)}, {dice(52, 63), dice(25, 45)}};
    const bool leftward = seed % 2;
    if (leftward) std::ranges::reverse(segment);
    const auto phaseAtColumn0 = [&](Vek_bounds_i2d viewport) {
      test::Stage2d stage;
      stage.ctx.setDcViewport(viewport);
      stage.ctx.line = {.style = Vek_line_style::Dashed, .pattern = &pattern};
      int phase = 0;
      const test::Watched vectors(stage.table().li3Vector, [&](const Veki_vector_2d* v, auto) {
        // Carries the offset back to column 0, so that vectors beginning in different columns can
        // be compared. Going right, offset 12 at x = 10 and offset 6 at x = 4 both give 2; going
        // left, the offset grows as x falls, so x is added.
        phase = static_cast<int>(v->dashOffset) + (leftward ? v->from->x : -v->from->x);
      });
      stage.ctx.polyline(vek::pointList(segment));
      // With more than one vector, phase would hold only the last one's value.
      EXPECT_EQ(vectors.calls, 1u);
      return phase;
    };
    const int shift = phaseAtColumn0(kWindow) - phaseAtColumn0({0, 63, 0, 63});
    // The remainder is taken to the nearest multiple of the period, so a shift of 12 counts as -1
    // and a shift of 13 as 0.
    EXPECT_LE(std::abs(std::remainder(shift, kPeriod)), 1) << "seed " << seed;
  }
}

TEST(Polyline2d, GoesOnInBatchesRunsAndClippedSegments) {
  test::Stage2d stage;
  stage.ctx.setDcViewport(kWindow);
  std::vector<std::array<int32_t, 3>> pieces;  // first x, last x, count
  std::vector<uint32_t> lastColors;
  const test::Replaced record(stage.table().li2MultiPolyline, [&](VekPrimData* data, int) {
    const Veki_point_list& list = *data->getCurrentLevelData()->ptLists;
    pieces.push_back({list.point<Vek_pt_i2d>(0).x, list.point<Vek_pt_i2d>(list.numPts - 1).x,
                      static_cast<int32_t>(list.numPts)});
    if (list.colors) lastColors.push_back(list.colors[list.numPts - 1].index());
  });
  using Piece = std::array<int32_t, 3>;

  std::vector<Vek_pt_color_f2d> excursion;
  // The colour index repeats x, which tells below which input point a colour came from.
  for (const float x : {20, 30, 55, 60, 40, 25})
    excursion.push_back({x, 20, Vek_color::ofIndex(static_cast<uint32_t>(x))});
  stage.ctx.polyline(vek::pointList(excursion));
  EXPECT_THAT(pieces,
              ElementsAre(Piece{20, 30, 2}, Piece{30, 50, 2}, Piece{50, 40, 2}, Piece{40, 25, 2}));
  // The piece cut at column 50 still carries 55, the colour of the segment's own end, not one
  // worked out for the cut.
  EXPECT_THAT(lastColors, ElementsAre(30, 55, 40, 25));

  pieces.clear();
  // The points run from x = 10 to 42 in steps of a half. The first batch takes 64 of them and ends
  // at 41.5, pixel 41; the second begins again with that point, so the line has no gap.
  stage.ctx.polyline(vek::pointList(scatter<Vek_pt_f2d>(65, [x = 9.5f]() mutable {
    return Vek_pt_f2d{x += 0.5f, 20};
  })));
  EXPECT_THAT(pieces, ElementsAre(Piece{10, 41, 64}, Piece{41, 42, 2}));

  pieces.clear();
  // At width 1.9 the line arrives already cut to column 10, while at width 5 it arrives with its
  // end still at 0.
  for (const float width : {1.9f, 5.0f}) {
    stage.ctx.line.width = width;
    stage.ctx.polyline(vek::pointList(std::array<Vek_pt_i2d, 2>{{{0, 20}, {20, 20}}}));
  }
  EXPECT_THAT(pieces, ElementsAre(Piece{10, 20, 2}, Piece{0, 20, 2}));
}

// Points off the pixel grid on both sides of the origin, the view's first pixels lying right of
// and below it: the pixel of a point is its coordinates rounded down, which panning by whole
// pixels moves along with them, where rounding toward zero would move points left of or above
// the origin by a pixel against their pan. Wide lines reach into the view from such points; thin
// ones are cut to it from their ends' pixels.
TEST(Clipping2d, PointsOnEitherSideOfTheOriginShowWhatTheirPanShows) {
  constexpr int kSize = 100, kPan = 256;
  test::Dice dice(31);
  int failing = 0;
  std::string first;
  for (int trial = 0; trial < 300; ++trial) {
    const float width = dice(0, 3) == 0 ? 1.0f : float(dice(2, 17)) + (dice(0, 3) == 0 ? 0.5f : 0);
    const test::RandomStroke stroke(dice, width);
    std::vector<Vek_pt_f2d> points, panned;
    for (int n = dice(2, 8); n > 0; --n) {
      // Eighths are exact in a float, before and after the pan, so adding kPan brings in no
      // rounding of its own.
      const auto near = [&] { return float(dice(-20, kSize + 20)) + float(dice(0, 7)) / 8; };
      points.push_back({near(), near()});
      panned.push_back({points.back().x + kPan, points.back().y + kPan});
    }
    // The large raster leaves kPan pixels on each side, so its middle shows what the small one
    // does.
    test::Stage2d small(kSize, kSize), large(kSize + 2 * kPan, kSize + 2 * kPan);
    small.ctx.line = large.ctx.line = stroke.line;
    small.ctx.polyline(vek::pointList(points));
    large.ctx.polyline(vek::pointList(panned));
    int differ = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x)
        differ += small.pixel(x, y) != large.pixel(x + kPan, y + kPan);
    }
    // Counts failing trials and keeps the description of the first one, so that one message at the
    // end reports both.
    if (differ != 0 && failing++ == 0) {
      first = "trial " + std::to_string(trial) + ": " + std::to_string(differ) + " differ, " +
              stroke.describe();
    }
  }
  EXPECT_EQ(failing, 0) << first;
}

}  // namespace
