// A stroke panned by whole pixels shows the same pixels: the same stroke drawn on a small raster
// and, shifted, on a larger one agrees on every pixel of the small one, however many batches its
// points take, wherever the view cuts it and however far away its ends lie.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Ellipses.h"
#include "tests/support/RandomStroke.h"
#include "tests/support/Stage.h"

namespace {

using Points = std::vector<Vek_pt_flag_i2d>;

constexpr int kSmall = 100, kShift = 150;

// One line in five thin.
float randomWidth(test::Dice& dice) {
  return dice(0, 4) == 0 ? 1.0f : float(dice(2, 17)) + (dice(0, 3) == 0 ? 0.5f : 0);
}

std::string describe(const Points& points) {
  std::ostringstream text;
  for (const Vek_pt_flag_i2d& p : points) text << '{' << p.x << ',' << p.y << ',' << p.flag << "},";
  return text.str();
}

Vek_pt_flag_i2d shiftedBy(int shift, Vek_pt_flag_i2d p) {
  return {p.x + shift, p.y + shift, p.flag};
}
Vek_pt_f2d shiftedBy(int shift, Vek_pt_f2d p) { return {p.x + shift, p.y + shift}; }
Vek_pt_color_i2d shiftedBy(int shift, Vek_pt_color_i2d p) {
  return {p.x + shift, p.y + shift, p.color};
}

// The pixels of the small raster that differ from the large one's, which shows them `shift`
// pixels further right and down; empty when none do.
std::string differences(const test::Stage2d& small, const test::Stage2d& large, int shift) {
  int differ = 0;
  std::ostringstream where;
  for (int y = 0; y < kSmall; ++y) {
    for (int x = 0; x < kSmall; ++x) {
      if (small.pixel(x, y) != large.pixel(x + shift, y + shift) && differ++ < 4) {
        where << ' ' << x << ',' << y;
      }
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

// The same for a polyline. The large raster reaches `shift` beyond the small one on each side, and
// `wider` further on the right.
template <class Point>
std::string panningDifferences(const Veki_stroke& line, const std::vector<Point>& points,
                               uint32_t rasterOp, int shift = kShift, int wider = 0) {
  std::vector<Point> shifted;
  for (const Point& p : points) shifted.push_back(shiftedBy(shift, p));
  test::Stage2d small(kSmall, kSmall), large(kSmall + 2 * shift + wider, kSmall + 2 * shift);
  small.ctx.rasterOp = large.ctx.rasterOp = rasterOp;
  small.ctx.line = large.ctx.line = line;
  small.ctx.polyline(vek::pointList(points));
  large.ctx.polyline(vek::pointList(shifted));
  return differences(small, large, shift);
}

uint32_t rasterOpOf(int trial) {
  return trial % 4 < 2 ? vek::raster_op::kCopy : vek::raster_op::kXor;
}

// Around the sizes of the batches in which points are transformed, wandering in and out of the
// view from a start outside it, at least `roomy` apart; `next(p)` makes a point at p.
template <class Point, class Next>
std::vector<Point> wanderingPath(test::Dice& dice, int roomy, Next next) {
  const int counts[] = {62, 63, 64, 65, 66, 127, 128, 129, 130};
  const int count = counts[dice(0, 8)];
  std::vector<Point> points;
  Vek_pt_i2d p{dice(-60, -1), dice(-40, 140)};
  while (static_cast<int>(points.size()) < count) {
    points.push_back(next(p));
    Vek_pt_i2d step;
    do {
      step = {p.x + dice(-40, 40), p.y + dice(-40, 40)};
    } while (std::abs(step.x - p.x) + std::abs(step.y - p.y) < roomy || step.x < -80 ||
             step.x > 180 || step.y < -80 || step.y > 180);
    p = step;
  }
  return points;
}

// Every other list a loop, every third with hidden segments.
TEST(PannedStroke, ManyPointsInAndOutOfTheViewKeepTheirPixels) {
  test::Dice dice(5);
  for (int trial = 0; trial < 400; ++trial) {
    const test::RandomStroke stroke(dice, randomWidth(dice));
    const bool flagged = trial % 3 == 0;
    Points points =
        wanderingPath<Vek_pt_flag_i2d>(dice, int(stroke.line.width) + 2, [&](Vek_pt_i2d p) {
          return Vek_pt_flag_i2d{p.x, p.y, !flagged || dice(0, 4) != 0};
        });
    if (trial % 2 == 1) points.back() = {points.front().x, points.front().y, points.back().flag};
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial)), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

// Points of their own colours, where the segments of different colours overlap, show the colour
// of the segment drawn last under exclusive-or too, wherever the view cuts them.
TEST(PannedStroke, PointsOfTheirOwnColorsKeepTheirPixels) {
  const Vek_color palette[] = {test::kRed, test::kGreen, test::kBlue, test::kWhite};
  test::Dice dice(6);
  for (int trial = 0; trial < 200; ++trial) {
    test::RandomStroke stroke(dice, randomWidth(dice));
    stroke.line.colorSelector = vek::StrokeColor::Vertex;
    std::vector<Vek_pt_color_i2d> points =
        wanderingPath<Vek_pt_color_i2d>(dice, int(stroke.line.width) + 2, [&](Vek_pt_i2d p) {
          return Vek_pt_color_i2d{p.x, p.y, palette[dice(0, 3)]};
        });
    if (trial % 2 == 1) points.back() = {points.front().x, points.front().y, points.back().color};
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial)), "")
        << "trial " << trial << ' ' << stroke.describe();
  }
}

// Lines at slopes of 0, 1/4, 1/2, 3/4 and 1 (and their inverses) along and beside the view's
// sides, so that cuts and dash edges fall on ties of the pixel rule. Their ends lie from a pixel to
// millions of pixels away, within the 2^24 pixels that the device transform holds exactly.
TEST(PannedStroke, FarLinesAtExactSlopesKeepTheirPixels) {
  test::Dice dice(11);
  for (int trial = 0; trial < 800; ++trial) {
    const test::RandomStroke stroke(dice, randomWidth(dice));
    const std::vector<int> reaches{1, 3, 1000, 1 << 17, 4000000, (1 << 23) - 300};
    const int last = static_cast<int>(reaches.size()) - 1;
    const int a = reaches[dice(0, last)] + dice(0, 7), b = reaches[dice(0, last)] + dice(0, 7);
    const int rise = dice(0, 4), run = 4, across = dice(-2, kSmall + 1);
    const int sign = dice(0, 1) ? 1 : -1;
    Vek_pt_i2d from{-a * run / 2, across - sign * a * rise / 2},
        to{b * run / 2, across + sign * b * rise / 2};
    if (dice(0, 1)) std::swap(from.x, from.y), std::swap(to.x, to.y);
    if (dice(0, 1)) std::swap(from, to);
    Points points{{from.x, from.y, 1}, {to.x, to.y, 1}};
    if (dice(0, 2) == 0) points.push_back({dice(0, kSmall - 1), dice(0, kSmall - 1), 1});
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial)), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

// A line through the view from `reach` pixels away, on a grid of 16 pixels below 2^28, and of
// 256 beyond, which a float holds there, so that the device transform holds the ends and their pan
// by 256 pixels exactly. A line that `turns` does so in the view, and its far end need not lie as
// far as its start.
Points lineFromFarAway(test::Dice& dice, double reach, bool turns) {
  const double angle = dice(0, 3599) * M_PI / 1800, turn = dice(-60, 60) * M_PI / 180;
  const int grid = reach < (1 << 28) ? 16 : 256;
  const Vek_pt_i2d through{dice(10, kSmall - 10), dice(10, kSmall - 10)};
  const auto far = [&](double toward, double distance) {
    const auto onGrid = [grid](double v) { return static_cast<int>(std::round(v / grid) * grid); };
    return Vek_pt_flag_i2d{onGrid(through.x + distance * std::cos(toward)),
                           onGrid(through.y + distance * std::sin(toward)), 1};
  };
  Points points{far(angle, reach)};
  if (turns) points.push_back({through.x, through.y, 1});
  points.push_back(far(angle + M_PI + turn * turns, reach * dice(1, 10) / 10));
  return points;
}

// Wide lines whose ends lie up to 2e9 pixels away, beyond the 2^24 pixels up to which a float
// holds every whole pixel. Every third line turns in the view.
TEST(PannedStroke, WideLinesFromFarBeyondTheViewKeepTheirPixels) {
  constexpr int kPan = 256;
  test::Dice dice(12);
  for (int trial = 0; trial < 200; ++trial) {
    const test::RandomStroke stroke(dice, float(dice(2, 17)) + (dice(0, 3) == 0 ? 0.5f : 0));
    const double reach = (trial % 2 ? dice(1, 250) : dice(250, 2000)) * 1e6;
    const Points points = lineFromFarAway(dice, reach, trial % 3 == 0);
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial), kPan), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

// A thin line's ends lie where its points put them, however far beyond the view, as long as
// 32-bit points reach: beyond 2^30 pixels too.
TEST(PannedStroke, ThinLinesFromAsFarAsPointsReachKeepTheirPixels) {
  constexpr int kPan = 256;
  test::Dice dice(14);
  for (int trial = 0; trial < 200; ++trial) {
    const test::RandomStroke stroke(dice, float(dice(0, 1)));
    const Points points = lineFromFarAway(dice, dice(1000, 2100) * 1e6, trial % 3 == 0);
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial), kPan), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

// Wide lines cut short far beyond the view, in a small view and in one 3,000 pixels wider, whose
// centres lie 1,500 pixels apart: each far end lies a whole number of 2^26-pixel steps along the
// line from halfway between the two centres, so that a cut placed by steps from a view's centre
// falls one step apart in the two views.
TEST(PannedStroke, WideLinesFromFarBeyondViewsOfDifferentSizesKeepTheirPixels) {
  constexpr int kPan = 256, kWider = 3000, kGrid = 256;
  constexpr double kStep = 1 << 26;
  const double middleX = (kSmall - 1) / 2.0 + kWider / 4.0, middleY = (kSmall - 1) / 2.0;
  test::Dice dice(13);
  for (int trial = 0; trial < 120; ++trial) {
    const test::RandomStroke stroke(dice, float(dice(2, 17)) + (dice(0, 3) == 0 ? 0.5f : 0));
    const Vek_pt_i2d through{dice(10, kSmall - 10), dice(10, kSmall - 10)};
    // Of a line through `through` heading within 30 degrees of the x axis, the end `steps` steps
    // from the middle, on a grid that the device transform holds.
    const auto far = [&](double heading, int steps) {
      const double ux = std::cos(heading), uy = std::sin(heading);
      const double beyond =
          steps * kStep - ((through.x - middleX) * ux + (through.y - middleY) * uy);
      const auto onGrid = [](double v) { return static_cast<int>(std::round(v / kGrid) * kGrid); };
      return Vek_pt_flag_i2d{onGrid(through.x + beyond * ux), onGrid(through.y + beyond * uy), 1};
    };
    const double heading = dice(-300, 300) * M_PI / 1800 + (dice(0, 1) ? M_PI : 0);
    const double turn = dice(-20, 20) * M_PI / 180;
    // Every third line turns in the view.
    const bool turns = trial % 3 == 0;
    Points points{far(heading + M_PI, dice(5, 30))};
    if (turns) points.push_back({through.x, through.y, 1});
    points.push_back(far(heading + turn * turns, dice(5, 30)));
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial), kPan, kWider), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

// Points off the pixel grid, some of them up to 2.1e9 pixels away on either side, one list in two
// batched. The fractions are eighths and the far points multiples of the pan, so that the panned
// points are exact floats too. The near points lie on either side of the origin.
TEST(PannedStroke, FractionalAndFarFloatPointsKeepTheirPixels) {
  constexpr int kPan = 256;
  const double reaches[] = {1e4, 1e6, 3e7, 1e8, 1e9, 2.1e9};
  test::Dice dice(15);
  for (int trial = 0; trial < 500; ++trial) {
    const test::RandomStroke stroke(dice, randomWidth(dice));
    const bool far = trial % 4 != 0;
    std::vector<Vek_pt_f2d> points;
    for (int n = trial % 2 ? dice(65, 140) : dice(2, 12); n > 0; --n) {
      Vek_pt_f2d p{dice(-10, 210) + dice(0, 7) / 8.0f, dice(-10, 210) + dice(0, 7) / 8.0f};
      if (far && dice(0, 9) == 0) {
        const double reach = reaches[dice(0, 5)] * (dice(0, 1) ? 1 : -1);
        const auto farOff = [&] { return float((std::trunc(reach / kPan) + dice(0, 3)) * kPan); };
        if (dice(0, 2) != 0) p.x = farOff();
        if (dice(0, 2) != 0) p.y = farOff();
      }
      points.push_back(p);
    }
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial), kPan), "")
        << "trial " << trial << ' ' << stroke.describe();
  }
}

