// A wide 3D line, a fill or an annotation shape that the view cuts covers, inside the view, the
// pixels that it covers in a view four times as large that holds it whole, and leaves there the
// depths of the whole.
#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Stage.h"

namespace {

using Points = std::vector<Vek_pt_f3d>;

constexpr int kInner = 100, kMargin = 150, kOuter = kInner + 2 * kMargin;

// A raster kOuter pixels a side whose viewport starts `first` pixels in on both axes and spans
// `size` pixels, with a model unit a pixel and the model's origin at pixel (kMargin, kMargin)
// whatever the viewport.
std::unique_ptr<test::Stage3d> viewOf(int first, int size) {
  auto stage = std::make_unique<test::Stage3d>(kOuter, kOuter);
  stage->ctx.setDcViewport({first, first + size - 1, first, first + size - 1});
  const double low = first - kMargin, high = low + size - 1;
  stage->ctx.setVdcWindow({low, high, low, high, -1, 1}, vek::YAxis::Down);
  return stage;
}

struct Views {
  std::unique_ptr<test::Stage3d> cut = viewOf(kMargin, kInner), whole = viewOf(0, kOuter);

  template <class Draw>
  void draw(Draw&& draw) {
    for (test::Stage3d* stage : {cut.get(), whole.get()}) {
      stage->raster.clearDepth();
      draw(stage->ctx);
    }
  }

  // The pixels that the whole view lights where the cut view lies.
  int litInside() const {
    int lit = 0;
    for (int y = kMargin; y < kMargin + kInner; ++y) {
      for (int x = kMargin; x < kMargin + kInner; ++x) lit += whole->pixel(x, y) != 0;
    }
    return lit;
  }

  // The pixels of the cut view, its edges too, whose colour or depth differ from the whole view's.
  std::string differences() const {
    int differ = 0;
    std::ostringstream where;
    for (int y = kMargin; y < kMargin + kInner; ++y) {
      for (int x = kMargin; x < kMargin + kInner; ++x) {
        const uint32_t a = cut->pixel(x, y), b = whole->pixel(x, y);
        const uint32_t za = cut->raster.depth(x, y), zb = whole->raster.depth(x, y);
        if ((a == b && za == zb) || differ++ >= 4) continue;
        where << ' ' << x << ',' << y << ':' << a << '/' << b << " z " << za << '/' << zb;
      }
    }
    return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
  }
};

// Segments of slope ±1/2 between half pixels, under offsets of a period or more: the piece that the
// view cuts out of the first segment starts where the pattern stands there on the whole line.
TEST(WideCut, KeepsThePhaseOfAnOffsetBeyondThePeriod) {
  const Points points{{-10.5, 26.5, 0}, {93.5, -25.5, 0}, {95.5, -24.5, 0}, {251.5, 53.5, 0}};
  const std::vector<float> dashes{3, 3, 4, 7};
  for (const float offset : {17.0f, 18.0f, 20.0f, 40.0f}) {
    VekLinePattern pattern(dashes);
    pattern.offset = offset;
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.line = {.width = 9, .style = Vek_line_style::Dashed, .pattern = &pattern};
      ctx.polyline(vek::pointList(points));
    });
    EXPECT_EQ(views.differences(), "") << "offset " << offset;
  }
}

