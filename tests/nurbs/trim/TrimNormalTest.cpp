// Normals along the trim loops, against the surface that the loops cut.
#include <set>

#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

// A cylinder's hint on a plane is wrong, and says so: its normal tilts by 0.15 at v = 0.2. The
// plane itself faces +z everywhere.
Vek_nurbs_surf_simple_geom cylinderBelowThePlane() {
  Vek_nurbs_surf_simple_geom hint{Vek_nurbs_surf_type::Cylinder};
  hint.cylinder = {{0, 0.5f, -2}, {1, 0, 0}, 2, true};
  return hint;
}

// Where a loop crosses a grid line, the point is evaluated as the grid's points are, with the hint.
bool onGridLine(const NurbsVertex& vertex, int steps) {
  const auto on = [&](double t) { return std::abs(t * steps - std::round(t * steps)) < 1e-4; };
  return on(vertex.u) || on(vertex.v);
}

TEST(TrimNormals, OfALoopAreTheSurfacesOwnWhateverACurvedHintSays) {
  const struct {
    const char* name;
    Loop loop;
    TrimStyle style;
    size_t leastOnLoop;
  } loops[] = {
      {"square", polygon({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}), {}, 4},
      {"circle", circle({0.5, 0.5}, 0.3), {}, 16},
  };
  constexpr int kSteps = 3;
  TrimStage stage;
  stage.approximate(Approx::FixedCount, kSteps);
  int tilted = 0;
  for (const auto& [name, loop, style, leastOnLoop] : loops) {
    SCOPED_TRACE(name);
    const auto& surfaceLoop = loop;
    TrimmedSurface surface(unitPlane(1, 1), {loop}, style);
    surface.hint = cylinderBelowThePlane();
    std::set<std::pair<double, double>> onLoop;
    forEachVertex(stage.draw(surface), [&](const NurbsVertex& vertex) {
      const double tilt = length(vertex.normal - Vec3d{0, 0, 1});
      if (distanceTo({surfaceLoop}, {vertex.u, vertex.v}) > 1e-5) {
        tilted += tilt > 0.05;
      } else if (!onGridLine(vertex, kSteps)) {
        onLoop.emplace(vertex.u, vertex.v);
        EXPECT_LT(tilt, 1e-4) << vertex.u << ", " << vertex.v;
      }
    });
    EXPECT_GE(onLoop.size(), leastOnLoop);
    EXPECT_THAT(stage.reports(), testing::IsEmpty());
  }
  EXPECT_GT(tilted, 0) << "the hint's normals stand inside the loops";
}

}  // namespace
}  // namespace test
