// Poles, apexes and flattened corners, which are drawn by the trimming code even without loops.
#include <cfloat>

#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

constexpr double kPi = std::numbers::pi;

SplineSurface transposed(const SplineSurface& surface) {
  SplineSurface result{surface.v, surface.u, {}};
  for (int i = 0; i < surface.u.size(); ++i) {
    for (int j = 0; j < surface.v.size(); ++j) {
      result.points.push_back(surface.points[j * surface.u.size() + i]);
    }
  }
  return result;
}

double surfaceArea(const NurbsOutput& output) {
  double sum = 0;
  for (const NurbsTriangle& triangle : output.triangles) sum += length(triangle.areaVector());
  return sum;
}

// The largest difference between a vertex's normal and the expected one.
template <class Expected>
double worstNormal(const NurbsOutput& output, Expected expected) {
  double worst = 0;
  forEachVertex(output, [&](const NurbsVertex& vertex) {
    const double error = length(vertex.normal - expected(vertex));
    if (!(error <= worst)) worst = std::isnan(error) ? 2 : error;
  });
  return worst;
}

class Degenerate : public testing::Test, public TrimStage {};

TEST_F(Degenerate, SphereIsClosedWithOutwardNormals) {
  for (const double outward : {1, -1}) {
    for (const float steps : {1, 2, 5, 24}) {
      SCOPED_TRACE(testing::Message() << steps << " steps, facing " << outward);
      approximate(Approx::FixedCount, steps, steps + 1);
      const NurbsOutput output = draw(outward > 0 ? sphere() : transposed(sphere()));
      EXPECT_THAT(reports(), testing::IsEmpty());
      EXPECT_THAT(meshEdges(output.triangles, 1e-4).open, testing::IsEmpty());
      EXPECT_LT(worstNormal(output, [&](const NurbsVertex& at) { return at.position * outward; }),
                0.05);
      if (steps > 20) {
        EXPECT_NEAR(surfaceArea(output), 4 * kPi, 0.02);
      }
    }
  }
}

TEST_F(Degenerate, ConeHasItsFlanksNormalsAtTheApex) {
  approximate(Approx::FixedCount, 16, 3);
  const NurbsOutput output = draw(frustum(0));
  EXPECT_NEAR(surfaceArea(output), kPi * 0.8 * std::hypot(0.8, 1), 0.01);
  const SplineSurface cone = frustum(0);
  EXPECT_LT(worstNormal(output, [&](const NurbsVertex& at) { return cone.normalAt(4 * at.u, 0); }),
            0.1);
}

TEST_F(Degenerate, FlattenedCornersAreCutOffWithoutLosingArea) {
  SplineSurface dome = disc();
  dome.points[4].position.z = 0.5;
  for (const Loops& loops :
       {Loops{fullSquare()},
        {polygon({{0, 0}, {1, 0.01}, {0.985, 1}, {0.01, 0.99}})},
        {polygon({{0.005, 0.005}, {0.015, 0.005}, {0.5, 0.6}, {0.005, 0.03}})}}) {
    const NurbsOutput output = drawFlat(dome, loops);
    EXPECT_TRUE(fills(output, loops));
    EXPECT_LT(worstNormal(output, [](const NurbsVertex& at) { return unit(at.normal); }), 1e-3);
  }

  for (int seed = 0; seed < sweepCases(60); ++seed) {
    std::mt19937 random(seed);
    const Loops loops = randomLoops(random, {LoopKind::Polygon, seed % 2 ? 50 : 8});
    EXPECT_TRUE(fills(drawFlat(dome, loops), loops)) << loops;
  }
}

TEST_F(Degenerate, TrimmedSphereIsOpenOnlyAlongItsLoops) {
  for (int seed = 0; seed < sweepCases(40); ++seed) {
    std::mt19937 random(seed);
    const bool curved = seed % 8 > 5;
    const Loops loops = randomLoops(random, {curved ? LoopKind::Bezier : LoopKind::Polygon, 8});
    const NurbsOutput output = drawFlat(seed % 2 ? sphere() : transposed(sphere()), loops);
    EXPECT_TRUE(fills(output, loops, curved ? 2e-3 : 1e-4)) << seed << loops;
    EXPECT_TRUE(isBoundedBy(output, loops, curved ? 2e-3 : 1e-4)) << seed << loops;
    EXPECT_LT(worstNormal(output, [](const NurbsVertex& at) { return unit(at.normal); }), 1e-3);
  }
}