// An offset a period beyond another starts the line where that one does, and the pattern runs on
// across the joints alike.
TEST(WideCut, AnOffsetAPeriodLongerDrawsTheSameDashes) {
  const Points points{{-20, 30, 0}, {40, 30, 0}, {70, 60, 0}, {120, 60, 0}};
  const std::vector<float> dashes{3, 3, 4, 7};
  std::vector<uint32_t> pictures[2];
  for (int laps = 0; laps < 2; ++laps) {
    VekLinePattern pattern(dashes);
    pattern.offset = float(5 + 17 * laps);
    const auto stage = viewOf(0, kOuter);
    stage->ctx.line = {.width = 6, .style = Vek_line_style::Dashed, .pattern = &pattern};
    stage->ctx.polyline(vek::pointList(points));
    pictures[laps] = stage->picture();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

// How a line takes its colours: from the stroke, or from its points, each segment in its first
// point's colour or blended from one end to the other.
enum class Coloring { Stroke, PerSegment, Blended };

struct ColoredPoints {
  std::vector<Vek_pt_color_f3d> points;
  Coloring coloring = Coloring::Stroke;

  void drawIn(VekContext3d& ctx) const {
    if (coloring == Coloring::Stroke) {
      Points plain;
      for (const Vek_pt_color_f3d& p : points) plain.push_back({p.x, p.y, p.z});
      return ctx.polyline(vek::pointList(plain));
    }
    ctx.line.colorSelector = vek::StrokeColor::Vertex;
    ctx.line.colorInterp = coloring == Coloring::Blended;
    ctx.polyline(vek::pointList(points));
  }
};

// Lines along the axes, the diagonals and slopes of ±1/2 and ±2, between pixel centres or half
// pixels, put pixel centres exactly on their sides and on the ends of their dashes, where any
// difference in the arithmetic of the two views shows, the view's edge pixels included. The view
// leaves the whole line's colours and depths there too, moved nearer or farther alike.
TEST(WideCut, DecidesExactTiesAndLeavesColoursAndDepthsAsTheWholeLineDoes) {
  constexpr Vek_pt_i2d kSteps[] = {{1, 0}, {0, 1},  {1, 1}, {1, -1},
                                   {2, 1}, {2, -1}, {1, 2}, {1, -2}};
  constexpr float kWidths[] = {2, 3, 4, 6, 6.5, 9};
  constexpr int kTrials = 400;
  test::Dice dice(1789);
  for (int trial = 0; trial < 3 * kTrials; ++trial) {
    const std::vector<float> dashes{float(dice(1, 9)), float(dice(1, 9)), float(dice(1, 9)),
                                    float(dice(1, 9))};
    VekLinePattern pattern(dashes);
    pattern.offset = float(dice(0, 40));
    pattern.style = Vek_lpat_style(dice(0, 1));
    const Veki_stroke line{.width = kWidths[dice(0, 5)],
                           .style = Vek_line_style(dice(0, 2)),
                           .pattern = &pattern,
                           .cap = Vek_line_cap(dice(0, 2)),
                           .join = Vek_line_join(dice(0, 2)),
                           .miterLimit = float(dice(1, 10)),
                           .zOffsetMode = vek::ZOffset(dice(0, 2))};
    const float grid = dice(0, 1) ? 0.5f : 0;
    const auto color = [&] {
      return Vek_color{dice(0, 255) / 255.0f, dice(0, 255) / 255.0f, dice(0, 255) / 255.0f};
    };
    ColoredPoints line3d{
        {{dice(-40, 140) + grid, dice(-40, 140) + grid, dice(-60, 60) / 64.0f, color()}},
        Coloring(trial / kTrials)};
    std::vector<Vek_pt_color_f3d>& points = line3d.points;
    for (int n = dice(1, 3); n > 0; --n) {
      const Vek_pt_i2d step = kSteps[dice(0, 7)];
      // Some segments are long enough to be drawn in stretches.
      const int length = dice(1, trial % 4 ? 60 : 800) * (dice(0, 1) ? 1 : -1);
      // Every other line goes on off the ties, by eighths of a pixel, which both views map alike.
      const auto jitter = [&] { return trial % 2 ? dice(-24, 24) / 8.0f : 0.0f; };
      const Vek_pt_color_f3d& last = points.back();
      points.push_back({last.x + step.x * length + jitter(), last.y + step.y * length + jitter(),
                        dice(-60, 60) / 64.0f, color()});
    }
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.line = line;
      ctx.zBufferMode = true;
      line3d.drawIn(ctx);
    });
    std::ostringstream trialText;
    trialText << "trial " << trial << " colouring " << int(line3d.coloring) << " width "
              << line.width << " style " << int(line.style) << " depth offset "
              << int(line.zOffsetMode) << " cap " << int(line.cap) << " join " << int(line.join)
              << " limit " << line.miterLimit << " pattern " << int(pattern.style) << " offset "
              << pattern.offset << " dashes";
    for (float d : dashes) trialText << ' ' << d;
    trialText << " points";
    for (const Vek_pt_color_f3d& p : points) {
      trialText << ' ' << p.x << ',' << p.y << ',' << p.z << " (" << p.color.r << ' ' << p.color.g
                << ' ' << p.color.b << ')';
    }
    ASSERT_EQ(views.differences(), "") << trialText.str();
  }
}

}  // namespace
namespace {

// Where the view puts a model point on the device, depth included.
Vek_pt_d3d onDevice(test::Stage3d& stage, const Vek_pt_f3d& p) {
  const vek::Row q = vek::Row{p.x, p.y, p.z, 1} * stage.ctx.viewGroup.getDvmTrans()->matrix();
  return {q[0] / q[3], q[1] / q[3], q[2] / q[3]};
}

// The lit pixels of a view whose centres lie across the segment from a point of it, and whose
// depths are further than `tolerance` from that point's.
std::string depthsOffTheSegment(test::Stage3d& stage, int first, int size, const Points& ends) {
  const Vek_pt_d3d a = onDevice(stage, ends[0]), b = onDevice(stage, ends[1]);
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The corners' depths are floats, a unit apart out there; a triangle's depth steps are set up
  // from float differences, and stepped in fixed point across up to a few hundred pixels.
  constexpr double kUnits = 3, kShareOfTheStep = 1e-4;
  const double tolerance = kUnits + kShareOfTheStep * std::abs(b.z - a.z) / std::hypot(dx, dy);
  int off = 0;
  std::ostringstream where;
  where.precision(10);
  for (int y = first; y < first + size; ++y) {
    for (int x = first; x < first + size; ++x) {
      const double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
      if (stage.pixel(x, y) == 0 || t < 0 || t > 1) continue;
      const double ideal = a.z + t * (b.z - a.z), depth = stage.raster.depth(x, y);
      if (std::abs(depth - ideal) <= tolerance || off++ >= 4) continue;
      where << ' ' << x << ',' << y << ':' << depth << " for " << ideal;
    }
  }
  return off == 0 ? "" : std::to_string(off) + " off the segment:" + where.str();
}

// A wide segment leaves, beside each of its points, that point's depth, capped in any way, cut by
// the view or whole.
TEST(WideCut, LeavesTheDepthsOfItsSegment) {
  test::Dice dice(2203);
  for (int trial = 0; trial < 120; ++trial) {
    const std::vector<float> dashes{float(dice(2, 9)), float(dice(2, 9))};
    VekLinePattern pattern(dashes);
    const Veki_stroke line{.width = float(dice(2, 14)),
                           .style = Vek_line_style(dice(0, 2)),
                           .pattern = &pattern,
                           .cap = Vek_line_cap(dice(0, 2))};
    const auto near = [&] { return dice.between(-60, kInner + 60); };
    const Points ends{{near(), near(), dice.between(-0.9, 0.9)},
                      {near(), near(), dice.between(-0.9, 0.9)}};
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.line = line;
      ctx.zBufferMode = true;
      ctx.polyline(vek::pointList(ends));
    });
    const std::string off = depthsOffTheSegment(*views.cut, kMargin, kInner, ends) +
                            depthsOffTheSegment(*views.whole, 0, kOuter, ends);
    ASSERT_EQ(off, "") << "trial " << trial << " width " << line.width << " style "
                       << int(line.style) << " cap " << int(line.cap) << " ends " << ends[0].x
                       << ',' << ends[0].y << ',' << ends[0].z << ' ' << ends[1].x << ','
                       << ends[1].y << ',' << ends[1].z;
  }
}

}  // namespace
namespace {

// The wide edges of a fill are its sides as a wide closed line, so that the view leaves them as
// the whole fill draws them: the view's edge pixels, the joins at the corners that the view keeps,
// the caps where the outline starts and ends, and dashes that run on along the sides, the hidden
// parts included, or that are centred on each side.
TEST(WideCut, TheWideEdgesOfAClippedFillAreAsTheWholeFillDrawsThem) {
  const std::vector<float> dashes{5, 3, 2, 4};
  test::Dice dice(3301);
  for (int trial = 0; trial < 90; ++trial) {
    const auto near = [&] { return float(dice(-60, kInner + 60)) + 0.5f * float(dice(0, 1)); };
    const Points triangle{{near(), near(), 0}, {near(), near(), 0}, {near(), near(), 0}};
    const auto width = float(dice(2, 9));
    const Vek_line_join join = Vek_line_join(dice(0, 2));
    const Vek_line_cap cap = Vek_line_cap(dice(0, 2));
    // Solid, running or centred, a third each.
    const int patterning = trial % 3;
    VekLinePattern pattern(dashes);
    pattern.offset = float(dice(0, 20));
    if (patterning == 2) pattern.style = Vek_lpat_style::Centered;
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
      ctx.surfEdgeFlag = true;
      ctx.surfEdgeWidth = width;
      ctx.surfEdgeJoin = join;
      ctx.surfEdgeCap = cap;
      if (patterning != 0) {
        ctx.surfEdgeStyle = Vek_line_style::Dashed;
        ctx.surfEdgePattern = &pattern;
      }
      ctx.polygon(vek::pointList(triangle));
    });
    std::ostringstream trialText;
    trialText << "trial " << trial << " width " << width << " join " << int(join) << " cap "
              << int(cap) << " pattern " << patterning << " offset " << pattern.offset
              << " corners";
    for (const Vek_pt_f3d& p : triangle) trialText << ' ' << p.x << ',' << p.y;
    ASSERT_EQ(views.differences(), "") << trialText.str();
  }
}

