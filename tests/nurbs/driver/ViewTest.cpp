// What the view means for a surface: step counts, merging, culling and silhouettes.
#include <gmock/gmock.h>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuView.h"
#include "tests/support/NurbsRecorder.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"

namespace test {
namespace {

using enum Vek_curve_approx;
using Mode = Vek_gcache_nurbs_mode;

// Vectors are rows, as the product in flatImage shows, so the left factor acts first: points are
// turned towards the eye and only then projected.
vek::Matrix cameraAt(Vek_pt_d3d eye) {
  return vek::lookAt(eye, {}, {0, 1, 0}) * vek::perspective(0.8, 1, 1, 20);
}

vek::Matrix uniformScale(double factor) { return vek::scale(factor, factor, factor); }

// The recorder is attached before the display, so it sees what a single showing of a fresh handle
// sends. The record and the handle live only for this call, so nothing cached is carried from one
// call to the next.
std::vector<NurbsTriangle> trianglesOf(VekContext3d& context, const SplineSurface& surface,
                                       Mode mode = Mode::Uncached) {
  NurbsRecorder recorder(context);
  SurfaceRecord record(surface);
  KeptNurbs(context, record, mode).display(context);
  return recorder.triangles;
}

// Divides by the fourth coordinate and drops the depth, so that lengths between images are
// measured in the picture plane alone: a row of {2, 4, 9, 2} becomes {1, 2, 0}.
Vec3d flatImage(const VekTransform& transform, Vec3d point) {
  const vek::Row row = vek::Row{point.x, point.y, point.z, 1} * transform.matrix();
  return {row[0] / row[3], row[1] / row[3], 0};
}

TEST(NurbsView, TheNormOfAnObliqueViewIsItsLargestStretch) {
  Stage3d stage;
  nurbsEntry(stage.ctx);
  std::mt19937 random(1);
  for (int i = 0; i < 20000; ++i) {
    // Half of the draws return a listed value exactly and the others scale it by 0.5 to 2. The
    // exact ones matter, since equal stretches and equal shears then really occur and not just
    // nearly.
    const auto pick = [&](std::initializer_list<float> values) {
      const float jitter = random() % 2 ? 1 : std::uniform_real_distribution(0.5f, 2.f)(random);
      return values.begin()[random() % values.size()] * jitter;
    };
    const float sx = pick({2e-5f, 0.01f, 1, -1, 500, 1e7f});
    // The stretch in y is drawn from that in x, so the two are of equal size or at most a factor
    // of 2 apart, with either sign.
    const float sy = pick({sx, -sx}), sz = pick({sx, 1, 0.001f});
    const float q1 = pick({0.5f, -0.5f, 2}), q2 = pick({0, q1, 1});
    vek::Matrix shear;
    // With row vectors this row adds q1 z to x and q2 z to y before the scaling, so {0, 0, 1} goes
    // to {q1 sx, q2 sy, sz}.
    shear[2] = {q1, q2, 1, 0};
    VekTransform view;
    view.set(shear * vek::scale(sx, sy, sz), 3);
    view.evalNorm();
    // The root of mat_norm is the reciprocal of normValue, hence a product of 1. A relative bound
    // is needed because the scales span some twelve powers of ten.
    ASSERT_NEAR(std::sqrt(VekNuView::mat_norm(sx, sy, sz, q1, q2)) * view.normValue, 1, 2e-3)
        << sx << ' ' << sy << ' ' << sz << ' ' << q1 << ' ' << q2;
  }
}

// The cubics are characteristic polynomials of symmetric matrices, so their roots are real, and
// two of them meet whenever two stretches of a view are equal. A root that three share exactly
// comes out as the 0.333th power of their product.
TEST(NurbsView, TheCubicGivesItsLargestRootAlsoWhereRootsMeet) {
  Stage3d stage;
  nurbsEntry(stage.ctx);
  VekNuContext& context = *VekNuGlobal::context;
  // Expands (x - r1)(x - r2)(x - r3) into its three lower coefficients: the roots 1, 2 and 3 give
  // -6, 11 and -6. The sums are made in double and rounded to float once, at the call.
  const auto largestRoot = [&](double r1, double r2, double r3) {
    return context.cubic_root(float(-(r1 + r2 + r3)), float(r1 * r2 + r1 * r3 + r2 * r3),
                              float(-r1 * r2 * r3));
  };
  EXPECT_NEAR(largestRoot(1, 2, 3), 3, 1e-5);
  EXPECT_NEAR(largestRoot(1, 1, 2), 2, 1e-5);
  // Equality can be asked for here since every power of 1 is 1. Three roots of 2 would give about
  // 1.9986.
  EXPECT_EQ(largestRoot(1, 1, 1), 1);
  // x³ + x has only one real root, 0, so it is no product of the kind above; the result for it is
  // held at 1.
  EXPECT_EQ(context.cubic_root(0, 1, 0), 1);

  // A root that m share moves by about the m-th root of the rounding, so three stay apart.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> exponent(-3, 3), apart(0.3, 3);
  for (int i = 0; i < 20000; ++i) {
    const double single = std::pow(10, exponent(random));
    // The pair lies a factor of 2 to 1000 from the single root, above it for odd i and below it
    // for even i.
    const double pair = single * std::pow(10, i % 2 ? apart(random) : -apart(random));
    // Every third time the third root stays within 0.3 percent of the single one; otherwise it
    // equals the pair exactly. So two roots always meet, and across the trials they are now the
    // largest, now the smaller ones.
    const double shared = i % 3 == 0 ? single * (1 + 1e-3 * exponent(random)) : pair;
    const double expected = std::max({single, pair, shared});
    ASSERT_NEAR(largestRoot(single, pair, shared) / expected, 1, 1e-3)
        << single << ' ' << pair << ' ' << shared;
  }
}

// Truncation and rounding can halve a count, and a triangle has a diagonal.
TEST(NurbsView, ASurfaceKeepsThePromiseOfItsApproximation) {
  const SplineSurface sheet = wavySheet(6);
  const std::pair<vek::Matrix, vek::Matrix> views[] = {
      {vek::rotateX(1) * uniformScale(0.7), {}},
      {{}, cameraAt({1, -3, 2})},
      {vek::scale(1, 0.5, 2), cameraAt({1, -3, 2})},
  };
  for (const auto& [model, view] : views) {
    for (const auto& [type, value] : {std::pair{LengthModel, 0.1f},
                                      {LengthVdc, 0.1f},
                                      {LengthPixels, 20.f},
                                      {DeviationModel, 0.002f},
                                      {DeviationVdc, 0.002f},
                                      {DeviationPixels, 0.5f}}) {
      Stage3d stage(512, 512);
      stage.ctx.setModelTransform(model);
      stage.ctx.setViewTransform(view);
      stage.ctx.surfApprox = {type, value, value};
      requestParameters(stage.ctx);
      // In the order model, Vdc, pixels. Null stands for model coordinates, in which the vertices
      // are recorded already.
      const VekTransform* const units[] = {nullptr, stage.ctx.viewGroup.getVmTrans(),
                                           stage.ctx.viewGroup.getDvmTrans()};
      // Lengths and deviations each come in the same three units, so the distance from LengthModel
      // modulo 3 picks the transform: DeviationPixels is 5 further on and gives 2, the pixels.
      // This needs the six enumerators to follow each other in the order listed above.
      const VekTransform* const unit = units[(int(type) - int(LengthModel)) % 3];
      const auto apart = [&](Vec3d a, Vec3d b) {
        return length(unit ? flatImage(*unit, a) - flatImage(*unit, b) : a - b);
      };

      double worst = 0;
      for (const NurbsTriangle& triangle : trianglesOf(stage.ctx, sheet)) {
        for (size_t k = 0; k < 3; ++k) {
          const NurbsVertex &a = triangle.corners[k], &b = triangle.corners[(k + 1) % 3];
          // Vertices carry parameters from 0 to 1 while the sheet's own run from 0 to 3, so the
          // middle of an edge is three times the mean: 0.2 and 0.4 give 0.9.
          const Vec3d middle = sheet.at(1.5 * (a.u + b.u), 1.5 * (a.v + b.v));
          // A length type limits the edge itself, a deviation type the gap between the edge's
          // midpoint and the surface at the middle parameter.
          worst = std::max(worst, type <= LengthPixels
                                      ? apart(a.position, b.position)
                                      : apart(middle, (a.position + b.position) * 0.5));
        }
      }
      EXPECT_LT(worst, 4 * value) << "type " << int(type);
      // The lower bound catches a tessellation that is needlessly fine. For 20 pixels the worst
      // edge has to lie between 2.5 and 80.
      EXPECT_GT(worst, value / 8) << "type " << int(type);
    }
  }
}

TEST(NurbsView, OnlyWhatLooksTinyIsMergedWhateverTheModelsUnits) {
  for (const vek::Matrix& view : {vek::Matrix{}, vek::scale(-1, -1, 1), cameraAt({0, -2, 3})}) {
    for (Mode mode : {Mode::Uncached, Mode::PerPiece}) {
      Stage3d stage(512, 512);
      stage.ctx.setViewTransform(view);
      // The model transform undoes modelSize, so the sheet always appears at seenSize. With 2^-10
      // the points shrink by 1024 and the transform enlarges them by 1024.
      const auto countAt = [&](double modelSize, double seenSize) {
        SplineSurface sheet = wavySheet(7);
        for (ControlPoint& point : sheet.points) point.position = point.position * modelSize;
        stage.ctx.setModelTransform(uniformScale(seenSize / modelSize));
        return trianglesOf(stage.ctx, sheet, mode).size();
      };
      const size_t ordinary = countAt(1, 1);
      EXPECT_GT(ordinary, 200u);
      // Powers of two change only the exponents of the coordinates and round nothing, which is why
      // the counts can be compared for equality.
      EXPECT_EQ(countAt(0x1p-10, 1), ordinary);
      EXPECT_EQ(countAt(0x1p10, 1), ordinary);
      EXPECT_EQ(countAt(1, 0.001), 2u);
    }
  }
}

// A unit square in steps of 1 / 8.5 gets 8 each way, and half as many again when it is seen edge
// on.
TEST(NurbsView, FinerSilhouettesRefineOnlyPatchesThatMayShowOne) {
  const SplineSurface square = parameterPlane(clampedBasis(2, 2), clampedBasis(2, 2));
  // At height 0 the eye lies in the plane of the square and sees its edge; at height 3 it looks
  // down on it, and the flag must then change nothing. The counts are 2 · 8 · 8 = 128 and 2 · 12 ·
  // 12 = 288 triangles.
  for (const auto& [finer, eyeHeight, steps] :
       {std::tuple{false, 0.0, 8u}, {true, 0.0, 12u}, {true, 3.0, 8u}}) {
    Stage3d stage(512, 512);
    stage.ctx.setViewTransform(cameraAt({4, 0, eyeHeight}));
    stage.ctx.surfApprox = {LengthModel, 1 / 8.5f, 1 / 8.5f};
    if (finer) stage.ctx.surfApprox.flags = vek::SurfaceApprox::kFinerSilhouettes;
    EXPECT_EQ(trianglesOf(stage.ctx, square, Mode::Compiled).size(), 2 * steps * steps)
        << "finer " << finer << ", eye at " << eyeHeight;
  }
}

SplineSurface torus() { return revolve(circleCurve({0.6, 0}, 0.25)); }

TEST(NurbsView, ACulledPatchHasNoNormalThatFacesTheKeptWay) {
  Stage3d stage;
  stage.ctx.surfApprox = {FixedCount, 4, 4};
  size_t culled = 0;
  for (unsigned seed = 0; seed < 600; ++seed) {
    std::mt19937 random(seed);
    SplineSurface patch = parameterPlane(clampedBasis(3, 3), clampedBasis(4, 4));
    for (ControlPoint& point : patch.points) {
      const ControlPoint noise = randomPoints(random, 1, seed % 2)[0];
      // The patch is centred on the origin and bent by only a tenth of the noise, so that many
      // patches face one way throughout. The square root draws a weight towards 1, 4 becoming 2.
      point = {point.position - Vec3d{0.5, 0.5, 0} + noise.position * 0.1, std::sqrt(noise.weight)};
    }
    const Vec3d eye = unit(randomPoints(random, 1, false)[0].position) * 3;
    // Remainders by 3 and by 4, with the parity used for the weights, let twelve seeds in a row
    // meet every combination of projection, culled side and kind of points.
    const bool parallel = seed % 3 == 0, cullFront = seed % 4 < 2;
    const Vek_pt_d3d from{eye.x, eye.y, eye.z};
    stage.ctx.setViewTransform(parallel ? vek::lookAt(from, {}, {0, 1, 0}) * vek::scale(1, 1, 0.1)
                                        : cameraAt(from));
    stage.ctx.faceCullMode = cullFront ? vek::CullMode::Front : vek::CullMode::Back;
    // Only a patch that vanished is judged. One that is kept although it could have been culled
    // passes unnoticed, so the count at the end guards against a test that checks nothing.
    if (!trianglesOf(stage.ctx, patch, Mode::Compiled).empty()) continue;
    ++culled;
    for (int i = 0; i < 49; ++i) {
      // Integer division and remainder make a 7 x 7 grid that includes the borders: i = 30 gives u
      // = 4/6 and v = 2/6.
      const double u = i / 7 / 6.0, v = i % 7 / 6.0;
      // In a parallel view the direction to the eye is the same everywhere; in perspective it
      // starts at the point on the surface.
      const double facing = dot(patch.normalAt(u, v), parallel ? eye : eye - patch.at(u, v));
      ASSERT_EQ(facing > 0, cullFront) << "seed " << seed;
    }
  }
  EXPECT_GT(culled, 30u);
}

// Mode PerPiece tessellates in model coordinates, and must look for the silhouette there too.
TEST(NurbsView, SilhouetteEdgesLieWhereTheSurfaceTurnsAway) {
  const SplineSurface ring = torus();
  for (Mode mode : {Mode::Uncached, Mode::Compiled, Mode::PerPiece}) {
    Stage3d stage;
    stage.ctx.surfApprox = {FixedCount, 12, 12};
    stage.ctx.silhouetteEdges = stage.ctx.surfEdgeFlag = true;
    stage.ctx.setModelTransform(vek::rotateX(1) * vek::translate(0.2, 0.1));
    stage.ctx.setViewTransform(cameraAt({1, 1, 4}));
    requestParameters(stage.ctx);
    // The recorded positions are in model coordinates, so the eye is needed there too. It depends
    // on both transforms and is read after they are set.
    const auto [x, y, z] = stage.ctx.viewGroup.getMcEyePoint();

    double total = 0;
    for (const auto& [corners, edges] : trianglesOf(stage.ctx, ring, mode)) {
      for (size_t k = 0; k < 3; ++k) {
        const NurbsVertex &a = corners[k], &b = corners[(k + 1) % 3];
        // The sum is near 0 or 2 only when both ends lie on the same border of the parameter
        // range. The ring closes there, and the border edges that surfEdgeFlag draws are no
        // silhouettes.
        const auto onSeam = [](double s, double t) { return std::fabs(s + t - 1) > 0.9999; };
        if (edges[k] != EdgeKind::Drawn || onSeam(a.u, b.u) || onSeam(a.v, b.v)) continue;
        total += length(a.position - b.position);
        ASSERT_LT(length(ring.at(4 * a.u, 4 * a.v) - a.position), 1e-4);
        ASSERT_NEAR(dot(ring.normalAt(4 * a.u, 4 * a.v), unit(Vec3d{x, y, z} - a.position)), 0,
                    0.01);
      }
    }
    // Seen from far along its axis, the torus would have outlines of radius 0.85 and 0.35, about
    // 7.5 together and 15 when both adjoining triangles count each edge.
    EXPECT_GT(total, 10) << "two closed curves, each drawn from both sides";
  }
}

}  // namespace
}  // namespace test
