// Single 3D polygons, what they share with sets of them, and 3D stroke text.
#include <limits>

#include "tests/support/StateCheck.h"
#include "tests/surf3d/Faces.h"
#include "vek/Texture.h"

namespace {

using namespace test::faces;
using namespace vek::polygon_flag;
using swp::ClipStatus;
using test::kBlue;
using test::kGreen;
using test::kRed;
using testing::Each;
using testing::IsEmpty;
using testing::SizeIs;
using vek::ColorSource;
using vek::Illumination;

// Compares through `difference` with a tolerance, since the expected values here are decimal
// fractions such as 0.24 that floats do not hold exactly.
MATCHER_P(IsColor, color, "") { return difference(arg, color) < 1e-5; }

// Takes the contour by value, so the caller's copy keeps its colours. Assigning the whole vertex
// also resets whatever follows the normal, the flag included, to its default.
Contour colored(Contour contour, Vek_color color, Vek_pt_f3d normal = {0, 0, 1}) {
  for (Vertex& vertex : contour) vertex = {vertex.position, color, normal};
  return contour;
}

// A convex polygon as a single one, and in a batch.
void drawConvex(VekContext3d& ctx, bool batched, Vek_pt_list points, Vek_facet_list facet = {}) {
  // The batched form makes a set of one from the address of the local parameter `points`, so that
  // list is valid until this function returns and no longer.
  batched ? ctx.multiSimplePolygon(kConvex, {&points, 1}, facet) : ctx.polygon(points, facet);
}

// Runs each case under both settings of skipNegWClip. Homogeneous points go in directly, so the
// bounds are tested against w: {-2, 2, 0, 2} lies exactly on two of them and still counts as
// inside.
TEST(PolygonTransform, ClassifiesAContourByItsOutcodes) {
  struct Case {
    std::vector<Vek_pt_f3h> points;
    ClipStatus plain, withNegativeW;
  };
  using enum ClipStatus;
  // A contour is outside when all its points lie beyond one common side: in the third case y
  // differs, but x > w holds for all three. Points beyond opposite sides share none, so the fourth
  // case is crossing, as is the fifth, where two points are inside and the last is too deep. The
  // final two cases have a negative w, which matters just when it is not skipped.
  const Case cases[] = {{{{1, -1, 1, 1}, {-2, 2, 0, 2}}, Inside, Inside},
                        {{{2, 0, 0, 1}}, Outside, Outside},
                        {{{2, 0, 0, 1}, {3, 5, 0, 1}, {2, -5, 0, 1}}, Outside, Outside},
                        {{{2, 0, 0, 1}, {-2, 0, 0, 1}, {2, 0, 0, 1}}, Crossing, Crossing},
                        {{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 2, 1}}, Crossing, Crossing},
                        {{{0, 0, 0, -1}, {0.5, 0, 0, -1}}, Inside, Outside},
                        {{{0, 0, 0, 1}, {0, 0, 0, -1}}, Inside, Crossing}};
  Viewer viewer;
  for (const Case& c : cases) {
    for (const bool skipNegativeW : {true, false}) {
      viewer.ctx.skipNegWClip = skipNegativeW;
      // Room for three points, the length of the longest case; a longer case needs a larger array.
      std::array<Vek_pt_f3h, 3> room;
      const Veki_point_list in = test::listOf(c.points);
      Veki_point_list out;
      out.coords = room.data();
      const ClipStatus status = test::pipelineOf(viewer.ctx).transformPgon3d(&in, &out);
      EXPECT_EQ(status, skipNegativeW ? c.plain : c.withNegativeW) << &c - cases;
      // Points are handed back for a contour that is wholly inside. For a crossing or outside one
      // the count is 0, so a caller has to go by the status and not take the output for a clipped
      // contour.
      EXPECT_EQ(out.numPts, status == Inside ? in.numPts : 0);
    }
  }
}

