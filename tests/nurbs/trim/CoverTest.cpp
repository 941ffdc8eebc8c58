// Corners of a loop that lie nearly level with one another, or with the points where the loop
// crosses a knot line: the kept area is covered once all the same, without a hairline between the
// pieces that the trimming cuts it into.
#include <functional>
#include <numbers>

#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

// Float parameters of points near 1 are rounded to 6e-8, which moves an area of 1 by about 1e-7.
constexpr double kRounding = 2e-7;
// Where the two sides of a seam meet, their points are the same float; the points of one side may
// also lie on the other side's edges, or miss its points by so little that no crack can open there.
constexpr double kSameVertex = 1e-7;
constexpr double kOnEdge = 1e-9;
constexpr double kSameSeamPoint = 2e-5;
// A triangle of points on one line may wind either way by the rounding of their parameters, over
// far less than this; a fold over a rise of 1e-6 along a corner's step covers 4e-8.
constexpr double kBackwardByRounding = 1e-9;
// The points of a curve are evaluated in float, each up to about 6e-8 off it, so where a curve is
// level within a few of those the chords beside its turns may wind backwards over a few times
// their length, 0.1 at most, times that.
constexpr double kBackwardOnChords = 2e-8;
// A step of a loop that rises less than this is taken as level, so the mesh may meet the loop
// only so closely.
constexpr double kLevel = 1e-5;

// Counts of the triangles that hold a point, on their border or strictly inside.
struct Holders {
  int closed = 0;
  int open = 0;
};

Holders holdersOf(const NurbsOutput& output, Vec3d point) {
  Holders holders;
  for (const NurbsTriangle& triangle : output.triangles) {
    const auto& [a, b, c] = triangle.corners;
    const double turns[] = {cross(b.position - a.position, point - a.position).z,
                            cross(c.position - b.position, point - b.position).z,
                            cross(a.position - c.position, point - c.position).z};
    holders.closed += std::ranges::all_of(turns, [](double turn) { return turn >= 0; });
    holders.open += std::ranges::all_of(turns, [](double turn) { return turn > 0; });
  }
  return holders;
}

// An open edge inside the kept area is harmless only where edges the other way cover it, from
// points that each lie close to one of its own.
bool liesOnTheOtherSide(const MeshEdge& edge, std::span<const MeshEdge> open) {
  const Vec3d a = edge.from.position, b = edge.to.position;
  const auto offLine = [&](Vec3d point) {
    return std::abs(cross(b - a, point - a).z) / length(b - a);
  };
  const auto backwards = [&](const MeshEdge& other) {
    const Vec3d c = other.from.position, d = other.to.position;
    return dot(d - c, b - a) < 0 && offLine(c) < kOnEdge && offLine(d) < kOnEdge;
  };
  const auto covered = [&](Vec3d point) {
    return std::ranges::any_of(open, [&](const MeshEdge& other) {
      return backwards(other) &&
             distanceToSegment(point, other.from.position, other.to.position) < kOnEdge;
    });
  };
  const auto partnered = [&](Vec3d point) {
    return std::ranges::any_of(open, [&](const MeshEdge& other) {
      return backwards(other) && std::min(length(other.from.position - point),
                                          length(other.to.position - point)) < kSameSeamPoint;
    });
  };
  return covered(a * 0.75 + b * 0.25) && covered((a + b) * 0.5) && covered(a * 0.25 + b * 0.75) &&
         partnered(a) && partnered(b);
}

// Points nearer the loops than this may fall either way by the rounding of parameters to floats.
constexpr double kClearance = 1e-6;