// A wide arc whose centre line passes just outside the view, on any side, shows the part of its
// width that reaches in, as the same arc does on a larger raster: every pixel more than a pixel
// inside a whole circle's exact ring is lit, and none more than a pixel outside it.
TEST(PannedStroke, AWideArcJustOutsideTheViewShowsItsWidth) {
  constexpr float kRadius = 30;
  const std::vector<Vek_arc_2d<float>> circle{{{}, 0, kRadius, 0, float(2 * std::numbers::pi)}};
  for (const float width : {21.0f, 40.0f}) {
    for (const double beyond : {0.5, 1.0, 5.0, 0.4 * width}) {
      const double along = 50, away = -kRadius - beyond, further = kSmall - 1 - away;
      for (const test::Xy centre : {test::Xy{along, away}, test::Xy{away, along},
                                    test::Xy{further, along}, test::Xy{along, further}}) {
        test::Stage2d stage(kSmall, kSmall);
        stage.ctx.line = {.width = width};
        stage.ctx.arcFillStyle = Vek_arc_fill_style::Open;
        stage.ctx.setModelTransform(vek::translate(centre.x, centre.y));
        stage.ctx.multiArc(vek::shapeList(circle));
        const test::ExactArc ring{centre, {kRadius, 0}, {0, kRadius}};
        int inside = 0, dark = 0, stray = 0;
        for (int y = 0; y < kSmall; ++y) {
          for (int x = 0; x < kSmall; ++x) {
            const double depth = test::roundBandDepth(ring, width, {double(x), double(y)});
            stray += depth < -1 && stage.pixel(x, y) != 0;
            if (depth <= 1) continue;
            ++inside;
            dark += stage.pixel(x, y) == 0;
          }
        }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(dark, 0) << "width " << width << " about " << centre.x << ", " << centre.y;
        EXPECT_EQ(stray, 0) << "width " << width << " about " << centre.x << ", " << centre.y;
      }
    }
  }
}

