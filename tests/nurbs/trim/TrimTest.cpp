// Chosen loops: what is kept of a surface, and that it is the surface.
#include <set>

#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

constexpr double kCurveSlack = 5e-4;

const Polygon kPentagon{{0.1, 0.25}, {0.75, 0.1}, {0.9, 0.5}, {0.5, 0.5}, {0.3, 0.9}};

// Two slanted holes, the one beside the other's long flank, and an island in a round hole.
Loops holesAndIsland() {
  return {fullSquare(), polygon({{0.1, 0.1}, {0.8, 0.9}, {0.9, 0.9}}),
          polygon({{0.7, 0.4}, {0.8, 0.2}, {0.6, 0.2}}), reversed(circle({0.25, 0.7}, 0.2)),
          polygon({{0.15, 0.65}, {0.35, 0.6}, {0.25, 0.8}})};
}

double edgeLength(const NurbsOutput& output, EdgeKind kind) {
  double sum = 0;
  for (const auto& [corners, edges] : output.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      if (edges[k] == kind) sum += length(corners[(k + 1) % 3].position - corners[k].position);
    }
  }
  return sum;
}

class Trim : public testing::Test, public TrimStage {
 protected:
  void expectKept(const SplineSurface& surface, const Loops& loops, double slack) {
    const NurbsOutput output = drawFlat(surface, loops);
    EXPECT_TRUE(fills(output, loops, slack)) << loops;
    EXPECT_TRUE(isBoundedBy(output, loops, slack)) << loops;
  }
};

TEST_F(Trim, AwkwardLoopsWorkAsIslandAndAsHole) {
  const Loop awkward[] = {
      // A repeated point at a sharp corner.
      polygon({{0.2, 0.2}, {0.2, 0.2}, {0.8, 0.3}, {0.5, 0.8}}),
      // Level only within the tolerance.
      polygon({{0.2, 0.3}, {0.8, 0.300008}, {0.7, 0.8}, {0.3, 0.799992}}),
      // Along knot lines, and through their crossings.
      polygon({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.5}, {0.5, 0.5}, {0.25, 0.75}}),
      // Sharp tips that just pass a knot line.
      polygon({{0.4, 0.500015}, {0.35, 0.1}, {0.45, 0.1}}),
      polygon({{0.500015, 0.4}, {0.1, 0.45}, {0.1, 0.35}}),
      // A sliver, whose sides overhang one another for many cells.
      polygon({{0.05, 0.4}, {0.95, 0.55}, {0.95, 0.57}, {0.05, 0.41}}),
      polygon({{0.05, 0.55}, {0.95, 0.4}, {0.95, 0.41}, {0.05, 0.57}}),
      // It starts on a knot line and leaves along it.
      beziers({{{0.25, 0.625}, {0.25, 0.875}, {0.625, 0.5}}, {{0.625, 0.5}, {0.25, 0.625}}}),
      // The summit hides behind a level control leg.
      beziers({{{0.1, 0.5}, {0.1, 0.9}, {0.9, 0.9}, {0.9, 0.5}}, {{0.9, 0.5}, {0.1, 0.5}}}),
      // Ovals from a knot line, upright and lying.
      beziers({{{0.5, 0.2}, {0.9, 0.2}, {0.9, 0.8}, {0.5, 0.8}},
               {{0.5, 0.8}, {0.1, 0.8}, {0.1, 0.2}, {0.5, 0.2}}}),
      beziers({{{0.75, 0.5}, {0.75, 0.9}, {0.25, 0.9}, {0.25, 0.5}},
               {{0.25, 0.5}, {0.25, 0.1}, {0.75, 0.1}, {0.75, 0.5}}}),
      // One closed curve, whose last control leg leans over a knot line that it never leaves.
      beziers({{{0.5, 0.2}, {0.95, 0.3}, {0.9, 0.95}, {0.4995, 0.6}, {0.5, 0.2}}}),
      // A sharp corner where one curve hooks back within the tolerance, so that its last control
      // leg points the other way.
      beziers({{{0.3757, 0.7497}, {0.25, 0.9995}, {0.6253, 0.6248}, {0.624, 0.6246}},
               {{0.624, 0.6246}, {0.3752, 0.7509}, {0.2492, 0.6254}, {0.3757, 0.7497}}}),
      // A summit so near a knot line that it is level with the crossing.
      circle({0.499, 0.4}, 0.2),
      beziers({{{0.8, 0.3}, {0.501, 0.9}, {0.202, 0.3}}, {{0.202, 0.3}, {0.8, 0.3}}}),
      beziers({{{0.8, 0.7}, {0.499, 0.1}, {0.198, 0.7}}, {{0.198, 0.7}, {0.8, 0.7}}}),
  };
  for (const Loop& loop : awkward) {
    const Loop island = area({loop}) > 0 ? loop : reversed(loop);
    for (const int patches : {1, 2, 4}) {
      SCOPED_TRACE(patches);
      expectKept(unitPlane(patches, patches), {island}, kCurveSlack);
      expectKept(unitPlane(patches, patches), {fullSquare(), reversed(island)}, kCurveSlack);
    }
  }
}

