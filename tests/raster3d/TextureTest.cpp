// The texture values that spans carry, and the pixels that the device makes of them.
#include "tests/raster3d/Li2Stage.h"
#include "vek/Texture.h"

namespace test {
namespace {

// Draws textured triangles and polygons through the LI-2 entries, then checks the spans on their
// way to the device or the pixels that result. TexturedFace ties a stage, a shape and a map
// together, and the triangle helpers fix the texture coordinates so that the tests can work out
// what to expect. A test changes the context and the point lists first, then hooks the table with
// SpanLog if it needs the spans, and draws last. The closing tests count allocations or make them
// fail, and depend on which texture records earlier draws have left behind.
constexpr uint32_t kSize = 16;

// Red and blue squares of `square` texels.
std::vector<Vek_color> checkerboard(uint32_t square) {
  std::vector<Vek_color> texels;
  for (uint32_t i = 0; i < kSize * kSize; ++i) {
    // An odd sum of square column and square row is blue. With squares of 8, texel 8 gives 1 + 0
    // and is blue, while texel 136 gives 1 + 1 and is red.
    texels.push_back((i % kSize / square + i / kSize / square) % 2 ? kBlue : kRed);
  }
  return texels;
}

struct TexturedFace {
  explicit TexturedFace(const Vertices& points,
                        const std::vector<Vek_color>& texels = checkerboard(8),
                        vek::PipeColorType type = vek::PipeColorType::Rgb)
      : stage(64, 64, type),
        shape(points, Vek_pt_type::kColor | Vek_pt_type::kData),
        map(kSize, kSize, texels) {
    // The context keeps the address of map, so a face has to stay where it was built. The kData
    // claimed above is what makes the points' u and v count.
    stage.ctx.setTextures(vek::Side::Front, std::array{&map});
  }

  Li2Stage stage;
  Shape shape;
  VekTmap map;
};

Vertices perspectiveTriangle(Dice& dice) {
  Vertices t = plumpTriangle(dice, 64);
  for (Vertex& p : t) p.w = dice(1, 4), p.u = dice(0, 2), p.v = dice(0, 2);
  return t;
}

// A triangle over which a pixel step is `texels` texels on both axes.
Vertices flatTriangle(float texels) {
  Vertices t = {{0.5f, 0.5f}, {62.5f, 0.5f}, {0.5f, 62.5f}};
  // A step of 1 in u crosses the whole map of 16 texels, hence the division by kSize.
  for (Vertex& p : t) p.u = p.x * texels / kSize, p.v = p.y * texels / kSize;
  return t;
}

// Whether `value` is what `exact` gives somewhere less than a pixel from x.
template <class Exact>
bool isMetNear(double value, double x, Exact exact) {
  // The braces choose the std::minmax that returns values; with two plain arguments it would
  // return references to temporaries that are gone by the next line.
  const auto [low, high] = std::minmax({exact(x - 1), exact(x + 1)});
  // The margin also lets a constant through, for which low equals high and a strict comparison
  // would fail.
  return value > low - 1e-3 && value < high + 1e-3;
}

TEST(Textures, CoordinatesAndVertexLightsArePerspectiveCorrect) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    Dice dice(seed);
    Vertices t = perspectiveTriangle(dice);
    for (Vertex& p : t) p.color = {dice(0, 1), dice(0, 1), dice(0, 1)};
    TexturedFace face(t);
    // These pairs are the factors of u, of v and the constant: u' = 3u - 2v + 7 and v' = u + 5v +
    // 11, as checked below.
    face.map.setDescriptor({{{3, 1}, {-2, 5}, {7, 11}}});
    face.stage.ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
    Veki_point_list& list = face.shape.list();
    list.hasLightComps = true;
    list.lightComp1 = list.lightComp2 = list.colors;
    const SpanLog log(face.stage.table());
    face.stage.draw(kRoads[seed % 4], face.shape);

