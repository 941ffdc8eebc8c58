/*
 * Exercises the 2D and 3D drawing calls of a device, its pick hit list and the level stack that
 * carries primitive data. A drawing test builds a small stage, sets state through stage.ctx or the
 * attribute calls, draws through stage.table(), then reads pixels, depths, write counts or the hit
 * flag back. Expected results come from a simple model inside the test, from a second drawing that
 * takes another road through the device, or from values worked out by hand. The random tests use
 * fixed seeds, so a trial number printed on failure names the same input on the next run.
 */
#include <gmock/gmock.h>

#include <iterator>
#include <limits>
#include <random>

#include "tests/support/Allocations.h"
#include "tests/support/CountingRaster.h"
#include "tests/support/Stage.h"

using testing::ElementsAre;

namespace {

// The braces hold two pointers, so the vector takes them as a range and copies row y. The end is
// the start of row y + 1, which for the last row is only an end position and is not read; this
// relies on rows lying one after another without gaps.
std::vector<uint32_t> rowOf(const VekRaster& raster, int32_t y) {
  return {raster.pixels.row(y), raster.pixels.row(y + 1)};
}

// Draws one span as a list of length one and returns the hit flag, which starts at 0 so that a
// span that hits nothing reports 0. A null color makes the span use its own color and dcolor;
// otherwise the given colour is used for the whole span.
int drawSpan(test::Stage3d& stage, Veki_span_3d span, const Vek_color* color) {
  const Veki_span_list_3d list{1, &span};
  int hit = 0;
  stage.table().li3MultiSpan(&list, color, &hit);
  return hit;
}

// The model steps along the longer axis and rounds the exact point at each step, halves going up.
// From (0, 0) to (4, 2) there are 4 steps, and at k = 1 y is 0.5, which rounds to 1. Comparing
// write counts instead of colours also catches a pixel that is lit twice.
TEST(Device, AVectorHasOnePixelAStepWithinHalfAPixelOfItsLine) {
  std::minstd_rand random(1);
  const auto anywhere = [&] {
    // The remainder is made signed before 32 is taken away, as an unsigned subtraction would wrap.
    // Coordinates run from -32 to 63 around a raster of 0 to 31, so lines start, end or pass
    // outside on every side.
    return Vek_pt_i2d{static_cast<int32_t>(random() % 96) - 32,
                      static_cast<int32_t>(random() % 96) - 32};
  };
  test::Stage2d stage(32, 32);
  test::CountingRaster counts(stage.ctx);
  for (int i = 0; i < 300; ++i) {
    const Vek_pt_i2d a = anywhere(), b = anywhere();
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    std::vector<int> expected(32 * 32);
    // Odd cases ask for the last pixel and so have one more step in the model. When both ends
    // coincide, steps is 0: an even case lights nothing, an odd one lights a single pixel, and the
    // max with 1.0 keeps the division defined.
    for (int k = 0; k < steps + i % 2; ++k) {
      const auto nearest = [&](int from, int to) {
        return static_cast<int>(
            std::floor(from + (to - from) * k / std::max(1.0, 1.0 * steps) + 0.5));
      };
      const int x = nearest(a.x, b.x), y = nearest(a.y, b.y);
      if (stage.raster.pixels.contains(x, y)) ++expected[y * 32 + x];
    }
    counts.reset();
    const Veki_vector_2d vector{&a, &b, i % 2 == 1};
    // The returned count is the number of steps and leaves out the last pixel even when that is
    // drawn, so that a following vector can carry on the pattern from it.
    EXPECT_EQ(stage.table().li3Vector(&vector, &test::kWhite), static_cast<uint32_t>(steps));
    ASSERT_EQ(counts.all(), expected) << "case " << i;
  }
}

// Cut into stretches at pixels of its own, each stretch naming the line, a line lights what it
// lights whole, with the same dashes when each stretch starts where the one before left the
// pattern.
TEST(Device, StretchesOfALineLightItsOwnPixels) {
  std::minstd_rand random(3);
  const auto anywhere = [&] {
    return Vek_pt_i2d{static_cast<int32_t>(random() % 96) - 32,
                      static_cast<int32_t>(random() % 96) - 32};
  };
  const float lengths[] = {3, 1, 2, 2};
  const VekLinePattern pattern(lengths);
  const Veki_vector_attr_2d attributes{Vek_line_style::TwoColor, &pattern, &test::kGreen};
  for (int i = 0; i < 300; ++i) {
    const Veki_line_2d line{anywhere(), anywhere()};
    const int steps =
        std::max(std::abs(line.to.x - line.from.x), std::abs(line.to.y - line.from.y));
    const auto pixelAt = [&](int k) {
      const auto nearest = [&](int from, int to) {
        return static_cast<int32_t>(
            std::floor(from + (to - from) * k / std::max(1.0, 1.0 * steps) + 0.5));
      };
      return Vek_pt_i2d{nearest(line.from.x, line.to.x), nearest(line.from.y, line.to.y)};
    };
    const bool lastPixel = i % 2;
    test::Stage2d whole(32, 32), cut(32, 32);
    whole.table().li3SetVectorAttr(&attributes);
    cut.table().li3SetVectorAttr(&attributes);
    const Veki_vector_2d vector{&line.from, &line.to, lastPixel, 5};
    whole.table().li3Vector(&vector, &test::kWhite);

    // The cut line starts at the same pattern offset, 5, as the whole one. Later stretches add the
    // returned count, modulo 8, the sum of the pattern lengths 3 + 1 + 2 + 2.
    uint32_t offset = 5;
    int first = 0;
    // The body runs at least once, so a line of zero steps is still drawn when its last pixel is
    // wanted. A random length of 0 before the end gives a stretch that starts and ends on one
    // pixel; it must light nothing and return 0.
    do {
      const int last = std::min(steps, first + static_cast<int>(random() % 12));
      const Vek_pt_i2d from = pixelAt(first), to = pixelAt(last);
      // Only a stretch that reaches the end of the line may draw its last pixel. Any other stretch
      // leaves that pixel to the next one, which begins there. The final argument names the whole
      // line, since a stretch between rounded pixels has a slightly different slope and could
      // round to other pixels.
      const Veki_vector_2d stretch{&from, &to, last == steps && lastPixel, offset, &line};
      const uint32_t count = cut.table().li3Vector(&stretch, &test::kWhite);
      ASSERT_EQ(count, static_cast<uint32_t>(last - first));
      offset = (offset + count) % 8;
      first = last;
    } while (first < steps);
    ASSERT_EQ(cut.picture(), whole.picture()) << "case " << i;
  }
}

TEST(Device, DashesStartAtTheOffsetEvenFarOutsideTheRaster) {
  test::Stage2d stage(8, 1, vek::PipeColorType::Index);
  const float lengths[] = {3, 2};
  const VekLinePattern pattern(lengths);
  const Vek_color dash = Vek_color::ofIndex(1), gap = Vek_color::ofIndex(2);
  const Veki_vector_attr_2d attributes{Vek_line_style::TwoColor, &pattern, &gap};
  // The line has 4,000,000,000 steps, more than a signed 32-bit integer holds. Pixel 0 is
  // 2,000,000,000 steps in; with the offset 11 and a pattern of length 5 its phase is 1. Pixels 0
  // to 7 thus have phases 1, 2, 3, 4, 0, 1, 2, 3, and phases below 3 belong to the dash.
  const Vek_pt_i2d from{-2'000'000'000, 0}, to{2'000'000'000, 0};
  const Veki_vector_2d vector{&from, &to, false, 11};
  stage.table().li3SetVectorAttr(&attributes);
  stage.table().li3Vector(&vector, &dash);
  EXPECT_THAT(rowOf(stage.raster, 0), ElementsAre(1, 1, 2, 2, 1, 1, 1, 2));
}

// Source 1100 and destination 1010 meet in all four pairs of bits, one pair in each position, so
// the low four bits of the result spell out the operation number. Exclusive-or, for example, gives
// 0110, which is operation 6. The mask drops the higher bits, which operations that turn 0 and 0
// into 1 also set.
TEST(Device, ARasterOperationIsItsTruthTable) {
  test::Stage2d stage(1, 1, vek::PipeColorType::Index);
  const Vek_color source = Vek_color::ofIndex(0b1100);
  Veki_span_2d span{.length = 9, .x = -4, .value = &source};
  const Veki_span_list_2d list{1, &span};
  for (uint32_t operation = 0; operation < 16; ++operation) {
    stage.raster.pixel(0, 0) = 0b1010;
    stage.ctx.rasterOp = operation;
    stage.table().li3MultiSpan(&list, nullptr);
    EXPECT_EQ(stage.pixel(0, 0) & 15, operation);
  }
}

// Lists of spans of every length, reaching over each side of the raster, in one colour or each in
// its own: a copy leaves the last span's colour on exactly the pixels of the spans that lie in the
// raster, and exclusive-or (the general road) the sum of the colours there.
TEST(Device, TwoDimensionalSpansLightTheirPixelsInTheRaster) {
  constexpr int32_t kWidth = 40, kHeight = 6;
  std::minstd_rand random(4);
  for (int trial = 0; trial < 300; ++trial) {
    const bool isFlat = trial % 2 == 0;
    std::vector<Vek_color> colors(1 + random() % 24);
    for (Vek_color& color : colors) color = Vek_color::ofIndex(1 + random() % 200);
    std::vector<Veki_span_2d> spans(colors.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      // Lengths run from -6 to 53, and a length of zero or less must light nothing. Rows run from
      // -2 to 7 and starts from -30 to 49, so some spans miss the raster altogether. Colour
      // indices are never 0, so a pixel lit by a copy differs from the background.
      spans[i] = {.length = static_cast<int32_t>(random() % 60) - 6,
                  .y = static_cast<int32_t>(random() % (kHeight + 4)) - 2,
                  .x = static_cast<int32_t>(random() % (kWidth + 40)) - 30,
                  .value = &colors[i]};
    }
    const Vek_color flat = Vek_color::ofIndex(255);

    std::vector<uint32_t> copied(kWidth * kHeight, 0), summed(copied.size(), 0);
    for (const Veki_span_2d& span : spans) {
      if (span.y < 0 || span.y >= kHeight) continue;
      const uint32_t index = (isFlat ? flat : *span.value).index();
      for (int32_t x = std::max(span.x, 0); x < std::min(span.x + span.length, kWidth); ++x) {
        copied[span.y * kWidth + x] = index;
        summed[span.y * kWidth + x] ^= index;
      }
    }
    for (const uint32_t operation : {vek::raster_op::kCopy, vek::raster_op::kXor}) {
      test::Stage2d stage(kWidth, kHeight, vek::PipeColorType::Index);
      stage.ctx.rasterOp = operation;
      const Veki_span_list_2d list{static_cast<uint32_t>(spans.size()), spans.data()};
      stage.table().li3MultiSpan(&list, isFlat ? &flat : nullptr);
      ASSERT_EQ(stage.picture(), operation == vek::raster_op::kCopy ? copied : summed)
          << "trial " << trial;
    }
  }
}

// The span goes left from x = 7 at depth 100, one unit deeper a pixel. It reaches x = 2 at depth
// 105, which equals the stored depth and still draws; x = 1 and x = 0 at 106 and 107 lose. Red
// grows by 0.1 a pixel, counted from the start outside the raster: x = 5 is two steps in, 0.2 *
// 255 = 51. Blue falls below zero and is clamped, so it adds nothing to the pixels.
TEST(Device, ASpanStepsInItsDirectionAndLosesWhereItIsFarther) {
  // Exclusive-or on black draws what a copy does, by the general road.
  for (const uint32_t operation : {vek::raster_op::kCopy, vek::raster_op::kXor}) {
    test::Stage3d stage(6, 1);
    stage.ctx.zBufferMode = true;
    stage.ctx.rasterOp = operation;
    std::fill_n(&stage.raster.depth(0, 0), 6, 105);
    drawSpan(
        stage,
        {.length = 20, .x = 7, .dir = -1, .z = 100 * 64, .dz = 64, .color{}, .dcolor{0.1f, 0, -1}},
        nullptr);
    EXPECT_THAT(rowOf(stage.raster, 0), ElementsAre(0, 0, 128, 102, 77, 51));
    EXPECT_EQ(stage.raster.depth(5, 0), 102u);
    EXPECT_EQ(stage.raster.depth(0, 0), 105u);
  }
}

// Spans of every length on rows of their own, over random depths, drawn as copies by the device's
// fast roads and as exclusive-or on black by its general road, which then draws the same. Some
// colour components are not numbers or infinite, which every road clamps alike.
TEST(Device, TheFastRoadsOfSpansDrawWhatTheGeneralRoadDraws) {
  constexpr int32_t kWidth = 37, kRows = 100;
  std::minstd_rand random(5);
  const auto uniform = [&](double low, double high) {
    return low + (high - low) * static_cast<double>(random()) / std::minstd_rand::max();
  };
  const auto anyColor = [&](bool isRgb, double size) {
    if (!isRgb) {
      // Indices are fixed point and may be negative. The largest size used, 1.2, gives about
      // 1.29e9, which still fits a signed 32-bit integer, so the cast is defined; a larger size
      // could break that.
      const auto fixed = static_cast<int32_t>(uniform(-size, size) * (1 << 30));
      return Vek_color::ofIndex(static_cast<uint32_t>(fixed));
    }
    // Such values cannot upset the comparison at the end of the test, because it looks at pixels
    // and depths stored as integers, where a value that is not a number has no place.
    constexpr float kUnbounded[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
    const auto component = [&] {
      constexpr int kUnboundedOneIn = 16;
      if (random() % kUnboundedOneIn == 0) return kUnbounded[random() % std::size(kUnbounded)];
      return static_cast<float>(uniform(-size, size));
    };
    return Vek_color{component(), component(), component()};
  };
  for (int trial = 0; trial < 48; ++trial) {
    const bool isRgb = trial % 3 != 0, isFlat = trial % 4 == 1, testsDepth = trial % 2 == 0;
    const bool ties = trial % 5 < 2;
    std::vector<Veki_span_3d> spans(kRows);
    for (int32_t y = 0; y < kRows; ++y) {
      // Three spans in four have 1 to 4 pixels and the rest 5 to 44, so both very short spans and
      // spans wider than the raster occur.
      const bool isShort = random() % 4 != 0;
      const auto length = static_cast<int32_t>(isShort ? 1 + random() % 4 : 5 + random() % 40);
      const bool nearEdge = random() % 8 == 0;
      // Depths in a span carry 6 fraction bits, hence the factor 64 below. Near the edge a step
      // can be 2^24 units, or 2^30 once scaled, so a few steps from the start can pass the range
      // of a signed 32-bit integer as well as both ends of the depth range.
      const double reach = nearEdge ? 1 << 24 : 1 << 7;  // in depth units a pixel
      spans[y] = {.length = length,
                  .y = y,
                  .x = static_cast<int32_t>(uniform(-12, kWidth + 12)),
                  .dir = random() % 2 == 0 ? 1 : -1,
                  .z = static_cast<int32_t>(uniform(nearEdge ? -1e8 : 0, 1 << 30)),
                  .dz = static_cast<int32_t>(uniform(-reach, reach) * 64),
                  .color = anyColor(isRgb, 1.2),
                  .dcolor = anyColor(isRgb, 0.2)};
      // Depths of whole thousands, so that many pixels meet equal depths.
      if (ties) {
        // Starts are 0, 1000, 2000 or 3000 units and steps are -1000, 0 or 1000, while the depth
        // buffer holds the same four values. A road that treats equal depths differently from the
        // other therefore shows up.
        spans[y].z = static_cast<int32_t>(random() % 4 * 64'000);
        spans[y].dz = static_cast<int32_t>(random() % 3 * 64'000) - 64'000;
      }
    }
    std::vector<uint32_t> depths(kWidth * kRows);
    for (uint32_t& depth : depths)
      depth = ties ? random() % 4 * 1000 : random() % (VekDevice::kMaxDepth + 1);
    const Vek_color flat = anyColor(isRgb, 1);

    // Each call draws on a fresh black stage with the same starting depths, so the two runs differ
    // only in the operation. The depths are returned along with the picture, because a wrong depth
    // write would not show in the colours.
    const auto draw = [&](uint32_t operation) {
      const auto type = isRgb ? vek::PipeColorType::Rgb : vek::PipeColorType::Index;
      test::Stage3d stage(kWidth, kRows, type);
      stage.ctx.zBufferMode = testsDepth;
      stage.ctx.rasterOp = operation;
      std::copy(depths.begin(), depths.end(), &stage.raster.depth(0, 0));
      const Veki_span_list_3d list{kRows, spans.data()};
      int hit = 0;
      stage.table().li3MultiSpan(&list, isFlat ? &flat : nullptr, &hit);
      return std::pair(stage.picture(),
                       std::vector(&stage.raster.depth(0, 0), &stage.raster.depth(0, kRows)));
    };
    ASSERT_EQ(draw(vek::raster_op::kCopy), draw(vek::raster_op::kXor)) << "trial " << trial;
  }
}

// A solid 3D vector passes each pixel once, so as exclusive-or on black the general road draws
// what the plain road draws as a copy.
TEST(Device, TheFastRoadOfAVectorDrawsWhatTheGeneralRoadDraws) {
  constexpr int32_t kSize = 24;
  std::minstd_rand random(9);
  const auto uniform = [&](double low, double high) {
    return static_cast<float>(low + (high - low) * static_cast<double>(random()) /
                                        std::minstd_rand::max());
  };
  for (int trial = 0; trial < 200; ++trial) {
    const bool testsDepth = trial % 2 == 0;
    const auto anyPoint = [&] {
      return Vek_pt_f3d{uniform(-8, kSize + 8), uniform(-8, kSize + 8), uniform(-1e6, 1.7e7)};
    };
    // Points lie up to 8 pixels outside the raster, and depths run from below zero to 1.7e7, so
    // clipping and depth limits are met as well as plain vectors.
    Vek_pt_f3d from = anyPoint(), to = anyPoint();
    // A level vector over depths of its own and one less, so that the test meets ties.
    const bool ties = trial % 4 == 2;
    if (ties) from.z = to.z = 5000;
    const Veki_vector_3d vector{.pt0 = &from, .pt1 = &to, .lastPixel = trial % 3 == 0};
    const Vek_color color{uniform(0, 1), uniform(0, 1), uniform(0, 1)};
    std::vector<uint32_t> depths(kSize * kSize);
    for (uint32_t& depth : depths)
      depth = ties ? 4999 + random() % 2 : random() % (VekDevice::kMaxDepth + 1);

    const auto draw = [&](uint32_t operation) {
      test::Stage3d stage(kSize, kSize);
      stage.ctx.zBufferMode = testsDepth;
      stage.ctx.rasterOp = operation;
      std::copy(depths.begin(), depths.end(), &stage.raster.depth(0, 0));
      int hit = 0;
      stage.table().li3Vector(&vector, &color, &hit);
      return std::pair(stage.picture(),
                       std::vector(&stage.raster.depth(0, 0), &stage.raster.depth(0, kSize)));
    };
    ASSERT_EQ(draw(vek::raster_op::kCopy), draw(vek::raster_op::kXor)) << "trial " << trial;
  }
}

// The device keeps the pixel value of the last solid colour; a colour changed in place is new.
TEST(Device, EachSolidVectorHasTheColourItIsGiven) {
  test::Stage3d stage(6, 1);
  Vek_color color{1, 0, 0};
  for (const float x : {0.0f, 2.0f, 4.0f}) {
    const Vek_pt_f3d from{x, 0, 0}, to{x + 1, 0, 0};
    const Veki_vector_3d vector{.pt0 = &from, .pt1 = &to, .lastPixel = true};
    stage.table().li3Vector(&vector, &color, nullptr);
    // The colour object stays at the same address while its contents go from red to blue and back.
    // A stored pixel value looked up by address alone would leave the middle pair red.
    std::swap(color.r, color.b);
  }
  const uint32_t red = vek::packPixel(255, 0, 0), blue = vek::packPixel(0, 0, 255);
  EXPECT_THAT(rowOf(stage.raster, 0), ElementsAre(red, red, blue, blue, red, red));
}

// The first pixel starts at depth -1 and index -1, and both become 0. The index has 19 fraction
// bits and grows by 3000 a pixel: -1, 2999, 5999, 8999, of which the last two are held at 4095.
// Those two no longer fit a signed 32-bit integer in fixed point, so wrapping sums would give
// other values.
TEST(Device, DepthsAndIndicesAreClamped) {
  test::Stage3d stage(4, 1, vek::PipeColorType::Index);
  stage.ctx.zBufferMode = true;
  drawSpan(stage,
           {.length = 4,
            .z = -64,
            .dz = INT32_MAX,
            .color = Vek_color::ofIndex(-(1u << 19)),
            .dcolor = Vek_color::ofIndex(3000 << 19)},
           nullptr);
  EXPECT_THAT(rowOf(stage.raster, 0), ElementsAre(0, 2999, 4095, 4095));
  EXPECT_EQ(stage.raster.depth(0, 0), 0u);
  EXPECT_EQ(stage.raster.depth(3, 0), VekDevice::kMaxDepth);
}

TEST(Device, TransparencyLetsItsShareOfTheBackgroundThrough) {
  for (const auto method : {vek::BlendMethod::ScreenDoor, vek::BlendMethod::Blended}) {
    test::Stage3d stage(4, 4);
    const Veki_span_control_3d control{
        .blendMethod = method, .blendValue = 0.25f, .blendParam = vek::BlendEquation::Over};
    stage.table().li3SetSpanControl(&control);
    for (int32_t y = 0; y < 4; ++y) drawSpan(stage, {.length = 4, .y = y}, &test::kRed);
    const std::vector<uint32_t> pixels = stage.picture();
    // One average serves both methods: the screen door gives full red to 12 of 16 pixels, 191.25
    // on average, and blending gives each pixel about 191. Summing whole pixel values works
    // because red sits in the lowest byte and the other colours are zero.
    EXPECT_NEAR(std::accumulate(pixels.begin(), pixels.end(), 0.0) / 16, 0.75 * 255, 0.5);
  }
}

TEST(Device, PickingWritesNothingAndHitsOnlyWhatShowsInTheAperture) {
  test::Stage3d stage(8, 1);
  stage.ctx.zBufferMode = stage.ctx.pickMode = true;
  // The aperture lies strictly inside pixel 4, between 4.2 and 4.8, and must still take in that
  // whole pixel.
  stage.ctx.pickAperture = {4.2, 4.8, 0, 0, 0, 1e7};
  stage.raster.depth(4, 0) = 1000;
  // The span covers pixels 0 to 4 and is one unit behind the stored depth of 1000, yet it counts
  // as a hit. Drawing is stricter: there, one unit farther loses. The next span ends at pixel 3
  // and misses the aperture, and the last lies 1000 units behind and is hidden.
  EXPECT_TRUE(drawSpan(stage, {.length = 5, .z = 1001 * 64}, &test::kRed));
  EXPECT_FALSE(drawSpan(stage, {.length = 4}, &test::kRed));
  EXPECT_FALSE(drawSpan(stage, {.length = 8, .z = 2000 * 64}, &test::kRed));
  EXPECT_THAT(stage.picture(), testing::Each(0u));
}

TEST(PickList, ARepeatOfTheLastHitIsRecordedOnce) {
  test::Stage2d stage;
  // A hit is compared only with the one recorded just before it. The second pair is dropped, but
  // the final {1, 2} is kept because {3, 4} came between. With the list switched off, a new pair
  // leaves the count alone.
  for (const auto& [id1, id2] : {std::pair{1u, 2u}, {1u, 2u}, {3u, 4u}, {1u, 2u}})
    stage.ctx.addPickToBuffer(id1, id2);
  EXPECT_THAT(stage.ctx.pickHitList,
              ElementsAre(vek::PickHit{1, 2}, vek::PickHit{3, 4}, vek::PickHit{1, 2}));
  EXPECT_EQ(stage.ctx.pickHitCount, 3u);
  stage.ctx.pickHitListOn = false;
  stage.ctx.addPickToBuffer(5, 6);
  EXPECT_EQ(stage.ctx.pickHitCount, 3u);
}

TEST(Device, APixelRectangleIsCutToBothRasters) {
  test::Stage2d stage(4, 1, vek::PipeColorType::Index);
  VekRaster source(3, 1, vek::PipeColorType::Index);
  std::iota(&source.pixel(0, 0), &source.pixel(0, 0) + 3, 1u);
  // The rectangle's corner (-1, -5) lands on (-2, -5), so source pixel x goes to x - 1. Source
  // values 1, 2, 3 fall on -1, 0 and 1, and the first is lost. Cutting the rectangle on the left
  // must move the position by the same amount, or the pixels would shift.
  Vek_bounds_i2d rectangle{-1, 9, -5, 5};
  Vek_pt_i2d position{-2, -5};
  stage.table().li1CopyBuffer(&rectangle, &position, &source, 0);
  EXPECT_THAT(rowOf(stage.raster, 0), ElementsAre(2, 3, 0, 0));
}

TEST(PrimData, OneRestoreDropsEveryLevelSinceItsSaveAndAWarmCarrierAllocatesNothing) {
  const Vek_pt_color_flag_f3d points[2] = {{}, {1, 2, 3, test::kGreen, 7}};
  test::DeviceLevel level({vek::pointList(points)});
  EXPECT_EQ(level->ptLists[0].colors[1].g, 1);
  EXPECT_EQ(level->ptLists[0].flags[1], 7u);
  EXPECT_FALSE(level->ptLists[0].normals);
  // The first round may allocate once for both new levels; the second must reuse that memory.
  // Setting numPts to 0 in a new level must not reach the saved one, which still has 2 points
  // after the restore.
  for (const size_t allocations : {1, 0}) {
    const test::AllocationWatch watch;
    level.data.saveLevel();
    level.data.newLevel(true)->ptLists[0].numPts = 0;
    level.data.newLevel(false);
    level.data.restoreLevel();
    EXPECT_EQ(watch.count(), allocations);
    EXPECT_EQ(level->ptLists[0].numPts, 2u);
  }
}

TEST(PrimData, LevelZeroDescribesTheArgumentsFromTheStartAndFollowsThem) {
  const Vek_pt_color_f2d first[] = {{1, 2, test::kRed}, {3, 4, test::kGreen}};
  const Vek_pt_color_f2d second[] = {{5, 6, test::kBlue}};
  const Vek_pt_f2d third[] = {{7, 8}, {9, 10}, {11, 12}};
  Vek_pt_list lists[] = {vek::pointList(first), vek::pointList(second)};
  VekPrimData data;
  // A flag, a save and a level are left over on purpose: setApiData must clear them all and start
  // again at level zero.
  data.primFlags = VekPrimData::kClosed;
  data.saveLevel();
  data.newLevel(false);
  data.setApiData(2, 0x3, 0x400, nullptr, lists, nullptr);
  EXPECT_EQ(data.levelIndex(), 0u);
  EXPECT_EQ(data.savedLevels(), 0u);
  EXPECT_EQ(data.primFlags, 0u);
  EXPECT_EQ(data.apiFlags, 0x403u);
  EXPECT_EQ(data.apiPtSize, sizeof(Vek_pt_color_f2d));
  EXPECT_EQ(data.apiColorOffset, offsetof(Vek_pt_color_f2d, color));

  // This reference is kept across replaceApiData below, so the later checks hold only if level
  // zero is updated in place.
  const VekLevel& level = *data.getCurrentLevelData();
  ASSERT_EQ(level.numPtLists, 2u);
  EXPECT_EQ(level.ptLists[1].numPts, 1u);
  EXPECT_EQ(level.ptLists[1].colors[0].b, 1);
  EXPECT_EQ(level.ptLists[1].point<Vek_pt_f2d>(0).y, 6);
  EXPECT_FALSE(level.ptLists[0].patternState);
  EXPECT_FALSE(level.ptLists[0].flags);
  EXPECT_FALSE(level.facets.colors);

  data.primFlags = VekPrimData::kClosed;
  data.saveLevel();
  Veki_api_data other = data;
  Vek_pt_list replacement = vek::pointList(third);
  other.apiNumLists = 1;
  other.apiPtLists = &replacement;
  // Unlike setApiData, replacing the arguments keeps the primitive flags and the saved level.
  // Level zero is described anew from the replacement list, whose points have no colour, so the
  // old colour pointer must go and the step between points must shrink to the plain point size.
  data.replaceApiData(other);
  EXPECT_EQ(data.primFlags, VekPrimData::kClosed);
  EXPECT_EQ(data.savedLevels(), 1u);
  ASSERT_EQ(level.numPtLists, 1u);
  EXPECT_EQ(level.ptLists[0].numPts, 3u);
  EXPECT_EQ(level.ptLists[0].point<Vek_pt_f2d>(2).x, 11);
  EXPECT_FALSE(level.ptLists[0].colors);
}
}  // namespace