TEST(Polygon, ContoursAfterASkippedOneKeepTheirOwnColorsAndNormals) {
  // The first contour is empty and the second lies around x = 5, outside the view. Both drop out,
  // so the two that are left have to keep the colours and normals of indices 2 and 3 and not take
  // those of 0 and 1.
  const std::vector<Contour> contours{{},
                                      colored(regularPolygon(3, 5, 0, 0.5), kRed),
                                      colored(regularPolygon(5, 0, 0, 1.3), kGreen, {1, 0, 0}),
                                      colored(regularPolygon(4, 0, 0, 0.4), kBlue, {0, 1, 0})};
  Viewer viewer;
  viewer.light(Illumination::PerVertex);
  viewer.takeColorsFrom(ColorSource::Vertex);
  viewer.ctx.depthCueMode = true;  // half way back, so it halves every colour once
  test::StateCheck state(viewer.ctx);
  for (const Contour& contour : contours) state.keep(contour);
  FaceRecorder recorder(viewer.ctx);
  viewer.ctx.polygon(listsOf(contours));

  // Both remaining contours arrive in a single call. Undoing the halving gives 0.48 for normal {1,
  // 0, 0} and 0.6 for {0, 1, 0}: different values, so swapped normals would show, and a second
  // depth cue would leave 0.12 and 0.15.
  ASSERT_THAT(recorder.callSizes(), testing::ElementsAre(2));
  EXPECT_THAT(recorder.faces[0].colors, Each(IsColor(Vek_color{0, 0.24f, 0})));
  EXPECT_THAT(recorder.faces[1].colors, Each(IsColor(Vek_color{0, 0, 0.3f})));
  EXPECT_NEAR(areaOf(recorder.faces[0].points), areaOf(viewer.visiblePart(contours[2])), 0.1);
}

// With colours taken from the vertices but no interpolation asked for, the whole polygon gets one
// colour. It has to be read before clipping, because the vertex that carries it may not survive.
TEST(Polygon, OneColorIsTheFirstVertexsEvenWhenThatIsClippedAway) {
  Contour polygon = colored(regularPolygon(4, 0.8, 0, 0.5), kBlue);
  polygon[0].color = kRed;
  for (const bool batched : {false, true}) {
    Viewer viewer;
    viewer.takeColorsFrom(ColorSource::Vertex);
    drawConvex(viewer.ctx, batched, vek::pointList(polygon));
    // Column 114 is the middle of the square: x = 0.8 maps to (0.8 + 1) * 63.5 = 114.3. The first
    // vertex, the red one, is beyond x = 1.
    EXPECT_EQ(viewer.pixel(114, 64), viewer.raster.pixelOf(kRed)) << batched;
  }

  // Nor does the view change it when it leaves out a whole contour.
  Viewer viewer;
  viewer.takeColorsFrom(ColorSource::Vertex);
  const std::vector<Contour> contours{colored(regularPolygon(3, 5, 0, 0.5), kRed),
                                      colored(regularPolygon(4, 0, 0, 0.5), kBlue)};
  viewer.ctx.polygon(listsOf(contours));
  // The blue contour covers the centre, yet red is expected: the colour belongs to the polygon as
  // a whole and comes from its first contour, even though that one lies around x = 5.
  EXPECT_EQ(viewer.pixel(64, 64), viewer.raster.pixelOf(kRed));

  // A flat depth cue dims that one colour alike in every contour.
  viewer.ctx.depthCueMode = true;
  viewer.ctx.depthCuePerVertex = false;
  const std::vector<Contour> apart{colored(regularPolygon(3, -0.5, 0, 0.3), kRed),
                                   colored(regularPolygon(4, 0.5, 0, 0.3), kBlue)};
  viewer.ctx.newFrame();
  viewer.ctx.polygon(listsOf(apart));
  // The centres x = 0.5 and x = -0.5 fall in columns 95 and 32. Equality alone would also hold for
  // two empty pixels, so the red part must exceed 0.3 as well, and a blue part of 0 rules out the
  // second contour's own colour.
  EXPECT_EQ(viewer.pixel(95, 64), viewer.pixel(32, 64));
  const Vek_color dimmed = vek::unpackPixel(viewer.pixel(95, 64));
  EXPECT_GT(dimmed.r, 0.3f);
  EXPECT_EQ(dimmed.b, 0);
}