// A line is drawn through the pixels in which its points lie, so one whose points lie within the
// last row or column of the view, short of the next, or within a wide line's reach of it, shows
// there what it shows whole.
TEST(PannedStroke, ALineThroughPointsInTheLastRowOrColumnShowsItsPixelsThere) {
  struct Case {
    std::vector<Vek_pt_f2d> points;
    Veki_stroke line;
  };
  const Veki_stroke thin, projecting{.cap = Vek_line_cap::Projecting};
  const Veki_stroke wide{.width = 12, .join = Vek_line_join::Round};
  const std::vector<Case> cases{{{{42.5f, 99.75f}, {78, 106.5f}}, thin},
                                {{{103.75f, 117.5f}, {29.5f, 99.5f}}, projecting},
                                {{{14.75f, 99.25f}, {28, 175.75f}}, thin},
                                {{{99.5f, 20.25f}, {99.75f, 70}}, projecting},
                                {{{39, 152.5f}, {48, 105.5f}, {80.75f, 122}}, wide}};
  for (Case c : cases) {
    for (int turn = 0; turn < 2; ++turn) {
      EXPECT_EQ(panningDifferences(c.line, c.points, vek::raster_op::kCopy), "")
          << "width " << c.line.width << " from " << c.points[0].x << ',' << c.points[0].y;
      for (Vek_pt_f2d& p : c.points) std::swap(p.x, p.y);
    }
  }
}