// The triangles have the loops' area; each probe inside lies in one triangle and in no two, and
// each outside in none; and the mesh is open only along the loops. Probes are judged only beyond
// `clearance` from the loops.
testing::AssertionResult coversOnce(const NurbsOutput& output, const Loops& loops,
                                    std::span<const Vec3d> probes, double clearance = kClearance) {
  const ParameterCover cover = parameterCover(output.triangles);
  if (std::abs(cover.area - area(loops)) > kRounding) {
    return testing::AssertionFailure() << "area " << cover.area << " for " << area(loops);
  }
  if (cover.reversed > kBackwardByRounding) {
    return testing::AssertionFailure() << "area " << cover.reversed << " wound backwards";
  }
  for (const Vec3d& point : probes) {
    if (distanceTo(loops, point) < clearance) continue;
    const Holders holders = holdersOf(output, point);
    const bool inside = encloses(loops, point);
    if (inside ? holders.closed < 1 || holders.open > 1 : holders.open > 0) {
      return testing::AssertionFailure() << point << (inside ? " inside" : " outside")
                                         << " lies in " << holders.open << " triangles";
    }
  }
  std::vector<MeshEdge> inside;
  for (const MeshEdge& edge : meshEdges(output.triangles, kSameVertex).open) {
    const Vec3d from = edge.from.position, to = edge.to.position;
    if (distanceTo(loops, from) > kLevel || distanceTo(loops, (from + to) * 0.5) > kLevel) {
      inside.push_back(edge);
    }
  }
  for (const MeshEdge& edge : inside) {
    if (!liesOnTheOtherSide(edge, inside)) return testing::AssertionFailure() << "crack " << edge;
  }
  return testing::AssertionSuccess();
}

// The same for curved loops, which the mesh meets in chords: its area within `slack` of theirs, and
// probes and open edges judged only further than that from the loops.
testing::AssertionResult coversOnceWithin(const NurbsOutput& output, const Loops& loops,
                                          std::span<const Vec3d> probes, double slack) {
  const ParameterCover cover = parameterCover(output.triangles);
  if (std::abs(cover.area - area(loops)) > slack) {
    return testing::AssertionFailure() << "area " << cover.area << " for " << area(loops);
  }
  if (cover.reversed > kBackwardOnChords) {
    return testing::AssertionFailure() << "area " << cover.reversed << " wound backwards";
  }
  for (const Vec3d& point : probes) {
    if (!encloses(loops, point) || distanceTo(loops, point) < slack) continue;
    const Holders holders = holdersOf(output, point);
    if (holders.closed < 1 || holders.open > 1) {
      return testing::AssertionFailure() << point << " lies in " << holders.open << " triangles";
    }
  }
  for (const MeshEdge& edge : meshEdges(output.triangles, kSameVertex).open) {
    const Vec3d from = edge.from.position, to = edge.to.position;
    if (distanceTo(loops, from) > slack || distanceTo(loops, (from + to) * 0.5) > slack) {
      return testing::AssertionFailure() << "crack " << edge;
    }
  }
  return testing::AssertionSuccess();
}

// Probes across the kept area at these heights, and seeded ones all over it.
std::vector<Vec3d> probesAt(std::initializer_list<double> heights, int seed) {
  std::vector<Vec3d> probes;
  for (const double v : heights) {
    for (int k = 1; k < 100; ++k) probes.push_back({k / 100.0 + 0.00123, v});
  }
  std::mt19937 random(seed);
  for (int k = 0; k < 300; ++k) probes.push_back({random() / 0x1p32, random() / 0x1p32});
  return probes;
}

class Cover : public testing::Test, public TrimStage {
 protected:
  // The default approximation, and a coarse one that has a single column inside the loops.
  void forEachApproximation(const std::function<void()>& check) {
    for (const bool coarse : {false, true}) {
      SCOPED_TRACE(coarse ? "two steps" : "default approximation");
      ctx.surfApprox = {};
      if (coarse) approximate(Approx::FixedCount, 2);
      for (const bool edges : {true, false}) {
        SCOPED_TRACE(edges ? "edges" : "no edges");
        ctx.surfEdgeFlag = edges;
        check();
      }
    }
  }

  // Drawn on seeded graphs with quarter knots across the loops' edges that run along a column of
  // the grid, or along a row where `row` says, and approximated ever more coarsely.
  void fillsOnGraphs(std::mt19937& random, const Loops& loops, bool row, int trials) {
    ctx.surfEdgeFlag = true;
    ctx.surfApprox.flags = 0;
    for (int trial = 0; trial < trials; ++trial) {
      const SplineBasis quarters = clampedBasis(3, 6), halves = clampedBasis(4, 5);
      const SplineSurface surface = row ? randomGraph(random, halves, quarters, false)
                                        : randomGraph(random, quarters, halves, false);
      approximate(Approx::DeviationModel, 0.001f * static_cast<float>(1 + trial));
      const NurbsOutput output = drawFlat(surface, loops);
      EXPECT_TRUE(fills(output, loops)) << trial << loops;
      EXPECT_TRUE(isBoundedBy(output, loops)) << trial << loops;
    }
  }
};

