#include <gtest/gtest.h>

#include "examples/Scene.h"
#include "tests/support/Allocations.h"

namespace {

std::vector<uint32_t> picture(const VekRaster& raster) {
  return {raster.pixels.row(0), raster.pixels.row(raster.pixels.height)};
}

// Each run of a scene meets one failed allocation, on one and the same context: the library reports
// it and drops what it was drawing. Whatever was lost, the context then draws the scene whole, and
// the leak checker finds nothing at the end.
template <class Context>
std::vector<uint32_t> drawTwice(const gallery::Scene& scene, VekSysState& system) {
  VekRaster raster(scene.width, scene.height);
  Context context(system, raster);
  context.backgroundColor = gallery::kBackdrop;
  scene.redraw(context);
  scene.redraw(context);
  return picture(raster);
}

// Each run of a scene meets one failed allocation, on one and the same context: the library reports
// it and drops what it was drawing. Whatever was lost, the context then draws the scene as well as
// one that never failed, and the leak checker finds nothing at the end. A scene may leave settings
// behind for its next drawing, so both contexts draw it twice at least.
template <class Context>
void drawThroughEveryFailure(const gallery::Scene& scene) {
  VekSysState system;
  const std::vector<uint32_t> reference = drawTwice<Context>(scene, system);
  ASSERT_TRUE(system.reports.empty());

  VekRaster raster(scene.width, scene.height);
  Context context(system, raster);
  context.backgroundColor = gallery::kBackdrop;
  size_t refusals = 0, ownFailures = 0;
  const auto redraw = [&] {
    try {
      scene.redraw(context);
    } catch (const std::bad_alloc&) {
      ++ownFailures;  // the scene's own arrays: the library lets no exception out
    }
  };
  const size_t failures = test::failEachAllocation(redraw, [&] {
    refusals += !system.reports.empty();
    system.reports.clear();
  });
  EXPECT_GT(refusals, 0u) << "of " << failures << " failed allocations";
  EXPECT_LT(ownFailures, failures);
  scene.redraw(context);
  EXPECT_TRUE(system.reports.empty());
  EXPECT_EQ(picture(raster), reference);
}

class Scenes : public testing::TestWithParam<std::string> {};

TEST_P(Scenes, SurviveEveryFailedAllocationAndThenDrawWhole) {
  for (const gallery::Scene* scene : gallery::Scene::all()) {
    if (scene->name != GetParam()) continue;
    if (scene->is3d) {
      drawThroughEveryFailure<VekContext3d>(*scene);
    } else {
      drawThroughEveryFailure<VekContext2d>(*scene);
    }
    return;
  }
  FAIL() << "no scene " << GetParam();
}

// Between them: dashed and wide lines, holed polygons, arcs, an image, markers, text, 3D curves
// and NURBS curves, all partly clipped.
INSTANTIATE_TEST_SUITE_P(Gallery, Scenes,
                         testing::Values("clipping_2d", "curves_3d", "nurbs_curves"));

}  // namespace
