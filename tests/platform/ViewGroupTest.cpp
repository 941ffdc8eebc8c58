/*
 * Checks the view group's matrices against one another and against products worked out directly,
 * in 3D and 2D, along with VekTransform and the bounding box check. A test sets model, view,
 * window or viewport on the stage's context and then asks the view group for transforms, which
 * must reflect the latest settings. Points are rows multiplied from the left, so a * b applies a
 * first.
 */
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

// Row 2 is what z adds to the result: (0, 0, 1) goes to (x, y, 1), so points slide sideways in
// proportion to their depth.
Matrix shearByDepth(double x, double y) {
  Matrix m;
  m[2] = {x, y, 1, 0};
  return m;
}

// These constants build on one another, and within a file they are initialized in the order
// written, so that order has to stay.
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
    // The loop variable refers into views, so the difference is its index there.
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
    // Going on to clip coordinates and back to lighting coordinates must end where em alone does.
    expectSame(view.getCvmTrans()->matrix() * view.getCgqInvTrans()->matrix(), em);
    expectSame(view.getCvmTrans()->matrix() * view.getDcInvTrans()->matrix(),
               view.getDvmTrans()->matrix());
    EXPECT_TRUE(view.getETrans()->props & VekTransform::kCanonical);
    EXPECT_NEAR(view.getETrans()->isotropicScale, 1, 1e-12);

    // The same point is taken through the plain matrices and divided by w, as a reference that
    // owes nothing to the view group.
    const vek::Row exact = vek::Row{0.3, 0.2, -0.6, 1} * kModel * matrix;
    expectSame(vek::toDouble(view.getVmTrans()->transPt(Vek_pt_f3d{0.3f, 0.2f, -0.6f})),
               Vek_pt_d3d{exact[0], exact[1], exact[2]} * (1 / exact[3]));
  }
}

TEST(View, ASkewedScreenDoesNotSplit) {
  test::Stage3d stage;
  Matrix skew;
  // On the screen y now adds to x, so the axes are no longer at right angles and the view cannot
  // be split; E is then expected to be the identity.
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
  // A parallel view has no eye position; the result is the unit direction from the camera to its
  // target.
  expectSame(view.getMcEyePoint(), vek::normalized(Vek_pt_d3d{0, 1, 0} - kEye));

  stage.ctx.setViewTransform(kPerspective);
  stage.ctx.setModelTransform(vek::translate(1, 1, 1));
  EXPECT_FALSE(view.isViewParallel());
  // This is the eye (3, 4, 5) less the model's shift of (1, 1, 1).
  expectSame(view.getMcEyePoint(), {2, 3, 4});
  // The eye is where the perspective divisor 1 + z * q[2][3] comes to 0.
  expectSame(view.getLcEyePoint(), {0, 0, -1 / view.getQTrans()->matrix()[2][3]});
}

TEST(View, APointReachesTheSamePixelFromEverySystem) {
  test::Stage3d stage(200, 100);
  VekViewGrp3dItf& view = stage.ctx.viewGroup;
  stage.ctx.setViewTransform(kPerspective);
  stage.ctx.setModelTransform(kModel);
  const Vek_pt_f3d point{0.1f, 0.7f, -0.4f};
  const Vek_pt_f3d pixel = view.getDvmTrans()->transPt(point);
  // These points are worked out before the current system changes, because the loop alters what
  // getDvmTrans takes as its input.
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
  // The viewport spans x from 10 to 50 and y from 20 to 40. Device y runs down, so the window's
  // top, y = 1, lands on 20.
  expectSame(vek::toDouble(toDevice->transPt(Vek_pt_f3d{-1, 1, 1})), {10, 20, 0});
  expectSame(vek::toDouble(toDevice->transPt(Vek_pt_f3d{1, -1, -1})),
             {50, 40, VekDevice::kMaxDepth});
}

TEST(View, PixelCoordinatesAreExactIn2d) {
  test::Stage2d stage;
  stage.ctx.setDcViewport({7, 33, 5, 61});
  // Despite the viewport the matrix must be exactly the identity, as EXPECT_EQ allows no
  // tolerance.
  EXPECT_EQ(stage.ctx.viewGroup.getDvmTrans()->matrix().rows, Matrix{}.rows);
}

