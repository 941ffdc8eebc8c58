// Vertices, normals and windings, against the definition of the surface.
#include "tests/support/SurfaceStage.h"

namespace test {
namespace {

using testing::IsEmpty;

// Draws spline surfaces through a SurfaceStage and compares the triangles that come back with
// values worked out from the same spline definition. errorsAgainst boils a mesh down to its worst
// errors, kept in the struct below, while parameterCover measures how much of the parameter
// rectangle the mesh fills. The normal tests take shapes whose normals follow from a formula, with
// hintOf supplying the matching geometry hint. Later tests turn to step counts, culling and the
// merging of tiny patches. A stage keeps its settings from one draw to the next, so transform and
// approximation must be set before the draw they are meant for.
struct Errors {
  double position = 0;
  double normalLength = 0;
  double normalDirection = 0;
};

// A spline may have a crease at a knot, so the normal is sampled a hair inside the triangle.
Errors errorsAgainst(const SplineSurface& surface, const NurbsOutput& output, size_t stride = 1) {
  Errors worst;
  // The stride picks the triangles to compare: with 5 these are triangles 0, 5, 10 and so on. An
  // output without triangles leaves the three errors at 0.
  for (size_t t = 0; t < output.triangles.size(); t += stride) {
    const NurbsTriangle& triangle = output.triangles[t];
    const auto& [a, b, c] = triangle.corners;
    for (const NurbsVertex& vertex : triangle.corners) {
      // Positions come back in model coordinates whatever transform the stage holds, so they can
      // be held against the untransformed surface.
      const Vec3d exact =
          surface.at(rawParameter(surface.u, vertex.u), rawParameter(surface.v, vertex.v));
      worst.position = std::max(worst.position, length(vertex.position - exact));
      worst.normalLength = std::max(worst.normalLength, std::abs(length(vertex.normal) - 1));
      // A triangle without area in u and v has no inside to step into. Its positions and normal
      // lengths have already been counted above.
      if (triangle.parameterArea() < 1e-9) continue;
      // u and v are moved separately, each towards the centroid. With the centroid at u = 0.7, a
      // corner at 0.5 is sampled at 0.500002 and one at 0.8 at 0.799998, so both stay on the
      // triangle's side of a crease.
      const double u = vertex.u + std::copysign(2e-6, (a.u + b.u + c.u) / 3 - vertex.u);
      const double v = vertex.v + std::copysign(2e-6, (a.v + b.v + c.v) / 3 - vertex.v);
      const Vec3d normal = surface.normalAt(rawParameter(surface.u, u), rawParameter(surface.v, v));
      worst.normalDirection = std::max(worst.normalDirection, length(vertex.normal - normal));
    }
  }
  return worst;
}

// The part of the normalised range 0 to 1 on which the spline is defined. It is below 1 when the
// knots reach beyond start() and end(), and the product for u and v is the area that a complete
// mesh covers.
double validShare(const SplineBasis& basis) {
  return (basis.end() - basis.start()) / (basis.fromNormalized(1) - basis.fromNormalized(0));
}

TEST(SurfaceShape, VerticesLieOnTheSurfaceAndCoverItsKnotRectangle) {
  const struct {
    int orderU, orderV;
    bool rational;
  } kinds[] = {{2, 2, false}, {3, 2, false},  {4, 4, false},   {5, 6, false}, {7, 8, false},
               {9, 3, false}, {4, 12, false}, {25, 25, false}, {2, 3, true},  {4, 4, true},
               {6, 5, true},  {7, 3, true},   {3, 8, true},    {10, 9, true}};
  // The loops below share one generator, so a surface depends on those drawn before it. Adding or
  // moving a kind changes the later surfaces, and with them the count of thin ones.
  std::mt19937 random(1);
  int thinSurfaces = 0;
  SurfaceStage stage;
  stage.ctx.setModelTransform(vek::rotateX(0.7) * vek::translate(0.2, 0.1, -0.3));
  for (const auto [orderU, orderV, rational] : kinds) {
    for (const auto& [nu, nv] : {std::pair{1, 1}, {2, 4}, {1, 3}, {7, 6}}) {
      SCOPED_TRACE(testing::Message() << "orders " << orderU << " x " << orderV << ", rational "
                                      << rational << ", steps " << nu << " x " << nv);
      const SplineSurface surface =
          randomGraph(random, randomBasis(random, orderU, 3, orderU - 1),
                      randomBasis(random, orderV, 2, orderV - 1), rational);
      stage.approximate(Approx::FixedCount, nu, nv);
      const NurbsOutput output = stage.draw(surface);

      const int order = std::max(orderU, orderV);
      const Errors errors = errorsAgainst(surface, output, order > 8 ? 5 : 1);
      // Orders 7 and 8 alone get the looser bound; from 9 upwards it is 1e-4 again.
      EXPECT_LT(errors.position, order == 7 || order == 8 ? 1e-3 : 1e-4);
      EXPECT_LT(errors.normalLength, 1e-4);
      // A thin patch counts as degenerate: it goes out in strips, with made-up normals at its rim.
      const bool degenerate = countStrips(output) > 0;
      EXPECT_TRUE(degenerate || errors.normalDirection < 5e-3) << errors.normalDirection;
      // Counts how often the check of directions was waived. The 14 kinds with 4 step pairs make
      // 56 surfaces, and the limit after the loops lets at most 4 of them use the waiver.
      thinSurfaces += degenerate;
      const ParameterCover cover = parameterCover(output.triangles);
      EXPECT_NEAR(cover.area, validShare(surface.u) * validShare(surface.v), 1e-4);
      EXPECT_EQ(cover.reversed, 0);
      EXPECT_THAT(takeReportCodes(stage.system), IsEmpty());
    }
  }
  EXPECT_LE(thinSurfaces, 4);
}

// Such lines have 3 or 5 points, like the evenly spaced ones that are evaluated by halving.
TEST(SurfaceShape, UnevenRowsAndSeamsOfHighOrderLieOnTheSurface) {
  std::mt19937 random(2);
  SplineBasis basis = clampedBasis(9, 10);
  // With order 9 and 10 points there are 19 knots, of which 9 at either end coincide. Index 9 is
  // therefore the one inner knot, and moving it gives the two patches along a direction different
  // widths.
  basis.knots[9] = 0.7f;
  const SplineSurface surface = randomGraph(random, basis, basis, false);
  SurfaceStage stage;
  stage.showIsoLines(IsoPlacement::OverSurface, 3, 3);
  for (const float steps : {1.f, 2.f, 3.f}) {
    stage.approximate(Approx::FixedCount, steps);
    const Errors errors = errorsAgainst(surface, stage.draw(surface));
    EXPECT_LT(errors.position, 1e-4);
    EXPECT_LT(errors.normalDirection, 1e-3);
  }
}

TEST(SurfaceShape, ChildrenOfASubdivisionLieOnTheSurfaceInEveryMode) {
  const SplineSurface sheet = wavySheet(5);
  SurfaceRecord record(sheet);
  SurfaceStage stage;
  stage.ctx.setModelTransform(vek::rotateZ(0.3) * vek::translate(0.1, 0, -0.02));
  skimSheet(stage);
  stage.ctx.curveMaxSteps = 32;
  stage.approximate(Approx::LengthPixels, 100);
  // One record serves the three modes, so a mesh kept by one mode must not spoil what the next one
  // draws.
  for (const CacheMode mode : {CacheMode::Uncached, CacheMode::PerPiece, CacheMode::Whole}) {
    const NurbsOutput output = stage.drawKept(record, mode);
    EXPECT_GT(output.batches.size(), 4u) << "more meshes than patches";
    // A stride of 37 samples the fine mesh. It is no multiple of 2 or 3, so the picks do not
    // settle on one triangle of a quadrilateral.
    const Errors errors = errorsAgainst(sheet, output, 37);
    EXPECT_LT(errors.position, 1e-4);
    EXPECT_LT(errors.normalDirection, 1e-3);
  }
}

TEST(SurfaceShape, ASurfaceBreaksOffAtAKnotOfFullMultiplicity) {
  // Two squares, one high above the other. A strip or block between them would stand upright.
  const SplineBasis broken{2, {0, 0, 1, 1, 2, 2}};
  // Knot 1 occurs twice in a basis of order 2, so a row has 6 - 2 = 4 points and no span joins the
  // second to the third. The first two make the low piece from x = -1 to 0, the last two the high
  // one from x = 0 to 1.
  SplineSurface steps{broken, clampedBasis(2, 2), {}};
  for (const double y : {0, 1}) {
    for (const Vec3d p : {Vec3d{-1, y, 0}, {0, y, 0}, {0, 2 * y, 1}, {1, 2 * y, 1}}) {
      steps.points.push_back({p});
    }
  }
  SurfaceStage stage;
  // The second scale shrinks the pieces to a pixel or less, where patches may be merged into
  // strips or blocks; the first leaves them large.
  for (const double scale : {1.0, 0.005}) {
    stage.ctx.setModelTransform(vek::scale(scale, scale, scale));
    stage.approximate(Approx::LengthPixels, 20);
    double area = 0;
    for (const NurbsTriangle& triangle : stage.draw(steps).triangles) {
      area += triangle.areaVector().z;
      // A triangle standing upright at x = 0 would add nothing to the z area, so only its unequal
      // corner heights give it away.
      EXPECT_NEAR(triangle.corners[0].position.z, triangle.corners[1].position.z, 1e-4);
      EXPECT_NEAR(triangle.corners[0].position.z, triangle.corners[2].position.z, 1e-4);
    }
    // The low piece measures 1 x 1 and the high one 1 x 2, which makes 3. Areas are taken in the
    // model, so the scale does not enter.
    EXPECT_NEAR(area, 3, 1e-3);
  }
}

// The hint must describe the same solid as hintedShapes does. The cone's half angle 0.675 is the
// arctangent of its slope 0.8, and the axes have lengths 2, 3 and 5, so their reader cannot count
// on unit vectors. A flat hint has no use for outward.
Vek_nurbs_surf_simple_geom hintOf(Vek_nurbs_surf_type type, bool outward = true) {
  Vek_nurbs_surf_simple_geom hint{type};
  switch (type) {
    case Vek_nurbs_surf_type::Sphere: hint.sphere = {{}, 1, outward}; break;
    case Vek_nurbs_surf_type::Cylinder:
      hint.cylinder = {{0, 0, 3}, {0, 0, 2}, 0.8f, outward};
      break;
    case Vek_nurbs_surf_type::Cone: hint.cone = {{0, 0, 0.5f}, {0, 0, -3}, 0.675f, outward}; break;
    default: hint.flat = {{}, {0, 0, 5}};
  }
  return hint;
}

struct HintedShape {
  Vek_nurbs_surf_type type;
  SplineSurface surface;
  // Gives the outward unit normal at a point that lies on the surface. It is a plain function
  // pointer, so the lambdas assigned to it cannot capture anything.
  Vec3d (*normal)(Vec3d);
};

std::vector<HintedShape> hintedShapes() {
  using enum Vek_nurbs_surf_type;
  // On a unit sphere about the origin the point is its own normal.
  return {{Sphere, sphere(), [](Vec3d p) { return p; }},
          {Cylinder, frustum(0.8),
           [](Vec3d p) {
             return unit({p.x, p.y, 0});
           }},
          {Cone, frustum(0),
           [](Vec3d p) {
             // The radius grows by 0.8 for each unit down from the apex, so the normal leans up by
             // 0.8 for each unit outwards. At (0.4, 0, 0) that gives (0.4, 0, 0.32) before
             // scaling. At the apex the vector is zero, so expectNormalsOf treats that point
             // apart.
             return unit({p.x, p.y, 0.8 * std::hypot(p.x, p.y)});
           }},
          {Flat, disc(), [](Vec3d) {
             return Vec3d{0, 0, 1};
           }}};
}

// A pole's normal is made up, but still points out of the shape wherever it can be seen.
void expectNormalsOf(const HintedShape& shape, const NurbsTriangle& triangle) {
  const auto atPole = [&](const NurbsVertex& vertex) {
    return shape.type != Vek_nurbs_surf_type::Flat &&
           std::hypot(vertex.position.x, vertex.position.y) < 1e-3;
  };
  for (const NurbsVertex& vertex : triangle.corners) {
    const Vec3d p = vertex.position;
    EXPECT_TRUE(std::isfinite(length(vertex.normal))) << p;
    // A triangle with its three corners in the pole has no visible area, so its normals need only
    // be finite.
    if (std::ranges::all_of(triangle.corners, atPole)) continue;
    EXPECT_NEAR(length(vertex.normal), 1, 1e-4) << p;
    if (atPole(vertex)) {
      // copysign picks the outward side: up at the sphere's north pole and the cone's apex, down
      // at the south pole. Next to the apex the true normal has z = 0.8 / sqrt(1.64), about 0.62,
      // so 0.4 leaves some room.
      EXPECT_GT(vertex.normal.z * std::copysign(1, p.z), 0.4) << p;
    } else {
      EXPECT_LT(length(vertex.normal - shape.normal(p)), 1e-3) << p;
    }
  }
}

// Normals and windings are compared in model coordinates, where a mirror must have changed neither.
TEST(SurfaceNormals, AreTheShapesOwnWithAndWithoutAHintUnderAnyTransform) {
  const std::pair<vek::Matrix, double> transforms[] = {
      {vek::rotateY(0.4) * vek::scale(1.5, 1.5, 1.5) * vek::translate(0.3, 0, 0.2), 1},
      {vek::scale(1, 2, 0.5) * vek::rotateX(1), 1},
      {vek::scale(-1, 1, 1) * vek::rotateX(1), -1}};
  SurfaceStage stage;
  for (const HintedShape& shape : hintedShapes()) {
    for (const auto& [transform, handedness] : transforms) {
      for (const int variant : {0, 1, 2, 3}) {
        // Bit 0 of the variant turns the hint on and bit 1 makes the mesh coarse: variant 3 is
        // hinted with a single step, variant 0 unhinted with six.
        const bool hinted = variant % 2, coarse = variant / 2;
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape.type) << ", hand "
                                        << handedness << ", variant " << variant);
        SurfaceRecord record(shape.surface);
        if (hinted) record.hint = hintOf(shape.type);
        stage.ctx.setModelTransform(transform);
        stage.approximate(Approx::FixedCount, coarse ? 1 : 6);
        const NurbsOutput output = stage.draw(record);
        ASSERT_FALSE(output.triangles.empty());

        for (const NurbsTriangle& triangle : output.triangles) {
          // Under the mirroring transform the corners run the other way round in u and v, so an
          // area of -0.02 times -1 passes. The small tolerance admits triangles that have
          // collapsed.
          ASSERT_GE(triangle.parameterArea() * handedness, -1e-9);
          expectNormalsOf(shape, triangle);
          // The helper only records its failures. Stopping here keeps one bad mesh from reporting
          // thousands of corners.
          ASSERT_FALSE(HasFailure());
        }
      }
    }
  }
}