TEST(Polygon, FlatDepthCueGivesEveryPointTheFirstOnesColor) {
  Contour polygon = regularPolygon(7, 0, 0, 0.8);
  // Tilts the polygon so that depth follows x. The share of colour kept is (1 + z) / 2, for
  // example 0.8 at z = 0.6, so cueing the points one by one would give them different colours.
  for (Vertex& vertex : polygon) vertex.position.z = vertex.position.x;
  const float kept = (1 + polygon[0].position.z) / 2;
  for (const bool batched : {false, true}) {
    Viewer viewer;
    viewer.ctx.depthCueMode = viewer.ctx.surfEdgeFlag = true;
    viewer.ctx.depthCuePerVertex = false;
    // Both recorders are in place in either round, but a batch arrives at the first and a single
    // polygon at the second, so the piece is read from the one that matches `batched`. With none
    // recorded, at(0) throws and the test fails.
    test::PieceRecorder batches(viewer.table().li2MultiSimplePolygon);
    test::PieceRecorder singles(viewer.table().li2GeneralPolygon);
    drawConvex(viewer.ctx, batched, vek::pointList(polygon));
    const test::Piece& piece = (batched ? batches.pieces : singles.pieces).at(0);
    ASSERT_THAT(piece.colors, SizeIs(7));
    EXPECT_THAT(piece.colors, Each(IsColor(Vek_color{kept, kept, kept})));
    for (size_t i = 0; i < polygon.size(); ++i) {
      // The edges are cued point by point even when the interior is flat, so their colours follow
      // each vertex's own z.
      EXPECT_NEAR(piece.edgeColors.at(i).r, (1 + polygon[i].position.z) / 2, 1e-5);
    }
  }
}

// Clipping at x = 1 closes the wedge with a new side from y = -0.5 to 0.5. That side is no edge of
// the polygon, so neither drawn edges (n = 2, 3) nor a hollow outline (n = 0, 1) may show it.
TEST(Polygon, NoEdgeRunsAlongTheBorderOfTheView) {
  const Vek_pt_f3d wedge[] = {{0, 0, 0}, {2, -1, 0}, {2, 1, 0}};
  for (size_t n = 0; n < 4; ++n) {
    Viewer viewer;
    viewer.ctx.surfEdgeFlag = n / 2;
    viewer.ctx.surfFrontAttr.interiorStyle =
        n / 2 ? vek::InteriorStyle::Empty : vek::InteriorStyle::Hollow;
    drawConvex(viewer.ctx, n % 2, vek::pointList(wedge));
    const auto drawnIn = [&](int32_t x) {
      int count = 0;
      for (int32_t y = 0; y < Viewer::kSize; ++y) count += viewer.pixel(x, y) != viewer.pixel(0, 0);
      return count;
    };
    // Column 100 is crossed by the two slanting sides, one pixel each as they rise half a pixel
    // per column. In the last column a drawn border would light about 64 pixels instead of at most
    // 2. The background is read at the corner (0, 0), which the wedge does not reach.
    EXPECT_EQ(drawnIn(100), 2) << n;
    EXPECT_LE(drawnIn(Viewer::kSize - 1), 2) << n;
  }
}

// The point type announces extra data after the position. Data value 0 is `unused`, so u and v are
// values 1 and 2, the source indices that a map has to be given to read them.
struct TexturedPoint {
  static constexpr Vek_pt_type kType = Vek_pt_f3d::kType.with(Vek_pt_type::kData);
  Vek_pt_f3d position;
  float unused, u, v;
};

// A triangle that crosses the right side of the view, with (u, v) = (x, y).
const TexturedPoint kTextured[] = {{{-0.5, -0.5, 0}, 9, -0.5, -0.5},
                                   {{1.5, -0.5, 0}, 9, 1.5, -0.5},
                                   {{-0.5, 0.5, 0}, 9, -0.5, 0.5}};