TEST_F(Trim, EveryKeptPointLiesInOneTriangle) {
  const Loops loops = holesAndIsland();
  std::mt19937 random(3);
  for (const int patches : {1, 3}) {
    const NurbsOutput output = drawFlat(unitPlane(patches, patches), loops, {.approxValue = 12});
    EXPECT_TRUE(fills(output, loops, 1e-3));
    for (int probe = 0; probe < 400; ++probe) {
      const Vec3d point{random() / 0x1p32, random() / 0x1p32};
      if (distanceTo(loops, point) < 1e-3) continue;
      const auto covers = [&](const NurbsTriangle& triangle) {
        const auto leftOf = [&](int from, int to) {
          const Vec3d origin = triangle.corners[from].position;
          return cross(triangle.corners[to].position - origin, point - origin).z > 0;
        };
        return leftOf(0, 1) && leftOf(1, 2) && leftOf(2, 0);
      };
      EXPECT_EQ(std::ranges::count_if(output.triangles, covers), encloses(loops, point)) << point;
    }
  }
}

TEST_F(Trim, KeptAreaDoesNotDependOnHowItIsDescribed) {
  Polygon corners = kPentagon;
  for (size_t start = 0; start < kPentagon.size(); ++start) {
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
    Polygon padded = corners;
    padded.insert(padded.begin() + 1, {corners[0], (corners[0] + corners[1]) * 0.5});
    expectKept(unitPlane(4, 4), {polygon(corners)}, 1e-4);
    expectKept(unitPlane(2, 4), {polygon(padded)}, 1e-4);
  }

  std::mt19937 random(5);
  const Loops loops = {fullSquare(), reversed(polygon(kPentagon))};
  ctx.setViewTransform(vek::scale(0.02, 0.02, 0.02));
  expectKept(parameterPlane(uniformBasis(4, 7), uniformBasis(3, 6)), loops, 1e-4);
  for (int trial = 0; trial < 10; ++trial) {
    expectKept(parameterPlane(randomBasis(random, 4, 5, 2), randomBasis(random, 3, 4, 2)), loops,
               1e-4);
  }
}

TEST_F(Trim, CirclesAreMetAsCloselyAsAskedFor) {
  using enum Vek_trim_curve_approx;
  constexpr Vec3d kCenter{0.45, 0.55};
  constexpr double kRadius = 0.3;
  const Loop round = circle(kCenter, kRadius);

  for (const Loops& loops : {Loops{round}, Loops{fullSquare(), reversed(round)}}) {
    const double exact = std::abs((loops.size() - 1) - std::numbers::pi * kRadius * kRadius);
    for (const auto& styles : {std::array<TrimStyle, 3>{{{Fixed, 2}, {Fixed, 8}, {Fixed, 64}}},
                               {{{Adaptive, 0}, {Adaptive, 0.5}, {Adaptive, 1}}}}) {
      double error = 1;
      for (const TrimStyle& style : styles) {
        const NurbsOutput output = drawFlat(unitPlane(2, 2), loops, style);
        const double coarser =
            std::exchange(error, std::abs(parameterCover(output.triangles).area - exact));
        EXPECT_LT(error, coarser);
        if (style.approxType == Adaptive && style.approxValue < 1) continue;

        // A step of a rational quarter circle is at most a tenth longer than the average.
        const double halfStep = 1.1 * std::numbers::pi / 4 / style.approxValue;
        const double sag = style.approxType == Fixed ? kRadius * (1 - std::cos(halfStep)) : 1e-4;
        for (const MeshEdge& edge : meshEdges(output.triangles, 1e-5).open) {
          if (onRim(edge)) continue;
          EXPECT_NEAR(length(edge.from.position - kCenter), kRadius, sag);
        }
      }
      EXPECT_LT(error, 1e-4);
    }
  }
}

