// What the device is told about thin lines and dots.
#include "tests/raster2d/Li2Canvas.h"

namespace test::li2 {
namespace {

using testing::ElementsAre;

class ThinLine : public testing::Test, public Canvas {
 protected:
  // The stroke points at the fixture's own pattern, so a test may change the pattern later and the
  // next line drawn follows it.
  ThinLine() { line.pattern = &pattern; }

  // Sides of 20, 7, 20 and 7 pixels. A 0 hides the segment that ends at its corner.
  static std::vector<Vek_pt_flag_i2d> box(const char* flags) {
    return {{0, 0, flags[0] == '1'},
            {20, 0, flags[1] == '1'},
            {20, 7, flags[2] == '1'},
            {0, 7, flags[3] == '1'}};
  }

  std::string lastPixels() const {
    std::string text;
    for (const Vector& v : vectors) text += v.lastPixel ? '1' : '0';
    return text;
  }

  std::vector<uint32_t> offsets() const {
    std::vector<uint32_t> result;
    for (const Vector& v : vectors) result.push_back(v.dashOffset);
    return result;
  }

  // Declared before the pattern, which is built from it. One period is 10 + 6 = 16 pixels, the
  // modulus in the expected offsets.
  const std::vector<float> dashes{10, 6};
  VekLinePattern pattern{dashes};
};

TEST_F(ThinLine, WidthDecidesBetweenVectorsAndSpans) {
  // Any width below 2 is thin, negative ones included. At 2 the horizontal line becomes two rows
  // of spans.
  for (auto [width, expected] : {std::pair{1.99f, "(v)"}, {-5.0f, "(v)"}, {2.0f, "(2;)"}}) {
    line.width = width;
    polyline(Points{{5, 5}, {9, 5}});
    EXPECT_EQ(calls, expected) << width;
    // A single point gives a bracket with nothing in it, while an empty load opens no bracket at
    // all.
    polyline(Points{{5, 5}}, true);
    EXPECT_EQ(calls, "()");
    table().li2MultiPolyline(load({}), 0);
    EXPECT_EQ(calls, "");
  }
}

TEST_F(ThinLine, EndPixelIsDrawnWhereNoVectorFollows) {
  // The first flag matters only when the line is closed. Solid lines draw the end pixel before
  // every gap: "1101" leaves two separate sides, hence "11". Dashed ones draw it only at the end
  // of an open line whose last segment is visible, hence "01", and "00" for "1110".
  const struct {
    const char* flags;
    bool closed;
    const char *solid, *dashed;
  } cases[] = {
      {"1111", false, "001", "001"}, {"1111", true, "0000", "0000"}, {"1101", false, "11", "01"},
      {"1011", true, "001", "000"},  {"0111", true, "001", "000"},   {"1110", false, "01", "00"},
  };
  for (const auto& c : cases) {
    line.style = Vek_line_style::Solid;
    polyline(box(c.flags), c.closed);
    EXPECT_EQ(lastPixels(), c.solid) << c.flags;
    line.style = Vek_line_style::Dashed;
    polyline(box(c.flags), c.closed);
    EXPECT_EQ(lastPixels(), c.dashed) << c.flags;
  }
}

TEST_F(ThinLine, RunningPhaseCarriesOnUntilASegmentIsHidden) {
  line.style = Vek_line_style::Dashed;
  pattern.offset = 3.9f;
  polyline(box("1111"), true);
  // The offset 3.9 counts as 3, and each side adds its length: 3, 3 + 20, 23 + 7, 30 + 20, all
  // modulo 16.
  EXPECT_THAT(offsets(), ElementsAre(3, 23 % 16, 30 % 16, 50 % 16));
  polyline(box("1101"), true);
  // After the hidden side the phase starts again at 0, not at the pattern's offset.
  EXPECT_THAT(offsets(), ElementsAre(3, 0, 20 % 16));
}

TEST_F(ThinLine, CenteredPhasePutsTheDashOnEveryMidpoint) {
  line.style = Vek_line_style::Dashed;
  pattern.style = Vek_lpat_style::Centered;
  const auto points = box("1111");
  polyline(points, true);
  // The dash's middle is at 5. A side of 20 has its midpoint at 10, so it starts at 5 - 10 + 16 =
  // 11, and one of 7 has it at 3 and starts at 2.
  EXPECT_THAT(offsets(), ElementsAre(5 - 10 + 16, 5 - 3, 5 - 10 + 16, 5 - 3));

  // A clipped piece's own phase serves its first segment, once.
  pattern.balDash = Vek_lpat_bal_dash::FirstGap;
  Veki_point_list& list = load({vek::pointList(points)})->getCurrentLevelData()->ptLists[0];
  list.patternState = true;
  list.dashOffset = 9;
  table().li2MultiPolyline(&primitive, 0);
  // The gap's middle is at 10 + 3 = 13, which now falls on the midpoints; the first segment keeps
  // the 9 it was given.
  EXPECT_THAT(offsets(), ElementsAre(9, 13 - 3, 13 - 10));
  EXPECT_FALSE(list.patternState);
}

// The fields must stand in the order that kType describes: the coloured point first, then the
// flag.
struct ColorFlagPoint {
  static constexpr Vek_pt_type kType = Vek_pt_color_i2d::kType.with(Vek_pt_type::kFlag);
  int32_t x, y;
  Vek_color color;
  uint32_t flag;
};

TEST_F(ThinLine, OwnColorsComeFromEndPointsAndOverrideFlags) {
  // The flag 0 hides the segment ending at the second point, so only the closing one is left until
  // vertex colours are chosen.
  const std::vector<ColorFlagPoint> points{{0, 0, kGap, 1}, {9, 0, kEdge, 0}};
  polyline(points, true);
  ASSERT_EQ(calls, "(v)");
  EXPECT_TRUE(sameColor(vectors[0].color, kMain));

  line.colorSelector = vek::StrokeColor::Vertex;
  polyline(points, true);
  ASSERT_EQ(calls, "(vv)");
  EXPECT_TRUE(sameColor(vectors[0].color, kEdge));
  EXPECT_TRUE(sameColor(vectors[1].color, kGap));
}

TEST(Dots, TakeTheirOwnColorsOnlyWhenTheyHaveThemAndMay) {
  Canvas canvas;
  canvas.ctx.markerColor = kMain;
  const std::vector<Vek_pt_color_i2d> colored{{3, 4, kGap}};
  const Points plain{{3, 4}};
  const auto colorOf = [&](Vek_pt_list list) {
    canvas.table().li2MultiDot(canvas.load({list}), 0);
    EXPECT_EQ(canvas.calls, "()");
    return canvas.raster.pixel(3, 4);
  };
  EXPECT_EQ(colorOf(vek::pointList(colored)), vek::packPixel(kMain));
  canvas.ctx.markerColorSelector = vek::StrokeColor::Vertex;
  EXPECT_EQ(colorOf(vek::pointList(colored)), vek::packPixel(kGap));
  // These points carry no colour, so the marker's serves even with the vertex selector set.
  EXPECT_EQ(colorOf(vek::pointList(plain)), vek::packPixel(kMain));
}

}  // namespace
}  // namespace test::li2