// The bits of n choose the road, the lighting and the colour type: n = 6 is a single polygon, lit
// per vertex, in Rgb. Reversing the normal {0, 0, 1} makes this the back side, so the maps of the
// back have to be used.
TEST(Polygon, TheDrawnSideGivesTheMapsAndTheReversedNormalTheLight) {
  VekTmap front(1, 1, {&kRed, 1}), back(1, 1, {&kGreen, 1}), idle(1, 1, {&kBlue, 1});
  back.uSourceIndex = 1;
  back.vSourceIndex = 2;
  VekTmap *const frontMaps[] = {&front}, *const backMaps[] = {&idle, &back};
  const Vek_pt_f3d normal[] = {{0, 0, 1}};

  for (size_t n = 0; n < 8; ++n) {
    const bool batched = n % 2, perVertex = n / 2 % 2, rgb = n / 4;
    Viewer viewer(false, rgb ? vek::PipeColorType::Rgb : vek::PipeColorType::Index);
    VekContext3d& ctx = viewer.ctx;
    viewer.light(perVertex ? Illumination::PerVertex : Illumination::PerFacet);
    ctx.faceDistinguish = ctx.reverseNormals = true;
    ctx.setTextures(vek::Side::Front, frontMaps);
    ctx.setTextures(vek::Side::Back, backMaps, std::array{0, 1});

    const auto check = [&](VekPrimData* data, int) {
      const VekLevel& level = *data->getCurrentLevelData();
      const Veki_point_list& list = *level.ptLists;
      EXPECT_FALSE(level.surfAttrs->isFront);
      // Cutting the triangle at x = 1 replaces one corner by two, at y = -0.5 and y = -0.25, which
      // makes four points.
      ASSERT_EQ(list.numPts, 4u);
      ASSERT_EQ(list.numDataValues, 4u);
      ASSERT_EQ(list.hasLightComps, rgb && perVertex);
      ASSERT_EQ(level.facets.hasLightColors, rgb && !perVertex);
      for (uint32_t i = 0; i < list.numPts; ++i) {
        const float* values = &list.dataValues[i];
        EXPECT_EQ(values[0], 0);
        // Turns device coordinates back into x and y, which u and v were set equal to. At the new
        // corner (1, -0.25) the device point is (127, 79.375), giving u = 1 and v = -0.25, so this
        // also checks the data that clipping interpolated.
        EXPECT_NEAR(values[back.uDataIndex], list.point<Vek_pt_f3d>(i).x / 63.5 - 1, 1e-4);
        EXPECT_NEAR(values[back.vDataIndex], 1 - list.point<Vek_pt_f3d>(i).y / 63.5, 1e-4);
        if (!rgb) continue;
        // Rgb keeps the light apart from the surface colour, in the point list or with the facet
        // according to the lighting. The Index type has no such separate part, hence the skip
        // above.
        const Vek_color light = perVertex ? list.lightComp1[i] : level.facets.lightColors1[0];
        EXPECT_NEAR(light.r, Viewer::kToLamp.z, 1e-5);
      }
    };
    test::Replaced batches(viewer.table().li2MultiSimplePolygon, check);
    test::Replaced singles(viewer.table().li2GeneralPolygon, check);
    drawConvex(ctx, batched, vek::pointList(kTextured, 3), vek::facetList(normal));
    // The checks live in the replacement function and would pass unnoticed if it were not called,
    // so the number of calls is tested too.
    EXPECT_EQ(batched ? batches.calls : singles.calls, 1u) << n;
  }
}

// The map is a single green texel, so every (u, v) gives the same colour, also at the points made
// by clipping at the right border. The points carry no colours of their own.
TEST(Polygon, VertexTexturingColorsThePoints) {
  VekTmap map(1, 1, {&kGreen, 1});
  VekTmap* const maps[] = {&map};
  for (const bool batched : {false, true}) {
    Viewer viewer;
    viewer.light(Illumination::NoneInterpolated);
    viewer.takeColorsFrom(ColorSource::Vertex);
    viewer.ctx.setTextures(vek::Side::Front, maps);
    viewer.ctx.txInhibitMode = vek::TextureStage::PerVertex;
    FaceRecorder recorder(viewer.ctx);
    drawConvex(viewer.ctx, batched, vek::pointList(kTextured, 3));
    ASSERT_THAT(recorder.faces, SizeIs(1));
    EXPECT_THAT(recorder.faces[0].colors, Each(IsColor(kGreen)));
    EXPECT_TRUE(VekSwpCtx3dDef::do_vert_tmap);
  }
}

