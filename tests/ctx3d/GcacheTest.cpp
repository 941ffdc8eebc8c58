/*
 * Compares pictures drawn by direct context calls with those of the same primitives recorded in a
 * VekGcache and replayed through displayGcache. drawnBy draws on a fresh stage and returns how
 * often each pixel was sent together with the picture, so two results are equal only if both
 * agree. replayOf turns a recording into such a drawing, with polygon decomposition on or off. The
 * last test also looks below the picture, at the model clip planes in force when a replay reaches
 * the polygon operation.
 */
#include "vek/Gcache.h"

#include <gmock/gmock.h>

#include "tests/support/CountingRaster.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"

using vek::InteriorStyle;

namespace {

using Drawing = std::function<void(VekContext3d&)>;
using Recording = std::function<void(VekGcache&, VekContext3d*)>;

// The six points of ell form an L with its inner corner at (0.06, -0.11), so a decomposition has
// to cope with a concave outline. Members are initialised in the order they stand, hence ell
// before list and facetData before facets.
class Gcache3d : public testing::Test {
 protected:
  // No pixel lies on a side or a diagonal of these.
  const std::vector<Vek_pt_f3d> ell{{-0.81f, -0.83f}, {0.72f, -0.83f}, {0.72f, -0.11f},
                                    {0.06f, -0.11f},  {0.06f, 0.77f},  {-0.81f, 0.77f}};
  Vek_pt_list list = vek::pointList(ell);
  const std::array<Vek_color_normal_facet, 4> facetData{{{test::kRed, {0, 0, 1}},
                                                         {test::kGreen, {0, 0, 1}},
                                                         {test::kBlue, {0, 0, 1}},
                                                         {test::kWhite, {0, 0, 1}}}};
  const Vek_facet_list facets = vek::facetList(facetData);

  // The closure keeps this and passes the address of the fixture's list, so it must not outlive
  // the fixture.
  Recording polygon(Vek_facet_list facet) {
    return [=, this](VekGcache& cache, VekContext3d* ctx) {
      cache.cachePolygon(ctx, facet.facetType, facet.facets, nullptr, 1, &list);
    };
  }

  // How often each pixel is sent, and the picture.
  static auto drawnBy(const Drawing& setUp, const Drawing& draw) {
    test::Stage3d stage;
    stage.ctx.surfFrontAttr.colorSelector = vek::ColorSource::Facet;
    setUp(stage.ctx);
    const test::CountingRaster counts(stage.ctx);
    // Made after setUp has run, so the state it starts from already includes the attributes under
    // test.
    const test::StateCheck state(stage.ctx);
    draw(stage.ctx);
    EXPECT_TRUE(stage.system.reports.empty());
    return std::pair(counts.all(), stage.picture());
  }