// Centres from which a curve of radius 30 crosses each side of the view and a corner. The sixth
// puts the lowest point of most of the curves just above the view, from where only the width
// reaches in; the last two lie off the pixel grid, with the corner of the curve's box before the
// view's first row or column.
std::vector<test::Xy> cuttingCentres() {
  return {{50, -20}, {-12, 47}, {113, 52},      {48, 118},
          {8, 96},   {50, -31}, {51.39, 15.15}, {-12.625, 70.5}};
}

// Open arcs of circles and of ellipses along the axes, cut by the view on each side and at a
// corner, show what the whole arc shows, thin and wide, solid and dashed, under running and centred
// patterns: the view's cut moves no dash and changes no edge.
TEST(PannedStroke, OpenArcsCutByTheViewKeepTheirPixelsAndDashes) {
  struct Shape {
    double xScale, yScale;
  };
  constexpr float kRadius = 30;
  const std::vector<float> dashes{9, 4};
  const std::vector<Shape> shapes{{1, 1}, {1, 6.0 / 7}, {1.4, 1}, {1, 1.3}};
  const std::vector<test::Xy> centres = cuttingCentres();
  const std::vector<std::pair<float, float>> extents{{0, float(2 * std::numbers::pi)},
                                                     {0.3f, 4.1f}};
  for (const Shape shape : shapes) {
    for (const test::Xy centre : centres) {
      for (const auto& [from, to] : extents) {
        for (const float width : {0.0f, 1.0f, 6.0f, 21.0f}) {
          for (const Vek_line_style style :
               {Vek_line_style::Solid, Vek_line_style::Dashed, Vek_line_style::TwoColor}) {
            for (const Vek_lpat_style patternStyle :
                 {Vek_lpat_style::Running, Vek_lpat_style::Centered}) {
              if (style == Vek_line_style::Solid && patternStyle != Vek_lpat_style::Running) {
                continue;
              }
              VekLinePattern pattern(dashes);
              pattern.offset = 3;
              pattern.style = patternStyle;
              const Veki_stroke line{
                  .color2 = test::kGreen, .width = width, .style = style, .pattern = &pattern};
              const std::vector<Vek_arc_2d<float>> arc{{{}, 0, kRadius, from, to}};
              test::Stage2d small(kSmall, kSmall), large(kSmall + 2 * kShift, kSmall + 2 * kShift);
              for (const auto& [stage, shift] : {std::pair{&small, 0}, std::pair{&large, kShift}}) {
                stage->ctx.line = line;
                stage->ctx.arcFillStyle = Vek_arc_fill_style::Open;
                stage->ctx.setModelTransform(vek::scale(shape.xScale, shape.yScale, 1) *
                                             vek::translate(centre.x + shift, centre.y + shift));
                stage->ctx.multiArc(vek::shapeList(arc));
              }
              // Every whole curve, drawn wide, reaches into the view.
              if (from == 0 && width > 20) {
                EXPECT_TRUE(std::ranges::any_of(small.picture(), [](uint32_t p) { return p; }))
                    << "scale " << shape.xScale << ' ' << shape.yScale << " about " << centre;
              }
              EXPECT_EQ(differences(small, large, kShift), "")
                  << "scale " << shape.xScale << ' ' << shape.yScale << " about " << centre
                  << " from " << from << " to " << to << " width " << width << " style "
                  << int(style) << " pattern style " << int(patternStyle);
            }
          }
        }
      }
    }
  }
}

