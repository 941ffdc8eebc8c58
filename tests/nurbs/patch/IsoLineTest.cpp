// Iso lines: where they lie, and the stepping that puts mesh vertices on them.
#include <map>

#include "nurbs/patch/NuStickyLines.h"
#include "tests/support/SurfaceStage.h"

namespace test {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

// The polylines' segments, as lengths of parameter along each line of constant u or v.
struct IsoLengths {
  std::map<double, double> alongV, alongU;  // by the constant parameter

  // Polylines carry no parameters: each point takes those of the mesh vertex at its place.
  explicit IsoLengths(const NurbsOutput& output) {
    std::multimap<Vec3d, NurbsVertex> mesh;
    forEachVertex(output, [&](const NurbsVertex& p) { mesh.emplace(p.position, p); });
    for (const NurbsPolyline& polyline : output.polylines) {
      for (size_t k = 1; k < polyline.size(); ++k) {
        const auto from = mesh.find(polyline[k - 1].position), to = mesh.find(polyline[k].position);
        if (from == mesh.end() || to == mesh.end()) {
          ADD_FAILURE() << "no mesh vertex at " << polyline[k].position;
          return;
        }
        add(from->second, to->second);
      }
    }
  }

 private:
  void add(const NurbsVertex& a, const NurbsVertex& b) {
    const double du = std::abs(a.u - b.u), dv = std::abs(a.v - b.v);
    ASSERT_LT(std::min(du, dv), 2e-5);
    std::map<double, double>& lines = du < dv ? alongV : alongU;
    const double constant = du < dv ? a.u : a.v;
    const auto near = lines.lower_bound(constant - 2e-5);
    (near != lines.end() && near->first < constant + 2e-5 ? near->second : lines[constant]) +=
        std::max(du, dv);
  }
};

// A line on a border between two patches is drawn by both.
void expectLines(const std::map<double, double>& lines, const std::vector<double>& at,
                 double length) {
  std::vector<double> found;
  for (const auto& [constant, drawn] : lines) {
    found.push_back(constant);
    EXPECT_THAT(drawn, testing::AnyOf(DoubleNear(length, 1e-4), DoubleNear(2 * length, 1e-4)))
        << constant;
  }
  EXPECT_THAT(found, Pointwise(DoubleNear(2e-5), at));
}

std::vector<double> evenly(int intervals, double from = 0, double to = 1) {
  std::vector<double> values;
  for (int k = 0; k <= intervals; ++k) values.push_back(from + (to - from) * k / intervals);
  return values;
}

TEST(IsoLines, LieAtTheRequestedParametersOverTheirWholeLength) {
  SplineSurface pinched = wavySheet(5);  // two of its corners have no normal
  pinched.points[1] = pinched.points[0];
  pinched.points[19] = pinched.points[24];
  for (const SplineSurface& surface : {wavySheet(5), pinched}) {
    SurfaceStage stage;
    stage.lookFrom({1, -2, 1}, {}, 1.3);
    stage.approximate(Approx::LengthPixels, 40);
    for (const auto& [placement, uIntervals, vIntervals] :
         {std::tuple{IsoPlacement::PerPatch, 2 * 7, 2 * 3}, {IsoPlacement::OverSurface, 7, 3}}) {
      stage.showIsoLines(placement, 6, 2);
      const IsoLengths lines(stage.draw(surface));
      expectLines(lines.alongV, evenly(uIntervals), 1);
      expectLines(lines.alongU, evenly(vIntervals), 1);
    }
  }
}

TEST(IsoLines, KeepTheirPlacesOverUnclampedKnots) {
  std::mt19937 random(4);
  // The valid range is the middle 3/7 of the normalised knots in u, and the middle 2/4 in v.
  const SplineSurface surface = randomGraph(random, uniformBasis(4, 6), uniformBasis(3, 4), false);
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 3);
  stage.showIsoLines(IsoPlacement::OverSurface, 9, 4);
  const IsoLengths lines(stage.draw(surface));
  expectLines(lines.alongV, evenly(4, 0.3, 0.7), 2.0 / 4);
  expectLines(lines.alongU, {0.4, 0.6}, 3.0 / 7);
}