// A fill that lies wholly beyond the view, beside a side or across a corner, draws no pixel of its
// interior there, but its edges reach into the view as they do on the whole fill: thin ones by the
// pixels that their points truncate to, wide ones by half their width. Polygons and triangle strips
// take different roads to the clip.
TEST(WideCut, TheEdgesOfAFillBeyondTheViewReachIntoIt) {
  struct Case {
    Points triangle;
    float width;
  };
  // The view spans 0 to 99 in model units.
  const Case cases[] = {
      {{{99.75, 10, 0}, {130, 50, 0}, {99.75, 90, 0}}, 1},  // less than a pixel beyond the right
      {{{100.5, 10, 0}, {130, 50, 0}, {100.5, 90, 0}}, 5},  // by half its width
      {{{20, -3, 0}, {80, -3.5, 0}, {50, -30, 0}}, 9},      // above the top
      {{{-1.5, 30, 0}, {-2, 70, 0}, {-40, 50, 0}}, 4},      // beyond the left
      {{{102, 80, 0}, {140, 140, 0}, {80, 102, 0}}, 1},     // across the corner
      {{{102, 80, 0}, {140, 140, 0}, {80, 102, 0}}, 7},     // the same, wide
  };
  for (const bool strip : {false, true}) {
    for (const auto& [triangle, width] : cases) {
      Views views;
      views.draw([&](VekContext3d& ctx) {
        ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
        ctx.surfEdgeFlag = true;
        ctx.surfEdgeWidth = width;
        strip ? ctx.triangleStrip(vek::pointList(triangle)) : ctx.polygon(vek::pointList(triangle));
      });
      std::ostringstream text;
      text << (strip ? "strip" : "polygon") << " width " << width << " corners";
      for (const Vek_pt_f3d& p : triangle) text << ' ' << p.x << ',' << p.y;
      EXPECT_GT(views.litInside(), 0) << text.str();
      EXPECT_EQ(views.differences(), "") << text.str();
    }
  }
}

}  // namespace