// Circles, pies and chords of circles and of ellipses along the axes, filled, hollow or with edges
// thin, wide, solid or dashed, cut by the view on each side and at a corner, show what the whole
// shape shows.
TEST(PannedStroke, FilledArcsAndCirclesCutByTheViewKeepTheirPixels) {
  struct Edge {
    bool on;
    float width;
    Vek_line_style style;
  };
  constexpr float kRadius = 30;
  const std::vector<float> dashes{9, 4};
  const std::vector<std::pair<double, double>> shapes{{1, 1}, {1, 6.0 / 7}, {1.4, 1}, {1, 1.3}};
  const std::vector<Edge> edges{{false, 0, Vek_line_style::Solid},
                                {true, 0, Vek_line_style::Solid},
                                {true, 1, Vek_line_style::Dashed},
                                {true, 6, Vek_line_style::Solid},
                                {true, 6, Vek_line_style::TwoColor}};
  for (const auto& [xScale, yScale] : shapes) {
    for (const test::Xy centre : cuttingCentres()) {
      for (const Vek_arc_fill_style fill :
           {Vek_arc_fill_style::Open, Vek_arc_fill_style::Pie, Vek_arc_fill_style::Chord}) {
        for (const vek::InteriorStyle interior :
             {vek::InteriorStyle::Solid, vek::InteriorStyle::Hollow}) {
          for (const Edge edge : edges) {
            VekLinePattern pattern(dashes);
            pattern.offset = 3;
            test::Stage2d small(kSmall, kSmall), large(kSmall + 2 * kShift, kSmall + 2 * kShift);
            for (const auto& [stage, shift] : {std::pair{&small, 0}, std::pair{&large, kShift}}) {
              stage->ctx.arcFillStyle = fill;
              stage->ctx.surfFrontAttr.interiorStyle = interior;
              stage->ctx.surfEdgeFlag = edge.on;
              stage->ctx.surfEdgeColor = test::kRed;
              stage->ctx.surfEdgeAltColor = test::kGreen;
              stage->ctx.surfEdgeWidth = edge.width;
              stage->ctx.surfEdgeStyle = edge.style;
              stage->ctx.surfEdgePattern = &pattern;
              stage->ctx.setModelTransform(vek::scale(xScale, yScale, 1) *
                                           vek::translate(centre.x + shift, centre.y + shift));
              // An open style stands for a circle.
              if (fill == Vek_arc_fill_style::Open) {
                const std::vector<Vek_circle_2d<float>> circle{{{}, 1, kRadius}};
                stage->ctx.multiCircle(vek::shapeList(circle));
              } else {
                const std::vector<Vek_arc_2d<float>> arc{{{}, 1, kRadius, 0.3f, 4.1f}};
                stage->ctx.multiArc(vek::shapeList(arc));
              }
            }
            EXPECT_EQ(differences(small, large, kShift), "")
                << "scale " << xScale << ' ' << yScale << " about " << centre << " fill "
                << int(fill) << " interior " << int(interior) << " edge " << edge.on << ' '
                << edge.width << ' ' << int(edge.style);
          }
        }
      }
    }
  }
}