// The 3 x 3 sheet's middle patches have lines in one direction only, and so must their children.
// Children out of view are dropped with their lines, so only the places of the lines are known.
TEST(IsoLines, AreNeitherLostNorAddedByASubdivision) {
  SurfaceStage stage;
  stage.lookFrom({-0.8, -0.8, 0.35}, {0.2, 0.2, -0.3}, 2.2);  // which splits the nearest patch
  stage.ctx.curveMaxSteps = 40;
  stage.approximate(Approx::LengthPixels, 30);
  stage.showIsoLines(IsoPlacement::OverSurface, 0, 4);
  const NurbsOutput output = stage.draw(wavySheet(6));
  EXPECT_TRUE(std::ranges::any_of(output.triangles, [](const NurbsTriangle& triangle) {
    const auto& [a, b, c] = triangle.corners;
    const auto [low, high] = std::minmax({a.u, b.u, c.u});
    return high - low < 1e-6 && low > 1e-3 && high < 1 / 3. - 1e-3;  // along a line of children
  })) << "the nearest patch is not subdivided";

  const IsoLengths lines(output);
  const auto places = [](const std::map<double, double>& drawn) {
    std::vector<double> constants;
    for (const auto& [constant, length] : drawn) constants.push_back(constant);
    return constants;
  };
  EXPECT_THAT(places(lines.alongV), Pointwise(DoubleNear(2e-5), {0, 1}));
  EXPECT_THAT(places(lines.alongU), Pointwise(DoubleNear(2e-5), evenly(5)));
}

TEST(IsoLines, ANegativeCountLeavesTheTwoEnds) {
  SurfaceStage stage;
  for (const int count : {-1, -2, -1000}) {
    stage.showIsoLines(IsoPlacement::OverSurface, count, count);
    const IsoLengths lines(stage.draw(wavySheet(5)));
    expectLines(lines.alongV, {0, 1}, 1);
    expectLines(lines.alongU, {0, 1}, 1);
  }
}

using Stops = std::vector<std::pair<float, bool>>;

Stops walk(Vek_nu_sticky_state lines, float lo, float hi, float step) {
  Stops stops;
  lines.start(lo, hi, step);
  while (const auto stop = lines.next()) stops.emplace_back(stop->param, stop->on_line);
  EXPECT_LE(std::ssize(stops), lines.count_bound());
  return stops;
}

TEST(StickyStepping, HitsEveryLineAndBothEnds) {
  EXPECT_EQ(walk({}, 0, 1, 0.5f), (Stops{{0, false}, {0.5f, false}, {1, false}}));
  EXPECT_EQ(walk({0.5f, 0}, 0, 1, 0.3f),
            (Stops{{0, true}, {0.25f, false}, {0.5f, true}, {0.75f, false}, {1, true}}));
  EXPECT_EQ(walk({1, 0}, 0.5f, 1, 0.25f), (Stops{{0.5f, false}, {0.75f, false}, {1, true}}));
  EXPECT_EQ(walk({0.5f, 0.25f}, 0.5f, 1, 1), (Stops{{0.5f, false}, {0.75f, true}, {1, false}}));
  EXPECT_EQ(walk({1, 1.00002f}, 0, 1, 1), (Stops{{0, false}, {1, false}}));
  EXPECT_EQ(walk({}, 0, 0, 1), (Stops{{0, false}, {0, false}}));
}

TEST(StickyStepping, RoundingAddsNoStopHoweverManyThereAre) {
  for (int n = 700; n < 3000; n += 7) {
    ASSERT_EQ(std::ssize(walk({}, 0, 1, swp::stepOf(n))), n + 1);
    const Stops lines = walk({swp::stepOf(n), 0}, 0, 1, 1);
    ASSERT_EQ(std::ssize(lines), n + 1);
    ASSERT_EQ(lines.back(), std::pair(1.f, true));
  }
}

}  // namespace
}  // namespace test