TEST(SurfaceNormals, APoleHasTheSpheresNormalWhenItsHintCannotBeUsed) {
  SurfaceRecord record(sphere());
  record.hint = hintOf(Vek_nurbs_surf_type::Sphere);
  SurfaceStage stage;
  stage.ctx.setModelTransform(vek::scale(1, 1.2, 0.9) * vek::rotateX(1) *
                              vek::translate(0.5, 0, 0));
  for (const float steps : {2.f, 9.f}) {
    stage.approximate(Approx::FixedCount, steps);
    forEachVertex(stage.draw(record), [](const NurbsVertex& vertex) {
      // Poles are held to the sphere's exact normal here, not just to the right side as in
      // expectNormalsOf.
      ASSERT_LT(length(vertex.normal - vertex.position), 1e-2) << vertex.position;
    });
  }
}

// Weights that grow by a constant factor leave the shape as it is and only move the parameters.
TEST(SurfaceNormals, ABorderOfSmallWeightsIsNotTakenForAPole) {
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 6);
  for (const auto& [alongU, alongV] : {std::pair{2.0, 2.0}, {5.0, 1.0}, {1.0, 0.25}}) {
    SplineSurface sheet = wavySheet(4);
    for (int k = 0; k < 16; ++k) {
      // k % 4 is the column and k / 4 the row. With factors 2 and 2 the weights run from 1 to 2^3
      // * 2^3 = 64, so one border is very light although its points are well apart.
      sheet.points[k].weight = std::pow(alongU, k % 4) * std::pow(alongV, k / 4);
    }
    EXPECT_LT(errorsAgainst(sheet, stage.draw(sheet)).normalDirection, 1e-3) << alongU;
  }
}

