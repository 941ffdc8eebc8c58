// Hidden trim curves outline a hollow surface, wherever its silhouette runs.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

double lengthOf(const NurbsOutput& output, EdgeKind kind) {
  double sum = 0;
  for (const auto& [corners, edges] : output.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      if (edges[k] == kind) sum += length(corners[(k + 1) % 3].position - corners[k].position);
    }
  }
  return sum;
}

// A hollow surface inside hidden loops, drawn without silhouettes and with them.
std::array<NurbsOutput, 2> drawHollow(const SplineSurface& spline, const Loops& loops,
                                      Vek_pt_d3d eye, Vek_pt_d3d target = {0, 0, 0}) {
  const TrimStyle hidden{Vek_trim_curve_approx::Fixed, 8, false};
  std::array<NurbsOutput, 2> output;
  for (const bool split : {false, true}) {
    TrimStage stage;
    stage.lookFrom(eye, target);
    stage.ctx.silhouetteEdges = split;
    stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
    TrimmedSurface surface(spline, loops, hidden);
    output[split] = stage.draw(surface);
  }
  return output;
}

// How much of the outline of `plain`, drawn without silhouettes, the same surface drawn with them
// still outlines: its own outline edges, and its silhouette edges that join the two ends of one of
// plain's. Where the silhouette runs along a hidden curve, that curve is drawn as the silhouette,
// which a hollow surface shows just as well.
double outlineKept(const NurbsOutput& split, const NurbsOutput& plain) {
  std::vector<std::pair<Vec3d, Vec3d>> hidden;
  for (const auto& [corners, edges] : plain.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      if (edges[k] == EdgeKind::Outline) {
        hidden.emplace_back(corners[k].position, corners[(k + 1) % 3].position);
      }
    }
  }
  double sum = lengthOf(split, EdgeKind::Outline);
  for (const auto& [corners, edges] : split.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      if (edges[k] != EdgeKind::Drawn) continue;
      const Vec3d from = corners[k].position, to = corners[(k + 1) % 3].position;
      const auto joins = [&](const auto& ends) {
        return ends == std::pair{from, to} || ends == std::pair{to, from};
      };
      const auto match = std::ranges::find_if(hidden, joins);
      if (match == hidden.end()) continue;
      sum += length(to - from);
      hidden.erase(match);  // slivers along the silhouette draw one piece several times
    }
  }
  return sum;
}

// A cylinder seen from the side, with a hidden hole and a hidden island across its silhouette. The
// silhouette splits the triangles along the loops, whose pieces still outline it; a split point
// lies on the surface, so the outline only comes a little nearer to the curves.
TEST(TrimOutlines, AreAsLongWithSilhouettesAsWithout) {
  const Loops loops{fullSquare(), reversed(circle({0.5, 0.5}, 0.3)), circle({0.5, 0.5}, 0.15)};
  const auto output = drawHollow(frustum(0.8), loops, {3, -0.4, 0.6}, {0, 0, 0.5});
  const double outline = lengthOf(output[0], EdgeKind::Outline);
  EXPECT_EQ(lengthOf(output[0], EdgeKind::Drawn), 0);
  EXPECT_GT(lengthOf(output[1], EdgeKind::Drawn), 1) << "no silhouette crossed the surface";
  EXPECT_GT(outline, 20);
  EXPECT_NEAR(lengthOf(output[1], EdgeKind::Outline), outline, 1e-3 * outline);
}

// The frustum's generator at u = 1/2 runs from (-0.675, 0, -0.25) to (-0.425, 0, 0.25), and its
// tangent plane -x + z / 2 = 0.55 holds the eye, so the whole of that side of a hidden island is
// silhouette: it is drawn as such, and outlines the hollow island as before.
TEST(TrimOutlines, HiddenCurvesAlongTheSilhouetteAreDrawnAsIt) {
  const Loops island{polygon({{0.5, 0.25}, {0.875, 0.25}, {0.5, 0.75}})};
  const auto output = drawHollow(frustum(0.3), island, {0.2, -2.5, 1.5});
  const double plain = lengthOf(output[0], EdgeKind::Outline);
  const double kept = outlineKept(output[1], output[0]);
  EXPECT_NEAR(kept - lengthOf(output[1], EdgeKind::Outline), std::hypot(0.25, 0.5), 1e-6);
  EXPECT_NEAR(kept, plain, 1e-6);
}

// The same on closed and doubly curved surfaces, seen from several sides, with seeded hidden loops
// of straight and curved edges.
TEST(TrimOutlines, OfSeededLoopsAreAsLongWithSilhouettesAsWithout) {
  const SplineSurface surfaces[] = {torus(), sphere(), frustum(0.3)};
  const Vek_pt_d3d eyes[] = {{3, -0.4, 0.6}, {0.2, -2.5, 1.5}, {-2, 2, -1}};
  int outlined = 0;
  for (int seed = 0; seed < 24; ++seed) {
    std::mt19937 random(seed);
    Loops loops = randomLoops(random, {seed % 2 ? LoopKind::Bezier : LoopKind::Polygon, 8});
    if (seed % 3 == 0) {
      for (Loop& loop : loops) loop = reversed(loop);
      loops.insert(loops.begin(), fullSquare());
    }
    const auto output = drawHollow(surfaces[seed / 3 % 3], loops, eyes[seed % 3]);
    const double outline[2] = {lengthOf(output[0], EdgeKind::Outline),
                               outlineKept(output[1], output[0])};
    outlined += outline[0] > 0.1;
    EXPECT_NEAR(outline[1], outline[0], 2e-3 * outline[0]) << "seed " << seed << loops;
  }
  EXPECT_GT(outlined, 16);
}

}  // namespace
}  // namespace test
