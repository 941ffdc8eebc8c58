#include <gtest/gtest.h>

#include "tests/support/Stage.h"
#include "vek/BoundingBox.h"
#include "vek/Vector.h"

using vek::Matrix;

namespace {

void expectSame(const Matrix& a, const Matrix& b) {
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], 1e-9 * (1 + std::abs(b[i][j]))) << i << ", " << j;
  }
}

void expectSame(Vek_pt_d3d a, Vek_pt_d3d b) { EXPECT_LT(vek::length(a - b), 1e-6); }

Matrix shearByDepth(double x, double y) {
  Matrix m;
  m[2] = {x, y, 1, 0};
  return m;
}

const Vek_pt_d3d kEye{3, 4, 5};
const Matrix kCamera = vek::lookAt(kEye, {0, 1, 0}, {0, 1, 0});
const Matrix kPerspective = kCamera * vek::perspective(0.8, 1.5, 1, 20);
const Matrix kModel = vek::scale(2, 3, 0.5) * vek::rotateY(0.4) * vek::translate(1, -2, 0.5);

TEST(View, FactorsMultiplyBackToTheWhole) {
  const Matrix views[] = {
      {},
      kCamera * vek::scale(0.2, 0.3, 0.1),
      kCamera * vek::scale(-0.2, 0.3, 0.1),
      kCamera * shearByDepth(0.4, -0.7) * vek::translate(0.1, 0.2, 0.3),
      kPerspective,
      kCamera * shearByDepth(0.2, 0.1) * vek::perspective(1, 1, 0.5, 9) * vek::translate(0.3, 0)};
  for (const Matrix& matrix : views) {
    SCOPED_TRACE(&matrix - views);
    test::Stage3d stage;
    stage.ctx.setModelTransform(kModel);
    stage.ctx.setViewTransform(matrix);
    stage.ctx.setVdcWindow({-2, 1, 0, 3, -4, 1});
    VekViewGrp3dItf& view = stage.ctx.viewGroup;
    ASSERT_TRUE(view.isViewCanonical());

    const Matrix& em = view.getEmTrans()->matrix();
    const Matrix whole = em * view.getQTrans()->matrix() * view.getGTrans()->matrix();
    expectSame(whole, view.getVmTrans()->matrix());
    expectSame(view.getCvmTrans()->matrix() * view.getCgqInvTrans()->matrix(), em);
    expectSame(view.getCvmTrans()->matrix() * view.getDcInvTrans()->matrix(),
               view.getDvmTrans()->matrix());
    EXPECT_TRUE(view.getETrans()->props & VekTransform::kCanonical);
    EXPECT_NEAR(view.getETrans()->isotropicScale, 1, 1e-12);

    const vek::Row exact = vek::Row{0.3, 0.2, -0.6, 1} * kModel * matrix;
    expectSame(vek::toDouble(view.getVmTrans()->transPt(Vek_pt_f3d{0.3f, 0.2f, -0.6f})),
               Vek_pt_d3d{exact[0], exact[1], exact[2]} * (1 / exact[3]));
  }
}

TEST(View, ASkewedScreenDoesNotSplit) {
  test::Stage3d stage;
  Matrix skew;
  skew[1][0] = 0.5;
  stage.ctx.setViewTransform(kCamera * skew);
  EXPECT_FALSE(stage.ctx.viewGroup.isViewCanonical());
  expectSame(stage.ctx.viewGroup.getETrans()->matrix(), {});
}

TEST(View, TheEyeIsWhereTheCameraStands) {
  test::Stage3d stage;
  VekViewGrp3dItf& view = stage.ctx.viewGroup;
  stage.ctx.setViewTransform(kCamera);
  EXPECT_TRUE(view.isViewParallel());
  expectSame(view.getMcEyePoint(), vek::normalized(Vek_pt_d3d{0, 1, 0} - kEye));

  stage.ctx.setViewTransform(kPerspective);
  stage.ctx.setModelTransform(vek::translate(1, 1, 1));
  EXPECT_FALSE(view.isViewParallel());
  expectSame(view.getMcEyePoint(), {2, 3, 4});
  expectSame(view.getLcEyePoint(), {0, 0, -1 / view.getQTrans()->matrix()[2][3]});
}

