// How far a batch of strip points goes to the device unclipped, wherever in the batch the first
// point that needs clipping falls, and what the batch's two lists are told of it.
#include <gmock/gmock.h>

#include "common/FloatMatrix.h"
#include "tests/support/Pieces3d.h"

namespace {

using swp::ClipStatus;

constexpr uint32_t kBatch = 500;
constexpr float kUnwritten = -12345;

// A zigzag across the default view, wholly inside it.
std::vector<Vek_pt_f3h> zigzag() {
  std::vector<Vek_pt_f3h> points;
  for (uint32_t i = 0; i < kBatch; ++i) {
    points.push_back({-0.9f + 1.8f * i / kBatch, i % 2 ? -0.5f : 0.5f, 0.25f, 1});
  }
  return points;
}

// The device point of a model point, by the row vector times the clip matrix in single precision
// and then the divide by w and the device mapping in double.
Vek_pt_f3h onDevice(VekViewGrp3dItf& view, const Vek_pt_f3h& p) {
  const std::array<float, 16>& c = swp::floatMatrixOf(view.getCvmTrans());
  const std::array<float, 16>& d = swp::floatMatrixOf(view.getDcInvTrans());
  const auto clip = [&](size_t j) {
    return p.x * c[j] + p.y * c[4 + j] + p.z * c[8 + j] + p.w * c[12 + j];
  };
  const float w = clip(3);
  const auto r = static_cast<float>(1 / static_cast<double>(w));
  const auto map = [&](size_t j) {
    return static_cast<float>(static_cast<double>(clip(j)) * r * d[5 * j] + d[12 + j]);
  };
  return {map(0), map(1), map(2), w};
}

struct Outcome {
  ClipStatus status;
  uint32_t drawn, left;  // the out list's count, and the in list's
  std::vector<Vek_pt_f3h> device;
};

Outcome transform(VekContext3d& ctx, const std::vector<Vek_pt_f3h>& points, bool clipsNegativeW) {
  Outcome outcome;
  outcome.device.assign(points.size(), {kUnwritten, kUnwritten, kUnwritten, kUnwritten});
  Veki_point_list in = test::listOf(points), out;
  out.coords = outcome.device.data();
  out.numPts = 0;
  VekSwpCtx3dDef& pipeline = test::pipelineOf(ctx);
  outcome.status = clipsNegativeW ? pipeline.transformTstrip3dUseWClipNeg(&in, &out, nullptr)
                                  : pipeline.transformTstrip3dUseW(&in, &out, nullptr);
  outcome.drawn = out.numPts;
  outcome.left = in.numPts;
  return outcome;
}

// Points go to the device in blocks, so the first point to clip is put on each side of their
// borders, and at the first points, where no prefix of three can be drawn.
constexpr uint32_t kStops[] = {1, 2, 3, 4, 62, 63, 64, 65, 66, 127, 128, 129, 256, 498, 499};

TEST(StripTransform, ConvertsThePointsBeforeTheFirstThatNeedsClipping) {
  test::Stage3d stage;
  for (const bool clipsNegativeW : {false, true}) {
    for (const uint32_t stop : kStops) {
      std::vector<Vek_pt_f3h> points = zigzag();
      points[stop].x = 2;                                         // beyond the right plane
      if (clipsNegativeW) points[stop] = {0.1f, 0.1f, 0.1f, -1};  // behind the eye, in magnitude
      const Outcome outcome = transform(stage.ctx, points, clipsNegativeW);

      SCOPED_TRACE(testing::Message() << "stop " << stop << ", negative w " << clipsNegativeW);
      EXPECT_EQ(outcome.status, ClipStatus::Crossing);
      EXPECT_EQ(outcome.drawn, stop >= 3 ? stop : 0);
      EXPECT_EQ(outcome.left, stop >= 3 ? kBatch - stop : kBatch);
      for (uint32_t i = 0; i < kBatch; ++i) {
        const Vek_pt_f3h expected =
            i < stop ? onDevice(stage.ctx.viewGroup, points[i])
                     : Vek_pt_f3h{kUnwritten, kUnwritten, kUnwritten, kUnwritten};
        ASSERT_FLOAT_EQ(outcome.device[i].x, expected.x) << i;
        ASSERT_FLOAT_EQ(outcome.device[i].y, expected.y) << i;
        ASSERT_FLOAT_EQ(outcome.device[i].z, expected.z) << i;
        ASSERT_FLOAT_EQ(outcome.device[i].w, expected.w) << i;
      }
    }
  }
}

TEST(StripTransform, AnOutsideBatchEndsWhereItsPointsNoLongerShareAPlane) {
  test::Stage3d stage;
  for (const uint32_t stop : kStops) {
    std::vector<Vek_pt_f3h> points = zigzag();
    for (uint32_t i = 0; i < stop; ++i) points[i].x = -3;  // beyond the left plane
    points[stop].y = 3;                                    // beyond the top or bottom plane only
    const Outcome outcome = transform(stage.ctx, points, false);

    SCOPED_TRACE(testing::Message() << "stop " << stop);
    EXPECT_EQ(outcome.status, ClipStatus::Crossing);
    EXPECT_EQ(outcome.drawn, 0u);
    EXPECT_EQ(outcome.left, stop >= 3 ? kBatch - stop : kBatch);
    EXPECT_THAT(outcome.device, testing::Each(testing::Field(&Vek_pt_f3h::x, kUnwritten)));
  }

  // Wholly beyond one plane, or wholly behind the eye where that is clipped.
  std::vector<Vek_pt_f3h> points = zigzag();
  for (Vek_pt_f3h& point : points) point.x = 4;
  const Outcome beyond = transform(stage.ctx, points, false);
  EXPECT_EQ(beyond.status, ClipStatus::Outside);
  EXPECT_EQ(beyond.left, 0u);
  for (Vek_pt_f3h& point : points) point = {0, 0, 0, -1};
  EXPECT_EQ(transform(stage.ctx, points, true).status, ClipStatus::Outside);
}

}  // namespace
