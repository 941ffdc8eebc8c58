/*
 * Outlines arcs with various widths, caps, joins, dash patterns, closing lines and clips, and
 * examines the pixel counts that an ArcStage keeps. A picture is held against a depth function,
 * positive inside the expected shape and negative outside, or against a second drawing that has to
 * match it pixel by pixel. Closing lines of thin pens are caught as vectors at the device table
 * instead. Random cases come from generators with fixed seeds, so a failing round can be repeated,
 * but adding or reordering draws changes the cases after it.
 */
#include <gmock/gmock.h>

#include <random>

#include "tests/raster2d/ArcStage.h"
#include "tests/support/Recorder.h"
#include "tests/support/StateCheck.h"

namespace test {
namespace {

using Fill = Vek_arc_fill_style;
using Cap = Vek_line_cap;
using Join = Vek_line_join;
using Style = Vek_line_style;

// The size of an arc's box and its line width. The tests put the box at (8, 8) on a stage 16
// larger, which leaves room for half of the widest line, 14 / 2 = 7.
struct Ring {
  int32_t width, height, lineWidth;
};

TEST(WideEllipse, IsTheBandAroundTheEllipseWithEachPixelOnce) {
  // Includes lines so wide that no hole is left: at size 6 and width 12, the centre is 3 from the
  // curve and the band reaches 6.
  const Ring rings[] = {{10, 10, 4}, {30, 30, 1},  {30, 30, 7}, {6, 6, 12},   {40, 20, 1},
                        {40, 20, 6}, {20, 40, 6},  {60, 2, 1},  {60, 2, 8},   {2, 60, 5},
                        {50, 8, 4},  {10, 50, 10}, {30, 28, 9}, {40, 12, 14}, {31, 31, 4},
                        {41, 18, 6}, {18, 41, 3}};
  for (const auto [w, h, lineWidth] : rings) {
    const Veki_arc arc{8, 8, w, h, 0, kFullTurn};
    ArcStage stage(w + 16, h + 16);
    stage.outline({arc}, {.width = float(lineWidth)});
    EXPECT_TRUE(
        stage.covers(0.05, [&, l = lineWidth](Xy p) { return roundBandDepth(exact(arc), l, p); }))
        << describe(arc) << " line " << lineWidth;
    // Covering the right pixels is not enough: where parts of the ring overlap, the count would be
    // 2.
    EXPECT_EQ(std::ranges::max(stage.writes.all()), 1);
  }
}

TEST(WideEllipse, TiesGoToTheTopOfTheRingAndTheBottomOfTheHole) {
  ArcStage stage(16, 16);
  stage.outline({{2, 2, 10, 10, 0, kFullTurn}}, {.width = 4});
  std::vector<int64_t> rows;
  for (int32_t y = 0; y < 15; ++y) {
    rows.push_back(std::ranges::count(stage.writes.within({0, 15, y, y}), 1));
  }
  // The centre is (7, 7) and the radii are 7 and 3. The ring touches rows 0 and 14 in one pixel
  // each, and takes the upper one only. The hole touches rows 4 and 10 likewise: row 4 has 13
  // pixels less one for the hole, row 10 keeps all 13.
  EXPECT_THAT(rows, testing::ElementsAre(1, 7, 9, 11, 12, 8, 8, 8, 8, 8, 13, 11, 9, 7, 0));
}

TEST(WideEllipse, LooksTheSameCachedEvictedOrAfterAHugeNamesake) {
  ArcStage stage;
  const auto draw = [&](int32_t width, float lineWidth) {
    stage.writes.reset();
    stage.outline({{4, 4, width, 22, 0, kFullTurn}}, {.width = lineWidth});
    return stage.writes.all();
  };
  // Agrees with width 3 in the low 16 bits, as 65536 + 14 below does with 14. A lookup that cut
  // its key to 16 bits would confuse them with the rings drawn afterwards.
  draw(14, 65536 + 3);
  EXPECT_EQ(stage.writes.total(), 64 * 64);
  draw(65536 + 14, 3);
  std::vector<std::vector<int>> first;
  for (int32_t width = 14; width < 44; ++width) first.push_back(draw(width, 3));
  // Going backwards meets the latest sizes first and the oldest last, so both recently and long
  // ago drawn rings are asked for again.
  for (int32_t width = 43; width >= 14; --width) {
    EXPECT_TRUE(draw(width, 3) == first[size_t(width - 14)]) << width;
  }
  // The loop above ended with width 14, which is the picture still on the stage.
  EXPECT_TRUE(stage.covers(0.05, [](Xy p) {
    return roundBandDepth(exact({4, 4, 14, 22, 0, kFullTurn}), 3, p);
  }));
}

// A third of the angles are rounded down to a multiple of 45 degrees, 100 becoming 90. Extents run
// from 45 to just under 315 degrees in either direction, so no arc is empty or whole.
Veki_arc someArc(std::mt19937& random, int32_t width, int32_t height) {
  const auto angle = [&](uint32_t range) {
    const auto any = static_cast<int32_t>(random() % range);
    return random() % 3 ? any : any - any % degrees(45);
  };
  const int32_t start = angle(2 * kFullTurn) - kFullTurn,
                extent = degrees(45) + angle(degrees(270));
  return {8, 8, width, height, start, random() % 2 ? extent : -extent};
}

TEST(WideArc, IsTheBandBetweenTheNormalsAtItsEnds) {
  std::mt19937 random(3);
  const Ring rings[] = {{30, 30, 0}, {31, 31, 5}, {30, 30, 6}, {40, 24, 1},
                        {41, 27, 8}, {24, 41, 5}, {30, 33, 12}};
  for (const auto [w, h, lineWidth] : rings) {
    for (int round = 0; round < 8; ++round) {
      const Veki_arc arc = someArc(random, w, h);
      ArcStage stage(w + 16, h + 16);
      stage.outline({arc}, {.width = float(lineWidth)});
      // A line of width 0 is expected to look like one of width 1.
      EXPECT_TRUE(stage.covers(
          0.25, [&, l = std::max(lineWidth, 1)](Xy p) { return bandDepth(exact(arc), l, p); }))
          << describe(arc) << " line " << lineWidth;
      EXPECT_EQ(std::ranges::max(stage.writes.all()), 1) << describe(arc);
    }
  }
}

// Where the inner edge folds, single pixels may be missing.
TEST(WideArc, OfAFlatEllipseStaysInItsBandAndFillsIt) {
  const Ring rings[] = {{60, 2, 1}, {60, 2, 6}, {2, 60, 3}, {50, 8, 11}, {9, 50, 12}, {6, 6, 14}};
  for (const auto [w, h, lineWidth] : rings) {
    const Veki_arc first{8, 8, w, h, degrees(20), degrees(170)};
    // 170 + 190 degrees make a full turn, so the two arcs join at both ends and are measured
    // against the whole ellipse.
    const Veki_arc rest{8, 8, w, h, degrees(190), degrees(190)};
    const ExactArc whole = exact({8, 8, w, h, 0, kFullTurn});
    ArcStage stage(w + 16, h + 16);
    stage.outline({first, rest}, {.width = float(lineWidth)});
    int missing = 0;
    EXPECT_TRUE(stage.covers(0.25, [&, l = lineWidth](Xy p) {
      const double depth = roundBandDepth(whole, l, p);
      missing += depth > 0.25 && stage.writes.at(int(p.x), int(p.y)) == 0;
      // Caps the depth at 0, so covers() objects to pixels outside the band but demands none
      // inside. The gaps are counted separately and limited below.
      return std::min(depth, 0.0);
    })) << describe(first);
    EXPECT_LE(missing, 2) << describe(first) << " line " << lineWidth;
  }
}

// Positive inside the square half of a projecting cap.
double projectionDepth(Xy end, Xy outward, double width, Xy p) {
  // The direction must have length 1 for these to be distances. The + 1 lets the square reach one
  // pixel back into the band, so that no seam opens between them. For width 8, a point 2 ahead and
  // 3 aside gets min(3, 2, 1) = 1.
  const double along = dot(p - end, outward), across = dot(p - end, {outward.y, -outward.x});
  return std::min({along + 1, width / 2 - along, width / 2 - std::abs(across)});
}

TEST(WideArc, CapsAreHalfDiscsOrHalfSquares) {
  std::mt19937 random(4);
  // Boxes without height or width, whose arcs collapse to straight strokes. The angles are chosen
  // so that none doubles back: from 30 to 130 degrees, x falls steadily from 0.87 to -0.64 of the
  // half width.
  std::vector<Veki_arc> arcs{{8, 8, 30, 0, degrees(30), degrees(100)},
                             {8, 8, 0, 30, degrees(-50), degrees(100)},
                             {8, 8, 0, 30, degrees(50), degrees(-100)}};
  for (int round = 0; round < 12; ++round) arcs.push_back(someArc(random, 34 + round % 3, 31));
  float width = 4;
  for (const Veki_arc& arc : arcs) {
    const ExactArc curve = exact(arc);
    // Runs through 5, 6, 7, 8, 9, 4 and round again.
    width = width == 9 ? 4 : width + 1;
    ArcStage round(54, 48), square(54, 48);
    round.outline({arc}, {.width = width, .cap = Cap::Round});
    square.outline({arc}, {.width = width, .cap = Cap::Projecting});
    EXPECT_TRUE(round.covers(0.6, [&](Xy p) { return roundBandDepth(curve, width, p); }))
        << describe(arc);
    EXPECT_TRUE(square.covers(0.6, [&](Xy p) {
      // The largest depth gives the union of the band and the two squares. At the start the
      // tangent points into the arc and is turned round to point outward.
      return std::max(
          {bandDepth(curve, width, p),
           projectionDepth(curve.at(curve.to), curve.tangent(curve.to), width, p),
           projectionDepth(curve.at(curve.from), curve.tangent(curve.from) * -1, width, p)});
    })) << describe(arc);
  }
}

TEST(WideArc, WithoutExtentHasItsCapAtItsPoint) {
  for (const int32_t angle : {0, 30, 90, 270, 360}) {
    const Veki_arc arc{8, 8, 40, 30, degrees(angle), 0};
    ArcStage stage;
    stage.outline({arc}, {.width = 10, .cap = Cap::Round});
    const ExactArc curve = exact(arc);
    EXPECT_TRUE(stage.covers(0.6, [&](Xy p) {
      const Xy d = p - curve.at(curve.to);
      // A disc of radius 5 cut by the line across the arc: just the half ahead of the tangent is
      // expected, not a full dot.
      return std::min(5 - d.length(), dot(d, curve.tangent(curve.to)));
    })) << angle;
  }
}

// Two quarter circles meet at (30, 30) at a right angle, one arriving upward and one leaving to the
// right, so the wedge between them is the square up and to the left.
TEST(WideArc, JoinsFillTheWedgeBetweenTwoArcs) {
  // Its centre is (50, 30): it starts at the bottom, (50, 50), and ends at the left, (30, 30). The
  // other arc has its centre at (30, 10) and starts at its bottom, the same point.
  const Veki_arc arriving{30, 10, 40, 40, degrees(270), degrees(-90)};
  const Veki_arc leaving{10, -10, 40, 40, degrees(270), degrees(90)};
  // Here d is the distance left and up from the corner, and 8 is half the line width. At (2, 2)
  // the depths are 6 for the miter, 5.17 for the round join and 2.83 for the bevel.
  const std::pair<Join, double (*)(Xy)> joins[] = {
      {Join::Miter, [](Xy d) { return 8 - std::max(d.x, d.y); }},
      {Join::Round, [](Xy d) { return 8 - d.length(); }},
      {Join::Bevel, [](Xy d) { return (8 - d.x - d.y) / std::sqrt(2); }}};
  for (const auto& [join, wedgeDepth] : joins) {
    // In the second order the arcs meet only where the end of the batch runs on into its
    // beginning.
    for (const auto& arcs : {std::vector{arriving, leaving}, std::vector{leaving, arriving}}) {
      ArcStage stage;
      stage.outline(arcs, {.width = 16, .join = join});
      EXPECT_TRUE(stage.covers(0.6, [&, depth = wedgeDepth](Xy p) {
        // Elsewhere 0 makes no demand, since the arcs themselves are painted there.
        return p.x < 30 && p.y < 30 ? depth(Xy{30, 30} - p) : 0;
      })) << int(join);
    }
  }
}

TEST(DashedArc, FollowsItsPatternAlongTheCurve) {
  const float lengths[] = {14, 6, 3};  // comes round as its own negative
  VekLinePattern pattern(lengths);
  // A thousand whole periods of 46 and then 16, so the arc starts 2 into the first gap.
  pattern.offset = 46 * 1000 + 16;
  for (const int32_t extent : {300, -300}) {
    const Veki_arc arc{4, 4, 56, 56, degrees(40), degrees(extent)};
    const Veki_stroke pen{.color = kRed, .color2 = kBlue, .width = 4, .pattern = &pattern};
    ArcStage solid, dashed, twoColors;
    for (auto [stage, style] : {std::pair{&solid, Style::Solid},
                                {&dashed, Style::Dashed},
                                {&twoColors, Style::TwoColor}}) {
      Veki_stroke styled = pen;
      styled.style = style;
      stage->outline({arc}, styled);
    }
    EXPECT_TRUE(twoColors.writes.all() == solid.writes.all());
    EXPECT_TRUE(dashed.covers(0.2, [&](Xy p) {
      const int x = int(p.x), y = int(p.y);
      EXPECT_EQ(dashed.writes.at(x, y) > 0, twoColors.pixel(x, y) == vek::packPixel(kRed));
      if (solid.writes.at(x, y) == 0) return -1.0;
      // The angle covered since the start at 40 degrees, about the centre (32, 32). The integer
      // quotient is 1 or -1 and turns the sense round for the clockwise arc.
      const double turned = (std::atan2(32 - p.y, p.x - 32) - 40 * kPi / 180) * (extent / 300);
      // Arc length on radius 28, wrapped to the period. Adding 4 pi keeps fmod's argument
      // positive, and 0.01 keeps pixels just before the start from jumping to the far end; 28 *
      // 0.01 = 0.28 takes that back.
      const double s = std::fmod(16 + 28 * std::fmod(turned + 4 * kPi + 0.01, 2 * kPi) - 0.28, 46);
      const auto within = [s](double from, double to) { return std::min(s - from, to - s); };
      // With three lengths, dashes and gaps swap after 23, which gives dashes at 0 to 14, 20 to 23
      // and 37 to 43. The last term is the distance to the dash that opens the next period.
      return std::max({within(0, 14), within(20, 23), within(37, 43), s - 46});
    })) << extent;
  }
}

TEST(DashedArc, IsSolidWithoutAUsablePatternAndEndsWithEmptyDashes) {
  const Veki_arc arc{8, 8, 40, 30, 0, degrees(200)};
  ArcStage solid;
  solid.outline({arc}, {.width = 3});
  const float tiny[] = {0.9f, 0.9f}, dots[] = {0, 9};
  VekLinePattern empty, allTiny(tiny), dotted(dots);
  for (VekLinePattern* pattern : {static_cast<VekLinePattern*>(nullptr), &empty, &allTiny}) {
    ArcStage stage;
    stage.outline({arc}, {.width = 3, .style = Style::Dashed, .pattern = pattern});
    EXPECT_TRUE(stage.writes.all() == solid.writes.all());
  }
  ArcStage stage;
  stage.outline({arc}, {.width = 3, .style = Style::Dashed, .pattern = &dotted, .cap = Cap::Round});
  // The arc is about 61 long, so dots fall at 0, 9 and so on up to 54. That makes seven discs of
  // radius 1.5.
  EXPECT_NEAR(double(stage.writes.total()), 7 * kPi * 1.5 * 1.5, 15);
}

TEST(DashedArc, GivesACapTheColourOfItsDash) {
  const float lengths[] = {5, 100};
  VekLinePattern pattern(lengths);
  ArcStage stage;
  stage.outline({{10, 10, 40, 40, 0, degrees(180)}},
                {kRed, kBlue, 8, Style::TwoColor, &pattern, Cap::Round});
  // Both pixels lie 2 below an end of the arc, so inside its cap. The arc is about 63 long: it
  // starts in the dash and ends in the gap, which lasts from 5 to 105.
  EXPECT_EQ(stage.pixel(50, 32), vek::packPixel(kRed));
  EXPECT_EQ(stage.pixel(10, 32), vek::packPixel(kBlue));
}

TEST(ClosedArc, GetsItsClosingLinesOnceUnlessItIsWhole) {
  const float lengths[] = {4, 1000};
  VekLinePattern endsInGap(lengths), allGap(lengths);
  // Starts beyond the dash of 4, so the arc itself lies wholly in the gap; its closing lines are
  // still sent.
  allGap.offset = 10;
  using Vector = std::array<int32_t, 4>;
  // Width 0 sends the radii as one path, start to centre to end. The other pies send centre to
  // start first and then end to centre.
  const Vector toStart{30, 30, 30, 50}, fromEnd{30, 10, 30, 30};
  const struct {
    Veki_stroke pen;
    Fill fill;
    int32_t extent;
    std::vector<Vector> vectors;
  } cases[] = {
      {{.width = 0}, Fill::Pie, 180, {{30, 50, 30, 30}, {30, 30, 30, 10}}},
      {{.width = 0}, Fill::Chord, 180, {{30, 10, 30, 50}}},
      {{.width = 0}, Fill::Pie, -360, {}},
      {{.width = 1}, Fill::Pie, 180, {toStart, fromEnd}},
      {{.style = Style::Dashed, .pattern = &endsInGap}, Fill::Pie, 180, {toStart, fromEnd}},
      {{.style = Style::Dashed, .pattern = &allGap}, Fill::Pie, 180, {toStart, fromEnd}},
      {{.style = Style::TwoColor, .pattern = &endsInGap}, Fill::Chord, 180, {{30, 10, 30, 50}}},
      {{.style = Style::Dashed, .pattern = &endsInGap}, Fill::Pie, -360, {}},
  };
  for (const auto& c : cases) {
    ArcStage stage;
    std::vector<Vector> sent;
    Watched vectors(stage.table().li3Vector, [&](const Veki_vector_2d* v, auto) {
      // The pattern carries on: half the circle, and then one radius.
      if (c.pen.pattern) {
        // Half the circle is 20 pi, about 62.8, and a radius 20. With offset 10 the two lines
        // start at about 72 and 92. This runs before push_back, so size() is still 0 for the
        // first.
        EXPECT_NEAR(v->dashOffset, c.pen.pattern->offset + 62 + 20.0 * sent.size(), 1);
      }
      sent.push_back({v->from->x, v->from->y, v->to->x, v->to->y});
    });
    stage.outline({{10, 10, 40, 40, degrees(270), degrees(c.extent)}}, c.pen, c.fill);
    EXPECT_EQ(sent, c.vectors) << &c - cases;
  }

  ArcStage stage;
  stage.outline({{10, 10, 40, 40, 0, degrees(180)}}, {.width = 4}, Fill::Chord);
  // The chord lies on y = 30 and is 4 wide, so it fills rows 28 to 31. The columns stay clear of
  // the ends, where it meets the arc.
  EXPECT_THAT(stage.writes.within({14, 46, 28, 31}), testing::Each(1));
  EXPECT_THAT(stage.writes.within({14, 46, 32, 40}), testing::Each(0));
}

// The pen points to the pattern inside the same object, so a copy would still refer to the pattern
// of the original. Use it where it was built.
struct RandomOutline {
  explicit RandomOutline(std::mt19937& random) {
    const auto below = [&](uint32_t limit) { return static_cast<int32_t>(random() % limit); };
    for (float& length : lengths) length = float(below(12));
    pattern = VekLinePattern(std::span(lengths, size_t(1 + below(3))));
    pattern.offset = float(below(30));
    pen = {kRed,     kBlue,         float(2 + below(14)), Style(below(3)),
           &pattern, Cap(below(3)), Join(below(4))};
    fill = Fill(below(3));
    Veki_arc arc{below(24), below(24), below(40), below(40), below(8) * degrees(45)};
    for (int count = 1 + below(4); count > 0; --count) {
      // Half of the extents are quarter turns from -360 to 360 degrees, which brings in empty and
      // whole arcs.
      arc.angle2 = below(2) ? (below(9) - 4) * degrees(90) : below(2 * kFullTurn) - kFullTurn;
      arcs.push_back(arc);
      // Two times in three the next arc starts where this one ends, so that they join; otherwise
      // there is usually a gap.
      arc.angle1 += below(3) ? arc.angle2 : below(kFullTurn);
    }
  }