TEST(SurfaceNormals, AnInwardHintTurnsThemRound) {
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 3);
  for (const HintedShape& shape : hintedShapes()) {
    if (shape.type == Vek_nurbs_surf_type::Flat) continue;
    SurfaceRecord record(shape.surface);
    record.hint = hintOf(shape.type, /*outward=*/false);
    forEachVertex(stage.draw(record), [&](const NurbsVertex& vertex) {
      // Near the axis lie the poles, where the formula does not hold for a made-up normal.
      if (std::hypot(vertex.position.x, vertex.position.y) < 0.1) return;
      ASSERT_LT(length(vertex.normal + shape.normal(vertex.position)), 1e-3);
    });
  }
}

TEST(SurfaceNormals, AFlatPatchFacesAlongSuCrossSvHoweverItIsLaidOut) {
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 2);
  // The surface is taken by value because the loop below changes its points.
  for (SplineSurface flat : {disc(), parameterPlane(clampedBasis(4, 4), clampedBasis(4, 4))}) {
    for (const double side : {1, -1}) {
      forEachVertex(stage.draw(flat),
                    [&](const NurbsVertex& vertex) { ASSERT_NEAR(vertex.normal.z, side, 1e-4); });
      // Swapping x and y mirrors the patch in its plane, which turns Su x Sv from +z to -z for the
      // second pass.
      for (ControlPoint& point : flat.points) std::swap(point.position.x, point.position.y);
    }
  }
}