    ASSERT_FALSE(log.spans.empty());
    for (const Veki_span_3d& span : log.spans) {
      const VekiUvSpanInfo3d& info = span.uvInfo;
      const Veki_uv_tex_info& uv = info.textures.at(0);
      for (int k = 0; k < span.length; ++k) {
        // Spans carry values already divided by w, and q as 1 / w. Both change linearly from pixel
        // to pixel, so only their quotient at pixel k is the true value.
        const auto matches = [&](double start, double step, auto valueOf) {
          return isMetNear(
              (start + k * step) / (info.q + k * info.dq), span.x + k * span.dir, [&](double x) {
                // The reference divides two planes. Halfway between a value of 0 at w = 1 and a
                // value of 1 at w = 3 it gives (1/6) / (2/3) = 0.25, where plain interpolation
                // would give 0.5.
                return planeAt(t, x, span.y, [&](auto& p) { return valueOf(p) / p.w; }) /
                       planeAt(t, x, span.y, [](auto& p) { return 1 / p.w; });
              });
        };
        ASSERT_TRUE(matches(uv.u, uv.du, [](auto& p) { return 3 * p.u - 2 * p.v + 7; }) &&
                    matches(uv.v, uv.dv, [](auto& p) { return p.u + 5 * p.v + 11; }) &&
                    matches(info.color1[0], info.dcolor1[0], [](auto& p) { return p.color.r; }) &&
                    matches(info.color2[2], info.dcolor2[2], [](auto& p) { return p.color.b; }))
            << "seed " << seed << ", row " << span.y << ", pixel " << k;
      }
    }
  }
}

TEST(Textures, TheMipLevelFollowsTheTexelsPerPixel) {
  for (const Road road : kRoads) {
    for (const float s : {0.0f, 0.25f, 1.0f, 6.0f}) {
      TexturedFace face(flatTriangle(s));
      const SpanLog log(face.stage.table());
      face.stage.draw(road, face.shape);
      for (const size_t row : {0u, 30u, 60u}) {
        // Each axis adds s * s to the squared texel step, so s = 1 gives log10(2) / 0.6, about
        // 0.50, and s = 0.25 gives about -1.51. Zero is a case of its own because its logarithm is
        // not finite.
        EXPECT_NEAR(log.spans.at(row).uvInfo.textures.at(0).level,
                    s == 0 ? 0 : std::log10(2 * s * s) / 0.6, 1e-4)
            << road << " at " << s;
      }
    }
  }
}

TEST(Textures, AVertexInLineWithItsNeighboursSpoilsNoLevel) {
  // The first three points share x = 2 and span no area. Texture steps taken from them alone would
  // divide by zero, so the level has to come from elsewhere in the polygon.
  TexturedFace face(
      {{2, 2}, {2, 30, 0, 1, {}, 0, 0.9f, 0.2f}, {2, 60}, {60, 30, 0, 1, {}, 0, 1, 1}});
  const SpanLog log(face.stage.table());
  face.stage.draw(Road::Polygon, face.shape);
  ASSERT_FALSE(log.spans.empty());
  for (const Veki_span_3d& span : log.spans) {
    ASSERT_TRUE(std::isfinite(span.uvInfo.textures.at(0).level));
  }
}

TEST(Textures, MapsThatAreSwitchedOffAreLeftOut) {
  for (const Road road : kRoads) {
    TexturedFace face(flatTriangle(1));
    VekTmap off(1, 1, {}), last(1, 1, {});
    // The two offsets swap the coordinates, so this map's u is read from the points' v.
    last.setT0Offset(1);
    last.setT1Offset(0);
    face.stage.ctx.setTextures(vek::Side::Front, std::array{&face.map, &off, &last},
                               std::array{1, 0, 1});
    const SpanLog log(face.stage.table());
    face.stage.draw(road, face.shape);
    const auto& textures = log.spans.at(20).uvInfo.textures;
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[1].texture, &last);
    // last is one texel wide and face.map is 16, so the same v arrives 16 times larger in the
    // first record.
    EXPECT_NEAR(textures[1].u * kSize, textures[0].v, 1e-4);
  }
}

TEST(Textures, TheDeviceShowsTexelsNearByAndTheirAverageFarAway) {
  for (const Road road : kRoads) {
    TexturedFace near(flatTriangle(0.5f));
    near.stage.draw(road, near.shape);
    // At half a texel per pixel, pixel 8 falls on texel 4 (red), pixel 24 on texel 12 (blue) and
    // pixel 40 on texel 20, which is texel 4 again.
    EXPECT_EQ(near.stage.pixel(8, 8), vek::packPixel(kRed)) << road;
    EXPECT_EQ(near.stage.pixel(24, 8), vek::packPixel(kBlue)) << road;
    EXPECT_EQ(near.stage.pixel(40, 8), vek::packPixel(kRed)) << road;  // the image repeats

    // At 3.3 texels per pixel the level is about 2.2, where single-texel squares have blended into
    // half red and half blue: 127.5 rounds to 128.
    TexturedFace far(flatTriangle(3.3f), checkerboard(1));
    far.stage.draw(road, far.shape);
    for (int x = 1; x < 40; ++x) ASSERT_EQ(far.stage.pixel(x, 9), vek::packPixel(128, 0, 128));
  }
}