// The offsets lie about the tolerance 1e-5 within which two heights count as one, and twice that.
constexpr double kTies[] = {0,     1e-6, 5e-6,   9e-6, 9.9e-6, 1.01e-5, 1.1e-5,
                            15e-6, 2e-5, 2.1e-5, 3e-5, 1e-4,   -5e-6,   -1.1e-5};

TEST_F(Cover, QuadrilateralWithCornersNearlyLevel) {
  forEachApproximation([&] {
    for (const double tie : kTies) {
      const Loops loops{polygon({{0.8, 0.2}, {0.85, 0.5}, {0.2, 0.8}, {0.15, 0.5 + tie}})};
      const auto probes = probesAt({0.5 + tie / 2, 0.5 + tie / 4}, 1);
      EXPECT_TRUE(coversOnce(drawFlat(unitPlane(1, 1), loops), loops, probes)) << tie;
      EXPECT_TRUE(coversOnce(drawFlat(unitPlane(3, 3), loops), loops, probes)) << tie;
      const Loops hole{fullSquare(), reversed(loops[0])};
      EXPECT_TRUE(coversOnce(drawFlat(unitPlane(1, 1), hole), hole, probes)) << tie;
    }
  });
}

// Each level edge crosses the knot line u = 1/3 nearly level with the corner beyond it.
TEST_F(Cover, CornersNearlyLevelWithKnotLineCrossings) {
  constexpr double kHeight = 0.5;
  forEachApproximation([&] {
    for (const double tie : kTies) {
      const Loops loops{polygon({{0.2, kHeight},
                                 {0.6, kHeight - 0.3},
                                 {0.5, kHeight + tie},
                                 {0.9, kHeight + 2 * tie},
                                 {0.5, 0.9}})};
      const auto probes = probesAt({kHeight + tie / 2, kHeight + tie, kHeight + 1.5 * tie}, 2);
      EXPECT_TRUE(coversOnce(drawFlat(unitPlane(3, 3), loops), loops, probes)) << tie;
    }
  });
}

// A spiky star about the middle, with a smaller one cut out of it, which its edges pass at 0.2 or
// more. Each is its mirror image about u = 0.5 but for a hair in v, so that its corners, and its
// crossings of the knot lines, come in pairs nearly level with one another. Two kinds of hair are
// left out, since the trimming takes them as none: a corner nearer a knot line than the tolerance
// lies on it, and a piece of an edge within a cell that rises less is level.
Loops starWithHole(std::mt19937& random, int patches) {
  std::vector<double> knotLines;
  for (int k = 1; k < patches; ++k) knotLines.push_back(1.0 * k / patches);
  const auto uniform = [&] { return random() / 0x1p32; };
  const auto withinTolerance = [](double a, double b) {
    return a != b && std::abs(a - b) <= kLevel;
  };
  // Tips and notches take turns, each in its band of radii, from the bottom up the right half. The
  // bottom and the top are tips on the axis.
  const auto star = [&](int halfCorners, double inner, double outer) {
    const auto radius = [&](bool tip) {
      const double low = tip ? (inner + outer) / 2 : inner;
      const double high = tip ? outer : (inner + outer) / 2;
      return low + (high - low) * uniform();
    };
    Polygon right{{0.5, 0.5 - radius(true)}};
    for (int k = 1; k <= halfCorners; ++k) {
      const double angle =
          ((k - 0.3 + 0.6 * uniform()) / (halfCorners + 1) - 0.5) * std::numbers::pi;
      const double r = radius(k % 2 == 0);
      right.push_back({0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle)});
    }
    Polygon outline = right;
    outline.push_back({0.5, 0.5 + radius(true)});
    for (auto corner = right.rbegin(); corner + 1 != right.rend(); ++corner) {
      outline.push_back({1 - corner->x, corner->y + kTies[random() % std::size(kTies)]});
    }
    return outline;
  };
  // The corners, and the pieces of each edge between the knot lines.
  const auto hasHair = [&](const Polygon& outline) {
    for (size_t k = 0; k < outline.size(); ++k) {
      const Vec3d from = outline[k], to = outline[(k + 1) % outline.size()];
      std::vector<double> cuts{0, 1};
      for (const double line : knotLines) {
        if (withinTolerance(from.x, line) || withinTolerance(from.y, line)) return true;
        for (const double Vec3d::*axis : {&Vec3d::x, &Vec3d::y}) {
          const double t = (line - from.*axis) / (to.*axis - from.*axis);
          if (t > 0 && t < 1) cuts.push_back(t);
        }
      }
      std::ranges::sort(cuts);
      for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        if (withinTolerance((cuts[c + 1] - cuts[c]) * (to.y - from.y), 0)) return true;
      }
    }
    return false;
  };
  const Polygon outer = star(3 + random() % 5, 0.3, 0.45);
  const Polygon hole = star(2 + random() % 3, 0.04, 0.15);
  if (hasHair(outer) || hasHair(hole)) return {};
  return {polygon(outer), reversed(polygon(hole))};
}

