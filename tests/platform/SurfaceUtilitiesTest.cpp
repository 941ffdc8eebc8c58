/*
 * Checks the surface helpers for lighting, depth cueing, model clipping, strip building and vertex
 * texturing. Lighting is compared with a formula worked out directly, and long runs with the same
 * points lit singly. Strips that were cut or rebuilt go through Totals, which reduces them to
 * areas per facet and outline length, so it does not matter how they were divided. Transforms,
 * lights and planes are set on the context before a helper is called, since the helpers take them
 * from there.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "tests/support/Stage.h"
#include "vek/Lighting.h"
#include "vek/ModelClip.h"
#include "vek/Normals.h"
#include "vek/TexCoords.h"
#include "vek/Vector.h"

namespace {

using Kind = vek::Light::Kind;
namespace flag = vek::vertex_flag;

// The model squeezes and turns space; the closed form is worked out in world coordinates.
TEST(Lighting, AgreesWithTheClosedFormUnderAnyModelTransform) {
  const Vek_pt_d3d eye{1, 2, 6}, lamp{3, 4, 5}, world{0.5, 0.2, 0.1},
      worldNormal = vek::normalized(Vek_pt_d3d{0.3, 0.4, 0.9});
  const Vek_pt_d3d toLamp = vek::normalized(lamp - world), toEye = vek::normalized(eye - world);
  // The spot points at the origin, so the cosine between its axis and the ray to the point is the
  // dot product of toLamp and the lamp's direction from the origin. Attenuation divides that by 1
  // + 0.1 * distance.
  const double share =
      vek::dot(toLamp, vek::normalized(lamp)) / (1 + 0.1 * vek::length(lamp - world));
  const double diffuse = 0.25 + share * vek::dot(worldNormal, toLamp);
  // The highlight takes the half vector between lamp and eye to the power 8, the exponent set on
  // the surface below.
  const double specular =
      0.5 * share * std::pow(vek::dot(worldNormal, vek::normalized(toLamp + toEye)), 8);

  // The first model keeps angles; the second stretches unevenly and mirrors, which calls for the
  // kNonIsotropic function below.
  for (const vek::Matrix& model :
       {vek::scale(3, 3, 3) * vek::rotateX(1), vek::scale(1, -2, 5) * vek::rotateY(2)}) {
    test::Stage3d stage;
    VekContext3d& ctx = stage.ctx;
    ctx.setModelTransform(model);
    ctx.setViewTransform(vek::lookAt(eye, {}, {0, 1, 0}) * vek::perspective(1, 1, 1, 9));
    // The light that is switched off must add nothing: the formula has no term for it.
    ctx.setLights(std::array{
        vek::Light{.color{0.25f, 0.25f, 0.25f}}, vek::Light{.kind = Kind::Directional, .on = false},
        vek::Light{
            .kind = Kind::Spot, .direction = -lamp, .position = lamp, .linearAttenuation = 0.1f}});
    ctx.surfFrontAttr3d.specular = 0.5f;
    ctx.surfFrontAttr3d.specularExp = 8;
    VekTransform forward, back;
    forward.set(model, 3);
    back.set(inverse(model), 3);
    // The point goes back to the model through the inverse. Normals transform by the inverse
    // transpose of what moves points, so the world normal goes back through the forward transform
    // instead. It is then negated, because both calls below light the back side.
    const Vek_pt_f3d point = back.transPt(vek::toFloat(world)),
                     away = -forward.transNormal(vek::toFloat(worldNormal));
    // Blue is 0 in this colour, so the lit blue holds the highlight alone, while red, at 1, holds
    // diffuse plus highlight.
    const Vek_color color{1, 0.5f, 0};

    Vek_color single, batch;
    VekiUtCalcLightingRgb(&ctx, &ctx.viewGroup, &color, &away, &point, &ctx.surfFrontAttrs, false,
                          &single);
    using namespace vek::lighting_index;
    const uint32_t index = kRgb | kPerspective | kBack |
                           (forward.props & VekTransform::kIsotropic ? 0 : kNonIsotropic);
    vekLightingFunctions[index](&ctx, &ctx.viewGroup, &color, &away, &point, 1, &ctx.surfFrontAttrs,
                                VekiUtGetExponentTable(8), &batch);
    for (const Vek_color& lit : {single, batch}) {
      EXPECT_NEAR(lit.r, diffuse + specular, 1e-4);
      EXPECT_NEAR(lit.b, specular, 1e-4);
    }
  }
}

// Points are lit in blocks and light by light; a long run, with normals of every direction and of
// no length, must come out as each point does on its own.
TEST(Lighting, ALongRunIsLitAsEachOfItsPointsAlone) {
  test::Stage3d stage;
  VekContext3d& ctx = stage.ctx;
  ctx.setViewTransform(vek::lookAt({1, 2, 6}, {}, {0, 1, 0}) * vek::perspective(1, 1, 1, 9));
  ctx.setLights(std::array{
      vek::Light{.color{0.2f, 0.1f, 0.3f}},
      vek::Light{.kind = Kind::Directional, .color{0.5f, 0.4f, 0.3f}, .direction{1, -1, -2}},
      vek::Light{.kind = Kind::Positional, .position{3, 4, 5}, .linearAttenuation = 0.2f},
      vek::Light{.kind = Kind::Spot, .direction{-1, -1, -1}, .position{2, 2, 2}}});
  ctx.surfFrontAttr3d.specular = 0.5f;
  ctx.surfFrontAttr3d.specularExp = 8;
  ctx.calcCachedLights(&ctx.viewGroup);

  constexpr uint32_t kCount = 1100;
  std::vector<Vek_pt_f3d> points, normals;
  std::vector<Vek_color> colors;
  for (uint32_t i = 0; i < kCount; ++i) {
    const float t = 0.37f * static_cast<float>(i);
    points.push_back({std::sin(t), std::cos(1.3f * t), 0.5f * std::sin(0.7f * t)});
    // Points 0, 97, 194 and so on, twelve in all, get a normal of no length; the others are not
    // normalized either.
    normals.push_back(i % 97 == 0 ? Vek_pt_f3d{} : Vek_pt_f3d{std::cos(t), std::sin(2 * t), 0.3f});
    colors.push_back({0.5f + 0.5f * std::sin(t), 0.6f, 0.2f});
  }
  std::vector<Vek_color> run(kCount);
  using namespace vek::lighting_index;
  vekLightingFunctions[kRgb | kPerspective](&ctx, &ctx.viewGroup, colors.data(), normals.data(),
                                            points.data(), kCount, &ctx.surfFrontAttrs,
                                            VekiUtGetExponentTable(8), run.data());
  for (uint32_t i = 0; i < kCount; ++i) {
    Vek_color alone;
    VekiUtCalcLightingRgb(&ctx, &ctx.viewGroup, &colors[i], &normals[i], &points[i],
                          &ctx.surfFrontAttrs, true, &alone);
    // The comparison is exact, so both paths must round alike. A NaN arising from a normal of no
    // length would fail too, as NaN equals nothing.
    EXPECT_EQ(run[i].r, alone.r) << i;
    EXPECT_EQ(run[i].g, alone.g) << i;
    EXPECT_EQ(run[i].b, alone.b) << i;
  }
}

// A directional light reaches every point alike, and a parallel view sees every point from the
// same side, so only a highlight in perspective depends on where the points are. Where it does,
// the points of the run lit before must not stand in for them.
TEST(Lighting, UnderDirectionalLightsThePointsCountOnlyForAHighlightInPerspective) {
  using namespace vek::lighting_index;
  constexpr uint32_t kCount = 700;  // more than one block of points
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  for (int variant = 0; variant < 8; ++variant) {
    // The three bits run through the combinations: variant 5 is a perspective view of a squeezed
    // model without a highlight.
    const bool perspective = variant & 1, specular = variant & 2, squeezed = variant & 4;
    test::Stage3d stage;
    VekContext3d& ctx = stage.ctx;
    if (squeezed) ctx.setModelTransform(vek::scale(1, -2, 5) * vek::rotateY(2));
    if (perspective) {
      ctx.setViewTransform(vek::lookAt({1, 2, 6}, {}, {0, 1, 0}) * vek::perspective(1, 1, 1, 9));
    }
    ctx.setLights(std::array{
        vek::Light{.color{0.2f, 0.1f, 0.3f}},
        vek::Light{.kind = Kind::Directional, .color{0.5f, 0.4f, 0.3f}, .direction{1, -1, -2}},
        vek::Light{.kind = Kind::Directional, .color{0.3f, 0.3f, 0.6f}, .direction{-1, 0, -1}}});
    ctx.surfFrontAttr3d.specular = specular ? 0.5f : 0;
    ctx.surfFrontAttr3d.specularExp = 8;
    ctx.calcCachedLights(&ctx.viewGroup);

    // A NaN spreads through sums and products, so a result that made use of the unknown points
    // would show it.
    std::vector<Vek_pt_f3d> points, elsewhere(kCount, {2, -1, 0.5f}), unknown(kCount, {kNan, 0, 0});
    std::vector<Vek_pt_f3d> normals;
    for (uint32_t i = 0; i < kCount; ++i) {
      const float t = 0.37f * static_cast<float>(i);
      points.push_back({std::sin(t), std::cos(1.3f * t), 0.5f * std::sin(0.7f * t)});
      normals.push_back({std::cos(t), std::sin(2 * t), 0.8f});
    }
    const Vek_color color{0.9f, 0.7f, 0.5f};
    const uint32_t index =
        kRgb | kConstantColor | (perspective ? kPerspective : 0) | (squeezed ? kNonIsotropic : 0);
    const auto light = [&](const std::vector<Vek_pt_f3d>& at) {
      std::vector<Vek_color> lit(kCount);
      vekLightingFunctions[index](&ctx, &ctx.viewGroup, {&color, 0}, normals.data(), at.data(),
                                  kCount, &ctx.surfFrontAttrs, VekiUtGetExponentTable(8),
                                  lit.data());
      return lit;
    };
    const auto components = [](const Vek_color& c) { return std::array{c.r, c.g, c.b}; };

    // This result is thrown away; the run only leaves other points behind, so that a function
    // reusing them would give wrong colours next.
    light(elsewhere);
    const std::vector<Vek_color> run = light(points);
    for (uint32_t i = 0; i < kCount; ++i) {
      Vek_color alone;
      VekiUtCalcLightingRgb(&ctx, &ctx.viewGroup, &color, &normals[i], &points[i],
                            &ctx.surfFrontAttrs, true, &alone);
      ASSERT_EQ(components(run[i]), components(alone)) << "variant " << variant << ", point " << i;
    }
    // Variants 3 and 7 stop here, since their highlight does depend on the points.
    if (perspective && specular) continue;
    const std::vector<Vek_color> unplaced = light(unknown);
    for (uint32_t i = 0; i < kCount; ++i) {
      ASSERT_EQ(components(unplaced[i]), components(run[i]))
          << "variant " << variant << ", point " << i;
    }
  }
}

TEST(DepthCue, BlendsBetweenItsPlanesAndStepsDownARamp) {
  test::Stage3d stage;
  // The scale falls from 1 at z = 100 to 0.2 at z = 200 and stays level beyond: z = 150 gives 1 -
  // 0.8 / 2 = 0.6, so red is 0.6 and blue 0.4.
  stage.ctx.depthCue = {test::kBlue, 100, 200, 1, 0.2f};
  const Vek_color top = Vek_color::ofIndex(47);
  for (const auto& [z, scale] : {std::pair{0.0f, 1.0f}, {150, 0.6f}, {900, 0.2f}}) {
    Vek_color cued;
    VekiUtCalcDcueRgb(&stage.ctx, nullptr, &test::kRed, z, &cued);
    EXPECT_NEAR(cued.r, scale, 1e-6);
    EXPECT_NEAR(cued.b, 1 - scale, 1e-6);
    VekiUtCalcDcueIndex(&stage.ctx, nullptr, &top, z, &cued);
    // Index 47 is the top of a ramp that starts at 32: scale 0.6 steps down to 32 + 9 = 41, scale
    // 0.2 to 35.
    EXPECT_EQ(cued.index(), 32 + std::lround(15 * scale));
  }
}

// What a set of strips in the plane z = 0 adds up to.
struct Totals {
  double area = 0, reversedArea = 0, edgeLength = 0;
  std::vector<double> facetAreas = std::vector<double>(8);

  // The sums rely on normals left at full length: in the plane z = 0, half of z is then the signed
  // area of the triangle.
  explicit Totals(vek::OwnedLists& strips) {
    for (uint32_t k = 0; k < strips.size(); ++k) {
      const auto list = Veki_point_list::of(strips.lists()[k]);
      const auto facets = Veki_facet_list::of(&strips.facetLists()[k]);
      // A strip of n points holds n - 2 triangles, so a list needs at least two points here.
      std::vector<Vek_pt_f3d> normals(list.numPts - 2);
      VekiUtPdComputeTstripFnPl(false, false, &list, 0, normals.data());
      for (uint32_t i = 0; i < normals.size(); ++i) {
        (normals[i].z < 0 ? reversedArea : area) += normals[i].z / 2;
        // The colour index serves as the facet's number, so the pieces of a cut facet add up under
        // the facet they came from. The eight slots take indices 0 to 7.
        facetAreas[facets.colors[i].index()] += normals[i].z / 2;
      }
      for (uint32_t i = 1; i < list.numPts; ++i) {
        const auto back = [&](uint32_t steps) {
          return vek::length(list.point<Vek_pt_f3d>(i) - list.point<Vek_pt_f3d>(i - steps));
        };
        // kEdge marks the edge from the previous point, kFarEdge the one from two points back,
        // which point 1 does not have.
        edgeLength += (list.flags[i] & flag::kEdge ? back(1) : 0) +
                      (i > 1 && list.flags[i] & flag::kFarEdge ? back(2) : 0);
      }
    }
  }
};

std::vector<Vek_color> numberedFacets() {
  std::vector<Vek_color> facets;
  for (uint32_t i = 0; i < 8; ++i) facets.push_back(Vek_color::ofIndex(i));
  return facets;
}

TEST(ModelClip, ACutStripKeepsItsWindingFacetsAndOutline) {
  // A band 3 long and 1 high whose outline is flagged; x >= 0.5 and y <= 0.75 are kept.
  std::vector<Vek_pt_flag_f3d> band;
  // Even points lie on top and odd ones below, two to each x from 0 to 3. The far edges make up
  // top and bottom; points 1 and 7 close the two ends.
  for (int i = 0; i < 8; ++i)
    band.push_back(
        {static_cast<float>(i / 2), i % 2 ? 0.0f : 1.0f, 0, flag::kFarEdge | (i == 1 || i == 7)});
  const std::vector<Vek_color> facets = numberedFacets();
  const test::DeviceLevel strip({vek::pointList(band)}, vek::facetList(facets));
  test::Stage3d stage;
  stage.ctx.setModelClipPlanes(
      std::array{Veki_plane{{0.5, 0, 0}, {1, 0, 0}}, Veki_plane{{0, 0.75, 0}, {0, -2, 0}}});

  vek::OwnedLists pieces;
  VekiUtPdModelClipTstrip(&stage.ctx, &stage.ctx.viewGroup, &strip.data, &pieces);
  const Totals totals(pieces);
  EXPECT_NEAR(totals.area, 2.5 * 0.75, 1e-6);
  EXPECT_NEAR(totals.reversedArea, 0, 1e-6);
  // Cutting removes the top and the left end, so 2.5 of the bottom and 0.75 of the right end stay
  // flagged. The edges made by the cuts must not be counted.
  EXPECT_NEAR(totals.edgeLength, 2.5 + 0.75, 1e-6);
  // Facet 4 has corners (2, 1), (2, 0) and (3, 1); below y = 0.75 a right triangle with legs of
  // 0.75 is left.
  EXPECT_NEAR(totals.facetAreas[4], 0.75 * 0.75 / 2, 1e-6);
}

TEST(TriangleStrips, AFlaggedListFallsIntoStripsOfTheSameTriangles) {
  // Facets 0 to 2 come from points 0 to 4, facets 3 and 4 from points 5 to 8. The second group
  // runs clockwise, but kReversed makes its areas count as positive. The last point begins a
  // triangle that is never finished and adds nothing.
  const Vek_pt_flag_f3d points[] = {{0, 1},
                                    {0, 0},
                                    {1, 1},
                                    {1, 0, 0, flag::kStrip},
                                    {0, -1, 0, flag::kStar},
                                    {5, 0, 0, flag::kReversed},
                                    {5, 2},
                                    {7, 0},
                                    {7, 2, 0, flag::kStrip},
                                    {9, 9}};
  const std::vector<Vek_color> colors = numberedFacets();
  const Vek_facet_list facets = vek::facetList(colors);
  const Vek_pt_list list = vek::pointList(points);
  vek::OwnedLists strips;
  VekiUtGetTriStrips(&facets, &list, vek::triangle_flag::kFlagged, &strips);
  EXPECT_EQ(Totals(strips).facetAreas, (std::vector<double>{0.5, 0.5, 0.5, 2, 2, 0, 0, 0}));
}

TEST(ModelClip, PolygonsAndPolylinesAreCutWithTheirColours) {
  const Vek_pt_color_f3d square[] = {
      {0, 0, 0, {0, 0, 0}}, {4, 0, 0, {1, 0, 0}}, {4, 4, 0, {1, 1, 0}}, {0, 4, 0, {0, 1, 0}}};
  const test::DeviceLevel shape({vek::pointList(square)});
  test::Stage3d stage;
  VekContext3d& ctx = stage.ctx;
  vek::OwnedLists out;
  EXPECT_FALSE(VekiUtPdModelClipMpline(&ctx, &ctx.viewGroup, &shape.data, &out));

  // With x <= 3 kept, the open line loses its right side and falls in two. The second piece starts
  // at (3, 4), where red is 3 / 4.
  ctx.setModelClipPlanes(std::array{Veki_plane{{3, 0, 0}, {-1, 0, 0}}});
  EXPECT_TRUE(VekiUtPdModelClipMpline(&ctx, &ctx.viewGroup, &shape.data, &out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Veki_point_list::of(out.lists()[1]).colors[0].r, 0.75f);

  ctx.surfFrontAttr.colorSelector = vek::ColorSource::Vertex;
  for (const bool smooth : {true, false}) {
    ctx.surfFrontAttr3d.illumination =
        smooth ? vek::Illumination::NoneInterpolated : vek::Illumination::None;
    // The same out is passed again and has to be refilled, as list 0 is read as the new contour.
    ASSERT_EQ(VekiUtPdModelClipPgon(&ctx, &ctx.viewGroup, &shape.data, &out), 1u);
    const auto contour = Veki_point_list::of(out.lists()[0]);
    ASSERT_EQ(contour.numPts, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      const auto& p = contour.point<Vek_pt_f3d>(i);
      // When interpolated, red follows x and is 0.75 on the cut; when flat, the corners all have
      // red 0, as the square's first point has.
      EXPECT_EQ(contour.colors[i].r, smooth ? p.x / 4 : 0);
      // A flag belongs to the edge that ends at its point, so the cut edge from (3, 0) to (3, 4)
      // is marked at (3, 4).
      EXPECT_EQ(contour.flags[i], p.x == 3 && p.y == 4 ? flag::kInternal : flag::kEdge);
    }
  }
}

TEST(VertexTexturing, TurnsDataValuesIntoColoursOnce) {
  // The data pair lies straight after the position; u = 0.25 and u = 0.75 are the centres of the
  // map's two texels.
  struct Point {
    Vek_pt_f3d position;
    float u, v;
  } points[] = {{{}, 0.25f, 0.5f}, {{}, 0.75f, 0.5f}};
  const Vek_pt_list list{Vek_pt_f3d::kType.with(Vek_pt_type::kData), nullptr, 2, 2, points};
  VekTmap map(2, 1, std::array{test::kRed, test::kGreen});
  test::Stage3d stage;
  VekContext3d& ctx = stage.ctx;
  ctx.setTextures(vek::Side::Front, std::array{&map});
  vek::OwnedLists once, twice;
  EXPECT_FALSE(VekiUtTextureVertex(&ctx, &ctx.viewGroup, &list, &once));
  ctx.txInhibitMode = vek::TextureStage::PerVertex;
  ASSERT_TRUE(VekiUtTextureVertex(&ctx, &ctx.viewGroup, &list, &once));
  const auto colored = Veki_point_list::of(once.lists()[0]);
  EXPECT_EQ(vek::packPixel(colored.colors[0]), vek::packPixel(test::kRed));
  EXPECT_EQ(vek::packPixel(colored.colors[1]), vek::packPixel(test::kGreen));
  // The coloured list is fed back in: it has no data values left to turn into colours, so the call
  // reports false.
  EXPECT_FALSE(VekiUtTextureVertex(&ctx, &ctx.viewGroup, once.lists().data(), &twice));
}

}  // namespace