TEST(View, In2dTheClipSquareMapsOntoTheClipBoundsWithTheWindowsWayUp) {
  for (const vek::YAxis way : {vek::YAxis::Up, vek::YAxis::Down}) {
    test::Stage2d stage(40, 30);
    stage.ctx.setDcViewport({4, 35, 2, 27});
    stage.ctx.setVdcWindow({-3, 5, 1, 2}, way);
    stage.ctx.setModelTransform(vek::rotateZ(0.5) * vek::translate(1, 1.5));
    VekViewGrp2dItf& view = stage.ctx.viewGroup;
    const Vek_bounds_d2d bounds = view.getDcClipBounds();
    // With y up the lower edge of the square lands on ymax, since device y runs down; with y down
    // it lands on ymin.
    const bool up = way == vek::YAxis::Up;
    expectSame(vek::toDouble(view.getDcInvTrans()->transPt(Vek_pt_f3d{-1, -1, 0})),
               {bounds.xmin, up ? bounds.ymax : bounds.ymin, 0});
    expectSame(vek::toDouble(view.getDcInvTrans()->transPt(Vek_pt_f3d{1, 1, 0})),
               {bounds.xmax, up ? bounds.ymin : bounds.ymax, 0});
    expectSame(view.getCvmTrans()->matrix() * view.getDcInvTrans()->matrix(),
               view.getDvmTrans()->matrix());
  }
}

TEST(View, TheNormIsTheReciprocalOfTheLargestStretch) {
  VekTransform transform;
  // The largest factor of the scale is 3, and rotations do not change that. The rotation in front
  // mixes the rows, of which the longest is about 2.54, so row lengths would not give the norm.
  transform.set(vek::rotateX(1) * kModel, 3);
  transform.evalNorm();
  EXPECT_NEAR(transform.normValue, 1.0 / 3, 1e-9);
  EXPECT_EQ(transform.props, 0u);
}

// Clip z = +w, the window's near face, is device depth 0, so the mask names each face of the
// window by the device bound on which it lands.
TEST(View, TheClipMaskNamesTheDeviceSideOnWhichEachWindowFaceLands) {
  using namespace vek::clip_plane;
  test::Stage3d stage;
  stage.ctx.setVdcWindow({-1, 1, -1, 1, -2, 3});
  VekViewGrp3dItf& view = stage.ctx.viewGroup;
  const Vek_bounds_d3d& box = view.getDcClipBounds();
  for (const uint32_t planes : {0u, kZmin, kZmax, kZmin | kZmax}) {
    stage.ctx.viewClipPlanes = planes;
    const uint32_t mask = view.getClipPlaneMask();
    EXPECT_EQ(mask & kSides, kSides);
    // The names swap sides: z = 3, the kZmax face, lands on depth 0, the device's zmin, so asking
    // for kZmax alone must set kZmin in the mask.
    for (const auto& [face, z] : {std::pair{kZmin, -2.0f}, std::pair{kZmax, 3.0f}}) {
      const double depth = view.getDvmTrans()->transPt(Vek_pt_f3d{0, 0, z}).z;
      const bool onNearest = std::abs(depth - box.zmin) < 2;
      EXPECT_TRUE(onNearest || std::abs(depth - box.zmax) < 2) << depth;
      EXPECT_EQ((mask & (onNearest ? kZmin : kZmax)) != 0, (planes & face) != 0) << planes;
    }
  }
}

TEST(View, AnnotationsArePlacedBackFromTheDeviceAndSizedWithTheWindowsWayUp) {
  for (const vek::YAxis way : {vek::YAxis::Up, vek::YAxis::Down}) {
    test::Stage3d stage(64, 33);
    stage.ctx.setViewTransform(kPerspective);
    stage.ctx.setVdcWindow({-2, 1, 0, 3, -4, 1}, way);
    VekViewGrp3dItf& view = stage.ctx.viewGroup;
    const vek::Row point{0.3, -0.2, 0.6, 1};
    const vek::Row back =
        point * view.getDvmTrans()->matrix() * view.getAnnotPlaceTrans()->matrix();
    // The perspective leaves a common factor in the row, which dividing by its w removes.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(back[i] / back[3], point[i], 1e-9);
    const Matrix& size = view.getAnnotSizeTrans()->matrix();
    // A stage of 64 by 33 pixels has 63 by 32 steps from first pixel to last, over a window 3 by
    // 3: scale 21 across and 10.67 down, negative when y points up.
    EXPECT_NEAR(size[0][0], 63.0 / 3, 1e-9);
    EXPECT_NEAR(size[1][1], way == vek::YAxis::Up ? -32.0 / 3 : 32.0 / 3, 1e-9);
  }
}