TEST_F(Cover, StarsWithHoles) {
  std::mt19937 random(18);
  forEachApproximation([&] {
    for (int trial = 0; trial < sweepCases(50); ++trial) {
      const int patches = 1 + random() % 5;
      const Loops loops = starWithHole(random, patches);
      if (loops.empty()) continue;
      EXPECT_TRUE(coversOnce(drawFlat(unitPlane(patches, patches), loops), loops, probesAt({}, 3)))
          << patches << " patches" << loops;
    }
  });
}

// A tip between a steep edge and a nearly level one: between the height of the level edge's far end
// and the tip, the steep edge moves in u by less than the tolerance, and the mesh follows it all
// the same rather than standing it upright at the tip.
TEST_F(Cover, TipOfASteepEdgeAboveALevelCorner) {
  const Loops loops{polygon({{0.5, 0.2},
                             {0.771498405, 0.632033724},
                             {0.772595283, 0.829141025},
                             {0.634774276, 0.827627925},
                             {0.5, 0.925814231},
                             {0.3, 0.6}})};
  forEachApproximation([&] {
    EXPECT_TRUE(coversOnce(drawFlat(unitPlane(1, 1), loops), loops, probesAt({0.828}, 4)));
    const Loops hole{fullSquare(), reversed(loops[0])};
    EXPECT_TRUE(coversOnce(drawFlat(unitPlane(1, 1), hole), hole, probesAt({0.828}, 4)));
  });
}

// Corners on the knot lines in u and in v, or clearly off them, on sheets of several spans each
// way.
TEST_F(Cover, CornersOnAndBesideKnotLines) {
  for (const double offset : {0.0, -3e-6, -9e-6, 1.1e-5, -1.1e-5, 2e-5, -2e-5}) {
    for (const auto& sheet : {std::pair{3, 3}, std::pair{5, 2}}) {
      const int patchesU = sheet.first, patchesV = sheet.second;
      const double u = 1.0 / patchesU, v = 1.0 / patchesV;
      const Loops loops{
          polygon({{u + offset, 0.1}, {0.9, v + offset}, {0.7, 0.9}, {0.1, v - offset}})};
      const auto probes = probesAt({v + offset / 2, v, v - offset / 2, 0.1 + offset / 2}, 5);
      forEachApproximation([&] {
        EXPECT_TRUE(coversOnce(drawFlat(unitPlane(patchesU, patchesV), loops), loops, probes))
            << offset << ", " << patchesU << " x " << patchesV << " patches";
      });
    }
  }
}

// A saw-tooth top whose corners lie level or a few tolerances apart in v, at random.
TEST_F(Cover, ManyCornersLevelOrAFewTolerancesApart) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 10; ++trial) {
    for (const double rise : {0.0, 2e-5, 5e-5}) {
      Polygon corners{{0.1, 0.1}, {0.9, 0.1}};
      for (int k = 1; k <= 9; ++k) {
        corners.push_back({0.9 - 0.08 * k, 0.6 + rise * (static_cast<int>(random() % 5) - 2)});
      }
      const Loops loops{polygon(corners)};
      forEachApproximation([&] {
        for (const int patches : {1, 3}) {
          EXPECT_TRUE(
              coversOnce(drawFlat(unitPlane(patches, patches), loops), loops, probesAt({0.6}, 6)))
              << patches << " patches" << loops;
        }
      });
    }
  }
}

// Each corner of a saw-tooth top steps up or down from the one before by less than the tolerance
// within which two heights count as one, or by about it: the slightest dip or peak between two
// corners is one all the same, and the mesh does not fold over it. The same holds for a saw-tooth
// side, the top turned over the diagonal.
constexpr double kRises[] = {0, 1e-6, 2e-6, 5e-6, 8e-6, 9.9e-6, 1e-5, 1.01e-5, 1.5e-5, 2e-5};