TEST(Textures, EvenLightGivesOneColourUnderPerspective) {
  Vek_color diffuse{0.5f, 0.5f, 0.5f}, specular{0, 0, 0.2f};
  for (const auto illumination : {vek::Illumination::PerFacet, vek::Illumination::PerVertex}) {
    for (const Road road : kRoads) {
      Dice dice(5);
      TexturedFace face(perspectiveTriangle(dice),
                        std::vector(kSize * kSize, Vek_color{.8f, 1, 0}));
      face.stage.ctx.surfFrontAttr.color = {1, 0.4f, 1};
      face.stage.ctx.surfFrontAttr3d.illumination = illumination;
      Veki_facet_list& facets = face.shape.level->facets;
      Veki_point_list& list = face.shape.list();
      facets.hasLightColors = list.hasLightComps = true;
      // The step of 0 makes all vertices and facets read the same colour, so any second colour in
      // the picture would come from the perspective division.
      facets.lightColors1 = list.lightComp1 = {&diffuse, 0};
      facets.lightColors2 = list.lightComp2 = {&specular, 0};
      face.stage.draw(road, face.shape);
      const std::vector<uint32_t> picture = face.stage.picture();
      // Surface times texel times the first light, plus the second: red 1 * 0.8 * 0.5 = 0.4 is
      // 102, green 0.4 * 1 * 0.5 = 0.2 is 51, and blue 0 + 0.2 is 51. The 0 is the background.
      EXPECT_THAT(std::set(picture.begin(), picture.end()),
                  testing::ElementsAre(0, vek::packPixel(102, 51, 51)))
          << road;
    }
  }
}

TEST(Textures, SimplePolygonsAreLitWhereTheFirstSaysThatTheyAre) {
  Vek_color diffuse{0.5f, 0.5f, 0.5f}, specular{0, 0, 0.2f};
  Li2Stage stage;
  VekTmap map(kSize, kSize, std::vector(kSize * kSize, Vek_color{.8f, 1, 0}));
  stage.ctx.setTextures(vek::Side::Front, std::array{&map});
  stage.ctx.surfFrontAttr.color = {1, 0.4f, 1};
  stage.ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  Shape shape(std::vector<Vertices>{{{2, 2}, {30, 2}, {2, 30}}, {{34, 34}, {62, 34}, {34, 62}}},
              Vek_pt_type::kColor | Vek_pt_type::kData);
  for (Veki_point_list& list : shape.level->lists()) {
    list.lightComp1 = {&diffuse, 0};
    list.lightComp2 = {&specular, 0};
  }
  // The second list holds light colours but leaves its flag down, and must still come out lit.
  shape.list(0).hasLightComps = true;
  // Li2Stage::draw fills this in when it is null, but this test calls the table directly.
  shape.level->surfAttrs = &stage.ctx.surfFrontAttrs;
  stage.table().li2MultiSimplePolygon(&shape.level.data, 0);
  EXPECT_EQ(stage.pixel(6, 6), vek::packPixel(102, 51, 51));
  EXPECT_EQ(stage.pixel(38, 38), vek::packPixel(102, 51, 51));
}

TEST(Textures, TheDeviceCuesTheDepthOfTexturedPixelsWithOrWithoutAZBuffer) {
  for (const Road road : kRoads) {
    for (const bool zBuffer : {true, false}) {
      Vertices t = flatTriangle(0.5f);
      // At row 8 the depth is 8000 or 16000, which is 0.2 or 0.4 of farZ. Red therefore keeps 0.8
      // (204) or 0.6 (153), and green takes the rest.
      for (Vertex& p : t) p.z = p.y * (zBuffer ? 1000 : 2000);
      TexturedFace face(t);
      face.stage.ctx.zBufferMode = zBuffer;
      face.stage.ctx.depthCueMode = true;
      face.stage.ctx.depthCue = {.color = kGreen, .farZ = 40000};
      face.stage.draw(road, face.shape);
      EXPECT_EQ(face.stage.pixel(8, 8),
                zBuffer ? vek::packPixel(204, 51, 0) : vek::packPixel(153, 102, 0))
          << road;
    }
  }
}