TEST_F(Trim, VerticesAndNormalsAreTheSurfacesInEveryCacheMode) {
  struct Case {
    int order;
    bool rational;
    double tolerance;
  };
  std::mt19937 random(11);
  for (const auto& [order, rational, tolerance] : {Case{2, false, 2e-4},
                                                   {4, false, 2e-4},
                                                   {4, true, 2e-4},
                                                   {7, true, 1e-3},
                                                   {8, false, 2e-3},
                                                   {9, false, 2e-4}}) {
    const SplineSurface spline =
        randomGraph(random, clampedBasis(order, order + (order > 2)), clampedBasis(3, 4), rational);
    TrimmedSurface surface(spline, holesAndIsland(), {Vek_trim_curve_approx::Adaptive, 0.3f});
    for (const CacheMode mode :
         {CacheMode::Compiled, CacheMode::PerPiece, CacheMode::Whole, CacheMode::Uncached}) {
      SCOPED_TRACE(testing::Message() << "order " << order << ", mode " << static_cast<int>(mode));
      ctx.setModelTransform(vek::rotateX(0.4) * vek::scale(1.5, 1.5, 1.5));
      const KeptNurbs kept(ctx, static_cast<SurfaceRecord&>(surface), mode);
      for (int shown = 0; shown < 2; ++shown) {
        const NurbsOutput output = display(kept);
        EXPECT_TRUE(fills(surface.flattened(output), holesAndIsland(), 0.01));
        double worstPosition = 0, worstNormal = 0;
        // Where a seam's two sides' chords cross, its stitch has a point on both chords, off the
        // surface. Every point of the surface's own lies in a triangle that spans some parameters.
        for (const NurbsTriangle& triangle : output.triangles) {
          if (triangle.parameterArea() == 0) continue;
          for (const NurbsVertex& vertex : triangle.corners) {
            const double u = rawParameter(spline.u, vertex.u), v = rawParameter(spline.v, vertex.v);
            worstPosition = std::max(worstPosition, length(vertex.position - spline.at(u, v)));
            worstNormal =
                std::max(worstNormal, length(unit(vertex.normal) - spline.normalAt(u, v)));
          }
        }
        EXPECT_LT(worstPosition, tolerance);
        EXPECT_LT(worstNormal, std::max(1e-3, 5 * tolerance));
        ctx.setModelTransform(vek::rotateZ(1) * vek::translate(0.1, 0, 0));
      }
    }
  }
}

TEST_F(Trim, FullSquareLoopChangesNothing) {
  const auto gridOf = [](const NurbsOutput& output) {
    std::set<std::pair<long, long>> points;
    forEachVertex(output, [&](const NurbsVertex& vertex) {
      points.emplace(std::lround(vertex.u * 3000), std::lround(vertex.v * 3000));
    });
    return points;
  };
  approximate(Approx::FixedCount, 4, 5);
  const NurbsOutput whole = draw(wavySheet(6));
  Polygon corners = fullSquare().outline;
  for (int start = 0; start < 4; ++start) {
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
    const NurbsOutput trimmed = drawFlat(wavySheet(6), {polygon(corners)});
    EXPECT_EQ(gridOf(trimmed), gridOf(whole));
    EXPECT_EQ(trimmed.triangles.size(), whole.triangles.size());
    EXPECT_TRUE(isBoundedBy(trimmed, {fullSquare()}));
  }
}