TEST(View, APointReachesTheSamePixelFromEverySystem) {
  test::Stage3d stage(200, 100);
  VekViewGrp3dItf& view = stage.ctx.viewGroup;
  stage.ctx.setViewTransform(kPerspective);
  stage.ctx.setModelTransform(kModel);
  const Vek_pt_f3d point{0.1f, 0.7f, -0.4f};
  const Vek_pt_f3d pixel = view.getDvmTrans()->transPt(point);
  const std::pair<Vek_coord_sys_3d, Vek_pt_f3d> cases[] = {
      {Vek_coord_sys_3d::Lighting, view.getEmTrans()->transPt(point)},
      {Vek_coord_sys_3d::View, view.getVmTrans()->transPt(point)},
      {Vek_coord_sys_3d::Device, pixel}};
  for (const auto& [system, given] : cases) {
    view.viewCache.setCurCoordSys(system);
    const Vek_pt_f3d found = view.getDvmTrans()->transPt(given);
    EXPECT_NEAR(found.x, pixel.x, 1e-3);
    EXPECT_NEAR(found.y, pixel.y, 1e-3);
    EXPECT_NEAR(found.z, pixel.z, 4);
  }
}

TEST(View, TheWindowsCornersAreTheViewportsWithTheNearSideAtDepthZero) {
  test::Stage3d stage;
  stage.ctx.setDcViewport({10, 50, 20, 40});
  VekTransform* toDevice = stage.ctx.viewGroup.getDvmTrans();
  expectSame(vek::toDouble(toDevice->transPt(Vek_pt_f3d{-1, 1, 1})), {10, 20, 0});
  expectSame(vek::toDouble(toDevice->transPt(Vek_pt_f3d{1, -1, -1})),
             {50, 40, VekDevice::kMaxDepth});
}

TEST(View, PixelCoordinatesAreExactIn2d) {
  test::Stage2d stage;
  stage.ctx.setDcViewport({7, 33, 5, 61});
  EXPECT_EQ(stage.ctx.viewGroup.getDvmTrans()->matrix().rows, Matrix{}.rows);
}

TEST(View, TheNormIsTheReciprocalOfTheLargestStretch) {
  VekTransform transform;
  transform.set(vek::rotateX(1) * kModel, 3);
  transform.evalNorm();
  EXPECT_NEAR(transform.normValue, 1.0 / 3, 1e-9);
  EXPECT_EQ(transform.props, 0u);
}

TEST(BoundingBox, IsJudgedAgainstTheViewAndTheModelClipPlanes) {
  test::Stage3d stage;
  stage.ctx.setModelTransform(vek::translate(0.5, 0));
  stage.ctx.setModelClipPlanes(std::array{Veki_plane{{0, 0, 0}, {1, 0, 0}}});
  const auto statusOf = [&](float xmin, float xmax) {
    const Vek_bbox box{.box{xmin, xmax, 0, 0.1f, 0, 0.1f}};
    return vek_context_check_bbox(&stage.ctx, Vek_bbox_primitive::Polyline, &box);
  };
  EXPECT_EQ(statusOf(-0.4f, 0), Vek_bbox::kInsideModelClip);
  EXPECT_EQ(statusOf(-0.6f, 0), 0u);
  EXPECT_EQ(statusOf(-0.7f, -0.6f), Vek_bbox::kOutsideModelClip);
  EXPECT_EQ(statusOf(0.6f, 1), Vek_bbox::kInsideModelClip | Vek_bbox::kOutsideView);
}

}  // namespace