struct SawTooth {
  double height;  // of its first tooth
  Polygon corners;
};

SawTooth sawToothTop(std::mt19937& random, double height) {
  Polygon corners{{0.1, 0.1}, {0.9, 0.1}};
  double v = height;
  for (int k = 1; k <= 9; ++k) {
    corners.push_back({0.9 - 0.08 * k, v});
    const double rise = kRises[random() % std::size(kRises)];
    v += random() % 2 ? rise : -rise;
  }
  return {height, corners};
}

// Mirrored about the diagonal u = v, and so turned the other way round.
Vec3d transposed(Vec3d point) { return {point.y, point.x}; }
Polygon transposed(const Polygon& corners) {
  Polygon mirrored;
  for (auto corner = corners.rbegin(); corner != corners.rend(); ++corner) {
    mirrored.push_back(transposed(*corner));
  }
  return mirrored;
}

TEST_F(Cover, SawToothTopsAndSidesRisingAndFallingWithinTheTolerance) {
  std::vector<SawTooth> tops{{0.60001,
                              {{0.1, 0.1},
                               {0.9, 0.1},
                               {0.82, 0.60001},
                               {0.74, 0.60001},
                               {0.66, 0.600005},
                               {0.58, 0.6},
                               {0.5, 0.600005},
                               {0.42, 0.599995},
                               {0.34, 0.599995},
                               {0.26, 0.60001},
                               {0.18, 0.60001}}}};
  // At 0.5 the teeth lie on a row or column of the coarse approximation.
  std::mt19937 random(18);
  for (int trial = 0; trial < sweepCases(20); ++trial) {
    for (const double height : {0.6, 0.5}) tops.push_back(sawToothTop(random, height));
  }
  forEachApproximation([&] {
    for (const auto& [height, corners] : tops) {
      const std::vector<Vec3d> probes =
          probesAt({height, height - 4e-6, height + 4e-6, height - 1.2e-5, height + 1.2e-5,
                    height - 3e-5, height + 3e-5},
                   10);
      std::vector<Vec3d> sideProbes;
      std::ranges::transform(probes, std::back_inserter(sideProbes),
                             [](Vec3d probe) { return transposed(probe); });
      for (const bool side : {false, true}) {
        const Loop island = polygon(side ? transposed(corners) : corners);
        for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
          for (const int patches : {1, 3}) {
            EXPECT_TRUE(coversOnce(drawFlat(unitPlane(patches, patches), loops), loops,
                                   side ? sideProbes : probes))
                << patches << " patches" << loops;
          }
        }
      }
    }
  });
}

// A corner a hair beyond the knot line u = 1/3, or v = 1/3 turned over the diagonal, reached by a
// long edge from the near side, and left by one back to the near side or on away from the line:
// the sliver beyond the line is kept, however thin, since the corner moved onto the line would
// shift both edges.
TEST_F(Cover, CornersAHairBeyondAKnotLine) {
  constexpr double kLine = 1.0 / 3;
  forEachApproximation([&] {
    for (const double beyond : {1e-7, 2e-6, 5e-6, 8e-6, 9.9e-6, -5e-6}) {
      const Polygon tip{{kLine - beyond, 0.5}, {0.6, 0.2}, {0.9, 0.5}, {0.6, 0.8}};
      const Polygon onward{{kLine - beyond, 0.5}, {0.1, 0.2}, {0.9, 0.2}, {0.6, 0.8}};
      for (const auto& [corners, row] : {std::pair{tip, false}, std::pair{tip, true},
                                         std::pair{onward, false}, std::pair{onward, true}}) {
        const Loop island = polygon(row ? transposed(corners) : corners);
        std::vector<Vec3d> probes = probesAt({0.5, 0.5 + beyond, 0.5 - beyond}, 14);
        if (row) {
          std::ranges::transform(probes, probes.begin(), [](Vec3d p) { return transposed(p); });
        }
        for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
          EXPECT_TRUE(coversOnce(drawFlat(unitPlane(3, 3), loops), loops, probes))
              << beyond << loops;
        }
      }
    }
  });
}

