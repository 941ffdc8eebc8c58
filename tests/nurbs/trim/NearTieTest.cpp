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

// Curved tips within the tolerance of the knot lines whose two flanks lie on one side of the tip,
// where the turn of the chords a little way into them says which lies above. One flank leaves
// upright: its chord runs exactly along the tip's vertical (seeds 560, 691, 1844 and 1983 of the
// sweep of Beziers at the tolerance) or a float step across it (275 and 499). The slopes at the tip
// cannot stand in: a control leg narrower than the tolerance counts as upright whichever way it
// runs.
TEST(NearTieCurves, FlanksOfATipThatLeavesUprightAreToldApart) {
  constexpr double kChords = 2e-3;
  struct Tip {
    Loop loop;
    int patches;
    float stepsU, stepsV;
  };
  const Tip tips[] = {
      {Loop({piece({{{0.624996696, 0.625006141}},
                    {{0.624999733, 0.625009077}},
                    {{0.624991386, 0.625000279}},
                    {{0.500004634, 0.624995878}},
                    {{0.499996991, 0.625008155}}}),
             piece({{{0.499996991, 0.625008155}},
                    {{0.499993406, 0.500005583}},
                    {{0.624996696, 0.625006141}}})}),
       4, 3, 4},
      {Loop({piece({{{0.624997881, 0.500009846}},
                    {{0.750009927, 0.500009087}, 0.832916354},
                    {{0.499998448, 0.37500773}, 0.953978564},
                    {{0.874997379, 0.624995255}, 0.970625164},
                    {{0.625002071, 0.874993184}, 1.56088369},
                    {{0.625001658, 0.875003665}}}),
             piece({{{0.625001658, 0.875003665}},
                    {{0.625002437, 0.500008026}},
                    {{0.624997881, 0.500009846}}})}),
       2, 2, 6},
      {Loop({piece({{{0.124991435, 0.250009006}},
                    {{0.125005421, 0.124991692}, 1.41678296},
                    {{0.250003547, 0.124993095}, 1.97225658},
                    {{0.125002775, 0.125001847}, 2.45849299},
                    {{0.250003623, 0.125009469}, 1.19706773},
                    {{0.250006538, 0.124994478}}}),
             piece({{{0.250006538, 0.124994478}},
                    {{0.25000626, 0.124998659}},
                    {{0.249991169, 0.250006889}},
                    {{0.249991296, 0.374998283}},
                    {{0.250006637, 0.375002639}},
                    {{0.124991435, 0.250009006}}})}),
       4, 7, 8},
      {Loop({piece({{{0.250004877, 0.124995004}},
                    {{0.250005752, 0.125005414}},
                    {{0.124992744, 0.124994534}}}),
             piece({{{0.124992744, 0.124994534}},
                    {{0.124991503, 0.250007277}},
                    {{0.125004079, 8.64384425e-06}},
                    {{0.250001472, 0.249999428}},
                    {{0.250004877, 0.124995004}}})}),
       1, 8, 4},
      {Loop({piece({{{0.499997822, 0.125003601}},
                    {{0.249997051, 0.249992182}},
                    {{0.249990209, 0.250008769}}}),
             piece({{{0.249990209, 0.250008769}},
                    {{0.250004254, 0.124995326}},
                    {{0.250001557, 9.71386271e-06}}}),
             piece({{{0.250001557, 9.71386271e-06}}, {{0.499997822, 0.125003601}}})}),
       2, 5, 8},
      {Loop({piece({{{0.500000894, 0.499997464}},
                    {{0.500007751, 0.375005096}},
                    {{0.500007188, 0.374999351}},
                    {{0.500009967, 0.374990924}}}),
             piece({{{0.500009967, 0.374990924}},
                    {{0.62500921, 0.374996614}, 0.471019771},
                    {{0.500009794, 0.500003344}, 2.05042411},
                    {{0.500003806, 0.500008482}, 1.39770758},
                    {{0.500000894, 0.499997464}}})}),
       2, 8, 3},
  };
  for (const Tip& tip : tips) {
    const Loop island = area({tip.loop}) > 0 ? tip.loop : reversed(tip.loop);
    for (const Loops& loops : {Loops{island}, Loops{fullSquare(), reversed(island)}}) {
      for (const bool fixed : {true, false}) {
        TrimStage stage;
        if (fixed) {
          stage.approximate(Approx::FixedCount, tip.stepsU, tip.stepsV);
        } else {
          stage.ctx.surfApprox = {};
        }
        const NurbsOutput output = stage.drawFlat(unitPlane(tip.patches, tip.patches), loops);
        const testing::AssertionResult filled = stage.fills(output, loops, kChords);
        EXPECT_TRUE(filled ? TrimStage::isBoundedBy(output, loops, kChords, near_lines::kWeld)
                           : filled)
            << tip.patches << " patches, " << (fixed ? "fixed steps" : "default") << loops;
      }
    }
  }
}

}  // namespace
}  // namespace test