TEST_F(Degenerate, PoleOfAnyOrderLiesOnItsSurface) {
  std::mt19937 random(2);
  for (const int order : {9, 10, 16}) {
    SplineSurface fan = randomGraph(random, clampedBasis(order, order), clampedBasis(3, 3), false);
    std::fill_n(fan.points.begin(), order, ControlPoint{{0, -1, 0}});
    const NurbsOutput output = draw(fan);
    EXPECT_TRUE(fills(output, {fullSquare()}));
    forEachVertex(output, [&](const NurbsVertex& vertex) {
      ASSERT_LT(length(vertex.position - fan.at(vertex.u, vertex.v)), 2e-4) << order;
    });
  }
}

TEST_F(Degenerate, MeridiansRunFromPoleToPole) {
  approximate(Approx::FixedCount, 16);
  showIsoLines(IsoPlacement::PerPatch, 1, 0);
  for (const bool swapped : {false, true}) {
    if (swapped) showIsoLines(IsoPlacement::PerPatch, 0, 1);
    // Each of the four quarters draws both its borders and its middle.
    double drawn = 0;
    for (const NurbsPolyline& line : draw(swapped ? transposed(sphere()) : sphere()).polylines) {
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        const Vec3d step = line[k + 1].position - line[k].position;
        if (std::abs(step.z) > 1e-6) drawn += length(step);
      }
    }
    EXPECT_NEAR(drawn, 12 * kPi, 0.05) << swapped;
  }
}

TEST_F(Degenerate, SubdividedPoleStaysClosed) {
  lookClosely({0.1, 0.05, 1.1}, {});
  for (const SplineSurface& ball : {sphere(), transposed(sphere())}) {
    const NurbsOutput output = draw(ball);
    EXPECT_GT(output.triangles.size(), 24u * kCloseSteps * kCloseSteps);
    EXPECT_TRUE(fills(output, {fullSquare()}));
    EXPECT_THAT(meshEdges(output.triangles, 1e-5).open, testing::IsEmpty());
  }
}

// A teapot's lid top, revolved about its pole from its profile, the pole at v = 0 or at v = 1: its
// rows are circles about the pole, and a row's points between two others lie beyond their chord,
// away from the pole.
SplineSurface lidTop(bool poleAtTop = false) {
  SplineCurve profile{clampedBasis(4, 4),
                      {{{0, 3.15, 0}}, {{0.8, 3.15, 0}}, {{0, 2.85, 0}}, {{0.2, 2.7, 0}}}};
  if (poleAtTop) std::ranges::reverse(profile.points);
  return revolve(profile);
}

// The first triangle that faces against the surface by more than rounding: across the surface,
// less than 1e-4 of its length, or a few float steps of its corners.
std::vector<NurbsTriangle>::const_iterator firstFacingAgainst(const NurbsOutput& output,
                                                              const SplineSurface& surface) {
  return std::ranges::find_if(output.triangles, [&](const NurbsTriangle& triangle) {
    double u = 0, v = 0, longest = 0, farthest = 0;
    for (int k = 0; k < 3; ++k) {
      const Vec3d corner = triangle.corners[k].position;
      farthest = std::max(farthest, length(corner));
      longest = std::max(longest, length(corner - triangle.corners[(k + 1) % 3].position));
      u += triangle.corners[k].u / 3;
      v += triangle.corners[k].v / 3;
    }
    const Vec3d normal = surface.normalAt(rawParameter(surface.u, u),
                                          rawParameter(surface.v, std::clamp(v, 1e-4, 1 - 1e-4)));
    const double rounding = std::max(1e-4 * longest, 8 * FLT_EPSILON * farthest) * longest;
    return dot(triangle.areaVector(), normal) < -rounding;
  });
}