// Solid open arcs too large to follow whole with points, of circles and ellipses along the axes,
// cut by the view at its top, thin and wide, show what a view that holds them whole shows.
TEST(PannedStroke, LargeSolidOpenArcsCutByTheViewKeepTheirPixels) {
  constexpr int kFar = 1420;
  constexpr float kRadius = 720;
  const std::vector<std::pair<double, double>> shapes{{1, 1}, {1.4, 1}, {1, 6.0 / 7}};
  const std::vector<std::pair<float, float>> extents{{0, float(2 * std::numbers::pi)},
                                                     {0.3f, 2.9f}};
  for (const auto& [xScale, yScale] : shapes) {
    // The lowest point of the curve lies in the view.
    for (const test::Xy lowest : {test::Xy{50, 30}, test::Xy{50.5, 39.75}}) {
      const test::Xy centre{lowest.x, lowest.y - kRadius * yScale};
      for (const auto& [from, to] : extents) {
        for (const float width : {0.0f, 1.0f, 21.0f}) {
          if (from == 0 && width > 0) continue;  // a whole ring is drawn on another road
          const std::vector<Vek_arc_2d<float>> arc{{{}, 0, kRadius, from, to}};
          test::Stage2d small(kSmall, kSmall), large(kSmall + 2 * kFar, kSmall + 2 * kFar);
          for (const auto& [stage, shift] : {std::pair{&small, 0}, std::pair{&large, kFar}}) {
            stage->ctx.line = {.width = width};
            stage->ctx.arcFillStyle = Vek_arc_fill_style::Open;
            stage->ctx.setModelTransform(vek::scale(xScale, yScale, 1) *
                                         vek::translate(centre.x + shift, centre.y + shift));
            stage->ctx.multiArc(vek::shapeList(arc));
          }
          EXPECT_TRUE(std::ranges::any_of(small.picture(), [](uint32_t p) { return p; }))
              << "scale " << xScale << ' ' << yScale << " about " << centre << " from " << from;
          EXPECT_EQ(differences(small, large, kFar), "")
              << "scale " << xScale << ' ' << yScale << " about " << centre << " from " << from
              << " to " << to << " width " << width;
        }
      }
    }
  }
}