TEST(SurfaceSteps, TheCurvedRimOfAHugeFlatPatchIsNotDrawnAsChords) {
  SplineSurface huge = disc();
  for (ControlPoint& point : huge.points) point.position = point.position * 1e5;
  SurfaceStage stage;
  // Undoes the enlargement, so the disc has its usual size on the device while its model
  // coordinates stay huge.
  stage.ctx.setModelTransform(vek::scale(1e-5, 1e-5, 1e-5));
  stage.approximate(Approx::DeviationPixels, 0.25);
  double area = 0;
  for (const NurbsTriangle& triangle : stage.draw(huge).triangles) area += triangle.areaVector().z;
  // A regular polygon of 26 sides in the unit circle falls short of pi by 0.0305 and one of 27
  // sides by 0.0283, so a rim of fewer chords fails.
  EXPECT_NEAR(area / 1e10, std::numbers::pi, 0.03);
}

std::vector<std::pair<double, double>> parametersOf(const NurbsOutput& output) {
  std::vector<std::pair<double, double>> parameters;
  forEachVertex(output, [&](const NurbsVertex& p) { parameters.emplace_back(p.u, p.v); });
  return parameters;
}

TEST(SurfaceSteps, DependOnTheSizeOnTheDeviceNotInTheModel) {
  const SplineSurface sheet = wavySheet(6);
  SplineSurface large = sheet;
  // 1024 is a power of two, so scaling up and back rounds nothing and the parameters can be
  // compared for exact equality.
  for (ControlPoint& point : large.points) point.position = point.position * 1024;
  for (const bool perspective : {false, true}) {
    for (const auto& [type, value] : {std::pair{Approx::LengthPixels, 9.f},
                                      {Approx::DeviationPixels, 0.3f},
                                      {Approx::RelativePixels, 0.8f}}) {
      SurfaceStage stage;
      if (perspective) stage.lookFrom({0.5, -2, 1});
      stage.approximate(type, value);
      const auto expected = parametersOf(stage.draw(sheet));
      stage.ctx.setModelTransform(vek::scale(1.0 / 1024, 1.0 / 1024, 1.0 / 1024));
      // Six corners for a quadrilateral, on 9 patches, with more than four quadrilaterals a patch
      // on average: the equality below is not won by trivial meshes.
      EXPECT_GT(expected.size(), 9u * 6 * 4);
      EXPECT_TRUE(parametersOf(stage.draw(large)) == expected) << static_cast<int>(type);
    }
  }
}