TEST(Polygon, ModelClippingLeavesWhatThePlanesKeep) {
  const Vek_pt_f3d square[] = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}};
  for (const bool batched : {false, true}) {
    for (const double from : {-1.0, 0.25, 1.0}) {
      Viewer viewer;
      // A point on the plane and its normal: the half x >= from is kept. The square spans -0.5 to
      // 0.5, so the three planes keep all of it, a quarter and nothing.
      const Veki_plane plane{{from, 0, 0}, {1, 0, 0}};
      viewer.ctx.setModelClipPlanes({&plane, 1});
      FaceRecorder recorder(viewer.ctx);
      drawConvex(viewer.ctx, batched, vek::pointList(square));
      double area = 0;
      for (const Face& face : recorder.faces) area += areaOf(face.points);
      // The kept width times the height 1, in pixels: for from = 0.25 that is 0.25 * 63.5 * 63.5 =
      // 1008. For from = 1 the sum stays 0 with no face at all.
      EXPECT_NEAR(area, std::clamp(0.5 - from, 0.0, 1.0) * 63.5 * 63.5, 0.01);
    }
  }
}

TEST(Polygon, IsPickedOnItsInteriorButNotInItsHole) {
  const std::vector<Contour> ring{regularPolygon(8, 0, 0, 1.2), regularPolygon(8, 0, 0, 0.3)};
  for (const double x : {64.0, 100.0}) {
    Viewer viewer;
    viewer.light(Illumination::PerVertex);
    viewer.ctx.pickMode = true;
    viewer.ctx.pickAperture = {x - 1, x + 1, 63, 65, 0, VekDevice::kMaxDepth};
    FaceRecorder recorder(viewer.ctx);
    viewer.ctx.polygon(listsOf(ring));
    // Column 64 is the middle, inside the hole of radius 0.3, and column 100 is x = 0.57, between
    // hole and rim. The comparison turns into the expected number of hits, 0 or 1. Picking hands
    // over no faces in either case.
    EXPECT_THAT(viewer.ctx.pickHitList, SizeIs(x > 64));
    EXPECT_THAT(recorder.faces, IsEmpty());
  }
}

// Its vertex normals turn away from the viewer to the right of the middle.
Contour halfTurned(Contour contour) {
  // The z part of the normal is -x, so it changes sign at x = 0 wherever the contour lies. A
  // silhouette therefore runs down that line through any contour that has points on both sides of
  // it.
  for (Vertex& vertex : contour) vertex.normal = {1, 0, -vertex.position.x};
  return contour;
}

TEST(Polygon, SilhouettesComeOnTopOfTheFace) {
  const Contour polygon = halfTurned(regularPolygon(6, 0, 0, 0.8));
  for (const bool batched : {false, true}) {
    Viewer viewer;
    viewer.ctx.surfFrontAttr.color = kBlue;
    viewer.ctx.surfEdgeColor = kRed;
    viewer.ctx.silhouetteEdges = true;
    test::StateCheck state(viewer.ctx);
    state.keep(polygon);
    drawConvex(viewer.ctx, batched, vek::pointList(polygon));
    const auto count = [&](Vek_color color) {
      return double(std::count(viewer.raster.pixels.row(0), viewer.raster.pixels.row(Viewer::kSize),
                               viewer.raster.pixelOf(color)));
    };
    EXPECT_GT(count(kRed), 30);
    // Red covers part of the blue face, so the blue count may fall short of the area by the red
    // count, plus 20 pixels for the rim. Drawn before the face, the silhouette would be hidden and
    // the red count would fail.
    EXPECT_NEAR(count(kBlue), areaOf(viewer.visiblePart(polygon)), count(kRed) + 20);
  }
}