// A wide line is drawn between its ends' pixels, and its inner points where they fall. One whose
// ends, and its exact centre line, lie just beyond its reach of a side while the line between the
// end pixels comes within it, along each side of the view, shows the part of its width that
// reaches in, as its pan does. The first two are lines found so, and the third passes through the
// corners of both views' reach; the seeded ones run along a side, around the edge of their reach,
// with round joins, which give the least reach.
TEST(PannedStroke, AWideLineJustBeyondItsReachShowsWhatItsPixelsReachIn) {
  constexpr int kPan = 256;
  struct Case {
    Vek_pt_f2d from, to;
    float width;
    Vek_line_cap cap;
  };
  std::vector<Case> cases{{{-2, 37}, {-0.875f, 142}, 3.5f, Vek_line_cap::Round},
                          {{50.375f, 101.625f}, {-9984, -16}, 3.5f, Vek_line_cap::Butt},
                          {{-1e8f, -1e8f}, {999936, 999936}, 3, Vek_line_cap::Butt}};
  test::Dice dice(7);
  for (int trial = 0; trial < 400; ++trial) {
    const float width = float(dice(2, 9)) + (dice(0, 1) ? 0.5f : 0);
    const float half = std::trunc(width) / 2;
    // Across: from a pixel inside the reach to one and a half beyond it, on eighths. Along: both
    // ends beyond the view's length, so that the line comes in only across its side.
    const auto across = [&] { return half - 0.5f + float(dice(0, 16)) / 8; };
    const float along0 = float(dice(-60, -12)), along1 = float(dice(kSmall + 12, 400));
    const float near0 = across(), near1 = across();
    Vek_pt_f2d a, b;
    switch (trial % 4) {
      case 0: a = {-near0, along0}, b = {-near1, along1}; break;
      case 1: a = {along0, -near0}, b = {along1, -near1}; break;
      case 2: a = {kSmall - 1 + near0, along0}, b = {kSmall - 1 + near1, along1}; break;
      default: a = {along0, kSmall - 1 + near0}, b = {along1, kSmall - 1 + near1}; break;
    }
    if (dice(0, 1)) std::swap(a, b);
    cases.push_back({a, b, width, Vek_line_cap(dice(0, 2))});
  }
  for (const Case& c : cases) {
    const Veki_stroke line{.width = c.width, .cap = c.cap, .join = Vek_line_join::Round};
    EXPECT_EQ(panningDifferences(line, std::vector<Vek_pt_f2d>{c.from, c.to}, vek::raster_op::kCopy,
                                 kPan),
              "")
        << c.from.x << ',' << c.from.y << " to " << c.to.x << ',' << c.to.y << " width " << c.width
        << " cap " << int(c.cap);
  }
}

}  // namespace
