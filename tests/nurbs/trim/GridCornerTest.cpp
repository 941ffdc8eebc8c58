// Triangles with an edge that passes a grid corner closely, on every side and in every direction,
// and triangles with a corner on a grid corner or a few float steps beside its lines: the kept area
// is covered once, as a hole and as an island, on sheets of unequal patches too.
#include <cmath>
#include <span>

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

struct Sheet {
  int patchesU, patchesV, order;
};

// Steps of a fixed count each way, or none for the default approximation.
struct Steps {
  float u = 0, v = 0;
};

// Draws the triangle as an island and as a hole on the sheet, at each of the approximations.
void expectCoveredOnce(Polygon triangle, Vec3d corner, Sheet sheet, std::span<const Steps> steps,
                       std::mt19937& random) {
  if (cross(triangle[0], triangle[1], triangle[2]) < 0) std::swap(triangle[1], triangle[2]);
  const Loop island = polygon(triangle);
  for (const bool hole : {false, true}) {
    const Loops loops = hole ? Loops{fullSquare(), reversed(island)} : Loops{island};
    for (const Steps& fixed : steps) {
      TrimStage stage;
      if (fixed.u > 0) {
        stage.approximate(Approx::FixedCount, fixed.u, fixed.v);
      } else {
        stage.ctx.surfApprox = {};
      }
      const NurbsOutput output =
          stage.drawFlat(unitPlane(sheet.patchesU, sheet.patchesV, sheet.order), loops);
      EXPECT_TRUE(near_lines::coversOnce(stage, output, loops, probes(corner, random)))
          << (hole ? "hole" : "island") << ", " << sheet.patchesU << " by " << sheet.patchesV
          << " patches of order " << sheet.order << ", "
          << (fixed.u > 0
                  ? testing::PrintToString(fixed.u) + " by " + testing::PrintToString(fixed.v)
                  : std::string("default"))
          << loops;
    }
  }
}

// At seeded fixed steps and at the default approximation, on a sheet whose knot lines pass through
// the corner: 4 by 4 patches, or 8 one way, or 2 by 2 where the corner is the middle, some of
// order 3.
void expectCoveredOnce(const Polygon& triangle, Vec3d corner, std::mt19937& random) {
  const bool middle = corner.x == 0.5 && corner.y == 0.5;
  const int pick = static_cast<int>(random() % 4);
  const Sheet sheet{pick == 0 && middle ? 2
                    : pick == 2         ? 8
                                        : 4,
                    pick == 0 && middle ? 2
                    : pick == 3         ? 8
                                        : 4,
                    pick == 2 ? 3 : 2};
  const float stepsU = 1 + random() % 7, stepsV = 1 + random() % 7;
  const Steps steps[] = {{stepsU, stepsV}, {}};
  expectCoveredOnce(triangle, corner, sheet, steps, random);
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

// Triangles with a corner a float step beyond a knot line and an edge that runs along the line
// to it, or crosses it within a float step of the corner: the tip beyond is narrower than a float
// step, so its two crossings of the line round to one point or swap.
TEST(GridCorners, TipsNarrowerThanAFloatStepAcrossALine) {
  const Steps fixedAndDefault[] = {{1, 1}, {2, 7}, {}};
  const struct {
    Polygon triangle;
    Vec3d corner;
    std::vector<Sheet> sheets;
  } cases[] = {
      // Its edge up to the left crosses v = 5/8 within the tolerance of u = 1/2, and its top
      // corner lies a float step left of u = 1/2 and just beyond the tolerance above v = 5/8.
      {{{0.625, 0.5}, {0.625, 0.25}, {0.49999997, 0.6250105}},
       {0.5, 0.625},
       {{2, 8, 2}, {4, 8, 2}, {8, 8, 2}}},
      // A corner a float step left of u = 1/4 and three below v = 1/2, whose edges cross u = 1/4
      // within a float step of each other.
      {{{0.249999985, 0.499999911}, {0.317821703, 0.480666297}, {0.330620966, 0.605738455}},
       {0.25, 0.5},
       {{8, 4, 3}, {4, 4, 2}}},
      // A corner a float step below v = 1/4, just beyond the tolerance right of u = 1/2.
      {{{0.500011, 0.249999985}, {0.467558933, 0.376957386}, {0.405016603, 0.32419623}},
       {0.5, 0.25},
       {{4, 4, 2}, {2, 8, 3}}},
  };
  std::mt19937 random(7);
  for (const auto& [triangle, corner, sheets] : cases) {
    for (const Sheet& sheet : sheets) {
      expectCoveredOnce(triangle, corner, sheet, fixedAndDefault, random);
    }
  }
}

}  // namespace
}  // namespace test