TEST(SurfaceCulling, APatchIsDroppedOnlyWhenAllOfItFacesTheCulledWay) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> spread(-4, 4);
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 2);
  int dropped = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // As many points as the order gives a single patch, so an empty output means that this very
    // patch was dropped.
    const SplineBasis basis = clampedBasis(2 + trial % 4, 2 + trial % 4);
    const SplineSurface patch = randomGraph(random, basis, basis, trial % 3 == 0, trial % 5 * 0.08);
    const Vec3d eye{spread(random), spread(random), spread(random)};
    const double keptSide = trial % 7 < 4 ? 1 : -1;
    if (length(eye) < 2) continue;
    stage.lookFrom({eye.x, eye.y, eye.z});
    stage.ctx.faceCullMode = keptSide > 0 ? vek::CullMode::Back : vek::CullMode::Front;
    SurfaceRecord record(patch);
    // Keeping a patch that could have gone is allowed. Only dropped ones are examined, and the
    // count at the end shows that culling does happen.
    if (!stage.drawKept(record, CacheMode::Compiled).triangles.empty()) continue;
    ++dropped;
    for (int k = 0; k < 121; ++k) {
      // Walks an 11 x 11 grid: k = 37 gives u = 0.4 and v = 0.3. k / 11 has to stay an integer
      // division.
      const double u = k % 11 / 10.0, v = k / 11 / 10.0;
      // A positive product would mean that this point shows the eye the side to be kept.
      ASSERT_LE(keptSide * dot(patch.normalAt(u, v), eye - patch.at(u, v)), 0) << "trial " << trial;
    }
  }
  EXPECT_GT(dropped, 40);
}