TEST_F(Trim, IsoLinesCoverTheKeptAreaAndNoMore) {
  constexpr int kGaps = 10;
  showIsoLines(IsoPlacement::OverSurface, kGaps - 1, kGaps - 1);
  for (const Loops& loops :
       {Loops{polygon({{0.05, 0.41}, {0.95, 0.55}, {0.95, 0.57}, {0.05, 0.42}})},
        {polygon({{0.05, 0.55}, {0.95, 0.41}, {0.95, 0.42}, {0.05, 0.57}})},
        {polygon({{0.13, 0.15}, {0.22, 0.85}, {0.94, 0.66}}),
         polygon({{0.01, 0.01}, {0.99, 0.02}, {0.98, 0.99}, {0.02, 0.97}})}}) {
    const NurbsOutput output = drawFlat(unitPlane(1, 1), loops);
    EXPECT_TRUE(fills(output, loops));

    double drawn = 0;
    for (const NurbsPolyline& line : output.polylines) {
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        const Vec3d middle = (line[k].position + line[k + 1].position) * 0.5;
        EXPECT_TRUE(encloses(loops, middle) || distanceTo(loops, middle) < 1e-4) << middle;
        drawn += length(line[k + 1].position - line[k].position);
      }
    }
    constexpr int kProbes = 4000;
    int inside = 0;
    for (int line = 1; line < kGaps; ++line) {
      for (int k = 0; k < kProbes; ++k) {
        const double across = 1.0 * line / kGaps, along = (k + 0.5) / kProbes;
        inside += encloses(loops, {across, along}) + encloses(loops, {along, across});
      }
    }
    EXPECT_NEAR(drawn, 1.0 * inside / kProbes, 5e-3);
  }
}

// A level edge just past a knot line leaves the patch one strip, which adapts to the finer patch.
TEST_F(Trim, StripThatAdaptsToItsNeighbourStillDrawsItsTrimEdge) {
  approximate(Approx::LengthModel, 0.1f);
  for (const auto& [wideRow, bottom, top] : {std::array{0.0, 0.1, 0.51}, {1.0, 0.49, 0.9}}) {
    SplineSurface flared = unitPlane(3, 2);
    for (ControlPoint& point : flared.points) {
      if (point.position.y == wideRow) point.position.x *= 2;
    }
    expectKept(flared, {polygon({{0, bottom}, {1, bottom}, {1, top}, {0, top}})}, 1e-4);
  }
}

// Seen closely, the patches are quartered down to a 32nd of the surface. Beside the children's
// border u = 0.25, this island's regions end and start again 7e-6 apart in v, near v = 0.164 and on
// a row of the children there, so rows spaced from the one end or from the other differ in number.
TEST_F(Trim, ChildrenMeetWithoutACrackWhereRegionsMeetAHairApart) {
  const Loop island = beziers({{{0.625, 0.375}, {0.5, 0.5}, {0.5, 0.625}, {0.125, 0.125}},
                               {{0.125, 0.125}, {0.5, 0.25}, {0.75, 0}, {0.625, 0.375}}});
  lookClosely({0.3, -0.04, 0.02}, {0.3, 1, 0.02});
  ASSERT_GT(draw(unitPlane(2, 2)).triangles.size(), 4 * std::pow(kCloseSteps, 2));
  expectKept(unitPlane(2, 2), {island}, kCurveSlack);
}

TEST_F(Trim, HiddenCurvesBoundTheSurfaceWithoutAnEdge) {
  const NurbsOutput output = drawFlat(unitPlane(2, 2), {polygon(kPentagon)}, {.visible = false});
  EXPECT_EQ(edgeLength(output, EdgeKind::Drawn), 0);
  EXPECT_NEAR(edgeLength(output, EdgeKind::Outline), perimeter({polygon(kPentagon)}), 1e-4);
}

TEST_F(Trim, LastColumnIsFoundAtAThousandSteps) {
  ctx.curveMaxSteps = 1000;
  for (const float steps : {730, 777, 1000}) {
    approximate(Approx::FixedCount, steps, 1);
    const Loops loops{polygon({{0, 0}, {1, 0.5}, {1, 1}})};
    EXPECT_TRUE(fills(drawFlat(unitPlane(1, 1), loops), loops)) << steps;
  }
}

}  // namespace
}  // namespace test