// A triangle's corners in the parameters.
std::string cornersOf(const NurbsTriangle& triangle) {
  std::ostringstream out;
  for (const NurbsVertex& corner : triangle.corners)
    out << " (" << corner.u << ", " << corner.v << ")";
  return out.str();
}

// A hole's corner on a row, where the regions beside the hole meet: the region beyond the corner
// passes by on the row's one chord, where they have two through the corner. With the pole on the
// corner's side, the two chords lie beyond the one, and a triangle joining them would face against
// the surface. The same holds where a fan stands on a point of a row between a cell's corners.
TEST_F(Degenerate, RegionsMeetingOnABendingRowAreJoinedFacingTheSurface) {
  lookFrom({0.01, 0.02, 3.6}, {0, 0, 3});
  const struct {
    SplineSurface surface;
    Loops loops;
    float steps;
  } cases[] = {
      {lidTop(), {fullSquare(), polygon({{0.25, 0.125}, {0.375, 0.25}, {0.625, 0.125}})}, 5},
      {lidTop(true), {fullSquare(), polygon({{0.25, 0.875}, {0.625, 0.875}, {0.375, 0.75}})}, 5},
      // Both sides of the island pass one cell below v = 0.9325, where the fan stands on the row.
      {sphere(), {polygon({{0.5, 0.75}, {0.75, 0.875}, {0.625, 0.875}, {0.625, 1}})}, 7}};
  // Unlit, the surface's side is found without normals.
  for (const bool lit : {true, false}) {
    if (!lit) ctx.setLights({});
    for (const auto& [surface, loops, steps] : cases) {
      approximate(Approx::FixedCount, steps);
      TrimmedSurface trimmed(surface, loops);
      const NurbsOutput output = draw(trimmed);
      const auto backward = firstFacingAgainst(output, surface);
      EXPECT_EQ(backward, output.triangles.end()) << lit << loops << "at" << cornersOf(*backward);
      EXPECT_TRUE(fills(output, loops)) << loops;
    }
  }
}

// A hole whose top or bottom edge rises by seven hairs over half the square, just off a row of a
// surface that bends along its rows. Beside the edge's far corner the region is drawn in a strip a
// hair high, and the row's bend carries the corner further past the chord of the row's cell than
// the hair keeps it off: the cell's outline itself winds against the surface (on the sphere by
// 7e-4, at 2e-6 off the row), whichever way it is cut, unless the strips on both sides of the row
// have a point above the corner. The islands of the same loops have no such strip.
TEST_F(Degenerate, LoopsAHairOffARowLeaveNoSliverFacingAgainstTheSurface) {
  lookFrom({0.01, 0.02, 3.6}, {0, 0, 3});
  const SplineSurface lid = lidTop();
  constexpr double kRow = 0.375;
  for (const double hair : {1e-6, 4e-6, 3e-5}) {
    const struct {
      const SplineSurface& surface;
      float steps;
      Polygon corners;
    } cases[] = {
        {sphere(), 4, {{0.2, 0.2}, {0.7, 0.2}, {0.7, kRow - hair}, {0.2, kRow - 8 * hair}}},
        {sphere(), 4, {{0.2, 0.2}, {0.7, 0.2}, {0.7, kRow - 8 * hair}, {0.2, kRow - hair}}},
        {lid, 8, {{0.2, 0.6}, {0.2, kRow + hair}, {0.7, kRow + 8 * hair}, {0.7, 0.6}}},
        {lid, 8, {{0.2, 0.6}, {0.2, kRow + 8 * hair}, {0.7, kRow + hair}, {0.7, 0.6}}}};
    for (const auto& [surface, steps, corners] : cases) {
      approximate(Approx::FixedCount, steps);
      for (const Loops& loops :
           {Loops{fullSquare(), reversed(polygon(corners))}, Loops{polygon(corners)}}) {
        TrimmedSurface trimmed(surface, loops);
        const NurbsOutput output = draw(trimmed);
        const auto backward = firstFacingAgainst(output, surface);
        EXPECT_EQ(backward, output.triangles.end())
            << hair << loops << "at" << cornersOf(*backward);
        const NurbsOutput flat = trimmed.flattened(output);
        EXPECT_TRUE(fills(flat, loops)) << hair << loops;
        EXPECT_TRUE(isBoundedBy(flat, loops)) << hair << loops;
      }
    }
  }
}

