// Polygon and rectangle fills against exact crossing counts, and their outlines and edges.
#include <limits>

#include "tests/raster2d/Li2Canvas.h"

namespace test::li2 {
namespace {

using vek::FillRule;
using vek::InteriorStyle;

// Counts the edges at or left of a pixel centre, in whole numbers.
int windingAt(const std::vector<Points>& contours, int x, int y) {
  // Each contour is closed by the wrap to its first point. An edge counts +1 when y grows along it
  // and -1 otherwise, so clockwise and anticlockwise contours may cancel.
  int winding = 0;
  for (const Points& contour : contours) {
    for (size_t i = 0; i < contour.size(); ++i) {
      Vek_pt_i2d p = contour[i], q = contour[(i + 1) % contour.size()];
      const int sense = p.y < q.y ? 1 : -1;
      if (sense < 0) std::swap(p, q);
      // Rows are half open, so a corner shared by two edges is counted for one of them, and a
      // horizontal edge, with p.y equal to q.y, for no row. The comparison is multiplied out to
      // stay in whole numbers. Equality counts: box(3, 4, 20, 9) holds columns 3 to 19 and rows 4
      // to 8, because at x = 20 its right edge cancels its left one.
      if (p.y <= y && y < q.y && (x - p.x) * (q.y - p.y) >= (y - p.y) * (q.x - p.x)) {
        winding += sense;
      }
    }
  }
  return winding;
}

Points box(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

class PolygonFill : public testing::Test, public Canvas {
 protected:
  // The colour of every vector, as a letter.
  std::string vectorColors() const {
    std::string text;
    for (const Vector& v : vectors) {
      // An 'f' stands for any colour other than kMain and kEdge, such as kGap.
      text += sameColor(v.color, kMain) ? 'm' : sameColor(v.color, kEdge) ? 'e' : 'f';
    }
    return text;
  }

  Veki_surf_face_attr& face = ctx.surfFrontAttr;
  Dice dice;
};

TEST_F(PolygonFill, CoversExactlyThePixelsThatItsRuleCallsInside) {
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<Points> contours(dice(1, 3));
    const int reach = trial % 3 ? kSize : 9;  // small ones are full of ties
    // Every tenth trial allows up to 40 points in a contour instead of 8, for many self-crossings.
    for (Points& contour : contours) contour = dice.points(dice(1, trial % 10 ? 8 : 40), 0, reach);
    const Coverage windings = Coverage::of([&](int x, int y) { return windingAt(contours, x, y); });
    for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
      face.fillRule = rule;
      // The mask 1 keeps the lowest bit, which tells odd from even for negative windings too; -1
      // keeps every bit, so any winding but 0 is inside. A winding of 2 is outside by EvenOdd (2 &
      // 1 = 0) and inside by NonZero.
      const int mask = rule == FillRule::EvenOdd ? 1 : -1;
      ASSERT_EQ(polygon(contours),
                Coverage::of([&](int x, int y) { return (windings.at(x, y) & mask) != 0; }))
          << trial;
      // A span without pixels would leave no trace in the coverage, so lengths are checked on the
      // spans themselves.
      ASSERT_TRUE(std::ranges::all_of(spans, [](Span span) { return span.length > 0; }));
    }
  }
}

TEST_F(PolygonFill, MeshCoversEveryPixelOnce) {
  constexpr int kCells = 8, kCell = 11;
  Vek_pt_i2d grid[kCells + 1][kCells + 1];
  // Points on the rim stay at 0 or 88 along the axis they bound, so the outer shape remains a
  // square. Inner ones move by at most 2, which keeps neighbours at least 11 - 4 = 7 apart and no
  // triangle turns over.
  const auto place = [&](int i) { return i * kCell + (i % kCells ? dice(-2, 2) : 0); };
  for (int i = 0; i <= kCells; ++i) {
    for (int j = 0; j <= kCells; ++j) grid[i][j] = {place(i), place(j)};
  }
  std::vector<Points> triangles;
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      triangles.push_back({grid[i][j], grid[i + 1][j], grid[i + 1][j + 1]});
      triangles.push_back({grid[i][j], grid[i][j + 1], grid[i + 1][j + 1]});
    }
  }
  table().li2MultiSimplePolygon(load(listsOf(triangles)), 0);
  // Bounds are inclusive: pixels 0 to 87 are filled, while column and row 88 lie on the far edges
  // and belong to no triangle. A gap or a double pixel along a shared edge would show here.
  EXPECT_EQ(coverage(), Coverage::box({0, kCells * kCell - 1, 0, kCells * kCell - 1}));
}