namespace {

// The roads a fill can take to the clip.
void fillBy(int road, VekContext3d& ctx, const Vek_pt_list& points) {
  switch (road) {
    case 0: return ctx.polygon(points);
    case 1: return ctx.multiSimplePolygon(vek::polygon_flag::kConvex, {&points, 1});
    case 2: return ctx.triangleStrip(points);
    default: return ctx.triangleList(vek::triangle_flag::kStar, points);
  }
}

// Triangles with corners on pixel centres and half pixels about the view's sides, its first and
// last rows and columns, some of them wholly beyond it or from far away, on every road, with thin
// or wide edges, solid, dashed running or centred, or in two colours: the view shows the edges as
// the whole fill does.
TEST(WideCut, TheEdgesOfFillsWithCornersOnTiesAtTheSidesAreAsTheWholeFillDrawsThem) {
  const std::vector<float> dashes{4, 2, 3, 5};
  test::Dice dice(4409);
  for (int trial = 0; trial < 400; ++trial) {
    const auto aboutASide = [&] {
      return float((dice(0, 1) ? 0 : kInner - 1) + dice(-16, 16) * 0.5);
    };
    const auto anywhere = [&] { return float(dice(-40, 2 * kInner + 40)) * 0.5f; };
    Points triangle;
    for (int n = 0; n < 3; ++n) {
      triangle.push_back(
          {dice(0, 2) ? aboutASide() : anywhere(), dice(0, 2) ? aboutASide() : anywhere(), 0});
    }
    const float width = dice(0, 1) ? 1 : float(dice(2, 9)) + 0.5f * float(dice(0, 1));
    const Vek_line_join join = Vek_line_join(dice(0, 2));
    const Vek_line_cap cap = Vek_line_cap(dice(0, 2));
    const Vek_line_style style = Vek_line_style(dice(0, 2));
    VekLinePattern pattern(dashes);
    pattern.offset = float(dice(0, 20));
    pattern.style = Vek_lpat_style(dice(0, 1));
    // Every seventh with a corner 2^20 to 2^30 pixels away, along a row or a column.
    if (trial % 7 == 6) {
      const float far = float(std::pow(2, dice(20, 30))) * (dice(0, 1) ? 1 : -1);
      (dice(0, 1) ? triangle[0].x : triangle[0].y) = far + 0.5f * float(dice(-2, 2));
    }
    const int road = trial % 4;
    // Every fifth in perspective, in front of the near plane.
    const bool inPerspective = trial % 5 == 4;
    if (inPerspective) {
      for (Vek_pt_f3d& p : triangle) {
        p = {dice.between(-1.2, 1.2), dice.between(-1.2, 1.2), dice.between(-1.5, 1.9)};
      }
    }
    Views views;
    views.draw([&](VekContext3d& ctx) {
      if (inPerspective) {
        ctx.setViewTransform(vek::translate(0, 0, -3) * vek::perspective(1.2, 1, 1, 10) *
                             vek::scale(60, 60, 1) * vek::translate(50, 50, 0));
      }
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
      ctx.surfEdgeFlag = true;
      ctx.surfEdgeWidth = width;
      ctx.surfEdgeJoin = join;
      ctx.surfEdgeCap = cap;
      ctx.surfEdgeStyle = style;
      ctx.surfEdgePattern = &pattern;
      ctx.surfEdgeAltColor = test::kGreen;
      fillBy(road, ctx, vek::pointList(triangle));
    });
    std::ostringstream trialText;
    trialText.precision(9);
    trialText << "trial " << trial << " road " << road << " perspective " << inPerspective
              << " width " << width << " join " << int(join) << " cap " << int(cap) << " style "
              << int(style) << " pattern " << int(pattern.style) << " offset " << pattern.offset
              << " corners";
    for (const Vek_pt_f3d& p : triangle) trialText << ' ' << p.x << ',' << p.y << ',' << p.z;
    ASSERT_EQ(views.differences(), "") << trialText.str();
  }
}

}  // namespace