// Corners a hair beyond a knot line and beside the grid corner where it meets the line across,
// each alone off the lattice of eighths, or turned over the diagonal: a corner lies in the cell it
// lies in, between the crossings of its edges, however near the line across those are.
// - 7e-7 beyond v = 1/2 and 9.4e-7 short of u = 3/4, reached by an edge across v = 1/2 and left by
//   one across u = 3/4;
// - a tip 2.6e-7 beyond u = 1/2 and 9.8e-7 above v = 1/2, reached by an edge from below v = 1/2
//   that crosses it beside the grid corner, and left by a nearly level edge that comes down to the
//   line;
// - a tip 1.9e-7 beyond u = 1/4 and 7e-9 below v = 3/4, reached by an edge that runs along v = 3/4
//   within the tolerance and crosses it just before the corner;
// - a tip 7e-7 beyond v = 3/4 and 7e-7 right of u = 1/2, left by an edge that runs down beside
//   u = 1/2: a tip across that does not hold the corner between its crossings.
TEST_F(Cover, CornersAHairBesideAGridCorner) {
  // The corners here are within 1e-6 of the lines, so probes are judged nearer them, though still
  // clear of a float's rounding of the loops and of the cuts on the lines.
  constexpr double kHairClearance = 2e-7;
  const std::vector<Polygon> outlines{
      {{0.75, 0.125},
       {0.625, 0.375},
       {0.875, 0.125},
       {0.749999062, 0.499999294},
       {0.375, 0.625},
       {0.25, 0.625},
       {0.25, 0.375},
       {0.625, 0.25}},
      {{0.375, 0.75},
       {0.25, 0.75},
       {0.375, 0.625},
       {0.375, 0.375},
       {0.625, 0.125},
       {0.499999743, 0.50000098},
       {0.625000655, 0.499999977},
       {0.625, 0.875},
       {0.375, 0.875}},
      {{0.375000172, 0.750000448},
       {0.249999814, 0.749999993},
       {0.375, 0.625},
       {0.375, 0.375},
       {0.625, 0.125},
       {0.5, 0.5},
       {0.625, 0.5},
       {0.625, 0.875},
       {0.375, 0.875}},
      {{0.500000708, 0.7500007}, {0.375000231, 0.625000178}, {0.500000838, 0.62499991}}};
  forEachApproximation([&] {
    for (const Polygon& corners : outlines) {
      for (const bool row : {false, true}) {
        const Loop island = polygon(row ? transposed(corners) : corners);
        std::vector<Vec3d> probes =
            probesAt({0.4999998, 0.5000002, 0.5000006, 0.7499999, 0.7500002}, 16);
        if (row) {
          std::ranges::transform(probes, probes.begin(), [](Vec3d p) { return transposed(p); });
        }
        for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
          EXPECT_TRUE(coversOnce(drawFlat(unitPlane(4, 4), loops), loops, probes, kHairClearance))
              << loops;
          EXPECT_THAT(reports(), testing::IsEmpty()) << loops;
        }
      }
    }
  });
}

// An edge along the knot line u = 3/4, reached from the cell beyond it: the edge keeps the near
// cell, and the far one has nothing to draw along the line. On a curved surface the seam there is
// the loop's edge, and open. The same for a hole's edge that runs within a hair of u = 1/4 from
// the far side to the near one, crossing the line about a thirtieth of the way up: the far cell
// keeps only the sliver below the crossing. Turned over the diagonal, the edges lie along a v line.
TEST_F(Cover, EdgesAlongAKnotLineReachedFromTheFarCell) {
  const Polygon along{{0.5, 0.1}, {0.875, 0.25}, {0.75, 0.625}, {0.75, 0.75}, {0.25, 0.5}};
  const Polygon hairBeside{
      {0.6, 0.2}, {0.6, 0.45}, {0.4, 0.65}, {0.249999092, 0.62500091}, {0.250000023, 0.374999672}};
  std::mt19937 random(92);
  for (const auto& [corners, row] : {std::pair{along, false}, std::pair{along, true},
                                     std::pair{hairBeside, false}, std::pair{hairBeside, true}}) {
    const Loop island = polygon(row ? transposed(corners) : corners);
    for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
      // Two steps also put a row of the grid 3.3e-7 above the hair edge's lower corner.
      forEachApproximation([&] {
        EXPECT_TRUE(coversOnce(drawFlat(unitPlane(4, 4), loops), loops, probesAt({0.7}, 15)))
            << loops;
      });
      showIsoLines(IsoPlacement::OverSurface, 4, 2);
      fillsOnGraphs(random, loops, row, 20);
    }
  }
}