TEST_F(PolygonFill, PolygonsGoInBatchesAndRectanglesWhole) {
  polygon({box(0, 0, 10, 250)});
  EXPECT_EQ(calls, "(100;100;50;)");
  // The last two numbers are the opposite corner, not a size. The second rectangle runs from x 9
  // to 5 and the third from y 9 to 5, so both are empty and add no call; the others give 250 and 3
  // rows, each in one piece.
  rectangles({{{0, 0, 0, 10, 250}, {9, 9, 0, 5, 20}, {9, 9, 0, 20, 5}, {0, 0, 0, 1, 3}}});
  EXPECT_EQ(calls, "(250;3;)");

  rectangles({{{3, 4, 0, 20, 9}}});
  const Coverage rectangle = coverage();
  EXPECT_EQ(rectangle, polygon({box(3, 4, 20, 9)}));
}

TEST_F(PolygonFill, WholeRangeOfCoordinatesIsStepped) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max(), kLeast = -kMost - 1;
  polygon(
      {{{kLeast, kLeast}, {kMost, kLeast + 2}, {kLeast, kLeast + 2}}, box(1, kMost - 1, 4, kMost)});
  // The triangle is empty in its top row, where its edges meet, and its bottom row is excluded,
  // which leaves one row. The box has one row as well.
  ASSERT_EQ(spans.size(), 2u);
  // Halfway down, the slanted edge lies (2^32 - 1) / 2 right of kLeast, with 2^31 pixels before
  // it. That is one more than int32_t holds, so the length stops at kMost.
  EXPECT_EQ(std::tuple(spans[0].x, spans[0].y, spans[0].length),
            std::tuple(kLeast, kLeast + 1, kMost));
  EXPECT_EQ(std::tuple(spans[1].x, spans[1].y, spans[1].length), std::tuple(1, kMost - 1, 3));
}

TEST_F(PolygonFill, InteriorStyleChoosesFillOutlineOrOnlyEdges) {
  // Filled, the first triangle has two rows and the second one. The general call takes both as
  // contours of a single polygon, hence (3;), and the simple call as two polygons, hence (2;) and
  // (1;).
  const std::vector<Points> triangles{{{1, 1}, {5, 1}, {1, 3}}, {{11, 1}, {15, 1}, {11, 2}}};
  const std::vector<Vek_color> facets{kGap, kMain};
  const struct {
    InteriorStyle style;
    vek::ColorSource source;
    const char *general, *generalColors, *simple, *simpleColors;
  } cases[] = {
      {InteriorStyle::Solid, vek::ColorSource::Facet, "(3;)(vvvvvv)", "eeeeee",
       "(2;)(vvv)(1;)(vvv)", "eeeeee"},
      {InteriorStyle::Hollow, vek::ColorSource::Face, "(vvvvvv)(vvvvvv)", "mmmmmmeeeeee",
       "(vvvvvv)(vvvvvv)", "mmmmmmeeeeee"},
      {InteriorStyle::Hollow, vek::ColorSource::Vertex, "(vvvvvv)(vvvvvv)", "ffffffeeeeee",
       "(vvv)(vvv)(vvvvvv)", "fffmmmeeeeee"},
      {InteriorStyle::Empty, vek::ColorSource::Facet, "(vvvvvv)", "eeeeee", "(vvvvvv)", "eeeeee"},
  };
  ctx.surfEdgeFlag = true;
  line.color = {};
  for (const auto& c : cases) {
    face.interiorStyle = c.style;
    face.colorSelector = c.source;
    table().li2GeneralPolygon(load(listsOf(triangles), vek::facetList(facets)), 0);
    EXPECT_EQ(calls, c.general);
    EXPECT_EQ(vectorColors(), c.generalColors);
    // kMain is the face's colour and the second facet's, so this shows that the general fill took
    // neither.
    EXPECT_EQ(coverage(&kMain), Coverage{});

    table().li2MultiSimplePolygon(load(listsOf(triangles), vek::facetList(facets)), 0);
    EXPECT_EQ(calls, c.simple);
    EXPECT_EQ(vectorColors(), c.simpleColors);
    // Spans of the first triangle start at x = 1 and those of the second at 11, so the comparison
    // gives the facet's index.
    for (const Span& span : spans) EXPECT_TRUE(sameColor(span.color, facets[span.x > 10]));

    // Drawing must leave the primitive as it was loaded: the same arrays by address, no flags or
    // saved levels, and the attributes' own colours.
    const VekLevel& level = *primitive.getCurrentLevelData();
    EXPECT_EQ(level.numPtLists, 2u);
    EXPECT_EQ(level.ptLists[0].coords.data(), triangles[0].data());
    EXPECT_EQ(level.facets.colors.data(), facets.data());
    EXPECT_EQ(primitive.primFlags + primitive.savedLevels(), 0u);
    EXPECT_TRUE(sameColor(face.color, kMain) && sameColor(ctx.curStroke.color, line.color));
  }
}