namespace {

// A side of this triangle passes exactly through the centre of pixel (21, 38), where the fill's
// rule for pixels on a side decides. Cut at the view's top, the side goes on from a corner that the
// clip rounds to single precision, off the side by some 1e-6 pixels; the view must still decide
// that pixel as the whole fill does, on the whole side's own line.
TEST(WideCut, AFillCutByTheViewDecidesAPixelCentreOnItsSideAsTheWholeFill) {
  const Points triangle{{37.5, -15.5, 0}, {101.5, 6, 0}, {4.5, 91.5, 0}};
  Views views;
  views.draw([&](VekContext3d& ctx) {
    ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
    ctx.polygon(vek::pointList(triangle));
  });
  EXPECT_EQ(views.differences(), "");
}

// Solid triangles on every road, one side of each through a pixel centre in the view from a
// corner beyond one of the view's sides, each side in turn, to a corner in the view or beyond
// another: the view decides every pixel centre on a side as the whole fill does.
TEST(WideCut, FillsCutByEverySideOfTheViewDecidePixelCentresOnTheirSidesAsTheWholeFill) {
  test::Dice dice(1723);
  for (int trial = 0; trial < 240; ++trial) {
    const int beyond = trial % 4;  // left, right, top, bottom
    const Vek_pt_f3d centre{float(dice(2, kInner - 3)), float(dice(2, kInner - 3)), 0};
    // The far corner lies 1 to 60 pixels beyond its side, on a half or whole pixel.
    const float depth = dice(2, 120) / 2.0f, along = dice(-2 * kInner, 3 * kInner) / 2.0f;
    const float last = kInner - 1;
    const Vek_pt_f3d far = beyond == 0   ? Vek_pt_f3d{-0.5f - depth, along, 0}
                           : beyond == 1 ? Vek_pt_f3d{last + 0.5f + depth, along, 0}
                           : beyond == 2 ? Vek_pt_f3d{along, -0.5f - depth, 0}
                                         : Vek_pt_f3d{along, last + 0.5f + depth, 0};
    // The other end of the side lies on its line, a quarter to twice as far from the centre.
    const float reach = dice(1, 8) / 4.0f;
    const Vek_pt_f3d near{centre.x + (centre.x - far.x) * reach,
                          centre.y + (centre.y - far.y) * reach, 0};
    const Vek_pt_f3d third{dice(-40, 2 * kInner + 40) / 2.0f, dice(-40, 2 * kInner + 40) / 2.0f, 0};
    const Points triangle{far, near, third};
    const int road = dice(0, 3);
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
      fillBy(road, ctx, vek::pointList(triangle));
    });
    std::ostringstream trialText;
    trialText << "trial " << trial << " road " << road << " corners";
    for (const Vek_pt_f3d& p : triangle) trialText << ' ' << p.x << ',' << p.y;
    EXPECT_EQ(views.differences(), "") << trialText.str();
  }
}