TEST(View, EveryChangeIsFlagged) {
  test::Stage3d stage;
  VekViewGrp3dItf& view = stage.ctx.viewGroup;
  EXPECT_TRUE(view.changeFlags & VekViewGrp3dItf::kViewChanged);
  // The flags are cleared by hand, so the one seen next can only come from the model change.
  view.changeFlags = 0;
  stage.ctx.setModelTransform(kModel);
  EXPECT_TRUE(view.changeFlags & VekViewGrp3dItf::kViewChanged);
}

// A point without w is given w = 1; one with w is divided only when the output has none.
TEST(Transform, APackedListGainsOrDropsItsWAsItsTypesSay) {
  VekTransform transform;
  transform.set(kPerspective, 3);
  // This is the plain point below times 2, w included, so the image of the plain point is half of
  // this image.
  const vek::Row given{0.3, 0.2, -0.6, 2}, image = given * kPerspective;
  const auto expectPoint = [](const float* found, const vek::Row& expected, size_t size) {
    for (size_t i = 0; i < size; ++i)
      EXPECT_NEAR(found[i], expected[i], 1e-5 * (1 + std::abs(expected[i]))) << i;
  };
  const auto divided = [](vek::Row p) {
    for (double& element : p) element /= p[3];
    return p;
  };
  const Vek_pt_f3d plain[] = {{0.15f, 0.1f, -0.3f}};
  const Vek_pt_f3h homogeneous[] = {{0.3f, 0.2f, -0.6f, 2}};
  Vek_pt_f3d out3[1];
  Vek_pt_f3h out4[1];

  transform.transPtList(vek::pointList(plain), vek::pointList(out4));
  expectPoint(&out4[0].x, {image[0] / 2, image[1] / 2, image[2] / 2, image[3] / 2}, 4);
  transform.transPtList(vek::pointList(homogeneous), vek::pointList(out3));
  expectPoint(&out3[0].x, divided(image), 3);
  transform.transPtList(vek::pointList(homogeneous), vek::pointList(out4));
  expectPoint(&out4[0].x, image, 4);

  VekTransform flat;
  flat.set(vek::scale(2, 3, 1) * vek::translate(1, 1), 2);
  // The shift is multiplied by w = 4: x = 1 * 2 + 1 * 4 = 6 and y = 2 * 3 + 1 * 4 = 10, while w
  // itself stays 4.
  const Vek_pt_f2h flatGiven[] = {{1, 2, 4}};
  Vek_pt_f2h flatOut[1];
  flat.transPtList(vek::pointList(flatGiven), vek::pointList(flatOut));
  expectPoint(&flatOut[0].x, {6, 10, 4}, 3);
}

// The scale of a transform that keeps angles is how far apart it takes two points a unit apart,
// also when its matrix is scaled as a whole.
TEST(Transform, AnIsotropicScaleIsTheStretchOfAUnitLength) {
  Matrix whole = vek::rotateZ(0.3) * vek::scale(3, 3, 3) * vek::translate(1, 2, 3);
  for (const double factor : {1.0, 2.0, 0.25}) {
    Matrix m = whole;
    for (vek::Row& row : m.rows) {
      // The factor reaches w as well and cancels in the division, so the stretch stays 3.
      for (double& element : row) element *= factor;
    }
    for (const int dimension : {2, 3}) {
      VekTransform transform;
      transform.set(m, dimension);
      ASSERT_TRUE(transform.props & VekTransform::kIsotropic);
      const Vek_pt_f3d a = transform.transPt(Vek_pt_f3d{0.5f, -1, 0});
      // The step (0.6, 0.8) has length 1.
      const Vek_pt_f3d b = transform.transPt(Vek_pt_f3d{0.5f + 0.6f, -1 + 0.8f, 0});
      EXPECT_NEAR(transform.isotropicScale, vek::length(vek::toDouble(b) - vek::toDouble(a)), 1e-5)
          << factor << " " << dimension;
    }
  }
}

TEST(BoundingBox, IsJudgedAgainstTheViewAndTheModelClipPlanes) {
  test::Stage3d stage;
  stage.ctx.setModelTransform(vek::translate(0.5, 0));
  stage.ctx.setModelClipPlanes(std::array{Veki_plane{{0, 0, 0}, {1, 0, 0}}});
  // The model shifts x by 0.5, the plane keeps x >= 0 after the shift, and the view ends at 1. So
  // -0.4 to 0 becomes 0.1 to 0.5, inside; -0.6 to 0 becomes -0.1 to 0.5, which straddles the plane
  // and sets no bit; 0.6 to 1 becomes 1.1 to 1.5, out of view.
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
