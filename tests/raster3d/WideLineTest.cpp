// Wide polylines, solid and dashed, against the shapes that their widths, caps and joins describe.
#include <numbers>

#include "tests/raster3d/Li2Stage.h"

namespace test {
namespace {

using testing::Each;
using Cap = Vek_line_cap;
using Join = Vek_line_join;

// Keeps whether a pixel is nonzero and drops its colour, so that pictures in different colours
// compare by shape alone and a covered area can be counted.
std::vector<bool> coverage(const Li2Stage& stage) {
  const std::vector<uint32_t> picture = stage.picture();
  return {picture.begin(), picture.end()};
}

TEST(WideLines, RoundCapsAndJoinsCoverWhatIsWithinHalfTheWidth) {
  // Each pair is a line width and the angle, in degrees, that one chord of its round caps and
  // joins may span. Wider lines get finer steps.
  const std::pair<float, double> arcSteps[] = {
      {3, 90}, {3.6f, 45}, {7.5f, 45}, {9, 22.5}, {20, 11.25}};
  for (uint32_t seed = 0; seed < 30; ++seed) {
    const auto [width, degrees] = arcSteps[seed % 5];
    Dice dice(seed);
    Vertices points(5);
    for (Vertex& p : points) p = {dice(0, 63), dice(0, 63)};
    Li2Stage stage;
    stage.ctx.line = {.width = width, .cap = Cap::Round, .join = Join::Round};
    const CountingRaster counts(stage.ctx);
    stage.drawLine(points);

    EXPECT_EQ(counts.beyondRaster(), 0);
    // A chord comes nearest to the centre at its middle, at cos(step / 2) of the radius; pi / 360
    // halves the step and turns it into radians. Width 3 with 90 degrees gives outer 1.5 and inner
    // about 1.06, width 20 with 11.25 degrees gives 10 and about 9.95.
    const double outer = width / 2, inner = outer * std::cos(degrees * std::numbers::pi / 360);
    for (int y = 1; y < 64; ++y) {
      for (int x = 1; x < 64; ++x) {
        double distance = INFINITY;
        for (size_t i = 1; i < points.size(); ++i) {
          distance = std::min(distance, distanceToSegment(points[i - 1], points[i], x, y));
        }
        // Between the chord and the true circle a pixel may go either way. The 0.002 on both sides
        // leaves room for rounding.
        if (distance > inner - 0.002 && distance < outer + 0.002) continue;
        ASSERT_EQ(stage.isDrawn(x, y), distance < outer) << seed << " at " << x << ", " << y;
      }
    }
  }
}

// The distance from the joint to the tip of the miter, or 0 for a bevel; nothing without a join.
std::optional<double> miterLength(double direction, double innerAngle, Join join, float limit) {
  // The end of an arm, 100 pixels from the joint at (256, 256).
  const auto arm = [](double angle) {
    return Vertex{static_cast<float>(256 + 100 * std::cos(angle)),
                  static_cast<float>(256 + 100 * std::sin(angle))};
  };
  Li2Stage stage(512, 512);
  stage.ctx.line = {.width = 10, .join = join, .miterLimit = limit};
  // Stays empty unless a join piece arrives, which tells "no join" apart from the 0 of a bevel.
  std::optional<double> length;
  // The replacement measures the pieces and does not pass them on to the function that it
  // replaces.
  const Replaced pieces(stage.table().li2TriangleList, [&](VekPrimData* piece, int) {
    const Veki_point_list& list = *piece->getCurrentLevelData()->ptLists;
    // A join piece is known by its second point, which must be exactly the joint. Pieces of
    // anything else are skipped.
    if (list.point<Vek_pt_f3d>(1).x != 256 || list.point<Vek_pt_f3d>(1).y != 256) return;
    const auto& tip = list.point<Vek_pt_f3d>(list.numPts - 1);
    // Three points make a bevel. A miter has more, and its tip comes last.
    length = list.numPts == 3 ? 0 : std::hypot(tip.x - 256, tip.y - 256);
  });
  stage.drawLine({arm(direction), {256, 256}, arm(direction + innerAngle)});
  return length;
}

TEST(WideLines, AMiterReachesAsFarAsItsAngleSaysUnlessThatIsOverTheLimit) {
  constexpr double kRight = std::numbers::pi / 2;
  // The third direction is a hair off the vertical: its arm ends about 0.002 pixels to the side of
  // the joint, which still differs from 256 as a float.
  for (const double direction : {0.0, 0.7, kRight + 2e-5, 4.0}) {
    for (const double angle : {0.3, -0.3, kRight, -2.5, 3.1415}) {
      // The miter's length over the line's width. Half the width is 5, so the tip lies 5 * ratio
      // from the joint: a right angle gives 1.414 and about 7.07 pixels. Limits 1% above and below
      // the ratio must then choose the miter and the bevel.
      const double ratio = 1 / std::abs(std::sin(angle / 2));
      SCOPED_TRACE(testing::Message() << direction << ", " << angle);
      EXPECT_NEAR(miterLength(direction, angle, Join::Miter, 1.01f * ratio).value(), 5 * ratio,
                  0.01);
      EXPECT_EQ(miterLength(direction, angle, Join::Miter, 0.99f * ratio), 0);
      EXPECT_EQ(miterLength(direction, angle, Join::Bevel, 100), 0);
    }
  }
  // Here the ratio is about 400 and the tip would be some 2000 pixels away, so a bevel is expected
  // although the limit would allow the miter. Arms at an angle of pi form a straight line, which
  // needs no join, and the join value 3 yields none either.
  EXPECT_EQ(miterLength(0, 0.005, Join::Miter, 1e9f), 0);
  EXPECT_EQ(miterLength(0, std::numbers::pi, Join::Miter, 10), std::nullopt);
  EXPECT_EQ(miterLength(0, 1, static_cast<Join>(3), 10), std::nullopt);
}

TEST(WideLines, AJoinFillsTheOuterSideOfEitherTurn) {
  for (const float y : {10.0f, 54.0f}) {
    Li2Stage stage;
    stage.ctx.line.width = 10;
    stage.drawLine({{5, 32}, {32, 32}, {32, y}});
    // The pixel is 4 beyond the corner on both axes, outside both segments. A bevel of half width
    // 5 would miss it (4 + 4 > 5), and so would a round join (5.66 > 5), so this also holds the
    // default join to a miter.
    EXPECT_TRUE(stage.isDrawn(36, y < 32 ? 36 : 28));
  }
}

TEST(WideLines, EveryRunIsCappedAtBothEnds) {
  // One dash longer than the whole line and no gap, so the dashed style must cover the same pixels
  // as the solid one.
  const float solid[] = {100, 0};
  VekLinePattern pattern(solid);
  for (const Vek_line_style style : {Vek_line_style::Solid, Vek_line_style::Dashed}) {
    for (const bool shaded : {false, true}) {
      Li2Stage stage;
      stage.ctx.line = {.width = 6, .style = style, .pattern = &pattern, .cap = Cap::Projecting};
      stage.ctx.depthCueMode = shaded;
      const CountingRaster counts(stage.ctx);
      // The flag 0 at the third vertex leaves out the segment from 20 to 40, which makes two runs,
      // 10 to 20 and 40 to 50.
      Shape shape(Vertices{{10, 10}, {20, 10}, {40, 10, 0, 1, kWhite, 0}, {50, 10}},
                  Vek_pt_type::kColor | Vek_pt_type::kFlag | Vek_pt_type::kData);
      stage.drawLines(shape);
      // Projecting caps add 3 at both ends, so the first run reaches from 7 to 23 and covers
      // pixels 8 to 23, in rows 8 to 13. A count of exactly 1 shows that caps and segments neither
      // overlap nor leave a seam.
      EXPECT_THAT(counts.within({8, 23, 8, 13}), Each(1));
      EXPECT_THAT(counts.within({38, 53, 8, 13}), Each(1));
      EXPECT_EQ(counts.total(), 2 * 16 * 6);
    }
  }
}

TEST(WideLines, APointIsADiscASquareOrNothing) {
  // With half width 20 the disc has area pi * 400 and the square 40 * 40. For the butt cap the
  // tolerance is 0 as well, so not one pixel may be drawn.
  for (const auto& [cap, area] : {std::pair{Cap::Round, std::numbers::pi * 400},
                                  {Cap::Projecting, 1600.0},
                                  {Cap::Butt, 0.0}}) {
    Li2Stage stage;
    stage.ctx.line = {.width = 40, .cap = cap};
    stage.drawLine({{31.3f, 31.6f}, {31.3f, 31.6f}});
    EXPECT_NEAR(std::ranges::count(coverage(stage), true), area, area / 100);
  }
}

TEST(WideLines, ARoundJoinDoesNotDependOnTheLineBefore) {
  Li2Stage stage;
  stage.ctx.line.width = 12;
  // Three equal points give a line without a direction. It is drawn on the same stage first, so
  // that anything kept from it would show in the join below.
  Shape endsInARepeat(Vertices{{5, 5}, {5, 5}, {5, 5}});
  stage.drawLines(endsInARepeat);
  stage.ctx.line.join = Join::Round;
  stage.drawLine({{5, 32}, {32, 32}, {32, 5}});
  // Beyond both segments and about 4.2 from the joint, within the half width of 6, so it takes the
  // join to cover it.
  EXPECT_TRUE(stage.isDrawn(35, 35));
}

TEST(WideLines, TakeTheirOwnColoursWhateverTheFrontFaceLooksLike) {
  const float dashes[] = {10, 10};
  VekLinePattern pattern(dashes);
  std::vector<Vek_color> gaps = {{0, 0.2f, 0}, {0, 1, 0}};
  // Bits, so that a case can combine them. By the table, kByVertex and kCued each bring in the
  // vertex colours; without kSmooth the second vertex's blue holds for the whole segment, and with
  // kColorless the line keeps its own white.
  enum Option { kByVertex = 1, kSmooth = 2, kCued = 4, kCuedGaps = 8, kColorless = 16 };
  using enum Vek_line_style;
  // The dashes cover 10 to 20 and 30 to 40. Smooth colours follow the position: x = 15 is 1/8 of
  // the way from red to blue, and x = 25 is 3/8, where the gap colours give 0.2 + 0.8 * 3/8 = 0.5.
  // Black is a gap left undrawn.
  const struct {
    Vek_line_style style;
    int options;
    Vek_color startCap, dash, gap, endCap;  // at x = 8, 15, 25 and 52
  } cases[] = {
      {Solid, 0, kWhite, kWhite, kWhite, kWhite},
      {Solid, kByVertex, kBlue, kBlue, kBlue, kBlue},
      {Solid, kByVertex | kSmooth, kRed, {.875f, 0, .125f}, {.625f, 0, .375f}, kBlue},
      {Dashed, kCued, kBlue, kBlue, kBlack, kBlue},
      {TwoColor, 0, kWhite, kWhite, kGreen, kWhite},
      {TwoColor, kCued | kSmooth, kRed, {.875f, 0, .125f}, kGreen, kBlue},
      {TwoColor, kCued | kSmooth | kCuedGaps, kRed, {.875f, 0, .125f}, {0, .5f, 0}, kBlue},
      {Solid, kCued | kSmooth | kColorless, kWhite, kWhite, kWhite, kWhite},
      {TwoColor, kCued | kColorless, kWhite, kWhite, kGreen, kWhite},
  };
  for (const auto& c : cases) {
    Li2Stage stage;
    VekContext3d& ctx = stage.ctx;
    stage.interpolateColors();
    // Settings for faces and their edges, which must leave the lines' colours alone.
    ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
    ctx.surfEdgeFlag = ctx.silhouetteEdges = ctx.faceDistinguish = true;
    ctx.line = {kWhite, kGreen, 8, c.style, &pattern, Cap::Round};
    if (c.options & kByVertex) ctx.line.colorSelector = vek::StrokeColor::Vertex;
    ctx.line.colorInterp = c.options & kSmooth;
    ctx.depthCueMode = c.options & kCued;
    ctx.depthCuePerVertex = false;
    Shape shape(Vertices{{10, 10, 0, 1, kRed}, {50, 10, 0, 1, kBlue}},
                c.options & kColorless ? 0 : uint32_t{Vek_pt_type::kColor});
    if (c.options & kCuedGaps) shape.list().colors2 = gaps.data();
    const StateCheck state(ctx);
    stage.drawLines(shape);

    for (const auto& [x, color] :
         {std::pair{8, c.startCap}, {15, c.dash}, {25, c.gap}, {52, c.endCap}}) {
      const Vek_color drawn = vek::unpackPixel(stage.pixel(x, 10));
      EXPECT_LT(std::hypot(drawn.r - color.r, drawn.g - color.g, drawn.b - color.b), 0.005)
          << "case " << &c - cases << " at " << x;
    }
  }
}

TEST(WideLines, DashesInterpolateFallingIndices) {
  const float dashes[] = {10, 10};
  VekLinePattern pattern(dashes);
  Li2Stage stage(64, 64, vek::PipeColorType::Index);
  stage.ctx.line = {.width = 4, .style = Vek_line_style::Dashed, .pattern = &pattern};
  stage.ctx.depthCueMode = true;
  stage.drawLine({{10, 10, 0, 1, Vek_color::ofIndex(90)}, {50, 10, 0, 1, Vek_color::ofIndex(50)}});
  // The index falls by one per pixel from 90 at x = 10, so x = 35, in the middle of the second
  // dash, should hold 90 - 25 = 65.
  EXPECT_NEAR(stage.pixel(35, 10), 65, 3);
}

TEST(Dashes, RunOnUnchangedThroughTheVerticesOfAStraightLine) {
  const std::vector<float> patterns[] = {{5, 3}, {4, 2, 3}, {7, 1, 1, 4}};
  for (const float width : {1.0f, 4.0f}) {
    for (const std::vector<float>& dashes : patterns) {
      VekLinePattern pattern(dashes);
      pattern.offset = 2;
      Li2Stage whole, split, twoColor, solid;
      whole.ctx.line = {kWhite, kRed, width, Vek_line_style::Dashed, &pattern};
      split.ctx.line = twoColor.ctx.line = solid.ctx.line = whole.ctx.line;
      twoColor.ctx.line.style = Vek_line_style::TwoColor;
      solid.ctx.line.style = Vek_line_style::Solid;
      for (Li2Stage* stage : {&whole, &twoColor, &solid}) stage->drawLine({{2, 9}, {61, 9}});
      // The vertices fall at different places in the pattern. With {5, 3} and the offset of 2, x =
      // 5 is where a dash ends, 6 is in a gap, 19 in a dash, and 32 where a dash begins.
      split.drawLine({{2, 9}, {5, 9}, {6, 9}, {19, 9}, {32, 9}, {47, 9}, {61, 9}});

      EXPECT_EQ(split.picture(), whole.picture()) << width << ", " << dashes[0];
      // Dashes and gaps together must cover just what the solid line does.
      EXPECT_EQ(coverage(twoColor), coverage(solid));
      // A wide dash owns its right end, a thin one its left.
      const int firstGap = 2 + static_cast<int>(dashes[0]) - 2 + (width > 1);
      // The offset uses up 2 of the first dash. For {5, 3} it runs from 2 to 5, so the first gap
      // pixel is 5 on the thin line and 6 on the wide one.
      EXPECT_TRUE(whole.isDrawn(firstGap - 1, 9) && !whole.isDrawn(firstGap, 9));
    }
  }
}

TEST(Dashes, AnOddPatternRepeatsByItsElementsAlongAWideLine) {
  const float dashes[] = {4, 2, 3};  // so that two dashes meet where it repeats
  VekLinePattern pattern(dashes);
  Li2Stage stage;
  stage.ctx.line = {kWhite, kRed, 4, Vek_line_style::Dashed, &pattern};
  stage.drawLine({{2, 9}, {61, 9}});
  for (int x = 3; x <= 61; ++x) {
    // The period is 9, not 18 with dashes and gaps swapped in the second half. Pixels 3 to 6 are
    // drawn, 7 and 8 are the gap, and 9 to 11 run into the next dash at 12.
    const int along = (x - 3) % 9;  // pixel x covers (x - 1, x]
    EXPECT_EQ(stage.isDrawn(x, 9), along < 4 || along >= 6) << x;
  }
}

TEST(Dashes, AWideLineHasNoCapInAGapAndIsSolidWithoutAPixelOfPattern) {
  const float usual[] = {4, 12}, none[] = {0, 0}, tiny[] = {0.2f, 0.3f};
  for (const auto* dashes : {usual, none, tiny}) {
    VekLinePattern pattern({dashes, 2});
    // Starts the usual pattern inside its gap. The next dash covers 18 to 22, and the line ends at
    // 30 in a gap again.
    pattern.offset = 8;
    Li2Stage stage;
    stage.ctx.line = {kWhite, kRed, 8, Vek_line_style::Dashed, &pattern, Cap::Round};
    stage.drawLine({{10, 10}, {30, 10}});
    // Pixels 8 and 32 lie in the caps, 14 and 26 in the usual pattern's gaps. Patterns whose sum
    // is 0 or 0.5 must fill all four. The comparison is of array addresses, not of contents.
    for (const int x : {8, 14, 26, 32}) EXPECT_EQ(stage.isDrawn(x, 10), dashes != usual) << x;
    EXPECT_TRUE(stage.isDrawn(20, 10));
  }
}

TEST(WideLines, ArePickedWhereTheyShow) {
  // The line is at y = 10 with half width 4, so 13 is on it and 16 is not. At z = 900 it lies
  // behind the polygon drawn at 500 and must not be hit.
  for (const auto& [y, z, hit] :
       {std::tuple{13, 10.f, true}, {16, 10.f, false}, {13, 900.f, false}}) {
    Li2Stage stage;
    stage.ctx.zBufferMode = true;
    stage.draw(Road::Polygon, {{0, 0, 500}, {63, 0, 500}, {0, 63, 500}});
    stage.pickAt(5, 5);
    stage.draw(Road::Star, {{0, 0}, {9, 0}, {9, 9}, {0, 9}});  // a hit that is not the line's
    stage.pickAt(20, y);
    stage.ctx.line.width = 8;
    const StateCheck state(stage.ctx);
    stage.drawLine({{5, 10, z}, {30, 10, z}, {60, 10, z}});
    // As a number, `hit` asks for exactly one entry or none, so the earlier hit must be gone and
    // the line's two segments may not add one each.
    EXPECT_EQ(stage.ctx.pickHitList.size(), hit) << y << ", " << z;
  }
}

TEST(WideLines, WildWidthsPointsAndPatternsStayInsideTheView) {
  const std::vector<float> patterns[] = {
      {3, 2}, {1, -1e9f, 1e9f}, {NAN, 2}, {0, INFINITY}, {1e-9f, 1}};
  Li2Stage stage;
  const CountingRaster counts(stage.ctx);
  const StateCheck state(stage.ctx);
  // Picks the pattern, cap and join. Cap and join divide it first because the innermost loop has
  // three styles: a plain remainder by 3 would tie each style to one cap and one join.
  size_t round = 0;
  for (const float width : {5.0f, 4096.0f, 1e9f, 1e15f, 3e38f, INFINITY}) {
    for (const float x : {40.0f, NAN, INFINITY, 1e20f}) {
      for (const int style : {0, 1, 2}) {
        VekLinePattern pattern(patterns[++round % 5]);
        // The offset and the miter limit take the width's value too, so they grow as wild as it
        // does.
        pattern.offset = -width;
        stage.ctx.line = {kWhite,
                          kRed,
                          width,
                          static_cast<Vek_line_style>(style),
                          &pattern,
                          static_cast<Cap>(round / 3 % 3),
                          static_cast<Join>(round / 2 % 3),
                          width};
        stage.drawLine({{3, 7}, {20, 31}, {x, 9}, {50, 50}}, true);
      }
    }
  }
  // Makes sure that something was drawn, since the check below would also hold for an empty
  // picture. Both numbers cover all the lines, as nothing resets the counts in between.
  EXPECT_GT(counts.total(), 0);
  EXPECT_EQ(counts.beyondRaster(), 0);
}

}  // namespace
}  // namespace test
