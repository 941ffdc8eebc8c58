// Loops whose corners lie a little more than the tolerance from the knot lines, beside grid
// corners, where which cell a piece of the loop falls in is decided within a few 1e-6. The kept
// area is covered once all the same, and nothing is reported.
#include "tests/nurbs/trim/TrimStage.h"

namespace test {
namespace {

// Probes on rows and columns a few 1e-6 from the knot lines, where a crack along a cut would run,
// and seeded ones all over the square.
std::vector<Vec3d> probes(int seed) {
  std::vector<Vec3d> points;
  for (const double line : {0.25, 0.5, 0.75}) {
    for (const double off : {-1.8e-5, -6e-6, -2e-6, 2e-6, 6e-6, 1.8e-5}) {
      for (int k = 1; k < 64; ++k) {
        points.push_back({k / 64.0 + 0.00123, line + off});
        points.push_back({line + off, k / 64.0 + 0.00123});
      }
    }
  }
  std::mt19937 random(seed);
  for (int k = 0; k < 400; ++k) points.push_back({random() / 0x1p32, random() / 0x1p32});
  return points;
}

Vec3d transposed(Vec3d point) { return {point.y, point.x}; }

struct NearTie {
  const char* name;
  Polygon corners;  // clockwise, a hole in the full square
  int patches;
  float stepsU, stepsV;
};

// Draws each tie as a hole and as an island, turned over the diagonal or not, at its own fixed
// steps and at the default approximation.
class NearTies : public testing::Test {
 protected:
  static void expectCoveredOnce(const NearTie& tie) {
    for (const bool row : {false, true}) {
      Polygon corners = tie.corners;
      // Turned over the diagonal, a hole winds the other way; reversing it from its first corner
      // on keeps it a hole that starts where it did.
      if (row) {
        std::ranges::transform(corners, corners.begin(), [](Vec3d p) { return transposed(p); });
        std::reverse(corners.begin() + 1, corners.end());
      }
      const Loop hole = polygon(corners);
      for (const bool island : {false, true}) {
        const Loops loops = island ? Loops{reversed(hole)} : Loops{fullSquare(), hole};
        for (const bool fixed : {true, false}) {
          TrimStage stage;
          if (fixed) {
            stage.approximate(Approx::FixedCount, tie.stepsU, tie.stepsV);
          } else {
            stage.ctx.surfApprox = {};
          }
          const NurbsOutput output = stage.drawFlat(unitPlane(tie.patches, tie.patches), loops);
          EXPECT_TRUE(near_lines::coversOnce(stage, output, loops, probes(7)))
              << tie.name << (island ? ", island" : ", hole") << (row ? ", turned" : "")
              << (fixed ? ", fixed steps" : "") << loops;
        }
      }
    }
  }
};

// Each loop starts on a corner within the tolerance of a knot line, and its last edge crosses a
// knot line across before it ends there. The walk asks whether an edge runs along the line ahead
// each time it cuts it, so the loop closes in the cell it starts in only if the start cell is
// judged on the pieces of that edge too: on the first piece when the whole edge already runs along
// the line, on a later one when the edge comes within the tolerance only beyond a cut.
TEST_F(NearTies, LoopsCloseInTheCellTheyStartIn) {
  const NearTie ties[] = {
      {"corner beside a grid corner, edge along a row beyond a column",
       {{0.499989505, 0.499992167}, {0.499993009, 0.625004576}, {0.625005784, 0.625008113}},
       2,
       5,
       7},
      {"corner a hair below a row, edge a hair above it from beyond a column",
       {{0.374999809, 0.499999247},
        {0.875000966, 0.500000639},
        {0.500000465, 0.124999747},
        {0.374999269, 0.249999443}},
       2,
       2,
       8},
  };
  for (const NearTie& tie : ties) expectCoveredOnce(tie);
}

// The hole's right edge leaves a sliver beside the knot line u = 1/2, 1.3e-5 wide at the top corner
// and 4.9e-6 where it meets v = 3/4, and its corner beside the grid corner (1/2, 1/2) lies 1.2e-5
// beyond both lines, so its edges leave their cells across both lines near the grid corner.
TEST_F(NearTies, SliversBesideASeamBelowACornerJustBeyondTheTolerance) {
  expectCoveredOnce(
      {"corner below a row, edge from beyond a column",
       {{0.125016628, 0.499998731}, {0.499986831, 0.875019294}, {0.500011805, 0.500011892}},
       4,
       2,
       2});
}

// Edges that pass the grid corner (1/2, 1/4) a little more than the tolerance away along one line
// and less along the other. The first loop's edge from (0.624996603, 0.500008715) down to
// (0.4999842, 0.249986246) meets u = 1/2 at v = 0.25002 and only then v = 1/4, 8.9e-6 left of
// u = 1/2: it leaves its cell across u = 1/2, into the cell above the corner on the left, though
// where it meets v = 1/4 lies on u = 1/2 within the tolerance. The third loop's edge runs up past
// the corner 1.8e-6 from it both ways, a tie within the tolerance, and still crosses the lines in
// the order it meets them. Either way the cells that follow see the edge where it lies.
TEST_F(NearTies, EdgesPastAGridCornerJustBeyondTheTolerance) {
  const NearTie ties[] = {
      {"edges past the grid corner (1/2, 1/4)",
       {{0.999986649, 0.249985834},
        {0.624996877, 0.249994423},
        {0.749989051, 0.499984983},
        {0.4999842, 0.249986246},
        {0.624996603, 0.500008715},
        {0.250001653, 0.49999735},
        {0.500018958, 0.749997272},
        {0.749981576, 0.624998157},
        {0.874993317, 0.499995521}},
       4,
       3,
       1},
      {"edge down past (1/2, 1/4)",
       {{0.4999842, 0.249986246}, {0.624996603, 0.500008715}, {0.75, 0.375}},
       4,
       3,
       1},
      {"edge up past (1/2, 1/4)",
       {{0.4999842, 0.249986246}, {0.749989051, 0.499984983}, {0.75, 0.125}},
       4,
       3,
       1},
  };
  for (const NearTie& tie : ties) expectCoveredOnce(tie);
}

}  // namespace
}  // namespace test