// Seeded loops that reach the pole and the seams, on the lid and the sphere, lit and seen from
// above and aslant: no triangle faces against the surface by more than rounding, or its back would
// show among lit neighbours.
// Off: of the first 48 seeds, 6 fail. A curved loop's steps a hair (4e-7 to 3e-5) from a row leave
// needles between them, up to 0.15 long, wound rightly in the parameters but against a surface that
// bends along them, with up to 70 % of their area: across a needle, the bend moves its corners
// further than the hair does (seed 15: the sphere, a Bezier loop whose top lies within 4e-5 below
// v = 0.385803; also seeds 3, 12, 21, 39). The columns run through loop corners only, not through
// the steps of curved segments, which are not known before the rows are laid out; run through
// those too, they take the needles of seeds 12, 15 and 21 away, but seed 39 then has a sliver
// facing against the surface at (0.591269, 0.837906) (0.589654, 0.840975) (0.565803, 0.874999).
// Seeds 3, 19 and 39 also have slivers of other kinds, each with a loop corner 5e-6 to 1.1e-5 from
// the surface's point at its own (u, v), where the rows' points lie within 1.3e-7: on a column with
// two corners at one (u, v), at the pole, and beside a grid corner. Drawn lit and depth-tested, 512
// pixels square, from the fourth eye, seeds 3, 7, 15, 23, 27, 31, 35 and 43 show 1 to 15 pixels lit
// by the ambient light alone among lit neighbours, lit when back faces are culled. Those are not
// the needles: at 41 of the 43 the nearest surface is a stitch triangle of no area in the
// parameters, wound backwards, on a seam between patches (u = 1/4, 1/2 or v = 1/2), level in depth
// with the one beside it wound the other way (37) or within half a depth unit of the patch's own
// (4), and the later one wins.
TEST_F(Degenerate, DISABLED_TrimmedPolesHaveNoTriangleFacingAgainstTheSurface) {
  const SplineSurface lid = lidTop();
  const struct {
    const SplineSurface& surface;
    Vek_pt_d3d eye, target;
  } views[] = {{lid, {0.01, 0.02, 3.6}, {0, 0, 3}},
               {lid, {-1, 0.5, 5}, {0, 0, 3}},
               {sphere(), {0.02, -0.15, 1.05}, {0, 0.3, 0.9}},
               {sphere(), {2, 1, 2}, {}}};
  for (int seed = 0; seed < sweepCases(48); ++seed) {
    std::mt19937 random(seed);
    const LoopKind kind = seed % 3 == 0 ? LoopKind::Bezier : LoopKind::Polygon;
    Loops loops = randomLoops(random, {kind, 8, seed % 2 ? 1e-6 : 0.0});
    if (seed % 4 < 2) {
      for (Loop& loop : loops) loop = reversed(loop);
      loops.insert(loops.begin(), fullSquare());
    }
    const auto& [surface, eye, target] = views[seed % std::size(views)];
    ctx.surfApprox = {};
    if (seed % 5 == 4) approximate(Approx::FixedCount, 1 + seed % 7);
    lookFrom(eye, target);
    TrimmedSurface trimmed(surface, loops);
    const NurbsOutput output = draw(trimmed);
    const auto backward = firstFacingAgainst(output, surface);
    EXPECT_EQ(backward, output.triangles.end())
        << "seed " << seed << loops << "at" << cornersOf(*backward);
  }
}