// A sliver whose corners all lie within the tolerance of the knot line v = 1/2, on one side of it
// or with its base on it, or turned over the diagonal beside u = 1/2: it lies in the cell its
// corners are in, and is kept there.
TEST_F(Cover, SliversWithinTheToleranceOfAKnotLine) {
  constexpr double kLine = 0.5;
  const std::vector<Polygon> slivers{
      {{0.2, kLine - 8e-6}, {0.8, kLine - 7e-6}, {0.7, kLine - 2e-6}, {0.3, kLine - 1e-6}},
      {{0.2, kLine + 1e-6}, {0.8, kLine + 2e-6}, {0.7, kLine + 8e-6}, {0.3, kLine + 7e-6}},
      {{0.2, kLine}, {0.8, kLine}, {0.7, kLine + 6e-6}, {0.3, kLine + 6e-6}}};
  forEachApproximation([&] {
    for (const Polygon& corners : slivers) {
      for (const bool column : {false, true}) {
        const Loop island = polygon(column ? transposed(corners) : corners);
        for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
          EXPECT_TRUE(coversOnce(drawFlat(unitPlane(2, 2), loops), loops, probesAt({0.25}, 16)))
              << loops;
          EXPECT_THAT(reports(), testing::IsEmpty()) << loops;
        }
      }
    }
  });
}

// The lowest and the highest corner lie on, or a hair beside, a column of grid points that is no
// knot line: u = 1/2 with one patch, where both approximations have a column, and u = 1/4 with
// two, where the coarse one has. Turned over the diagonal, the corners lie beside a row.
TEST_F(Cover, CornersNearlyOnAColumnOrRowOfTheGrid) {
  forEachApproximation([&] {
    for (const auto& [patches, column] : {std::pair{1, 0.5}, std::pair{2, 0.25}}) {
      for (const double offset : {0.0, 2e-6, -2e-6, 8e-6, -8e-6, 1.2e-5, -1.2e-5}) {
        const Polygon corners{
            {column + offset, 0.3}, {0.9, 0.5}, {column - offset, 0.8}, {0.1, 0.5}};
        for (const bool row : {false, true}) {
          const Loop island = polygon(row ? transposed(corners) : corners);
          const std::vector<Vec3d> probes = probesAt({0.3, 0.5, 0.8}, 12);
          for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
            EXPECT_TRUE(coversOnce(drawFlat(unitPlane(patches, patches), loops), loops, probes))
                << offset << ", " << patches << " patches" << loops;
          }
        }
      }
    }
  });
}

// A hole thinner than the tolerance, with pointed ends so that each of its edges is long, across
// the seam u = 1/2: its edges rise and fall however little, and the regions above and below it
// meet the seam less than the tolerance apart.
TEST_F(Cover, HolesThinnerThanTheToleranceAcrossASeam) {
  forEachApproximation([&] {
    for (const double height : {1e-6, 5e-6, 9.9e-6, 1.2e-5}) {
      constexpr double kLow = 0.4;
      const Loops loops{fullSquare(), reversed(polygon({{0.2, kLow + height / 2},
                                                        {0.4, kLow},
                                                        {0.6, kLow},
                                                        {0.8, kLow + height / 2},
                                                        {0.6, kLow + height},
                                                        {0.4, kLow + height}}))};
      const auto probes = probesAt({kLow - 1e-6, kLow + height / 2, kLow + height + 1e-6}, 13);
      for (const auto& [patchesU, patchesV] : {std::pair{2, 1}, std::pair{2, 2}, std::pair{4, 3}}) {
        EXPECT_TRUE(coversOnce(drawFlat(unitPlane(patchesU, patchesV), loops), loops, probes))
            << height << ", " << patchesU << " x " << patchesV << " patches";
        EXPECT_THAT(reports(), testing::IsEmpty());
      }
    }
  });
}

// An island in a hole, touching it at a corner and level with it along its top.
TEST_F(Cover, IslandTouchingItsHole) {
  const Loops loops{fullSquare(),
                    reversed(polygon({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}})),
                    polygon({{0.2, 0.2}, {0.5, 0.3}, {0.5, 0.5}, {0.3, 0.5}})};
  forEachApproximation([&] {
    for (const int patches : {1, 2, 3}) {
      EXPECT_TRUE(
          coversOnce(drawFlat(unitPlane(patches, patches), loops), loops, probesAt({0.5, 0.3}, 8)))
          << patches << " patches";
    }
  });
}

