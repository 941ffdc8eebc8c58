// Faces as a whole: their colour sources, hollow outlines and edges, and what they leave behind.
#include "ctx3d/SwpCtx3dDef.h"
#include "tests/raster3d/Li2Stage.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using vek::InteriorStyle;

// Colours that say where they came from.
constexpr uint32_t kFaceInk = 1, kEdgeInk = 2, kFacetInk = 10, kPointInk = 20, kCuedEdgeInk = 40;

// The value goes into red alone, in 255ths, so that vek::packPixel gives the same number back:
// ink(40) packs to 40. The tests compare packed pixels with these plain numbers, so a value has to
// stay within 0 to 255.
Vek_color ink(uint32_t value) { return {static_cast<float>(value) / 255, 0, 0}; }

std::vector<Vek_color> inks(uint32_t first, size_t count) {
  std::vector<Vek_color> colors;
  for (uint32_t i = 0; i < count; ++i) colors.push_back(ink(first + i));
  return colors;
}

// Three triangles that do not overlap, or a pentagon.
Vertices threeTriangles(Road road) {
  // The five corners run round the pentagon. The strip order a, b, e, c, d makes the triangles
  // abe, bec and ecd; Star and Restart cut the pentagon from a into abc, acd and ade, with Restart
  // spelling out three points for each.
  const Vertex a{5, 5}, b{33, 3}, c{58, 25}, d{45, 58}, e{7, 50};
  Vertices points = road == Road::Strip     ? Vertices{a, b, e, c, d}
                    : road == Road::Restart ? Vertices{a, b, c, a, c, d, a, d, e}
                                            : Vertices{a, b, c, d, e};
  // The ink counts places in the list, not corners, so on Restart the corner a appears with the
  // inks 20, 23 and 26.
  for (uint32_t i = 0; i < points.size(); ++i) points[i].color = ink(kPointInk + i);
  return points;
}

// The shape's point list points into edgeColors once cueDepth has run, and setFacetColors is
// handed facetColors, so both vectors must stay in place and keep their size while the shape is
// drawn.
struct InkedFace {
  explicit InkedFace(Road road, uint32_t components = Vek_pt_type::kColor)
      : shape(threeTriangles(road), components) {
    shape.setFacetColors(facetColors);
    stage.ctx.surfFrontAttr.color = ink(kFaceInk);
    stage.ctx.surfEdgeColor = ink(kEdgeInk);
  }

  // The edge colours of the points come with the mode and in an ink of their own, so a cued edge
  // (40) can be told from one in the context's edge colour (2).
  void cueDepth(bool perVertex) {
    stage.ctx.depthCueMode = true;
    stage.ctx.depthCuePerVertex = perVertex;
    shape.list().edgeColors = edgeColors.data();
  }

  // The inks of the interiors and of the vectors in the order of drawing, without repeats.
  std::vector<uint32_t> inksDrawn(Road road) {
    std::vector<uint32_t> drawn;
    const auto note = [&](const Vek_color* color) {
      // Folding equal neighbours makes the result independent of how many batches or vectors a
      // triangle takes: an interior and its three edges give 20, 2 and not 20, 2, 2, 2.
      const uint32_t value = vek::packPixel(*color);
      if (drawn.empty() || drawn.back() != value) drawn.push_back(value);
    };
    const Watched spans(stage.table().li3MultiSpan, [&](auto*, auto* color, int*) { note(color); });
    const Watched lines(stage.table().li3Vector, [&](auto* vector, auto* color, int*) {
      // A vector that comes without a colour has it in its points, and the ink of the first one
      // stands for it.
      note(color ? color : vector->color1);
    });
    // Built after the hooks and destroyed before them, so that its lifetime encloses the draw
    // alone.
    const StateCheck state(stage.ctx);
    stage.draw(road, shape);
    return drawn;
  }

  Li2Stage stage;
  Shape shape;
  std::vector<Vek_color> facetColors = inks(kFacetInk, 3);
  // Nine entries serve the longest list, the three triples of Restart.
  std::vector<Vek_color> edgeColors = std::vector(9, ink(kCuedEdgeInk));
};