TEST(SurfaceCulling, OnlyPatchesWhollyOutsideAClipPlaneAreDropped) {
  SplineSurface plane = parameterPlane(clampedBasis(2, 5), clampedBasis(2, 3));
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 2);
  EXPECT_NEAR(parameterCover(stage.draw(plane).triangles).area, 0.75, 1e-6) << "in view to x = 2.5";
  const Veki_plane rightOfOneAndAHalf{{1.5, 0, 0}, {1, 0, 0}};
  stage.ctx.setModelClipPlanes({&rightOfOneAndAHalf, 1});
  // Of the four columns, 0 to 1 lies wholly behind the plane and 3 to 4 out of view. The one from
  // 1 to 2 is crossed by the plane and stays whole, hence 2 / 4.
  EXPECT_NEAR(parameterCover(stage.draw(plane).triangles).area, 0.5, 1e-6);
}

// The 6 x 6 patches are squares of 1.02 pixels, so that three of them fit a side of a block.
TEST(TinyPatches, BecomeOneQuadrilateralForEachBlock) {
  const SplineSurface plane = parameterPlane(clampedBasis(2, 7), clampedBasis(2, 7));
  SurfaceRecord record(plane);
  SurfaceStage stage;
  stage.ctx.setModelTransform(vek::scale(0.01, 0.01, 0.01) * vek::translate(0.5, 0, 0));
  for (const CacheMode mode : {CacheMode::Uncached, CacheMode::PerPiece, CacheMode::Whole}) {
    const NurbsOutput output = stage.drawKept(record, mode);
    // Blocks of 3 x 3 patches divide the 6 x 6 into 2 x 2 blocks, each of two triangles.
    EXPECT_EQ(output.triangles.size(), 2u * 4);
    EXPECT_NEAR(parameterCover(output.triangles).area, 1, 1e-6);
    EXPECT_LT(errorsAgainst(plane, output).position, 1e-4);
    EXPECT_LT(errorsAgainst(plane, output).normalDirection, 1e-4);
  }

  stage.ctx.surfEdgeFlag = true;
  const MeshEdges edges = meshEdges(stage.draw(record).triangles, 1e-3);
  // The outline of 2 x 2 blocks has 8 edges and is drawn; the diagonals and the edges between
  // blocks must carry no flag.
  EXPECT_EQ(edges.open.size(), 8u);
  EXPECT_THAT(edges.open, Each(testing::Field(&MeshEdge::kind, EdgeKind::Drawn)));
  EXPECT_THAT(edges.flaggedInside, IsEmpty());

  // Lines asked for on each patch rule out the blocks, so the 36 patches come out one by one.
  stage.showIsoLines(IsoPlacement::PerPatch, 0, 0);
  EXPECT_EQ(stage.draw(record).triangles.size(), 2u * 36);
}

}  // namespace
}  // namespace test