// Sides near level, tens of thousands to millions of pixels long for a row or so of rise, through
// or beside a pixel centre in the view, cut by its left and right sides: a cut corner rounded to
// single precision moves by a millionth of a pixel in y, and the side's x on its rows by a tenth to
// several pixels; the view still decides those centres on the whole side's line.
TEST(WideCut, AFillCutAlongASideNearLevelDecidesItsPixelCentresAsTheWholeFill) {
  const Points triangles[] = {
      {{481289, 0, 0}, {-481125, 60, 0}, {88.5f, 114.5f, 0}},  // through (82, 30)
      {{2095952, 0, 0}, {-2095854, 88, 0}, {0, 88, 0}},        // through (49, 44)
      {{296729, 0, 0}, {-26923, 12, 0}, {5.5f, 35.5f, 0}},     // through (48, 11)
      {{-5869578, 0, 0}, {5869688, 108, 0}, {19.5f, 94, 0}},   // through (55, 54)
      {{5075477, 0, 0}, {-5075409, 16, 0}, {92.5f, 23, 0}},    // 1.6e-6 beside (35, 8)
  };
  for (const Points& triangle : triangles) {
    for (int road = 0; road < 4; ++road) {
      Views views;
      views.draw([&](VekContext3d& ctx) {
        ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
        fillBy(road, ctx, vek::pointList(triangle));
      });
      EXPECT_EQ(views.differences(), "") << "road " << road << " from " << triangle[0].x;
    }
  }
}

// Seeded triangles with a side near level, of slope 1/2^12 to 1/2^22, exactly through a pixel
// centre in the view, from a corner far beyond its left or right side to one in the view or far
// beyond the other side, on every road; the third corner anywhere about the view: the view decides
// every pixel centre as the whole fill does.
TEST(WideCut, FillsCutAlongSidesNearLevelDecidePixelCentresAsTheWholeFill) {
  test::Dice dice(3307);
  for (int trial = 0; trial < 200; ++trial) {
    const float cx = float(dice(2, kInner - 3)), cy = float(dice(2, kInner - 3));
    // The far corner lies `run` pixels to one side and `rise` rows above or below the centre, the
    // other a whole multiple of that, or a fraction of it, the other way.
    const int run = dice(1 << 12, 1 << 22) * (dice(0, 1) ? 1 : -1);
    const int rise = dice(1, 3) * (dice(0, 1) ? 1 : -1);
    const float reach = dice(0, 1) ? float(dice(1, 3)) : 1.0f / float(1 << dice(12, 20));
    const Vek_pt_f3d far{cx - float(run), cy - float(rise), 0};
    const Vek_pt_f3d near{cx + float(run) * reach, cy + float(rise) * reach, 0};
    const Vek_pt_f3d third{dice(-40, 2 * kInner + 40) / 2.0f, dice(-40, 2 * kInner + 40) / 2.0f, 0};
    const Points triangle{far, near, third};
    const int road = dice(0, 3);
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
      fillBy(road, ctx, vek::pointList(triangle));
    });
    std::ostringstream trialText;
    trialText.precision(9);
    trialText << "trial " << trial << " road " << road << " corners";
    for (const Vek_pt_f3d& p : triangle) trialText << ' ' << p.x << ',' << p.y;
    EXPECT_EQ(views.differences(), "") << trialText.str();
  }
}

// Seeded triangles with a side between two corners 2^24 to 2^31 pixels beyond opposite sides of
// the view, whole pixels across from each other, so that the side passes within a millionth of a
// pixel of centres on rows about the middle of its corners: no view holds that side whole, and the
// device corners are rounded off it by pixels, yet the view decides those centres as the larger
// view does, on every road.
TEST(WideCut, FillsCutAlongSidesFromBeyondTheWholePixelsDecidePixelCentresAsTheLargerView) {
  test::Dice dice(5113);
  for (int trial = 0; trial < 200; ++trial) {
    const float far = float(std::pow(2, dice(24, 31))), middle = float(dice(0, kInner / 2) * 2);
    Vek_pt_f3d from{float(dice(0, kInner - 1)), middle - far, 0};
    Vek_pt_f3d to{float(dice(0, kInner - 1)), middle + far, 0};
    Vek_pt_f3d third{dice(-40, 2 * kInner + 40) / 2.0f, dice(-40, 2 * kInner + 40) / 2.0f, 0};
    if (trial % 2) {
      for (Vek_pt_f3d* p : {&from, &to, &third}) std::swap(p->x, p->y);
    }
    const Points triangle{from, to, third};
    const int road = dice(0, 3);
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
      fillBy(road, ctx, vek::pointList(triangle));
    });
    std::ostringstream trialText;
    trialText.precision(10);
    trialText << "trial " << trial << " road " << road << " corners";
    for (const Vek_pt_f3d& p : triangle) trialText << ' ' << p.x << ',' << p.y;
    EXPECT_EQ(views.differences(), "") << trialText.str();
  }
}