// A quadratic and a cubic Bezier piece meeting in corners nearly level with each other.
TEST_F(Cover, BezierLoopWithCornersNearlyLevel) {
  constexpr double kChords = 2e-3;
  for (const double tie : {0.0, 1e-6, 5e-6, 1.1e-5, 2e-5}) {
    const Loop island = beziers({{{0.2, 0.5 + tie}, {0.5, 0.1}, {0.8, 0.5}},
                                 {{0.8, 0.5}, {0.8, 0.9}, {0.5, 0.9}, {0.2, 0.5 + tie}}});
    for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
      for (const int patches : {1, 3}) {
        forEachApproximation([&] {
          const NurbsOutput output = drawFlat(unitPlane(patches, patches), loops);
          EXPECT_TRUE(coversOnceWithin(output, loops, probesAt({0.5}, 9), kChords))
              << tie << ", " << patches << " patches" << loops;
        });
      }
    }
  }
}

// Edges within a hair of a knot line that cross it from the side they keep to the far one, each
// with probes along the sliver they keep beyond the line; turned over the diagonal, they cross it
// toward the side they keep:
// - an island's edge that crosses u = 1/4 a third of the way up and ends 7e-7 beyond it;
// - a corner a hair beside the grid corner (1/4, 1/2), whose next edge runs down along u = 1/4 and
//   crosses it a fifth of the way down, ending 6e-7 beyond it;
// - a corner a hair beside the grid corner (1/4, 3/4), whose edge from (3/8, 3/4) runs along
//   v = 3/4 and crosses it, with every other corner within 1e-6 of a lattice of eighths (as drawn,
//   the edge crosses toward its kept side).
// The part beyond the line is drawn in the cell beyond, so that the whole sliver is kept.
TEST_F(Cover, EdgesAHairFromAKnotLineCrossingItAwayFromTheirKeptSide) {
  struct Case {
    Polygon corners;
    Vec3d probeFrom, probeTo;  // the probes lie evenly between these
  };
  const std::vector<Case> cases{
      {{{0.249999655, 0.12499996}, {0.250000716, 0.375000668}, {0.1, 0.35}, {0.1, 0.15}},
       {0.2500003, 0.2},
       {0.2500003, 0.37}},
      {{{0.250000146, 0.499999628},
        {0.249999386, 0.249999568},
        {0.625, 0.125},
        {0.625, 0.375},
        {0.875, 0.5},
        {0.375, 0.75},
        {0.125, 0.625}},
       {0.2499998, 0.26},
       {0.2499998, 0.42}},
      {{{0.375000172, 0.750000448},
        {0.249999814, 0.749999993},
        {0.374999269, 0.625000771},
        {0.374999095, 0.374999019},
        {0.625000795, 0.125000959},
        {0.499999743, 0.50000098},
        {0.625000655, 0.499999977},
        {0.625000049, 0.749999268},
        {0.625000135, 0.875000226},
        {0.374999957, 0.875000471}},
       {0.26, 0.7500002},
       {0.374, 0.7500002}}};
  // The slivers are under 1e-6 wide, so probes are judged nearer the loops, though still clear of
  // a float's rounding of them and of the cuts on the lines.
  constexpr double kHairClearance = 2e-7;
  std::mt19937 random(18);
  for (const Case& sliver : cases) {
    for (const bool turned : {false, true}) {
      const Loop island = polygon(turned ? transposed(sliver.corners) : sliver.corners);
      std::vector<Vec3d> probes = probesAt({}, 17);
      for (int k = 0; k <= 60; ++k) {
        const Vec3d probe = sliver.probeFrom + (sliver.probeTo - sliver.probeFrom) * (k / 60.0);
        probes.push_back(turned ? transposed(probe) : probe);
      }
      for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
        forEachApproximation([&] {
          EXPECT_TRUE(coversOnce(drawFlat(unitPlane(4, 4), loops), loops, probes, kHairClearance))
              << loops;
          EXPECT_THAT(reports(), testing::IsEmpty()) << loops;
        });
        fillsOnGraphs(random, loops, turned, 12);
      }
    }
  }
}

}  // namespace
}  // namespace test