TEST(Polygon, SilhouettesAloneSkipConcavePolygonsAndGiveEachItsOneFacet) {
  std::vector<Contour> set{
      halfTurned(regularPolygon(9, -0.4, 0, 0.5)), halfTurned(regularPolygon(6, 0.4, 0, 0.5)), {}};
  set.push_back(set[0]);
  // Pulls a vertex to within 0.1 of the hexagon's centre, which makes it concave. The copy in
  // set[3] is of the other polygon and stays convex.
  set[1][2].position = {0.4f, -0.1f, 0};
  const std::vector<Vek_pt_f3d> normals{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
  Viewer viewer;
  VekContext3d& ctx = viewer.ctx;
  ctx.silhouetteEdges = ctx.faceDistinguish = true;
  ctx.surfFrontAttr.interiorStyle = ctx.surfBackAttr.interiorStyle = vek::InteriorStyle::Empty;
  FaceRecorder recorder(ctx);
  ctx.multiSimplePolygon(0, listsOf(set), vek::facetList(normals));
  // A polygon of 9 points gives 9 - 2 = 7 triangles, and two of them give 14; the concave and the
  // empty one add none. The last seven are back faces because polygon 3 keeps normal 3, {0, 0,
  // -1}, although two before it were skipped.
  ASSERT_THAT(recorder.faces, SizeIs(14));
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(recorder.faces[i].isFront, i < 7);

  // With edges on, each polygon takes its own road, and is drawn for them.
  Viewer edged;
  edged.ctx.silhouetteEdges = edged.ctx.surfEdgeFlag = true;
  edged.ctx.surfFrontAttr.interiorStyle = edged.ctx.surfBackAttr.interiorStyle =
      vek::InteriorStyle::Empty;
  test::PieceRecorder polygons(edged.table().li2GeneralPolygon);
  edged.ctx.multiSimplePolygon(0, listsOf(set), vek::facetList(normals));
  // Three and not four: the concave polygon is included here, the empty one is still left out.
  EXPECT_EQ(polygons.pieces.size(), 3u);
}

// Switches on the features that the bits of `mode` name.
void configure(Viewer& viewer, uint32_t mode, VekTmap* const& map) {
  VekContext3d& ctx = viewer.ctx;
  // Takes the lowest digit of `mode` in a base that differs from call to call: 39 gives next(4) =
  // 3, leaving 9, then next(4) = 1, leaving 2. The order of the calls decides what a seed means.
  // All the bases multiplied come to 92,160,000, so 32 bits supply every digit.
  const auto next = [&mode](uint32_t choices) {
    return std::exchange(mode, mode / choices) % choices;
  };
  viewer.light(Illumination(next(4)));
  viewer.takeColorsFrom(ColorSource(next(4)));
  ctx.faceCullMode = vek::CullMode(next(3));
  ctx.surfFrontAttr.interiorStyle =
      next(4) ? vek::InteriorStyle::Solid : vek::InteriorStyle::Hollow;
  for (bool* often : {&ctx.faceDistinguish, &ctx.reverseNormals, &ctx.depthCueMode,
                      &ctx.depthCuePerVertex, &ctx.surfEdgeFlag, &ctx.zBufferMode}) {
    *often = next(2);
  }
  ctx.skipNegWClip = next(5);
  ctx.silhouetteEdges = !next(5);
  ctx.pickMode = !next(5);
  ctx.pickAperture = {60, 70, 60, 70, 0, VekDevice::kMaxDepth};
  ctx.blendPass = vek::BlendPass(next(3));
  const Veki_plane plane{{}, {1, 1, 0}};
  if (!next(5)) ctx.setModelClipPlanes({&plane, 1});
  if (next(2)) ctx.setTextures(next(2) ? vek::Side::Front : vek::Side::Back, {&map, 1});
}

// Random contours, settings and entry points, where the pictures themselves are not judged:
// drawing has to keep its input and the context as they were, and to give the same result again.
TEST(Polygon, NothingIsLeftBehindWhateverThePointsAndWhicheverAllocationFails) {
  VekTmap map(1, 1, {&kRed, 1});
  map.coordSource = Vek_texture_coord_source::Reflection;
  map.coordKind = Vek_texture_coord_kind::Spherical;
  using Limits = std::numeric_limits<float>;
  // Values that upset arithmetic in different ways: 1e20 is finite, but its square is too large
  // for a float, and 3 is merely far outside the view. One number in 40 is drawn from here.
  const float senseless[] = {Limits::quiet_NaN(), Limits::infinity(), -Limits::max(), 1e20f, 3};

  for (uint32_t seed = 0; seed < 150; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<Contour> contours(4);
    for (Contour& contour : contours) {
      const auto any = [&] {
        return random() % 40 ? test::uniform(random, -1.2, 1.2) : senseless[random() % 5];
      };
      // Lengths run from 0 to 6, so empty contours and ones too short to have an area occur as
      // well.
      contour.resize(random() % 7);
      for (Vertex& v : contour) v = {{any(), any(), any()}, kBlue, {any(), any(), any()}, 1};
    }
    const std::vector<Vek_color_normal_facet> facets(contours.size(), {kGreen, {0, 0.6f, 0.8f}});
    const Vek_facet_list facetList = seed % 3 ? vek::facetList(facets) : Vek_facet_list{};
    const std::vector<Vek_pt_list> lists = listsOf(contours);

    Viewer viewer(seed % 2);
    configure(viewer, uint32_t(random()), &map);
    test::StateCheck state(viewer.ctx);
    for (const Contour& contour : contours) state.keep(contour);
    state.keep(facets);
    // The flags are chosen without looking at the contours, so a set may be declared as triangles
    // while its contours have 0 to 6 points. Seeds with remainder 4 send the contours as one
    // polygon instead.
    const uint32_t flags[] = {0, kTriangles, kQuadrilaterals | kConvex, kConvex};
    const auto draw = [&] {
      if (seed % 5 == 4) return viewer.ctx.polygon(lists, facetList);
      viewer.ctx.multiSimplePolygon(flags[seed % 5], lists, facetList);
    };
    const auto picture = [&] {
      viewer.ctx.newFrame();
      draw();
      return viewer.picture();
    };

    testing::internal::CaptureStderr();
    // Repeats the drawing with failing allocations, for every seventh seed. The capture around it
    // keeps what is written to stderr meanwhile out of the test's output.
    if (seed % 7 == 0) test::failEachAllocation(draw, [&] { state.verify(); });
    testing::internal::GetCapturedStderr();
    const std::vector<uint32_t> first = picture(), second = picture();
    // Something left over from the first drawing, or from a failed one before it, could make the
    // second picture differ.
    EXPECT_TRUE(first == second);
  }
}

TEST(StrokeText3d, IsOneMultiPolylineInTheTextStroke) {
  Viewer viewer;
  VekContext3d& ctx = viewer.ctx;
  ctx.text.color = kGreen;
  ctx.strokeTextLayout.height = 0.5f;
  test::StateCheck state(ctx);
  test::Watched polylines(viewer.table().li1MultiPolyline);
  test::PieceRecorder strokes(viewer.table().li2MultiPolyline);
  // The text starts at x = -0.5 and runs along z, so it is seen end-on and all its points share
  // the column 0.5 * 63.5.
  ctx.strokeText("HI", {-0.5, 0, 0}, {{{0, 0, 1}, {0, 1, 0}}});

  EXPECT_EQ(polylines.calls, 1u);
  EXPECT_THAT(ctx.curStroke.color, IsColor(kGreen));
  float top = Viewer::kSize;
  for (const test::Piece& stroke : strokes.pieces) {
    for (const Vek_pt_f3d& point : stroke.points) {
      EXPECT_NEAR(point.x, 63.5 / 2, 1e-3);  // it runs toward the viewer
      top = std::min(top, point.y);
    }
  }
  // With a height of 0.5 above y = 0 the letters reach (1 - 0.5) * 63.5 from the top. As `top`
  // starts at the full size, this also fails when no stroke arrives.
  EXPECT_NEAR(top, 63.5 / 2, 1e-3);
}

}  // namespace