TEST(Faces, EachTriangleTakesItsOwnColourInTheOrderOfDrawing) {
  using enum Road;
  using enum vek::ColorSource;
  enum Option { kHollow = 1, kEdges = 2, kZBuffer = 4, kCued = 8, kEmpty = 16 };
  const struct {
    Road road;
    vek::ColorSource source;
    int options;
    // The inks expected after folding. On a strip without the z-buffer the edges of each triangle
    // follow its interior, as in 20, 2, 21, 2, 22, 2; with it all interiors come first, as in 10,
    // 11, 12, 2. Depth cueing takes the colours of the points even where the source is Face, and
    // turns the edges to 40.
    std::vector<uint32_t> inks;
  } cases[] = {
      {Strip, Face, 0, {1}},
      {Strip, Facet, kEdges | kZBuffer, {10, 11, 12, 2}},
      {Strip, Vertex, kEdges, {20, 2, 21, 2, 22, 2}},
      {Strip, Vertex, kHollow, {20, 21, 22}},
      {Strip, Face, kHollow | kEdges, {1, 2, 1, 2, 1, 2}},
      {Strip, Face, kHollow | kEdges | kZBuffer | kCued, {20, 21, 22, 40}},
      {Strip, Face, kEmpty, {}},
      {Star, Face, kEmpty | kEdges, {2}},
      {Star, Vertex, 0, {20, 21, 22}},
      {Star, Vertex, kEdges, {20, 2, 20, 2, 20, 2}},
      {Star, Vertex, kEdges | kCued, {20, 40, 21, 40, 22, 40}},
      {Star, Vertex, kHollow, {20}},
      {Star, Vertex, kHollow | kCued, {20, 21, 22}},
      {Star, Facet, kHollow, {10, 11, 12}},
      {Star, Facet, kHollow | kEdges, {10, 2, 11, 2, 12, 2}},
      {Star, Face, kHollow | kEdges | kCued, {20, 40, 21, 40, 22, 40}},
      {Restart, Vertex, kEdges, {20, 2, 21, 2, 22, 2}},
      {Restart, Vertex, kHollow, {20, 23, 26}},
      {Polygon, Facet, kEdges, {10, 2}},
      {Polygon, Vertex, kHollow, {20}},
      {Polygon, Face, kEdges | kCued, {20, 40}},
      {Polygon, Face, kEmpty | kEdges, {2}},
  };
  for (const auto& c : cases) {
    // A new face for each case, because the interior style and depth cueing are only switched on
    // below and would carry over to the next case.
    InkedFace face(c.road);
    VekContext3d& ctx = face.stage.ctx;
    ctx.surfFrontAttr.colorSelector = c.source;
    if (c.options & kHollow) ctx.surfFrontAttr.interiorStyle = InteriorStyle::Hollow;
    if (c.options & kEmpty) ctx.surfFrontAttr.interiorStyle = InteriorStyle::Empty;
    ctx.surfEdgeFlag = c.options & kEdges;
    ctx.zBufferMode = c.options & kZBuffer;
    if (c.options & kCued) face.cueDepth(false);
    EXPECT_THAT(face.inksDrawn(c.road), ElementsAreArray(c.inks)) << "case " << &c - cases;
  }
}

TEST(Faces, DepthCuedPointsWithoutColoursTakeTheFaceColourAndKeepTheirEdgeColours) {
  for (const Road road : kRoads) {
    for (const InteriorStyle style : {InteriorStyle::Solid, InteriorStyle::Hollow}) {
      for (const bool perVertex : {false, true}) {
        // With no components the point type denies having colours, although threeTriangles has
        // still written inks from 20 up into the points. Finding ink 1 shows that those are not
        // read.
        InkedFace face(road, 0);
        face.stage.ctx.surfFrontAttr.interiorStyle = style;
        // The z-buffer puts all interiors before the edges, which is why two inks are enough for
        // the answer on each road.
        face.stage.ctx.surfEdgeFlag = face.stage.ctx.zBufferMode = true;
        face.cueDepth(perVertex);
        EXPECT_THAT(face.inksDrawn(road), ElementsAre(kFaceInk, kCuedEdgeInk)) << road;
        EXPECT_FALSE(face.shape.list().ptType.hasColor());
        // Without edge colours in the list the edges fall back to the context's edge colour, 2.
        // This second draw also uses the list as the first one left it.
        face.shape.list().edgeColors = {};
        EXPECT_THAT(face.inksDrawn(road), ElementsAre(kFaceInk, kEdgeInk)) << road;
      }
    }
  }
}

TEST(Faces, ABackFaceTakesTheBackAttributes) {
  for (const Road road : kRoads) {
    InkedFace face(road);
    face.stage.ctx.surfBackAttr = {ink(7), vek::ColorSource::Face, InteriorStyle::Hollow};
    face.shape.level->surfAttrs = &face.stage.ctx.surfBackAttrs;
    EXPECT_THAT(face.inksDrawn(road), ElementsAre(7)) << road;
    // The point lies inside the pentagon and clear of its sides and inner edges: on row 14 the
    // strip's edge from b to e passes at x = 26.9. A solid face would have drawn it.
    EXPECT_FALSE(face.stage.isDrawn(22, 14));
  }
}

