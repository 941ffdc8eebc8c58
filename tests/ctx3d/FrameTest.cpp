// Accumulation, images and annotation text in 3D.
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"

using testing::Each;
using testing::ElementsAre;

namespace {

// The generator is seeded afresh on each call, so one seed gives the same picture every time. The
// mask keeps the low 24 bits, three channels of eight. Filling from row 0 to one past the last row
// in a single run relies on the rows lying one after another without gaps.
void fillWithNoise(VekRaster& raster, unsigned seed) {
  std::generate(raster.pixels.row(0), raster.pixels.row(raster.pixels.height),
                [random = std::minstd_rand(seed)]() mutable { return random() & 0xffffff; });
}

TEST(Accumulation, TheMeanOfFramesIsRightToItsDepth) {
  for (const bool wide : {true, false}) {
    for (const int frames : {1, 7}) {
      test::Stage3d stage(9, 5);
      stage.raster.device.has48BitAccumulation = wide;
      const test::StateCheck state(stage.ctx);
      std::vector<double> greens(45);
      // A single frame starts from white and is accumulated with a factor of 0 for the old sums,
      // so any white left over shows up as an error. Seven frames start from black and keep the
      // sums with a factor of 1, each frame adding a seventh.
      stage.ctx.clearAccumulation(frames == 1 ? test::kWhite : test::kBlack);
      for (int k = 1; k <= frames; ++k) {
        fillWithNoise(stage.raster, static_cast<unsigned>(k));
        // The expected mean must be gathered before the frame is accumulated, since the last call
        // writes its result over these same pixels.
        for (int i = 0; i < 45; ++i)
          greens[i] += (stage.pixel(i % 9, i / 9) >> 8 & 255) / static_cast<double>(frames);
        stage.ctx.accumulate({0, 8, 0, 4}, {0, 0}, 1.0f / static_cast<float>(frames),
                             frames == 1 ? 0 : 1, k == frames ? vekDisplayedBuffer : vekNoBuffer);
      }
      // One frame at full weight must come back exactly. Over seven frames the 48-bit buffer may
      // be one level off, while the shallower one may lose up to a level per frame, so 7.
      const double tolerance = frames == 1 ? 0 : wide ? 1 : frames;
      for (int i = 0; i < 45; ++i)
        EXPECT_NEAR(stage.pixel(i % 9, i / 9) >> 8 & 255, greens[i], tolerance);
    }
  }
}

TEST(Accumulation, OnlyWhatLiesInBothBuffersIsTouched) {
  test::Stage3d stage(6, 1);
  stage.raster.device.has48BitAccumulation = false;
  stage.ctx.clearAccumulation({0.5f, NAN, -1});
  std::iota(stage.raster.pixels.row(0), stage.raster.pixels.row(1), 1u);
  // Source column -2 goes to column 1, so source column 0, holding 1, lands on column 3 and gives
  // 127 + 1 = 128. Columns 0 to 2 keep the cleared 127, which is 0.5 of 255 cut down; the NaN and
  // the negative channel became 0. The extreme bounds would overflow if widths were computed in 32
  // bits.
  stage.ctx.accumulate({-2, INT32_MAX, INT32_MIN, 9}, {1, INT32_MIN}, 1, 1);
  const VekPixRectMem& sums = stage.raster.accumulation;
  EXPECT_THAT(std::vector(sums.row(0), sums.row(1)), ElementsAre(127, 127, 127, 128, 129, 130));

  const test::Watched writes(stage.table().li3WritePixRect);
  // A frame of weight 0, a corner at column 6 when the last is 5, and a clear with no buffer
  // selected must each end without a write.
  stage.ctx.accumulate({0, 5, 0, 0}, {0, 0}, 0, 1, vekDisplayedBuffer);
  stage.ctx.accumulate({0, 5, 0, 0}, {6, 0}, 1, 1, vekDisplayedBuffer);
  stage.ctx.accumBufferMode = vekNoBuffer;
  stage.ctx.clearAccumulation({});
  EXPECT_EQ(writes.calls, 0u);
}

TEST(Accumulation, RunningOutOfMemoryClosesItsBrackets) {
  // Tells whether the given allocation was reached and failed. The watch is declared last, so it
  // is destroyed before the state check and the stage.
  const auto failAt = [](size_t allocation) {
    test::Stage3d stage(4, 4);
    const test::StateCheck state(stage.ctx);
    const test::AllocationWatch watch(allocation);
    stage.ctx.accumulate({0, 3, 0, 3}, {0, 0}, 1, 1);
    stage.ctx.clearAccumulation({});
    return watch.failed();
  };
  // Fails the first allocation, then the second, and so on until a run needs fewer than the number
  // given. Ending above 3 proves that at least three separate points of failure were tried.
  size_t allocation = 1;
  while (failAt(allocation)) ++allocation;
  EXPECT_GT(allocation, 3u);
}

// The 2D context reads the raster; the 3D one keeps no pixel read, and answers nothing at all.
TEST(PixelRead, OnlyThe2dContextReadsThePixelBack) {
  test::Stage2d flat(4, 4, vek::PipeColorType::Index);
  test::Stage3d deep(4, 4, vek::PipeColorType::Index);
  const Vek_color drawn = Vek_color::ofIndex(5), unread = Vek_color::ofIndex(7);
  flat.raster.clear(drawn);
  deep.raster.clear(drawn);
  for (Vek_pt_i2d position : {Vek_pt_i2d{1, 2}, Vek_pt_i2d{9, 0}}) {
    const bool inside = position.x < 4;
    Vek_color color = unread;
    // Neither 0 nor 1, so an untouched flag can be told from the answer "not found".
    int found = -1;
    flat.ctx.dpCtx->table(0).li1GetPixel(&position, &color, &found, 0);
    EXPECT_EQ(found, inside);
    EXPECT_EQ(std::memcmp(&color, inside ? &drawn : &unread, sizeof color), 0);

    color = unread;
    found = -1;
    deep.ctx.dpCtx->table(0).li1GetPixel(&position, &color, &found, 0);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(std::memcmp(&color, &unread, sizeof color), 0);
  }
}

TEST(Image3d, LiesAtItsAnchorsDepthAndGoesWithItsAnchor) {
  VekRaster source(2, 1, vek::PipeColorType::Index);
  source.clear(Vek_color::ofIndex(7));
  test::Stage3d stage(5, 2, vek::PipeColorType::Index);
  VekContext3d& ctx = stage.ctx;
  ctx.zBufferMode = true;
  ctx.setModelClipPlanes(std::array{Veki_plane{{0.25, 0, 0}, {-1, 0, 0}}});
  const test::StateCheck state(ctx);
  // Depth 0 is nearest, so it hides the image's left pixel at column 1 and leaves only column 2 to
  // be drawn.
  stage.raster.depth(1, 0) = 0;
  // The first anchor is kept; the second lies past the clip plane at x = 0.25, and the third
  // beyond the depth range. Either drops the whole image.
  for (const Vek_pt_f3d anchor : {Vek_pt_f3d{-0.5f, 1, 0}, {0.5f, 1, 0}, {-1, 1, 1.5f}})
    ctx.image(anchor, source);
  EXPECT_THAT(stage.picture(), ElementsAre(0, 0, 7, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_NEAR(stage.raster.depth(2, 0), VekDevice::kMaxDepth / 2.0, 1);
}

// Bounds are inclusive: a raster of 3 by 2 pixels is (0, 2, 0, 1). The device clip box of an 8 by 4
// raster ends at 7 and 3.
TEST(Image3d, TakesNoPixelBeyondItsRasterOrTheClipBox) {
  VekRaster source(3, 2);
  test::Stage3d stage(8, 4);
  // Anchors are now given directly in pixels.
  stage.ctx.viewGroup.viewCache.setCurCoordSys(Vek_coord_sys_3d::Device);
  using Written = std::array<int32_t, 6>;  // the source rectangle, then the corner
  std::vector<Written> written;
  const test::Replaced write(stage.table().li3WritePixRect, [&](const Vek_bounds_i2d* part,
                                                                const Vek_pt_i2d* corner, auto...) {
    written.push_back({part->xmin, part->xmax, part->ymin, part->ymax, corner->x, corner->y});
  });
  // At column 6 of 8 only two of the three source columns fit, hence 0 to 1. A part's own first
  // pixel goes to the anchor, so part column 1 lands on column 7. Parts that miss the raster or
  // are empty, and anchors that are not finite, write nothing.
  const struct {
    Vek_pt_f3d anchor;
    std::optional<Vek_bounds_i2d> part;
    std::optional<Written> expected;
  } cases[] = {
      {{1.5f, 0.5f, 0}, {}, Written{0, 2, 0, 1, 1, 0}},
      {{1.5f, 0.5f, 0}, Vek_bounds_i2d{-4, 40, -4, 40}, Written{0, 2, 0, 1, 1, 0}},
      {{6.5f, 2.5f, 0}, {}, Written{0, 1, 0, 1, 6, 2}},
      {{7, 3, 0}, Vek_bounds_i2d{1, 2, 1, 1}, Written{1, 1, 1, 1, 7, 3}},
      {{1, 1, 0}, Vek_bounds_i2d{3, 5, 0, 1}, {}},
      {{1, 1, 0}, Vek_bounds_i2d{1, 0, 0, 1}, {}},
      {{NAN, 1, 0}, {}, {}},
      {{1, INFINITY, 0}, {}, {}},
      {{1, 1, NAN}, {}, {}},
  };
  for (const auto& [anchor, part, expected] : cases) {
    written.clear();
    std::optional<Vek_bounds_i2d> given = part;
    stage.ctx.image(anchor, source, given ? &*given : nullptr);
    // Comparing whole vectors also checks the count: one write at most, and none where nothing is
    // expected.
    EXPECT_EQ(written, expected ? std::vector{*expected} : std::vector<Written>{})
        << anchor.x << " " << anchor.y << " " << anchor.z;
  }
}

TEST(AnnotationText3d, StandsUprightOnTheScreenAtItsAnchor) {
  test::Stage3d stage(101, 101);
  VekContext3d& ctx = stage.ctx;
  ctx.setModelClipPlanes(std::array{Veki_plane{{0, -0.1, 0}, {0, 1, 0}}});
  const test::StateCheck state(ctx);
  ctx.setModelTransform(vek::rotateY(1) * vek::scale(5, 5, 0.1));
  ctx.textAttrWords.height = 0.4f;
  // The model scale takes this anchor to y = 5, above the view. The next text is pushed out of the
  // depth range by its offset, and the third anchor lands at y = -0.5, below the clip plane at
  // -0.1.
  ctx.annotationText("L", {0, 1, 0});
  ctx.annotationText("L", {0, 0, 0}, {0, 0, 3});
  ctx.annotationText("L", {0, -0.1f, 0});
  EXPECT_THAT(stage.picture(), Each(0u));

  // The stem runs 20 pixels up from the baseline, and the foot to the right.
  ctx.annotationText("L", {0, 0, 0}, {0.01f, -0.01f, 0});
  // A height of 0.4 in a view 2 units high over 101 rows is about 20 pixels, rows 30 to 50. The
  // model's scale of 5 and its rotation must not affect it.
  EXPECT_TRUE(stage.pixel(54, 30) && stage.pixel(54, 50) && stage.pixel(64, 50));
  EXPECT_FALSE(stage.pixel(54, 29) || stage.pixel(64, 30));
}

// Without memory the text, its leader or both are left out, silently; nothing else changes.
TEST(AnnotationText3d, WithoutMemoryDrawsOnlyWhatItWouldHaveDrawn) {
  test::Stage3d stage(101, 101);
  VekContext3d& ctx = stage.ctx;
  ctx.setModelClipPlanes(std::array{Veki_plane{{0, -0.1, 0}, {0, 1, 0}}});
  ctx.annotTextStyle = vek::AnnotationStyle::Leader;
  ctx.textAttrWords.height = 0.4f;
  // Each run starts on a new frame, so nothing drawn by an earlier run can fill in for what this
  // one left out.
  const auto draw = [&] {
    ctx.newFrame();
    ctx.annotationText("Ab", {0, 0, 0}, {0.3f, -0.3f, 0});
  };
  draw();
  const std::vector<uint32_t> whole = stage.picture();
  // Pixel 0 serves as the background. Without some other value in the picture the comparisons
  // below would prove nothing.
  ASSERT_THAT(whole, testing::Contains(testing::Ne(whole[0])));

  const test::StateCheck state(ctx);
  const size_t failures = test::failEachAllocation(draw, [&] {
    state.verify();
    const std::vector<uint32_t> part = stage.picture();
    for (size_t i = 0; i < part.size(); ++i) {
      // A pixel may be missing but never wrong: it holds the background or what the full drawing
      // has there.
      ASSERT_TRUE(part[i] == whole[0] || part[i] == whole[i]) << i;
    }
  });
  EXPECT_GT(failures, 0u);
  EXPECT_TRUE(stage.system.reports.empty());
}

}  // namespace