TEST_F(PolygonFill, EmptyInteriorIsOutlinedForPickingWhatIsInvisible) {
  face.interiorStyle = InteriorStyle::Empty;
  for (int mode = 0; mode < 4; ++mode) {
    // Bit 0 is picking and bit 1 is visible only, so mode 1 alone picks invisible things too.
    ctx.pickMode = mode & 1;
    ctx.pickVisibleOnly = mode & 2;
    polygon({box(1, 1, 5, 5)});
    EXPECT_EQ(vectorColors(), mode == 1 ? "mmmm" : "");
  }
}

TEST_F(PolygonFill, OnlyFlaggedRectanglesHaveEdges) {
  face.interiorStyle = InteriorStyle::Hollow;
  ctx.surfEdgeFlag = true;
  // The third number is the edge flag. Eight vectors outline both hollow rectangles, then four
  // edges follow for the second, although its corners are reversed.
  rectangles({{{1, 1, 0, 5, 5}, {20, 9, 7, 10, 2}}});
  ASSERT_EQ(vectorColors(), "mmmmmmmmeeee");
  Points corners;
  for (size_t i = 8; i < 12; ++i) corners.push_back(vectors[i].from);
  EXPECT_EQ(corners, box(20, 9, 10, 2));
}

TEST_F(PolygonFill, LackOfMemoryDropsOnlyWhatItMust) {
  ctx.surfEdgeFlag = true;
  const std::vector<Points> contours{dice.points(80, 0, kSize)};
  const Coverage whole = polygon(contours);
  load(listsOf(contours));
  EXPECT_GT(failEachAllocation([&] { table().li2GeneralPolygon(&primitive, 0); },
                               [&] {
                                 // The fill comes whole or not at all, and the 80 edges are drawn
                                 // in either case.
                                 EXPECT_THAT(coverage(), testing::AnyOf(whole, Coverage{}));
                                 EXPECT_EQ(vectors.size(), 80u);
                                 load(listsOf(contours));
                               }),
            1u);

  const Veki_rect_2d rects[] = {{1, 1, 1, 5, 5}, {9, 9, 0, 12, 12}};
  const auto check = [&] {
    // The rectangles have 4 and 3 rows, and only the first has edges. One failure may cost one
    // fill or the edges, never two of them.
    EXPECT_THAT(calls, testing::AnyOf("(3;)(vvvv)", "(4;)(vvvv)", "(4;3;)", "(4;3;)(vvvv)"));
  };
  EXPECT_GT(failEachAllocation([&] { rectangles(rects); }, check), 2u);
}

}  // namespace
}  // namespace test::li2