  float lengths[3];
  VekLinePattern pattern;
  Veki_stroke pen;
  Fill fill;
  std::vector<Veki_arc> arcs;
};

TEST(WideArc, UnderAClipRectangleIsThePictureCutToIt) {
  const Vek_bounds_i2d clip{17, 41, 21, 37};
  std::mt19937 random(5);
  for (int round = 0; round < 600; ++round) {
    const RandomOutline outline(random);
    ArcStage whole, clipped;
    clipped.ctx.setDcViewport(clip);
    Watched batches(whole.table().li3MultiSpan, [](const Veki_span_list_2d* list, auto) {
      // The shared span list must go out with at most 100 spans; a list kept elsewhere may be
      // longer.
      EXPECT_TRUE(list->count <= 100 || list != &VekSwpCtx2dDef::spanList);
    });
    whole.outline(outline.arcs, outline.pen, outline.fill);
    clipped.outline(outline.arcs, outline.pen, outline.fill);
    ASSERT_EQ(clipped.writes.outside(clip), 0) << round;
    ASSERT_TRUE(clipped.writes.within(clip) == whole.writes.within(clip)) << round;
  }
}

// An arc with a negative size, or a corner or size out of any raster's reach, is left out alone.
TEST(WideArc, OneUnscannableArcLeavesTheOthersDrawn) {
  const Veki_arc quarter{12, 12, 40, 40, 0, degrees(90)};
  const Veki_arc unscannable[] = {{-5000000, 12, 40, 40, 0, degrees(90)},
                                  {12, 12, -40, 40, 0, degrees(90)},
                                  {12, 12, 40, 1 << 23, 0, degrees(90)},
                                  {12, 5000000, 40, 40, 0, degrees(90)}};
  for (const Veki_stroke& pen : {Veki_stroke{.width = 3}, Veki_stroke{.width = 0}}) {
    ArcStage alone;
    alone.outline({quarter}, pen);
    // Makes sure that the comparison below is not between two empty pictures.
    EXPECT_GT(alone.writes.total(), 20);
    for (const Veki_arc& bad : unscannable) {
      ArcStage stage;
      stage.outline({bad, quarter, bad}, pen);
      EXPECT_TRUE(stage.writes.all() == alone.writes.all()) << describe(bad);
    }
  }
}

// An arc left out breaks the chain as one out of view does: its neighbours, of which one ends
// where the next starts, are capped where it lay between them and joined across the batch's end.
TEST(WideArc, AnUnscannableArcBreaksTheChainWhereItLies) {
  const Veki_arc arriving{30, 10, 40, 40, degrees(270), degrees(-90)};
  const Veki_arc leaving{10, -10, 40, 40, degrees(270), degrees(90)};
  const Veki_arc outOfView{-1000000, 12, 40, 40, 0, degrees(90)};
  const Veki_arc unscannable{-5000000, 12, 40, 40, 0, degrees(90)};
  for (const Join join : {Join::Miter, Join::Round, Join::Bevel}) {
    const Veki_stroke pen{.width = 16, .cap = Cap::Round, .join = join};
    for (const auto& pair : {std::vector{arriving, leaving}, std::vector{leaving, arriving}}) {
      for (size_t at = 0; at < 3; ++at) {
        std::vector<Veki_arc> arcs = pair;
        arcs.insert(arcs.begin() + static_cast<ptrdiff_t>(at), outOfView);
        ArcStage seen;
        seen.outline(arcs, pen);
        arcs[at] = unscannable;
        ArcStage leftOut;
        leftOut.outline(arcs, pen);
        EXPECT_TRUE(leftOut.writes.all() == seen.writes.all())
            << int(join) << ' ' << describe(arcs[0]) << " left out at " << at;
      }
    }
  }
}

// The batch's last arc runs on, round the batch, into its first: into a whole ellipse at its head,
// which no arc joins, even where the ellipse is drawn apart as a ring. Two halves of a circle that
// would close on each other are then capped, as after an arc out of view.
TEST(WideArc, AnEllipseAtTheHeadOfTheBatchBreaksTheChain) {
  const Veki_arc upper{10, 10, 40, 40, 0, degrees(180)};
  const Veki_arc lower{10, 10, 40, 40, degrees(180), degrees(180)};
  // Differs from the next one in its extent alone, so a difference between the pictures comes from
  // how a whole ellipse at the head is treated.
  const Veki_arc ellipseOutOfView{-1000000, 12, 40, 40, 0, degrees(360)};
  const Veki_arc arcOutOfView{-1000000, 12, 40, 40, 0, degrees(90)};
  for (const Join join : {Join::Miter, Join::Round, Join::Bevel}) {
    const Veki_stroke pen{.width = 16, .cap = Cap::Projecting, .join = join};
    ArcStage afterEllipse, afterArc;
    afterEllipse.outline({ellipseOutOfView, upper, lower}, pen);
    afterArc.outline({arcOutOfView, upper, lower}, pen);
    EXPECT_TRUE(afterEllipse.writes.all() == afterArc.writes.all()) << int(join);
  }
}

TEST(WideArc, SurvivesEveryFailedAllocation) {
  std::mt19937 random(6);
  ArcStage stage;
  const StateCheck state(stage.ctx);
  size_t failures = 0;
  for (int round = 0; round < 25; ++round) {
    const RandomOutline outline(random);
    std::vector<Veki_arc> arcs;
    // Puts things back before a run: the arcs are moved into outline() and have to be filled
    // again, while the span list must be empty and the context as it was at the start, even after
    // a failure.
    const auto prepare = [&] {
      EXPECT_EQ(VekSwpCtx2dDef::spanList.count, 0u);
      state.verify();
      arcs = outline.arcs;
    };
    prepare();
    failures += failEachAllocation(
        [&] { stage.outline(std::move(arcs), outline.pen, outline.fill); }, prepare);
  }
  // With 25 rounds, this takes more than one failed allocation per round on average, so the test
  // cannot pass by never failing any.
  EXPECT_GT(failures, 25u);
}

}  // namespace
}  // namespace test