// On either road n points make n - 2 triangles with 3 (n - 2) sides, of which 2 n - 3 are
// different: 6 points give 4 triangles, 12 sides and 9 edges. Without flag words a shared edge
// goes once with each of its triangles.
TEST(Faces, SharedEdgesGoOnceWithFlagWordsAndTwiceWithout) {
  for (const Road road : {Road::Strip, Road::Star}) {
    for (const size_t n : {0u, 1u, 2u, 3u, 6u, 700u}) {
      for (const bool flagged : {true, false}) {
        Vertices points;
        // Steps of a sixteenth are exact in a float and give each point an x of its own, so x
        // alone can name a point in the map of edges.
        for (size_t i = 0; i < n; ++i) points.push_back({i * 0.0625f, i % 2 * 9.0f});
        Li2Stage stage;
        stage.ctx.surfEdgeFlag = true;
        stage.ctx.zBufferMode = n % 2;
        std::map<std::pair<float, float>, int> edges;
        const Watched lines(stage.table().li3Vector, [&](auto* vector, auto...) {
          // Sorting the two ends makes an edge count as the same one whichever way it is drawn.
          ++edges[std::minmax(vector->pt0->x, vector->pt1->x)];
        });
        Shape shape(points, flagged ? uint32_t{Vek_pt_type::kFlag} : 0);
        stage.draw(road, shape);
        EXPECT_EQ(edges.size(), n < 3 ? 0 : 2 * n - 3) << road << n;
        EXPECT_EQ(lines.calls, flagged || n < 3 ? edges.size() : 3 * (n - 2)) << road << n;
      }
    }
  }
}

TEST(Faces, AnEmptyPolygonIsPickedByItsOutline) {
  Li2Stage stage;
  stage.ctx.surfFrontAttr.interiorStyle = InteriorStyle::Empty;
  // (20, 20) lies inside, more than ten pixels from the nearest side, and must miss; (20, 5) lies
  // on the top side. The miss goes first, so the single hit can come only from the second draw.
  for (const int y : {20, 5}) {
    stage.pickAt(20, y);
    stage.draw(Road::Polygon, {{5, 5}, {50, 5}, {5, 50}});
    EXPECT_EQ(stage.ctx.pickHitList.size(), y == 5);
  }
}

TEST(Faces, SimplePolygonsAreDrawnOneByOneWithTheirOwnFacetsAndEdges) {
  constexpr uint32_t kOn = vek::vertex_flag::kEdge;
  std::vector<Vertices> triangles;
  for (const float x : {2.0f, 22.0f, 42.0f}) {
    triangles.push_back(
        {{x, 2, 0, 1, {}, kOn}, {x + 15, 2, 0, 1, {}, kOn}, {x, 40, 0, 1, {}, kOn}});
  }
  triangles[1][0].flag = 0;  // the closing edge

  for (const uint32_t kind : {0u, vek::triangle_flag::kStrip}) {
    Li2Stage stage;
    stage.ctx.surfEdgeFlag = true;
    stage.ctx.surfFrontAttr.colorSelector = vek::ColorSource::Facet;
    std::vector<Vertices> lists = triangles;
    if (kind) lists.push_back({{50, 50, 0, 1, {}, kOn}, {60, 60, 0, 1, {}, kOn}});  // no triangle
    Shape shape(lists, Vek_pt_type::kFlag);
    std::vector<Vek_color> colors = inks(kFacetInk, lists.size());
    shape.setFacetColors(colors);
    shape.level->surfAttrs = &stage.ctx.surfFrontAttrs;
    shape.level->levelFlags = kind;
    StateCheck state(stage.ctx);
    for (const Vertices& points : shape.points) state.keep(points);
    const Watched lines(stage.table().li3Vector);

    stage.table().li2MultiSimplePolygon(&shape.level.data, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stage.pixel(6 + 20 * i, 10), kFacetInk + i);
    // Three triangles have nine sides, less the one whose flag is 0. The list of two points must
    // add none.
    EXPECT_EQ(lines.calls, 8u);
    // However the lists are taken one by one, the level must afterwards describe all of them
    // again, starting at the first facet colour.
    EXPECT_EQ(shape.level->numPtLists, lists.size());
    EXPECT_EQ(shape.level->facets.colors.data(), colors.data());
  }
}

enum class Edges { Off, Thin, Wide, Flagged };

struct Setting {
  Road road;
  InteriorStyle style;
  int colors;  // a colour source, or depth cueing by facet or by vertex
  bool zBuffer;
};

