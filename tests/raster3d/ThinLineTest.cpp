// Thin polylines and dots: the vectors, colours, dash offsets and brackets that reach the device.
#include "tests/raster3d/Li2Stage.h"

namespace test {
namespace {

using testing::ElementsAre;

// Segments of 7, 5, 7 and, when closed, 5 pixels.
Vertices rectangle(std::array<uint32_t, 4> flags = {1, 1, 1, 1}) {
  // A cleared flag hides the segment that ends at its point, not the one that starts there. Flags
  // 1, 0, 1, 1 on a closed line remove the one from (2, 2) to (9, 2) and leave 5, 7 and 5 pixels.
  return {{2, 2, 0, 1, kRed, flags[0]},
          {9, 2, 0, 1, kGreen, flags[1]},
          {9, 7, 0, 1, kBlue, flags[2]},
          {2, 7, 0, 1, kWhite, flags[3]}};
}

// Draws the lines once and returns one field of the vectors, in the order they were sent. The hook
// lives only as long as this call, so repeated calls on one stage do not log into each other.
template <class Field>
auto vectorsSent(Li2Stage& stage, Shape& shape, bool closed, Field field) {
  std::vector<std::remove_cvref_t<std::invoke_result_t<Field, Veki_vector_3d>>> values;
  const Watched hook(stage.table().li3Vector,
                     [&](auto* vector, auto...) { values.push_back(vector->*field); });
  stage.drawLines(shape, closed);
  return values;
}

TEST(ThinLines, EveryVertexIsDrawnOnceAndHiddenSegmentsRestartTheDashes) {
  // A vector draws its last pixel only if no visible segment goes on from there. Offsets run
  // modulo the pattern's 8 pixels: 3.9 is cut to 3, then 3 + 7 gives 2, 2 + 5 gives 7, and 7 + 7
  // gives 6. After a hidden segment they restart at 0, so flags 1, 0, 1, 1 give 0, 5 and 12 - 8 =
  // 4.
  const struct {
    std::array<uint32_t, 4> flags;
    bool closed;
    std::vector<bool> lastPixels;
    std::vector<uint32_t> offsets;
  } cases[] = {{{1, 1, 1, 1}, false, {0, 0, 1}, {3, 2, 7}},
               {{1, 1, 1, 1}, true, {0, 0, 0, 0}, {3, 2, 7, 6}},
               {{0, 1, 0, 1}, true, {1, 1}, {3, 0}},
               {{1, 0, 1, 1}, true, {0, 0, 1}, {0, 5, 4}}};
  const float dashes[] = {5, 3};
  VekLinePattern pattern(dashes);
  pattern.offset = 3.9f;
  for (const auto& c : cases) {
    Li2Stage stage;
    stage.ctx.line.style = Vek_line_style::Dashed;
    stage.ctx.line.pattern = &pattern;
    Shape shape(rectangle(c.flags), Vek_pt_type::kFlag);
    EXPECT_EQ(vectorsSent(stage, shape, c.closed, &Veki_vector_3d::lastPixel), c.lastPixels);
    EXPECT_EQ(vectorsSent(stage, shape, c.closed, &Veki_vector_3d::dashOffset), c.offsets);
  }

  // A pattern shorter than a pixel has no place to be in.
  const float tiny[] = {0.2f, 0.3f};
  // The two lengths add up to 0.5, which is 0 in whole pixels, and no remainder can be taken by 0.
  VekLinePattern short_(tiny);
  short_.offset = 3.9f;
  for (const Vek_lpat_style style : {Vek_lpat_style::Running, Vek_lpat_style::Centered}) {
    short_.style = style;
    Li2Stage stage;
    stage.ctx.line = {.style = Vek_line_style::Dashed, .pattern = &short_};
    Shape shape(rectangle());
    EXPECT_THAT(vectorsSent(stage, shape, true, &Veki_vector_3d::dashOffset),
                ElementsAre(0, 0, 0, 0));
  }
}

TEST(ThinLines, WhatASolidLineOrAnUnblendedDotDoesNotUseIsSentEmpty) {
  const float dashes[] = {5, 3};
  VekLinePattern pattern(dashes);
  pattern.offset = 3;
  Li2Stage stage;
  // The pattern, its offset and the marker's blend value are set on purpose although neither style
  // uses them; none may show up in what is sent.
  stage.ctx.line = {.style = Vek_line_style::Solid, .pattern = &pattern};
  stage.ctx.markerAttrWord = 0.5f;
  std::vector<Veki_vector_attr_3d> lineAttributes;
  std::vector<Veki_dot_attr_3d> dotAttributes;
  // The hook copies the record, so the checks do not depend on how long the pointer stays valid.
  const Watched lines(stage.ctx.dpCtx->opTableAttr.li3SetVectorAttr,
                      [&](auto* attributes) { lineAttributes.push_back(*attributes); });
  const Watched dots(stage.ctx.dpCtx->opTableAttr.li3SetDotAttr,
                     [&](auto* attributes) { dotAttributes.push_back(*attributes); });
  Shape shape(rectangle());
  EXPECT_THAT(vectorsSent(stage, shape, false, &Veki_vector_3d::dashOffset), ElementsAre(0, 0, 0));
  stage.table().li2MultiDot(&shape.level.data, 0);

  ASSERT_EQ(lineAttributes.size(), 1u);
  EXPECT_EQ(lineAttributes[0].pattern, nullptr);
  EXPECT_EQ(lineAttributes[0].altColor, nullptr);
  EXPECT_EQ(lineAttributes[0].blendValue, 0);
  ASSERT_EQ(dotAttributes.size(), 1u);
  EXPECT_EQ(dotAttributes[0].blendMark, 0u);
  EXPECT_EQ(dotAttributes[0].blendValue, 0);
}

TEST(ThinLines, CentredDashesPutTheFirstDashOrGapOnTheMidpoint) {
  const float dashes[] = {6, 4};
  VekLinePattern pattern(dashes);
  pattern.style = Vek_lpat_style::Centered;
  for (const float width : {1.0f, 3.0f}) {
    for (const int balance : {0, 1, 2}) {
      pattern.balDash = static_cast<Vek_lpat_bal_dash>(balance);
      Li2Stage stage;
      stage.ctx.line = {.width = width, .style = Vek_line_style::Dashed, .pattern = &pattern};
      // The midpoints are (28, 5) and (60, 22). The first point lies off the raster, so a centre
      // measured from the visible part, at x = 30, would be wrong.
      stage.drawLine({{-4, 5}, {60, 5}, {60, 39}});
      // Three pixels around the midpoint fit inside the 4-pixel gap as well as the 6-pixel dash,
      // so they are all drawn or all blank.
      for (const int d : {-1, 0, 1}) {
        EXPECT_EQ(stage.isDrawn(28 + d, 5), balance == 0) << width;
        EXPECT_EQ(stage.isDrawn(60, 22 + d), balance == 0) << width;
      }
    }
  }

  // A clipper's phase serves the first segment of the first call.
  Li2Stage stage;
  pattern.balDash = Vek_lpat_bal_dash::FirstDash;
  stage.ctx.line = {.style = Vek_line_style::Dashed, .pattern = &pattern};
  Shape shape(rectangle());
  shape.list().patternState = true;
  shape.list().dashOffset = 9;
  // The 9 is passed on as it is. The others are the dash's middle, 3, less half the segment: 3 -
  // 2.5 is sent as 1 and 3 - 3.5 as 0.
  EXPECT_THAT(vectorsSent(stage, shape, false, &Veki_vector_3d::dashOffset), ElementsAre(9, 1, 0));
  // The first call used up the phase, so the same shape now starts from its own centred offset, 0.
  EXPECT_THAT(vectorsSent(stage, shape, false, &Veki_vector_3d::dashOffset), ElementsAre(0, 1, 0));
}

TEST(ThinLines, TheColourModeDecidesTheBrackets) {
  enum Option { kByVertex = 1, kSmooth = 2, kCued = 4, kColorless = 8 };
  using enum Vek_line_style;
  // A vector is f (flat), e (its end's colour) or i (interpolated); A sets the attributes.
  const struct {
    Vek_line_style style;
    int options;
    std::string calls;
  } cases[] = {{Solid, 0, "A(fff)"},
               {Solid, kByVertex, "A(eee)"},
               {Dashed, kByVertex | kSmooth, "A(iii)"},
               {Dashed, kByVertex, "A(ee)(e)"},
               {TwoColor, kByVertex, "A(ee)(e)"},
               {TwoColor, kCued, "Aa(e)a(e)a(e)"},
               {TwoColor, kCued | kSmooth, "A(iii)"},
               {TwoColor, kCued | kColorless, "A(fff)"}};
  const float dashes[] = {2, 2};
  VekLinePattern pattern(dashes);
  for (const auto& c : cases) {
    Li2Stage stage;
    VekContext3d& ctx = stage.ctx;
    ctx.line = {.style = c.style, .pattern = &pattern, .colorInterp = bool(c.options & kSmooth)};
    if (c.options & kByVertex) ctx.line.colorSelector = vek::StrokeColor::Vertex;
    ctx.depthCueMode = c.options & kCued;
    ctx.depthCuePerVertex = false;

    std::string calls;
    // With selector 1 the brackets and vectors pass through opTableAlt. The first attributes go
    // through opTableAttr, and later changes through opTableAlt, hence A and a.
    VekOpTable3d& table = ctx.dpCtx->opTableAlt;
    const Watched first(ctx.dpCtx->opTableAttr.li3SetVectorAttr, [&](auto*) { calls += 'A'; });
    const Watched again(table.li3SetVectorAttr, [&](auto*) { calls += 'a'; });
    const Watched begin(table.li3Begin, [&](auto) { calls += '('; });
    const Watched end(table.li3End, [&](auto) { calls += ')'; });
    const Watched line(table.li3Vector, [&](auto* vector, const Vek_color* color, int*) {
      // pt1 points at the x that begins a Vertex, so the cast reaches the colour stored beside it.
      // Addresses are compared, not colours, which tells a vertex's own colour from an equal one
      // held elsewhere.
      const Vek_color* atEnd = &reinterpret_cast<const Vertex*>(vector->pt1)->color;
      calls += color == atEnd ? 'e' : color ? 'f' : vector->color1 == atEnd ? 'i' : '?';
    });
    // The contours give two vectors, none and one. So (ee)(e) is a bracket for each polyline,
    // (e)(e)(e) one for each vector, and the lone point opens none.
    Shape shape(std::vector<Vertices>{{{1, 1}, {9, 1}, {9, 9}}, {{5, 5}}, {{20, 1}, {30, 9}}},
                c.options & kColorless ? 0 : uint32_t{Vek_pt_type::kColor});
    stage.drawLines(shape, false, 1);
    EXPECT_EQ(calls, c.calls) << "case " << &c - cases;
  }
}

TEST(ThinLines, AZOffsetStaysInsideTheDepthRange) {
  constexpr float kFar = VekDevice::kMaxDepth;
  for (const auto& [mode, depths] : {std::pair{vek::ZOffset::Nearer, std::array{0.0f, kFar - 1010}},
                                     std::pair{vek::ZOffset::Farther, std::array{1010.0f, kFar}}}) {
    Li2Stage stage;
    stage.ctx.zBufferMode = true;
    // The factor is a share of the full depth, so this one moves points by 1000. Nearer takes 10
    // to -990, held at 0, and farther takes kFar - 10 past the end, held at kFar.
    stage.ctx.zOffsetFactor = 1000 / kFar;
    stage.ctx.line.zOffsetMode = mode;
    stage.drawLine({{5, 5, 10}, {20, 5, kFar - 10}});
    EXPECT_NEAR(stage.raster.depth(5, 5), depths[0], 1);
    EXPECT_NEAR(stage.raster.depth(20, 5), depths[1], 1);
  }
}

TEST(ThinLines, TheFirstHitEndsTheCall) {
  Li2Stage stage;
  stage.pickAt(9, 4);
  const StateCheck state(stage.ctx);
  Shape shape(rectangle());
  // The aperture lies on the second segment, from (9, 2) to (9, 7). The first is sent and missed,
  // the second hits, and the other two are not sent.
  EXPECT_EQ(vectorsSent(stage, shape, true, &Veki_vector_3d::lastPixel).size(), 2u);
  EXPECT_EQ(stage.ctx.pickHitList.size(), 1u);
}

TEST(Dots, TakeTheirOwnColoursOnlyWhenTheMarkersAskAndThePointsHaveThem) {
  for (const bool asked : {false, true}) {
    for (const uint32_t components : {0u, uint32_t{Vek_pt_type::kColor}}) {
      Li2Stage stage;
      stage.ctx.markerColor = kGreen;
      if (asked) stage.ctx.markerColorSelector = vek::StrokeColor::Vertex;
      Shape shape(rectangle(), components);
      stage.table().li2MultiDot(&shape.level.data, 0);
      // The corner at (9, 7) is blue in its own right; if either condition is missing, the
      // marker's green applies.
      EXPECT_EQ(stage.pixel(9, 7), vek::packPixel(asked && components ? kBlue : kGreen));

      // This is the last of the four points, so the dots before it must miss.
      stage.pickAt(2, 7);
      stage.table().li2MultiDot(&shape.level.data, 0);
      EXPECT_EQ(stage.ctx.pickHitList.size(), 1u);
    }
  }
}

TEST(EmptyLevels, SendEmptyBrackets) {
  Li2Stage stage;
  // Vertex colours and depth cueing are switched on although there is no first list or point to
  // read them from.
  stage.ctx.markerColorSelector = stage.ctx.line.colorSelector = vek::StrokeColor::Vertex;
  stage.ctx.depthCueMode = true;
  std::vector<Veki_li3_kind> brackets;
  const Watched begin(stage.table().li3Begin, [&](auto kind) { brackets.push_back(kind); });
  Shape nothing(std::vector<Vertices>{});
  stage.table().li2MultiDot(&nothing.level.data, 0);
  stage.drawLines(nothing);
  for (const Road road : kRoads) stage.draw(road, nothing);
  stage.table().li2MultiSimplePolygon(&nothing.level.data, 0);
  // Dots and lines open one bracket each, and the five surface calls open one between them.
  EXPECT_THAT(brackets, ElementsAre(li3KindDots3d, li3KindVectors3d, li3KindSpans3d));
}

}  // namespace
}  // namespace test