TEST(Textures, ALitFaceOnAnIndexDeviceKeepsItsIndex) {
  for (const Road road : kRoads) {
    Vertices t = flatTriangle(1);
    for (Vertex& p : t) p.color = Vek_color::ofIndex(77);
    TexturedFace face(t, checkerboard(8), vek::PipeColorType::Index);
    face.stage.interpolateColors();
    // This must follow interpolateColors, which sets an illumination of its own; what remains of
    // that call is the choice of vertex colours.
    face.stage.ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
    face.stage.draw(road, face.shape);
    EXPECT_EQ(face.stage.pixel(8, 8), 77u) << road;
  }
}

TEST(Textures, LitTrianglesAllocateNothingOnceTheSpansHaveRoomForTheirMaps) {
  Dice dice(11);
  Vertices points;
  for (int i = 0; i < 12; ++i) points.push_back(perspectiveTriangle(dice)[i % 3]);
  TexturedFace face(points);
  VekTmap second(kSize, kSize, checkerboard(4));
  face.stage.ctx.setTextures(vek::Side::Front, std::array{&face.map, &second});
  face.stage.ctx.zBufferMode = true;
  face.stage.ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  Veki_point_list& list = face.shape.list();
  list.hasLightComps = true;
  list.lightComp1 = list.lightComp2 = list.colors;
  // The span table keeps what it is given for textures.
  for (const Road road : kTriangleRoads) face.stage.draw(road, face.shape);

  // The watch starts after one round over the same roads, so only allocations that recur with each
  // draw are counted.
  const AllocationWatch watch;
  for (const Road road : kTriangleRoads) face.stage.draw(road, face.shape);
  EXPECT_EQ(watch.count(), 0u);
}

TEST(Textures, AFaceThatRunsOutOfMemoryIsDroppedBeforeItsBracketOpens) {
  for (const Road road : kRoads) {
    TexturedFace face(flatTriangle(1)), reference(flatTriangle(1));
    reference.stage.draw(road, reference.shape);
    size_t brackets = 0;
    const Watched begin(face.stage.table().li3Begin, [&](auto) { ++brackets; });
    // Records kept from an earlier draw would spare the next one its allocations, so they are
    // released before each attempt, the first included.
    const auto renew = [&] {
      face.stage.raster.clear();
      brackets = 0;
      const Li2Stage freesTheSpansTextureRecords;
    };
    renew();
    const size_t failures = failEachAllocation(
        [&] { face.stage.draw(road, face.shape); },
        [&] {
          // A face may be whole or absent; a bracket that opened for a partial picture fails here.
          EXPECT_TRUE(face.stage.picture() == reference.stage.picture() || brackets == 0) << road;
          renew();
        });
    // Without a single failure the check above would never have run.
    EXPECT_GT(failures, 0u) << road;
  }
}

TEST(Textures, AFailedAllocationLeavesNothingBehindAndTheNextFaceIsWhole) {
  Vertices zigzag;
  for (int i = 0; i < 520; ++i) {
    zigzag.push_back({i % 2 * 60.0f, i % 60 * 1.0f, 0, 1, kWhite, 0, i % 2 * 1.0f, i * 0.1f});
  }
  for (const Road road : {Road::Strip, Road::Polygon}) {
    // More triangles than the context has outlines for; more buckets than one block holds.
    zigzag.resize(road == Road::Strip ? 520 : 40);
    const auto draw = [&](TexturedFace& face) {
      face.stage.ctx.surfEdgeFlag = true;
      face.stage.ctx.surfEdgeWidth = road == Road::Strip ? 1 : 3;
      // Clearing first means that the picture compared at the end holds the last attempt alone.
      face.stage.raster.clear();
      face.stage.draw(road, face.shape);
    };
    TexturedFace face(zigzag), reference(zigzag);
    draw(face);
    // Taken after one whole draw, so that verify compares against a context that has already been
    // used.
    const StateCheck state(face.stage.ctx);
    { const Li2Stage freesTheSpansTextureRecords; }
    EXPECT_GT(failEachAllocation([&] { draw(face); }, [&] { state.verify(); }), 3u);
    draw(reference);
    EXPECT_EQ(face.stage.picture(), reference.stage.picture()) << road;
  }
}

}  // namespace
}  // namespace test
