// A geometry cache holds points of the dimension that recorded it, and means nothing elsewhere.
#include <gmock/gmock.h>

#include <functional>

#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Gcache.h"

namespace {

using testing::Contains;
using testing::Each;
using testing::Ne;
using Mode = Vek_gcache_nurbs_mode;

// A named way to fill a cache. The name labels the trace of a failure, and the context type fixes
// the dimension being recorded.
template <class Context>
struct Recording {
  std::string name;
  std::function<void(VekGcache&, Context*)> record;
};

// Shows the cache at home, then in the other context, then at home again: only home draws, and the
// other context returns what it does for a cache that holds nothing.
template <class Home, class Away>
void expectOnlyHomeDraws(const std::vector<Recording<typename Home::Context>>& recordings) {
  for (const auto& [name, record] : recordings) {
    SCOPED_TRACE(name);
    Home home;
    Away away;
    const test::StateCheck awayState(away.ctx);
    // Made on the home system and declared after both stages, so it is destroyed while that system
    // still exists.
    VekGcache cache(home.system);
    record(cache, &home.ctx);
    EXPECT_EQ(home.ctx.displayGcache(cache), vekGcacheNotTested);
    const std::vector<uint32_t> drawn = home.picture();
    // The recording must draw something at home, or an empty picture in the other context would
    // prove nothing.
    EXPECT_THAT(drawn, Contains(Ne(0u)));

    VekGcache empty(away.system);
    // Compared with a cache that holds nothing rather than with a fixed code, so the two must look
    // alike to the caller whatever that answer is.
    EXPECT_EQ(away.ctx.displayGcache(cache), away.ctx.displayGcache(empty));
    // When asked to test, the other context answers that the test failed, not that it was skipped.
    EXPECT_EQ(away.ctx.displayGcache(cache, /*test=*/true), vekGcacheFailed);
    EXPECT_THAT(away.picture(), Each(0u));
    EXPECT_TRUE(away.system.reports.empty());

    // Clears the first picture, so the match below comes from the new display and not from pixels
    // left over. It also shows that being turned away elsewhere did no harm to the cache.
    home.ctx.newFrame();
    home.ctx.displayGcache(cache);
    EXPECT_EQ(home.picture(), drawn);
  }
}

// Adds the name of the context type, through which expectOnlyHomeDraws picks the matching
// recordings.
struct Stage2d : test::Stage2d {
  using Context = VekContext2d;
};
struct Stage3d : test::Stage3d {
  using Context = VekContext3d;
};

// What a cache of either dimension can hold, made from the points of `list`.
template <class Context>
std::vector<Recording<Context>> recordingsOfBothDimensions(Vek_pt_list& list) {
  // The lambdas take any context type, so one table serves both dimensions. They hold list by
  // reference, so the caller's list must outlive the recordings returned here.
  return {
      {"markers", [&](auto& cache, auto* ctx) { cache.cacheMarkers(ctx, list); }},
      {"polylines",
       [&](auto& cache, auto* ctx) {
         cache.cachePolylines(ctx, {&list, 1});
       }},
      {"outlines",
       [&](auto& cache, auto* ctx) {
         cache.cacheOutlines(ctx, {&list, 1}, {}, true);
       }},
      {"simple polygons",
       [&](auto& cache, auto* ctx) {
         cache.cacheSimplePolygons(ctx, 0, {&list, 1});
       }},
      {"polygon",
       [&](auto& cache, auto* ctx) {
         // Set before cachePolygon, so that it is in force when the polygon is recorded.
         cache.setDoPolygonDecomp(true);
         cache.cachePolygon(ctx, Vek_facet_type::None, nullptr, nullptr, 1, &list);
       }},
  };
}

TEST(GcacheDimension, ACacheRecordedIn2dDrawsNothingIn3d) {
  // Corners in pixels here; the 3D test below gives its own within -1 to 1 instead.
  const std::vector<Vek_pt_i2d> corners{{8, 8}, {50, 8}, {50, 40}, {8, 40}};
  Vek_pt_list list = vek::pointList(corners);
  test::CurveRecord circle{test::circleCurve({30, 30}, 20), 2};
  std::vector<Recording<VekContext2d>> recordings = recordingsOfBothDimensions<VekContext2d>(list);
  recordings.insert(recordings.end(), {{"stroke text", [](auto& cache, auto* ctx) {
                                          cache.cacheStrokeText(ctx, "T", {20, 40});
                                        }}});
  for (const Mode mode : {Mode::Compiled, Mode::PerPiece, Mode::Whole}) {
    // The mode is captured by value because the loop variable is gone by the time the function
    // runs. The circle is captured by reference and lives until the end of the test.
    recordings.push_back(
        {"curve in mode " + std::to_string(int(mode)),
         [&, mode](auto& cache, auto* ctx) { cache.cacheNurbsCurve(ctx, circle.data(), mode); }});
  }
  expectOnlyHomeDraws<Stage2d, Stage3d>(recordings);
}

TEST(GcacheDimension, ACacheRecordedIn3dDrawsNothingIn2d) {
  const std::vector<Vek_pt_f3d> corners{{-0.8f, -0.7f}, {0.7f, -0.7f}, {0.7f, 0.6f}};
  Vek_pt_list list = vek::pointList(corners);
  const Vek_facet_list noFacets{};
  test::CurveRecord circle{test::circleCurve({}, 0.7)};
  // One basis serves both directions of the patch. Of its four control points the last lies off
  // the plane of the others, so the surface is not flat.
  const test::SplineBasis basis = test::clampedBasis(2, 2);
  test::SurfaceRecord patch{
      {basis, basis, {{{-0.5, -0.5}}, {{0.5, -0.6}}, {{-0.5, 0.5}}, {{0.6, 0.5, 0.3}}}}};
  std::vector<Recording<VekContext3d>> recordings = recordingsOfBothDimensions<VekContext3d>(list);
  recordings.insert(recordings.end(),
                    {{"triangle lists",
                      [&](auto& cache, auto* ctx) {
                        cache.cacheTriangleLists(ctx, 0, {&list, 1});
                      }},
                     {"triangle strips",
                      [&](auto& cache, auto* ctx) {
                        cache.cacheTriangleStrips(ctx, {&list, 1}, {&noFacets, 1});
                      }},
                     {"stroke text", [](auto& cache, auto* ctx) {
                        cache.cacheStrokeText(ctx, "T", {-0.5f, -0.5f});
                      }}});
  for (const Mode mode : {Mode::Compiled, Mode::PerPiece, Mode::Whole}) {
    recordings.push_back(
        {"curve in mode " + std::to_string(int(mode)),
         [&, mode](auto& cache, auto* ctx) { cache.cacheNurbsCurve(ctx, circle.data(), mode); }});
    // Curve and surface are both recorded in each of the three modes, since a mode may store its
    // shape in its own way.
    recordings.push_back(
        {"surface in mode " + std::to_string(int(mode)),
         [&, mode](auto& cache, auto* ctx) { cache.cacheNurbsSurface(ctx, patch.data(), mode); }});
  }
  expectOnlyHomeDraws<Stage3d, Stage2d>(recordings);
}

// One cache recorded in 2D, shown, then recorded again in 3D: the second record's dimension
// decides, whatever the first one compiled for its replays.
TEST(GcacheDimension, ACacheRecordedAgainInTheOtherDimensionDrawsOnlyThere) {
  const std::vector<Vek_pt_i2d> flat{{8, 8}, {50, 8}, {50, 40}};
  const std::vector<Vek_pt_f3d> deep{{-0.8f, -0.7f}, {0.7f, -0.7f}, {0.7f, 0.6f}};
  Vek_pt_list flatList = vek::pointList(flat), deepList = vek::pointList(deep);
  test::CurveRecord flatCircle{test::circleCurve({30, 30}, 20), 2};
  test::CurveRecord deepCircle{test::circleCurve({}, 0.7)};
  // Each row pairs a 2D and a 3D recording of the same kind, which go one after the other into a
  // single cache.
  const struct {
    std::string name;
    std::function<void(VekGcache&, VekContext2d*)> inTwo;
    std::function<void(VekGcache&, VekContext3d*)> inThree;
  } recordings[] = {
      {"polylines",
       [&](auto& cache, auto* ctx) {
         cache.cachePolylines(ctx, {&flatList, 1});
       },
       [&](auto& cache, auto* ctx) {
         cache.cachePolylines(ctx, {&deepList, 1});
       }},
      {"compiled curve",
       [&](auto& cache, auto* ctx) {
         cache.cacheNurbsCurve(ctx, flatCircle.data(), Mode::Compiled);
       },
       [&](auto& cache, auto* ctx) {
         cache.cacheNurbsCurve(ctx, deepCircle.data(), Mode::Compiled);
       }},
  };
  // Both contexts draw for one system, which owns what the cache compiles.
  for (const auto& [name, inTwo, inThree] : recordings) {
    SCOPED_TRACE(name);
    Stage2d two;
    // The 3D context gets a raster of its own, so neither picture can show what the other context
    // drew.
    VekRaster raster(64, 64);
    VekContext3d three(two.system, raster);
    const auto threePicture = [&] {
      // Copies from the first row to one past the last in a single run, which relies on the rows
      // lying one after another in memory.
      return std::vector<uint32_t>(raster.pixels.row(0), raster.pixels.row(raster.pixels.height));
    };
    VekGcache cache(two.system);
    inTwo(cache, &two.ctx);
    // Displayed before the second recording, so the cache has already been played in 2D when its
    // content changes dimension.
    two.ctx.displayGcache(cache);
    EXPECT_THAT(two.picture(), Contains(Ne(0u)));

    inThree(cache, &three);
    std::vector<uint32_t> drawn;
    // Round 0 sets the picture and the later rounds must repeat it on a cleared raster. Only round
    // 1 asks for the test, so only there is the answer that it passed.
    for (int round = 0; round < 3; ++round) {
      three.newFrame();
      EXPECT_EQ(three.displayGcache(cache, round == 1),
                round == 1 ? vekGcachePassed : vekGcacheNotTested);
      if (round == 0) drawn = threePicture();
      EXPECT_EQ(threePicture(), drawn);
    }
    EXPECT_THAT(drawn, Contains(Ne(0u)));

    // Wipes the 2D picture from the first recording, which would otherwise make the check for an
    // empty picture fail.
    two.ctx.newFrame();
    VekGcache empty(two.system);
    // Plain and tested displays take turns, so an earlier refusal must not change how the next one
    // is answered.
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(two.ctx.displayGcache(cache), two.ctx.displayGcache(empty));
      EXPECT_EQ(two.ctx.displayGcache(cache, /*test=*/true), vekGcacheFailed);
    }
    EXPECT_THAT(two.picture(), Each(0u));
    EXPECT_TRUE(two.system.reports.empty());
  }
}

}  // namespace