// Fills with two corners some 10^8 pixels out along a slant, with thin edges: the device corners
// that the transforms of the two views give so far out differ by pixels, and each view drew the
// edges through its own; the view lights the edges as the whole fill does.
TEST(WideCut, TheEdgesOfAFillWithCornersFarOutAreAsTheWholeFillDrawsThem) {
  const Points triangles[] = {
      {{3758096384.0f, -3221225472.0f, 0}, {-58720252, 50331728, 0}, {84, 109, 0}},
      {{-100663216, 234881056, 0}, {50331732, -117440480, 0}, {90, 5.5f, 0}},
  };
  for (const Points& triangle : triangles) {
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
      ctx.surfEdgeFlag = true;
      ctx.surfEdgeAltColor = test::kGreen;
      ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(triangle));
    });
    EXPECT_EQ(views.differences(), "") << "from " << triangle[0].x;
  }
}

}  // namespace

namespace {

// Fills that the near plane cuts, in perspective, on every road, with wide edges in every cap,
// solid and dashed: the side that the plane makes is none of the fill's edges and draws nothing,
// so that the edges on either side of it end there with their caps, and the running pattern
// starts afresh after it. The first triangle has a corner behind the eye, the second one between
// the near plane and the eye; drawn as if their edges met across that side, the larger view lit a
// one-pixel line along it, and a wide join's wedge beside it, that the cut view left unlit.
TEST(WideCut, TheWideEdgesOfAFillThatTheNearPlaneCutsAreAsTheWholeFillDrawsThem) {
  const Points behindTheEye{{1.0133698f, 0.832880378f, 0.364797592f},
                            {-0.871298194f, -0.264857471f, 1.17525101f},
                            {-0.96081847f, -0.676597595f, 3.81848717f}};
  const Points beforeTheEye{{1.12459254f, -0.139448553f, 0.462425619f},
                            {-0.706219494f, 0.337307751f, 2.58376837f},
                            {-0.767557502f, 0.355117023f, -0.826708198f}};
  const std::vector<float> dashes{4, 2, 3, 5};
  for (const auto& [triangle, width] :
       {std::pair{behindTheEye, 2.0f}, {behindTheEye, 5.0f}, {beforeTheEye, 8.5f}}) {
    for (int road = 0; road < 4; ++road) {
      for (const Vek_line_cap cap :
           {Vek_line_cap::Butt, Vek_line_cap::Round, Vek_line_cap::Projecting}) {
        for (const Vek_line_style style : {Vek_line_style::Solid, Vek_line_style::Dashed}) {
          VekLinePattern pattern(dashes);
          pattern.offset = 3;
          Views views;
          views.draw([&](VekContext3d& ctx) {
            ctx.setViewTransform(vek::translate(0, 0, -3) * vek::perspective(1.2, 1, 1, 10) *
                                 vek::scale(60, 60, 1) * vek::translate(50, 50, 0));
            ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
            ctx.surfEdgeFlag = true;
            ctx.surfEdgeWidth = width;
            ctx.surfEdgeJoin = Vek_line_join::Bevel;
            ctx.surfEdgeCap = cap;
            ctx.surfEdgeStyle = style;
            ctx.surfEdgePattern = &pattern;
            fillBy(road, ctx, vek::pointList(triangle));
          });
          EXPECT_EQ(views.differences(), "") << "width " << width << " road " << road << " cap "
                                             << int(cap) << " style " << int(style);
        }
      }
    }
  }
}

}  // namespace

namespace {

// Triangles wholly beyond the view, less than a pixel beyond its last row or its first, whose
// edges reach into it, sent as a convex set, which transforms a batch of polygons at a time: each
// goes on to the clip alone, so that its edges show in the view as on the whole fill.
TEST(WideCut, TheEdgesOfAConvexSetBeyondTheViewReachIntoIt) {
  struct Case {
    Points triangle;
    float width;
  };
  const Case cases[] = {
      {{{104.5, 102.5, 0}, {106.5, 106.5, 0}, {86.5, 99.5, 0}}, 1},
      {{{5, 107, 0}, {96.5, 100.5, 0}, {104.5, 106, 0}}, 9.5},
      {{{-5, -7.5, 0}, {90.5, -0.5, 0}, {-4, -7.5, 0}}, 3.5},
  };
  for (const auto& [triangle, width] : cases) {
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
      ctx.surfEdgeFlag = true;
      ctx.surfEdgeWidth = width;
      fillBy(1, ctx, vek::pointList(triangle));
    });
    EXPECT_GT(views.litInside(), 0) << "width " << width;
    EXPECT_EQ(views.differences(), "") << "width " << width;
  }
}

}  // namespace

