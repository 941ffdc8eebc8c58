// A trimmed sheet seen from just above it, so that the patches near the eye are quartered down to
// the deepest level while the far ones are not: leaves of every depth meet, and the trim curve is
// stepped far more finely near the eye than the tests' weld.
#include <numbers>

#include "tests/nurbs/trim/TrimStage.h"
#include "tests/support/MeshChecks.h"

namespace test {
namespace {

// Corners this close are one: far finer than the curve's steps, so none of them is welded away.
constexpr double kFineWeld = 1e-7;
// The chords of these circles, up to 5e-3 long on a radius of about 0.5, sag by less than 1e-5, so
// an open edge this close to the circle is on the boundary; one between leaves lies far inside.
constexpr double kOnCircle = 5e-5;
// Their length falls short of the circumference by less than this.
constexpr double kChordShortfall = 1e-4;

struct CloseCircle {
  Vec3d center;
  double radius;
  double eyeU;  // where along u the eye stands, just in front of the sheet
  int patches;  // each way
};

// Large circles that pass within 0.03 of the near border, right in front of the eye.
constexpr CloseCircle kCloseCircles[] = {
    {{0.486830412, 0.501113655}, 0.476420435, 0.828896, 2},
    {{0.493215173, 0.492513048}, 0.485237303, 0.16137987, 2},
    {{0.508893079, 0.491229652}, 0.484020748, 0.684816523, 2},
    {{0.495108877, 0.504796165}, 0.493923669, 0.871820279, 2},
    {{0.495108877, 0.504796165}, 0.493923669, 0.871820279, 1},
};

double drawnLength(const NurbsOutput& output) {
  double drawn = 0;
  for (const NurbsTriangle& triangle : output.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      if (triangle.edges[k] != EdgeKind::Drawn) continue;
      drawn += length(triangle.corners[(k + 1) % 3].position - triangle.corners[k].position);
    }
  }
  return drawn;
}

// How many triangles hold the point strictly inside, and how many on their border or inside.
std::pair<int, int> holders(const NurbsOutput& output, Vec3d point) {
  int inside = 0, closed = 0;
  for (const NurbsTriangle& triangle : output.triangles) {
    const auto& [a, b, c] = triangle.corners;
    const double turns[] = {cross(b.position - a.position, point - a.position).z,
                            cross(c.position - b.position, point - b.position).z,
                            cross(a.position - c.position, point - c.position).z};
    inside += std::ranges::all_of(turns, [](double turn) { return turn > 0; });
    closed += std::ranges::all_of(turns, [](double turn) { return turn >= 0; });
  }
  return {inside, closed};
}

TEST(CloseView, LeavesOfEveryDepthMeetAlongALargeCircleWithoutACrack) {
  for (const CloseCircle& circle : kCloseCircles) {
    SCOPED_TRACE(testing::Message()
                 << "circle at " << circle.center << ", radius " << circle.radius
                 << ", eye at u = " << circle.eyeU << ", " << circle.patches << " patches");
    TrimStage stage;
    stage.lookClosely({circle.eyeU, -0.04, 0.02}, {circle.eyeU, 1, 0.02});
    const Loops loops{test::circle(circle.center, circle.radius)};
    const NurbsOutput output = stage.drawFlat(unitPlane(circle.patches, circle.patches), loops);
    const double circumference = 2 * std::numbers::pi * circle.radius;

    EXPECT_TRUE(stage.fills(output, loops, 2e-3));
    EXPECT_NEAR(parameterCover(output.triangles).area,
                std::numbers::pi * circle.radius * circle.radius, kChordShortfall * circle.radius);
    EXPECT_NEAR(drawnLength(output), circumference, kChordShortfall);

    for (const MeshEdge& edge : meshEdges(output.triangles, kFineWeld).open) {
      for (const Vec3d point :
           {edge.from.position, (edge.from.position + edge.to.position) * 0.5}) {
        ASSERT_NEAR(length(point - circle.center), circle.radius, kOnCircle) << "crack " << edge;
      }
    }
    EXPECT_TRUE(stage.isBoundedBy(output, loops, 2e-3));

    // Probes all over the disc, and crowded in front of the eye, where the leaves are smallest.
    std::mt19937 random(7);
    for (int k = 0; k < 600; ++k) {
      const double spread = k < 300 ? 0.05 : 1;
      const Vec3d point{circle.eyeU + (random() / 0x1p32 - 0.5) * spread,
                        random() / 0x1p32 * spread};
      if (length(point - circle.center) > circle.radius - kOnCircle) continue;
      const auto [inside, closed] = holders(output, point);
      EXPECT_TRUE(closed >= 1 && inside <= 1) << point << " lies in " << inside << " triangles";
    }
  }
}

}  // namespace
}  // namespace test