  static Drawing replayOf(const Recording& record, bool decomposed) {
    return [=](VekContext3d& ctx) {
      // Each run fills a cache of its own inside the drawing, so recording and replay both meet
      // the context that setUp prepared.
      VekGcache cache(*ctx.sysState);
      cache.setDoPolygonDecomp(decomposed);
      record(cache, &ctx);
      EXPECT_EQ(ctx.displayGcache(cache, /*test=*/true), vekGcachePassed);
    };
  }
};

TEST_F(Gcache3d, AReplayDrawsWhatTheDirectCallDraws) {
  test::CurveRecord circle(test::circleCurve({}, 0.7));
  const auto bilinear = [](int order) {
    const test::SplineBasis basis =
        order == 1 ? test::uniformBasis(1, 2) : test::clampedBasis(2, 2);
    return test::SplineSurface{
        basis, basis, {{{-0.5, -0.5}}, {{0.5, -0.6}}, {{-0.5, 0.5}}, {{0.6, 0.5, 0.3}}}};
  };
  test::SurfaceRecord patch(bilinear(2)), dots(bilinear(1));
  constexpr auto kMode = Vek_gcache_nurbs_mode::Compiled;
  constexpr uint32_t kStar = vek::triangle_flag::kStar;
  const std::pair<Drawing, Recording> cases[] = {
      {[&](auto& ctx) { ctx.multiMarker(list); },
       [&](auto& cache, auto* ctx) { cache.cacheMarkers(ctx, list); }},
      {[&](auto& ctx) { ctx.polyline(list); },
       [&](auto& cache, auto* ctx) {
         cache.cachePolylines(ctx, {&list, 1});
       }},
      {[&](auto& ctx) { ctx.polyline(list); },
       [&](auto& cache, auto* ctx) {
         cache.cacheOutlines(ctx, {&list, 1}, {}, false);
       }},
      {[&](auto& ctx) { ctx.triangleList(kStar, list); },
       [&](auto& cache, auto* ctx) {
         cache.cacheTriangleLists(ctx, kStar, {&list, 1});
       }},
      {[&](auto& ctx) { ctx.triangleStrip(list, facets); },
       [&](auto& cache, auto* ctx) {
         cache.cacheTriangleStrips(ctx, {&list, 1}, {&facets, 1});
       }},
      {[&](auto& ctx) {
         ctx.strokeText("T", {-0.5f, -0.5f});
       },
       [&](auto& cache, auto* ctx) {
         cache.cacheStrokeText(ctx, "T", {-0.5f, -0.5f});
       }},
      {[&](auto& ctx) { ctx.nurbsCurve(circle.curve); },
       [&](auto& cache, auto* ctx) { cache.cacheNurbsCurve(ctx, circle.data(), kMode); }},
      {[&](auto& ctx) { ctx.nurbsSurface(patch.surface); },
       [&](auto& cache, auto* ctx) { cache.cacheNurbsSurface(ctx, patch.data(), kMode); }},
      {[&](auto& ctx) { ctx.nurbsSurface(dots.surface); },
       [&](auto& cache, auto* ctx) { cache.cacheNurbsSurface(ctx, dots.data(), kMode); }}};
  for (const auto& pair : cases) {
    const auto direct = drawnBy([](auto&) {}, pair.first);
    // Two empty pictures would compare equal, so the direct call must first have sent at least one
    // pixel. The pointer difference prints the index of the case.
    EXPECT_THAT(direct.first, testing::Contains(testing::Gt(0))) << &pair - cases;
    EXPECT_EQ(drawnBy([](auto&) {}, replayOf(pair.second, false)), direct) << &pair - cases;
  }
}

TEST_F(Gcache3d, ADecomposedPolygonLooksTheSameFromEitherSideInEveryStyle) {
  // The low seven bits of i are switches and i / 128 is the cull mode. For i = 197 = 128 + 64 + 4
  // + 1 that means cull mode 1 with facets, distinguished faces and a hollow front.
  for (int i = 0; i < 3 * 128; ++i) {
    // Batches draw what survives front culling with the back attributes, distinguished or not.
    if (i / 128 == 1 && !(i & 4)) continue;
    const Drawing setUp = [i](VekContext3d& ctx) {
      ctx.surfFrontAttr.interiorStyle = i & 1 ? InteriorStyle::Hollow : InteriorStyle::Solid;
      // Assigns the whole back attribute, so members not named here return to their defaults.
      ctx.surfBackAttr = {.color = test::kBlue,
                          .interiorStyle = i & 2 ? InteriorStyle::Hollow : InteriorStyle::Solid};
      ctx.faceDistinguish = i & 4;
      ctx.surfEdgeFlag = i & 8;
      ctx.reverseNormals = i & 16;
      ctx.faceCullMode = static_cast<vek::CullMode>(i / 128);
      // Negating both x and z is half a turn about the y axis, not a mirroring, so the polygon
      // shows its other side with its shape intact.
      if (i & 32) ctx.setModelTransform(vek::scale(-1, 1, -1));
    };
    const Vek_facet_list facet = i & 64 ? facets : Vek_facet_list{};
    const auto direct = drawnBy(setUp, [&](VekContext3d& ctx) { ctx.polygon(list, facet); });
    ASSERT_EQ(drawnBy(setUp, replayOf(polygon(facet), true)), direct) << "polygon " << i;
    const Recording simple = [&](VekGcache& cache, VekContext3d* ctx) {
      cache.cacheSimplePolygons(ctx, 0, {&list, 1}, facet);
    };
    ASSERT_EQ(drawnBy(setUp, replayOf(simple, true)), direct) << "simple polygons " << i;
  }
}

TEST_F(Gcache3d, WhatWasModelClippedIsNotClippedAgainOnceVouchedFor) {
  const Drawing setUp = [](VekContext3d& ctx) {
    // The normal points to the side that is kept, so this plane cuts the upper arm of the L, which
    // reaches y = 0.77, at y = 0.3.
    ctx.setModelClipPlanes(std::array{Veki_plane{{0, 0.3, 0}, {0, -1, 0}}});
  };
  for (const bool decomposed : {false, true}) {
    EXPECT_EQ(drawnBy(setUp, replayOf(polygon(facets), decomposed)),
              drawnBy(setUp, [&](VekContext3d& ctx) { ctx.polygon(list, facets); }));
  }

  test::Stage3d stage;
  setUp(stage.ctx);
  VekGcache cache(stage.system);
  polygon({})(cache, &stage.ctx);
  std::vector<uint32_t> planesSeen;
  // Put in place after the recording, so planesSeen gets entries from the replays alone.
  const test::Replaced record(stage.table().li1Polygon, [&](auto...) {
    planesSeen.push_back(stage.ctx.modelClipPlaneCount);
  });
  // The plane stays set in the context throughout. It is out of force for the replay with test
  // true, in force for the one with test false, and out of force again once the bypass is set,
  // hence 0, 1, 0.
  stage.ctx.displayGcache(cache, true);
  stage.ctx.displayGcache(cache, false);
  cache.setBypassModelClip(true);
  stage.ctx.displayGcache(cache, false);
  EXPECT_THAT(planesSeen, testing::ElementsAre(0, 1, 0));
}

}  // namespace