namespace {

// The thin edges of a fill with a corner behind the eye light the pixels of its sides drawn each
// as a line alone, the ends at the near plane included, where the side that the plane makes
// stands between them.
TEST(WideCut, TheThinEdgesOfAFillThatTheNearPlaneCutsEndAtIt) {
  const Points triangle{{1.0133698f, 0.832880378f, 0.364797592f},
                        {-0.871298194f, -0.264857471f, 1.17525101f},
                        {-0.96081847f, -0.676597595f, 3.81848717f}};
  const auto inPerspective = [](VekContext3d& ctx) {
    ctx.setViewTransform(vek::translate(0, 0, -3) * vek::perspective(1.2, 1, 1, 10) *
                         vek::scale(60, 60, 1) * vek::translate(50, 50, 0));
  };
  const std::unique_ptr<test::Stage3d> fill = viewOf(0, kOuter), sides = viewOf(0, kOuter);
  inPerspective(fill->ctx);
  fill->ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
  fill->ctx.surfEdgeFlag = true;
  fill->ctx.polygon(vek::pointList(triangle));
  inPerspective(sides->ctx);
  for (size_t i = 0; i < triangle.size(); ++i) {
    sides->ctx.polyline(vek::pointList(Points{triangle[i], triangle[(i + 1) % 3]}));
  }
  int differ = 0;
  for (int y = 0; y < kOuter; ++y) {
    for (int x = 0; x < kOuter; ++x)
      differ += (fill->pixel(x, y) != 0) != (sides->pixel(x, y) != 0);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace

namespace {

// Annotation rectangles wholly beyond the view, beside a side or across a corner, filled, with
// edges: their edges reach into the view as those of the whole rectangle do, thin ones by the
// pixels that their points truncate to, wide ones by half their width.
TEST(WideCut, TheEdgesOfAnAnnotationRectangleBeyondTheViewReachIntoIt) {
  struct Case {
    Vek_rect_annot<float> rectangle;
    float width;
  };
  constexpr uint32_t kEdge = vek::vertex_flag::kEdge;
  const Case cases[] = {
      {{{99.75f, 10, 0}, kEdge, 30, 80}, 1},      // less than a pixel beyond the right
      {{{100.5f, 10, 0}, kEdge, 30, 80}, 5},      // by half its width
      {{{20, -30, 0}, kEdge, 60, 27}, 9},         // above the top
      {{{-41.5f, 30, 0}, kEdge, 40, 40}, 4},      // beyond the left
      {{{99.75f, 99.75f, 0}, kEdge, 40, 40}, 1},  // across the corner
  };
  for (const auto& [rectangle, width] : cases) {
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
      ctx.surfEdgeFlag = true;
      ctx.surfEdgeWidth = width;
      ctx.multiRectangle(vek::shapeList(std::vector{rectangle}));
    });
    std::ostringstream text;
    text << "width " << width << " corner " << rectangle.corner.x << ',' << rectangle.corner.y;
    EXPECT_GT(views.litInside(), 0) << text.str();
    EXPECT_EQ(views.differences(), "") << text.str();
  }
}

// Open annotation arcs of radii beyond 2^24 pixels, whose ends and chords' points lie as far from
// the view, and which pass through it: their running patterns, thin and wide, carried along the
// chords from the arc's start, stand in the view where they stand on the whole arc.
TEST(WideCut, AnAnnotationArcFromBeyondTheWholePixelsKeepsItsDashesInTheView) {
  test::Dice dice(2417);
  const std::vector<float> dashes{5, 3, 2, 6};
  // A corner of the arc lies on the circle at the view's middle; the chords either side keep
  // within a pixel of the circle there.
  constexpr int kSteps = 600;
  const double step = static_cast<float>(2 * std::numbers::pi / (kSteps - 1));
  for (int trial = 0; trial < 24; ++trial) {
    const double radius = std::ldexp(1.0, 24 + trial % 4) * (1 + dice(0, 99) / 100.0);
    const double bearing = dice(0, kSteps - 2) * step;
    const double through = radius + dice(-30, 30);
    const Vek_pt_f3d centre{float(kInner / 2 - through * std::cos(bearing)),
                            float(kInner / 2 - through * std::sin(bearing)), 0};
    const float start = float(bearing - 0.4), stop = float(bearing + 0.3);
    const std::vector<Vek_arc_annot<float>> arcs{{centre, 0, float(radius), start, stop}};
    VekLinePattern pattern(dashes);
    pattern.offset = float(dice(0, 15));
    const float width = trial / 4 % 2 ? 1.0f : 5.0f;
    Views views;
    views.draw([&](VekContext3d& ctx) {
      ctx.line = {.width = width, .style = Vek_line_style::Dashed, .pattern = &pattern};
      ctx.curveMinSteps = ctx.curveMaxSteps = kSteps;
      ctx.multiArc(vek::shapeList(arcs));
    });
    EXPECT_GT(views.litInside(), 0) << "trial " << trial;
    EXPECT_EQ(views.differences(), "") << "trial " << trial << " radius " << radius << " bearing "
                                       << bearing << " width " << width;
  }
}

}  // namespace
