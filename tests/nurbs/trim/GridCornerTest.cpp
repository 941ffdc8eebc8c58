// Triangles with an edge that passes a grid corner closely, on every side and in every direction,
// and triangles with a corner on a grid corner or a few float steps beside its lines: the kept area
// is covered once, as a hole and as an island, on sheets of unequal patches too.
#include <cmath>

#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

double uniform(std::mt19937& random) { return random() / 0x1p32; }
double sign(std::mt19937& random) { return random() % 2 ? 1 : -1; }

double cross(Vec3d a, Vec3d b, Vec3d c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Seeded probes over the square, and rows and columns just beside the lines through the corner.
std::vector<Vec3d> probes(Vec3d corner, std::mt19937& random) {
  std::vector<Vec3d> points;
  for (const double off : {-2e-5, -4e-6, -1e-6, 1e-6, 4e-6, 2e-5}) {
    for (int k = -23; k < 24; ++k) {
      const double along = k / 240.0 + 1e-4;
      points.push_back({corner.x + along, corner.y + off});
      points.push_back({corner.x + off, corner.y + along});
    }
  }
  for (int k = 0; k < 200; ++k) points.push_back({uniform(random), uniform(random)});
  return points;
}

// Draws the triangle as an island and as a hole, at seeded fixed steps and at the default
// approximation, on a sheet whose knot lines pass through the corner: 4 by 4 patches, or 8 one way,
// or 2 by 2 where the corner is the middle, some of order 3.
void expectCoveredOnce(Polygon triangle, Vec3d corner, std::mt19937& random) {
  if (cross(triangle[0], triangle[1], triangle[2]) < 0) std::swap(triangle[1], triangle[2]);
  const Loop island = polygon(triangle);
  const bool middle = corner.x == 0.5 && corner.y == 0.5;
  const int sheet = static_cast<int>(random() % 4);
  const int patchesU = sheet == 0 && middle ? 2 : sheet == 2 ? 8 : 4;
  const int patchesV = sheet == 0 && middle ? 2 : sheet == 3 ? 8 : 4;
  const int order = sheet == 2 ? 3 : 2;
  for (const bool hole : {false, true}) {
    const Loops loops = hole ? Loops{fullSquare(), reversed(island)} : Loops{island};
    for (const bool fixed : {true, false}) {
      TrimStage stage;
      const float stepsU = 1 + random() % 7, stepsV = 1 + random() % 7;
      if (fixed) {
        stage.approximate(Approx::FixedCount, stepsU, stepsV);
      } else {
        stage.ctx.surfApprox = {};
      }
      const NurbsOutput output = stage.drawFlat(unitPlane(patchesU, patchesV, order), loops);
      EXPECT_TRUE(near_lines::coversOnce(stage, output, loops, probes(corner, random)))
          << (hole ? "hole" : "island") << ", " << patchesU << " by " << patchesV
          << " patches of order " << order << ", "
          << (fixed ? testing::PrintToString(stepsU) + " by " + testing::PrintToString(stepsV)
                    : std::string("default"))
          << loops;
    }
  }
}

Vec3d gridCorner(std::mt19937& random) {
  return {(1 + random() % 3) / 4.0, (1 + random() % 3) / 4.0};
}

// Each edge passes its grid corner at one of these distances, from a hair to beyond the
// tolerance, in sixteen directions with a seeded turn, on a seeded side. Which line it crosses
// first there decides the cells beyond.
TEST(GridCorners, EdgesPassingACornerClosely) {
  const double distances[] = {1e-9, 3e-9, 1e-8, 3e-8,   1e-7,   3e-7, 1e-6, 3e-6,
                              6e-6, 9e-6, 1e-5, 1.1e-5, 1.5e-5, 2e-5, 3e-5, 1e-4};
  for (int seed = 0; seed < sweepCases(128); ++seed) {
    std::mt19937 random(seed);
    const Vec3d corner = gridCorner(random);
    const double angle = ((seed + seed / 16) % 16 + (uniform(random) - 0.5) * 0.9) * M_PI / 8;
    const Vec3d along{std::cos(angle), std::sin(angle)}, across{-along.y, along.x};
    const Vec3d pass = corner + across * (sign(random) * distances[seed % 16]);
    const Vec3d from = pass - along * (0.03 + 0.15 * uniform(random));
    const Vec3d to = pass + along * (0.03 + 0.15 * uniform(random));
    const Vec3d apex = pass + along * ((uniform(random) - 0.5) * 0.2) +
                       across * (sign(random) * (0.03 + 0.15 * uniform(random)));
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    expectCoveredOnce({from, to, apex}, corner, random);
  }
}

// A coordinate a few float steps from its line, or a little more than the tolerance.
double besideLine(double line, std::mt19937& random) {
  const int pick = static_cast<int>(random() % 12);
  if (pick < 7) {
    float value = static_cast<float>(line);
    for (int steps = pick - 3; steps != 0; steps -= steps > 0 ? 1 : -1) {
      value = std::nextafter(value, steps > 0 ? 2.0f : -2.0f);
    }
    return value;
  }
  const double offsets[] = {3e-8, 1e-7, 1.1e-5, 2e-5, 1e-4};
  return line + sign(random) * offsets[pick - 7];
}

// A corner on a grid corner, or a few float steps beside it either way, or beside one of its lines
// and anywhere along it, with the other two corners in seeded directions: tips across a line by a
// float step or two, and tips that pass the grid corner itself.
TEST(GridCorners, CornersWithinAFloatStepOfTheLines) {
  for (int seed = 0; seed < sweepCases(160); ++seed) {
    std::mt19937 random(seed);
    const Vec3d corner = gridCorner(random);
    Vec3d tip{besideLine(corner.x, random), besideLine(corner.y, random)};
    if (seed % 3 == 1) tip.x += (uniform(random) - 0.5) * 0.16;
    if (seed % 3 == 2) tip.y += (uniform(random) - 0.5) * 0.16;
    const double first = uniform(random) * 2 * M_PI, second = first + 0.3 + uniform(random) * 2.5;
    const double near = 0.05 + 0.11 * uniform(random), far = 0.05 + 0.11 * uniform(random);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    expectCoveredOnce({tip, tip + Vec3d{std::cos(first), std::sin(first)} * near,
                       tip + Vec3d{std::cos(second), std::sin(second)} * far},
                      corner, random);
  }
}

}  // namespace
}  // namespace test