// Loops whose corners lie on a bending row or within a hair of it, some of them several to a cell,
// on the sphere at fixed steps: no triangle faces against the surface by more than rounding.
// Off: every case fails. A hole's corner exactly on the row is joined to the row's chord by a
// triangle of no area in the parameters that faces against the sphere (at 4 steps, (0.25, 0.375)
// (0.1875, 0.375) (0.2, 0.375)). On the island whose top zigzags 3e-5 to 1.5e-4 below the row, the
// columns through its corners give the rows beside it points at the loop's own (u, v), and the
// rows' points lie 2.3e-6 to 2.7e-6 from the surface where the loop's lie within 1e-7: a triangle
// with two corners at one (u, v), 0.028 long, then faces against the sphere by 1.2e-7, more than
// the 8e-8 allowed; without those columns this island has no such triangle.
TEST_F(Degenerate, DISABLED_CornersOnAndBesideABendingRowLeaveNoTriangleFacingAgainstIt) {
  lookFrom({2, 1, 2});
  constexpr double kRow = 0.375;
  const auto zigzag = [](double hair) {
    return Polygon{{0.2, 0.2},          {0.7, 0.2},
                   {0.7, kRow - hair},  {0.23, kRow - 3 * hair},
                   {0.22, kRow - hair}, {0.21, kRow - 5 * hair},
                   {0.2, kRow - hair}};
  };
  const struct {
    float steps;
    Loops loops;
  } cases[] = {
      {4, {fullSquare(), reversed(polygon({{0.2, 0.2}, {0.7, 0.2}, {0.7, kRow}, {0.2, kRow}}))}},
      {4, {polygon(zigzag(3e-5))}},
      {16, {polygon(zigzag(3e-5))}},
  };
  for (const auto& [steps, loops] : cases) {
    approximate(Approx::FixedCount, steps);
    TrimmedSurface trimmed(sphere(), loops);
    const NurbsOutput output = draw(trimmed);
    const auto backward = firstFacingAgainst(output, sphere());
    EXPECT_EQ(backward, output.triangles.end()) << steps << loops << "at" << cornersOf(*backward);
    EXPECT_TRUE(fills(trimmed.flattened(output), loops)) << loops;
  }
}

// A hole whose top corner is reached by steps that rise less than the tolerance: the regions to
// its left and right end at one row, which the region above must share at the hole's top, or the
// sphere opens along that row between the grid points on either side. The first is seed 63 of
// TrimmedSphereIsOpenOnlyAlongItsLoops at 400 seeds, a rational arc whose middle point is its end,
// stepped ever more finely towards the top; the second is a polygon with its last steps.
// Off: the arc opens from (1/3, 0.375) to (5/12, 0.375), along the row of the top, where the
// regions to the left and right of the hole meet. The region above runs its bottom row straight
// across the top, and the triangle that would close the T-junction there faces against the sphere,
// whose row bends towards the top, so it is left out. Drawing it closes the crack, but then
// RegionsMeetingOnABendingRowAreJoinedFacingTheSurface fails: the row itself has to pass through
// the top. The polygon, which opened the same way at v = 0.374993414, its corner before the top,
// is now bounded by its loop alone.
TEST_F(Degenerate, DISABLED_RegionsBesideANearLevelTopOfAHoleShareItsRowAbove) {
  const SplineBasis arc = clampedBasis(3, 3);
  const Vec3d top{0.375, 0.375, 0};
  const Loops cases[] = {
      {fullSquare(), Loop({SplineCurve{clampedBasis(2, 2), {{{0.375, 0.25, 0}}, {{0.25, 0.25, 0}}}},
                           SplineCurve{arc, {{{0.25, 0.25, 0}}, {top, 1.57203491}, {top}}},
                           SplineCurve{arc, {{top}, {top}, {{0.375, 0.25, 0}}}}})},
      {fullSquare(), polygon({{0.375, 0.25},
                              {0.25, 0.25},
                              {0.374973804, 0.374973804},
                              {0.374993414, 0.374993414},
                              top,
                              {0.375, 0.374951959}})},
  };
  for (const Loops& loops : cases) {
    const NurbsOutput output = drawFlat(sphere(), loops);
    EXPECT_TRUE(fills(output, loops, 2e-3)) << loops;
    EXPECT_TRUE(isBoundedBy(output, loops, 2e-3)) << loops;
  }
}

}  // namespace
}  // namespace test