std::vector<uint32_t> drawLeavingNothingBehind(const Setting& setting, Edges edges) {
  InkedFace face(setting.road);
  VekContext3d& ctx = face.stage.ctx;
  ctx.surfFrontAttr.interiorStyle = setting.style;
  // Numbers 0 to 3 are colour sources as they stand, and 2 also interpolates. Numbers 4 and 5 wrap
  // to the sources 0 and 1 and switch depth cueing on, 5 with the per-vertex flag.
  ctx.surfFrontAttr.colorSelector = static_cast<vek::ColorSource>(setting.colors % 4);
  if (setting.colors == 2) face.stage.interpolateColors();
  if (setting.colors >= 4) face.cueDepth(setting.colors == 5);
  ctx.zBufferMode = setting.zBuffer;
  ctx.surfEdgeFlag = edges == Edges::Thin || edges == Edges::Wide;
  ctx.surfEdgeWidth = edges == Edges::Wide ? 3 : 1;
  // Flagged edges leave surfEdgeFlag off: they are asked for by silhouetteEdges together with the
  // flag in primFlags.
  ctx.silhouetteEdges = edges == Edges::Flagged;
  const uint32_t flags = edges == Edges::Flagged ? uint32_t{VekPrimData::kEdgeFlagsPresent} : 0;
  face.shape.level.data.primFlags = flags;

  StateCheck state(ctx);
  state.keep(face.shape.points[0]);
  // A copy of the list taken before the draw, so that a colour pointer swapped during the draw and
  // not put back shows up below.
  const Veki_point_list before = face.shape.list();
  face.stage.draw(setting.road, face.shape);

  EXPECT_EQ(face.shape.level.data.primFlags, flags);
  EXPECT_EQ(face.shape.list().colors.data(), before.colors.data());
  // Edges are drawn in a colour other than the line's, so the current stroke has to return to the
  // line colour afterwards.
  EXPECT_EQ(vek::packPixel(ctx.curStroke.color), vek::packPixel(ctx.line.color));
  EXPECT_FALSE(static_cast<VekSwpCtx3dDef&>(ctx.pipeline()).li2TriPtListInUse);
  return face.stage.picture();
}

void expectEdgesChangeOnlyTheirOwnPixels(const Setting& setting) {
  const std::vector<uint32_t> plain = drawLeavingNothingBehind(setting, Edges::Off);
  // A star with edges takes its hub's colour throughout, unless it is depth-cued.
  const bool hubColor = setting.road == Road::Star && setting.colors == 3 && !setting.zBuffer;
  for (const Edges edges : {Edges::Thin, Edges::Wide, Edges::Flagged}) {
    const std::vector<uint32_t> edged = drawLeavingNothingBehind(setting, edges);
    const uint32_t edgeInk = setting.colors >= 4 ? kCuedEdgeInk : kEdgeInk;
    // Without this count a draw that made no edges at all would pass the comparison below.
    EXPECT_GT(std::ranges::count(edged, edgeInk), 100);
    for (size_t i = 0; i < plain.size() && !hubColor; ++i) {
      // The edge inks 2 and 40 differ from the inks 1, 10 to 12 and 20 to 28 given to the
      // interiors, so an edge pixel cannot be mistaken for a changed interior.
      ASSERT_TRUE(edged[i] == edgeInk || edged[i] == plain[i])
          << "edges " << static_cast<int>(edges) << ", pixel " << i;
    }
  }
}

TEST(Faces, EdgesChangeOnlyTheirOwnPixelsAndNothingIsLeftBehind) {
  for (const Road road : kRoads) {
    for (const int style : {0, 2, 4, 5, 6}) {
      for (int colors = 0; colors < 6; ++colors) {
        for (const bool zBuffer : {false, true}) {
          SCOPED_TRACE(testing::Message() << road << ", style " << style << ", colours " << colors
                                          << ", z-buffer " << zBuffer);
          expectEdgesChangeOnlyTheirOwnPixels(
              {road, static_cast<InteriorStyle>(style), colors, zBuffer});
        }
      }
    }
  }
}

TEST(Faces, WideEdgesLeaveEveryInteriorUnderTheFacesOwnSpanControl) {
  for (const Road road : kTriangleRoads) {
    InkedFace face(road);
    VekContext3d& ctx = face.stage.ctx;
    ctx.surfFrontAttr.interiorStyle = InteriorStyle::Hatched;
    ctx.surfEdgeFlag = true;
    ctx.surfEdgeWidth = 3;
    std::vector<InteriorStyle> styles;
    const Watched spans(face.stage.table().li3MultiSpan, [&](auto*, auto* color, int*) {
      // Spans in the edge ink are passed over; what counts is the control in force when a span in
      // the face's own ink arrives.
      if (vek::packPixel(*color) != kFaceInk) return;
      styles.push_back(face.stage.table().li3GetSpanControl()->interiorStyle);
    });
    face.stage.draw(road, face.shape);
    // Exactly three entries, one for each triangle: a control left over from the wide edges of one
    // triangle would show in the style of the next.
    EXPECT_EQ(styles, std::vector(3, InteriorStyle::Hatched)) << road;
  }
}

}  // namespace
}  // namespace test
