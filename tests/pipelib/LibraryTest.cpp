/*
 * Checks what the pipeline library promises as a whole rather than how single shapes look: how it
 * is loaded and created, how contexts are built and torn down, and what they share. Several tests
 * reach into static members of the 2D and 3D context classes, or into the version number the core
 * reports, which outlive a single test. Those that would leave a changed value behind put it back
 * through a scope guard. The later tests compare the lighting table with the core's one-point
 * functions, and look at the reports that failed drawing calls leave in the system.
 */
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <cmath>

#include "common/ScopeExit.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "pipelib/SwpCtx2dDef.h"
#include "tests/support/Allocations.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Lighting.h"
#include "vek/Texture.h"
#include "vek/Version.h"

namespace {

TEST(Library, ItsEntryIsFoundByName) {
  void* library = dlopen("libvekswp.so", RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto entry = reinterpret_cast<VekSwpLib* (*)()>(dlsym(library, "veki_create_PipeLib"));
  ASSERT_NE(entry, nullptr);
  // The system lives only inside this statement, so it is gone before dlclose can unmap the code
  // it calls.
  EXPECT_NO_THROW(VekSysState system(entry));
  dlclose(library);
}

TEST(Library, ServesOnlyACoreOfVersionFive) {
  // The current version is saved when the guard is made, before the loop overwrites it, and is put
  // back however the test ends.
  const swp::ScopeExit restore([own = vekGetDdkVersion()] { vekSetDdkVersion(own); });
  // The second number of the matching version is 9, so a version 5 core is accepted with a
  // non-zero one too.
  const Veki_ddk_version older{4}, same{5, 9}, newer{6};
  for (const Veki_ddk_version* version :
       {&older, &same, &newer, static_cast<const Veki_ddk_version*>(nullptr)}) {
    vekSetDdkVersion(version);
    // The unique_ptr deletes the library at once when one was made. Of the four versions, the null
    // one included, only the matching one may give a library.
    EXPECT_EQ(std::unique_ptr<VekSwpLib>(veki_create_PipeLib()) != nullptr, version == &same);
  }
}

// The leak checker is the other half of this test.
TEST(Library, AContextIsMadeWholeOrNotAtAll) {
  // System and raster are made outside the lambda, so the allocations under test are those of the
  // two contexts.
  VekSysState system;
  VekRaster raster(4, 4);
  size_t refusals = 0;
  const auto makeBoth = [&] {
    try {
      // Both contexts share one try block, so when the second fails the first, already complete,
      // is destroyed on the way out.
      VekContext2d flat(system, raster);
      VekContext3d solid(system, raster);
    } catch (const std::bad_alloc&) {
      ++refusals;
    }
  };
  const size_t failures = test::failEachAllocation(makeBoth, [] {});
  EXPECT_GT(failures, 0u);
  // Equal counts mean that each failed allocation surfaced as bad_alloc, none being swallowed by a
  // constructor.
  EXPECT_EQ(refusals, failures);
  EXPECT_TRUE(system.reports.empty());
}

// A 2D batch under way keeps its count; a 3D context starts its batch afresh.
TEST(Library, EveryContextPointsTheSharedSpanListAtTheSharedSpans) {
  VekSysState system;
  VekRaster raster(4, 4);
  // The span list is static, so the count of 3 set below would otherwise stay behind for later
  // tests.
  const swp::ScopeExit restore([] { VekSwpCtx2dDef::spanList.count = 0; });
  // Null spans and a count of 3 make it visible which of the two fields a constructor writes.
  VekSwpCtx2dDef::spanList = {3, nullptr};
  VekSwpCtx3dDef::spanList = {3, nullptr};
  for (int i = 0; i < 2; ++i) {
    const VekContext2d flat(system, raster);
    EXPECT_EQ(VekSwpCtx2dDef::spanList.spans, VekSwpCtx2dDef::span);
    EXPECT_EQ(VekSwpCtx2dDef::spanList.count, 3u);
    // Undone again so that the second context must set the pointer itself, not only the first one
    // made.
    VekSwpCtx2dDef::spanList.spans = nullptr;
  }
  const VekContext3d solid(system, raster);
  EXPECT_EQ(VekSwpCtx3dDef::spanList.spans, VekSwpCtx3dDef::span.data());
  EXPECT_EQ(VekSwpCtx3dDef::spanList.count, 0u);
}

TEST(Library, ANewFrameOnlyClearsTheRaster) {
  test::Stage2d flat(4, 4);
  test::Stage3d solid(4, 4);
  // One marked pixel in each raster shows below which call clears it.
  flat.raster.pixel(1, 2) = solid.raster.pixel(2, 1) = 7;
  {
    const test::StateCheck unchanged2d(flat.ctx), unchanged3d(solid.ctx);
    for (const int selector : {0, 1, -5}) {
      // The pipeline's own function is called directly here and must leave pixels and state alone;
      // clearing is seen only through the context's newFrame further down.
      flat.ctx.pipeline().li1NewFrame(selector);
      solid.ctx.pipeline().li1NewFrame(selector);
    }
  }
  EXPECT_EQ(flat.pixel(1, 2), 7u);
  EXPECT_EQ(solid.pixel(2, 1), 7u);
  flat.ctx.newFrame();
  solid.ctx.newFrame();
  EXPECT_THAT(flat.picture(), testing::Each(0u));
  EXPECT_THAT(solid.picture(), testing::Each(0u));
}

// A position followed by two floats of data, which is the 2 that pointList is given below.
struct TexturedPoint {
  static constexpr Vek_pt_type kType = Vek_pt_f3d::kType.with(Vek_pt_type::kData);
  Vek_pt_f3d position;
  float u = 0, v = 0;
};

// The spans of all 3D contexts carry their texture values in one table, which a context that goes
// leaves empty but whole.
TEST(Library, A3dContextThatGoesLeavesTheOthersTheirTexturedSpans) {
  // A map of a single green pixel, so green at the middle of the square shows that the texture was
  // used whatever the coordinates there.
  const Vek_color green[] = {test::kGreen};
  VekTmap map(1, 1, green);
  VekTmap* const maps[] = {&map};
  const TexturedPoint square[] = {{{-0.75f, -0.75f, 0}, 0, 0},
                                  {{0.75f, -0.75f, 0}, 1, 0},
                                  {{0.75f, 0.75f, 0}, 1, 1},
                                  {{-0.75f, 0.75f, 0}, 0, 1}};
  test::Stage3d stage(16, 16);
  stage.ctx.setTextures(vek::Side::Front, maps);
  const auto draw = [&] {
    stage.ctx.newFrame();
    stage.ctx.polygon(vek::pointList(square, 2));
    return stage.picture();
  };
  const std::vector<uint32_t> alone = draw();
  // The square spans -0.75 to 0.75, which on 16 pixels is about 2 to 14, so (8, 8) lies inside it
  // and (0, 0) outside.
  EXPECT_EQ(stage.pixel(8, 8), stage.raster.pixelOf(test::kGreen));
  EXPECT_EQ(stage.pixel(0, 0), 0u);
  { const VekContext3d passing(stage.system, stage.raster); }
  for (const Veki_span_3d& span : VekSwpCtx3dDef::span) EXPECT_TRUE(span.uvInfo.textures.empty());
  // The same stage draws again after the other context is gone, and the picture must not have
  // changed.
  EXPECT_EQ(draw(), alone);
}

// An entry of the table lights a batch as the core's one-point lighting lights each point, under
// the view and colours that the bits of its index name; with a bit changed it lights otherwise.
TEST(Library, A3dContextFindsEachLightingFunctionByTheBitsOfItsIndex) {
  const Vek_pt_f3d points[] = {{0.1f, 0.2f, 0.3f}, {-0.4f, 0.1f, 0}};
  struct Case {
    uint32_t index;
    vek::PipeColorType type;
    bool perspective, stretched, back;
    std::vector<uint32_t> tellingBits;  // those that this scene and device can tell apart
  };
  const Case cases[] = {{13, vek::PipeColorType::Rgb, false, false, true, {1, 2, 4, 8}},
                        {22, vek::PipeColorType::Index, true, true, false, {1, 4, 8, 16}},
                        {23, vek::PipeColorType::Rgb, true, true, false, {1, 2, 4, 8, 16}}};
  for (const Case& c : cases) {
    const bool rgb = c.type == vek::PipeColorType::Rgb;
    // The colours take the form the case's device type uses, and the comparison below goes by the
    // same flag.
    const Vek_color colors[] = {rgb ? Vek_color{0.5f, 0.25f, 1} : Vek_color::ofIndex(200),
                                rgb ? Vek_color{1, 1, 0} : Vek_color::ofIndex(90)};
    // Turned toward the light on the side that is lit.
    const float toward = c.back ? -1 : 1;
    const Vek_pt_f3d normals[] = {{0.2f, 0.1f, toward}, {-0.3f, 0, toward}};
    test::Stage3d stage(8, 8, c.type);
    VekContext3d& ctx = stage.ctx;
    const vek::Light light{.kind = vek::Light::Kind::Positional, .position{0.5, 1, 2}};
    ctx.setLights(std::array{light});
    ctx.surfFrontAttr3d.specular = ctx.surfBackAttr3d.specular = 0.5f;
    if (c.perspective) {
      ctx.setViewTransform(vek::lookAt({0, 0, 3}, {}, {0, 1, 0}) * vek::perspective(0.8, 1, 1, 5));
    }
    // Unequal factors keep the normals' transform from being isotropic, which the assertion below
    // confirms.
    if (c.stretched) ctx.setModelTransform(vek::scale(1, 2, 0.5));
    VekViewGrp3dItf& view = ctx.viewGroup;
    // Makes sure the scene is the one the case describes before any lighting is compared.
    ASSERT_EQ(view.isViewParallel(), !c.perspective);
    ASSERT_EQ((view.getMNormInvTrans()->props & VekTransform::kIsotropic) == 0, c.stretched);
    // Comes after the lights and transforms are set, since the lighting functions are called
    // directly from here on.
    ctx.calcCachedLights(&view);

    const Veki_surf_attr_3d& side = c.back ? ctx.surfBackAttrs : ctx.surfFrontAttrs;
    std::array<Vek_color, 2> expected;
    // Both points are lit from colors[0], so the table's entry agrees only if it uses that colour
    // for the second point too.
    for (size_t i = 0; i < 2; ++i) {
      (rgb ? VekiUtCalcLightingRgb : VekiUtCalcLightingIndex)(
          &ctx, &view, &colors[0], &normals[i], &points[i], &side, side.isFront, &expected[i]);
    }
    const auto agrees = [&](uint32_t index) {
      std::array<Vek_color, 2> batch;
      static_cast<VekSwpCtx3dDef&>(ctx.pipeline())
          .lightFn[index](&ctx, &view, colors, normals, points, 2, &side,
                          VekiUtGetExponentTable(side.faceAttr3d->specularExp), batch.data());
      for (size_t i = 0; i < 2; ++i) {
        // RGB channels may differ by rounding, up to 1e-5, while colour indices must be equal.
        const bool same = rgb ? std::abs(batch[i].r - expected[i].r) < 1e-5f &&
                                    std::abs(batch[i].g - expected[i].g) < 1e-5f &&
                                    std::abs(batch[i].b - expected[i].b) < 1e-5f
                              : batch[i].index() == expected[i].index();
        if (!same) return false;
      }
      return true;
    };
    EXPECT_TRUE(agrees(c.index)) << c.index;
    // Flips one bit at a time: 13 with bit 8 gives 5, with bit 2 gives 15. The entry found there
    // must differ on at least one of the two points.
    for (const uint32_t bit : c.tellingBits)
      EXPECT_FALSE(agrees(c.index ^ bit)) << c.index << " with bit " << bit << " changed";
  }
}

// A report names its source file and line, and says which kind of context the failure was in.
TEST(Library, AReportSaysInWhichKindOfContextTheOperationFailed) {
  std::vector<Vek_pt_f2d> round;
  // Points 0.1 radian apart on an ellipse that reaches beyond x = 0.5 and x = -0.5, so the window
  // set below cuts the contours.
  for (float i = 0; i < 60; ++i) round.push_back({std::cos(i / 10), std::sin(i / 10) / 2});
  const Vek_pt_list contours[] = {vek::pointList(round), vek::pointList(round)};
  test::Stage2d flat(32, 32);
  flat.ctx.setVdcWindow({-0.5, 0.5, -0.5, 0.5});
  // Allocations made only by the first draws are already behind when the failures begin.
  for (int warmUp = 0; warmUp < 2; ++warmUp) flat.ctx.polygon(contours);
  test::failEachAllocation([&] { flat.ctx.polygon(contours); }, [] {});

  test::Stage3d solid(32, 32);
  // The second direction of the plane is zero, so the two span no plane. No allocation is made to
  // fail here; the call itself has to leave the report.
  const Vek_circle_f3d circle[] = {{.plane{.dir = {{1, 0, 0}, {}}}, .radius = 0.5f}};
  solid.ctx.multiCircle(vek::shapeList(circle));

  for (const auto& [reports, code, objectType] :
       {std::tuple{flat.system.reports, "di-1", 1}, {solid.system.reports, "di-170", 2}}) {
    // Without this, an empty list would skip the loop below and pass.
    EXPECT_FALSE(reports.empty()) << code;
    for (const VekErrorReport& report : reports) {
      EXPECT_EQ(report.code, code);
      EXPECT_FALSE(report.file.empty());
      EXPECT_GT(report.line, 0);
      EXPECT_EQ(report.errorType, 1);
      EXPECT_EQ(report.category, 0);
      EXPECT_EQ(report.objectType, objectType);
    }
  }
}
}  // namespace
