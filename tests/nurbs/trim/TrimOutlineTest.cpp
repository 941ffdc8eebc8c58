// Hidden trim curves outline a hollow surface, wherever its silhouette runs.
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

// A cylinder seen from the side, with a hidden hole and a hidden island across its silhouette. The
// silhouette splits the triangles along the loops, whose pieces still outline it; a split point
// lies on the surface, so the outline only comes a little nearer to the curves.
TEST(TrimOutlines, AreAsLongWithSilhouettesAsWithout) {
  const Loops loops{fullSquare(), reversed(circle({0.5, 0.5}, 0.3)), circle({0.5, 0.5}, 0.15)};
  const TrimStyle hidden{Vek_trim_curve_approx::Fixed, 8, false};
  double outline[2] = {}, silhouette[2] = {};
  for (const bool split : {false, true}) {
    TrimStage stage;
    stage.lookFrom({3, -0.4, 0.6}, {0, 0, 0.5});
    stage.ctx.silhouetteEdges = split;
    stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
    TrimmedSurface surface(frustum(0.8), loops, hidden);
    const NurbsOutput output = stage.draw(surface);
    outline[split] = lengthOf(output, EdgeKind::Outline);
    silhouette[split] = lengthOf(output, EdgeKind::Drawn);
  }
  EXPECT_EQ(silhouette[0], 0);
  EXPECT_GT(silhouette[1], 1) << "no silhouette crossed the surface";
  EXPECT_GT(outline[0], 20);
  EXPECT_NEAR(outline[1], outline[0], 1e-3 * outline[0]);
}

}  // namespace
}  // namespace test
