// The pick tests against exact geometry, and under the depth test against what is on the screen.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "tests/support/Pieces3d.h"
#include "tests/support/StateCheck.h"
#include "vek/Vector.h"

namespace {

using namespace test;
using Contour = std::vector<Vek_pt_f3h>;

Vek_bounds_d3d grown(Vek_bounds_d3d box, double pixels, double depth) {
  return {box.xmin - pixels, box.xmax + pixels, box.ymin - pixels,
          box.ymax + pixels, box.zmin - depth,  box.zmax + depth};
}

Vek_pt_d3d exact(const Vek_pt_f3h& p) { return {p.x, p.y, p.z}; }

// Each axis limits the part of the segment, from 0 at p to 1 at q, that lies between its two
// planes; the segment meets the box if the three parts have something in common. From x = 90 to
// 110 against 99.5 to 104.5, that part runs from 0.475 to 0.725. With p equal to q it tests a
// single point.
bool segmentMeets(const Vek_bounds_d3d& box, Vek_pt_d3d p, Vek_pt_d3d q) {
  double enter = 0, leave = 1;
  for (const auto [a, b, low, high] :
       {std::array{p.x, q.x, box.xmin, box.xmax}, std::array{p.y, q.y, box.ymin, box.ymax},
        std::array{p.z, q.z, box.zmin, box.zmax}}) {
    // A segment that keeps one coordinate is either outside these planes for good or not limited
    // by them; going on would divide by zero.
    if (a == b && (a < low || a > high)) return false;
    if (a == b) continue;
    enter = std::max(enter, std::min((low - a) / (b - a), (high - a) / (b - a)));
    leave = std::min(leave, std::max((low - a) / (b - a), (high - a) / (b - a)));
  }
  return enter <= leave;
}

// Contours on the plane z = z0 + zx x + zy y.
struct PlanarPolygon {
  double z0 = 0, zx = 0, zy = 0;
  std::vector<Contour> contours;

  double depthAt(double x, double y) const { return z0 + zx * x + zy * y; }

  // Even-odd rule: each edge that crosses the ray from (x, y) toward greater x flips the answer,
  // over all contours together, so a point in a hole is flipped twice and is outside.
  bool encloses(double x, double y) const {
    bool inside = false;
    for (const Contour& c : contours) {
      for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        // One end must lie above y and the other not. That leaves out horizontal edges, and with
        // them a zero divisor, and counts a corner at height y once where the contour passes
        // through it.
        inside ^= (c[i].y > y) != (c[j].y > y) &&
                  x < c[i].x + (y - c[i].y) * (c[j].x - c[i].x) / (c[j].y - c[i].y);
      }
    }
    return inside;
  }

  // When no edge meets the box, any one point of the plane within the box decides.
  bool meets(const Vek_bounds_d3d& box) const {
    for (const Contour& c : contours) {
      for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        if (segmentMeets(box, exact(c[i]), exact(c[j]))) return true;
      }
    }
    // The plane is deepest over the corner of the box toward which it slopes: with zx > 0 and zy <
    // 0 that is xmax, ymin.
    const auto corner = [&](bool deep) {
      const double x = (zx > 0) == deep ? box.xmax : box.xmin;
      const double y = (zy > 0) == deep ? box.ymax : box.ymin;
      return Vek_pt_d3d{x, y, depthAt(x, y)};
    };
    const Vek_pt_d3d low = corner(false), high = corner(true);
    if (high.z < box.zmin || low.z > box.zmax) return false;
    // Goes from the shallowest corner toward the deepest just until the depth enters the box: for
    // depths 10 to 30 and zmin = 15, t is 0.25. When low.z is less than zmin, high.z is not, so
    // the divisor is positive.
    const double t = low.z >= box.zmin ? 0 : (box.zmin - low.z) / (high.z - low.z);
    const Vek_pt_d3d point = low + (high - low) * t;
    return encloses(point.x, point.y);
  }
};

enum class Shape { StarWithHole, Spiral };

PlanarPolygon randomPolygon(std::mt19937& random, Shape shape) {
  constexpr double kTurn = 2 * std::numbers::pi;
  const auto u = [&](double low, double high) -> double { return uniform(random, low, high); };
  PlanarPolygon polygon{u(5e6, 9e6), u(-5e3, 5e3), u(-5e3, 5e3), {}};
  const double spin = u(0, kTurn);
  const auto at = [&](double radius, double angle) {
    const auto x = float(128 + radius * std::cos(angle + spin));
    const auto y = float(128 + radius * std::sin(angle + spin));
    return Vek_pt_f3h{x, y, float(polygon.depthAt(x, y)), 1};
  };
  Contour outer;
  if (shape == Shape::StarWithHole) {
    Contour hole;
    // Outer corners are at least 45 from the centre and hole corners at most 40. Even a side
    // between two corners at 45 stays about 43.9 away, so the contours cannot cross.
    for (int i = 0; i < 14; ++i) outer.push_back(at(u(45, 125), kTurn * i / 14));
    for (int i = 0; i < 7; ++i) hole.push_back(at(u(15, 40), kTurn * i / 7));
    polygon.contours.push_back(hole);
  } else {
    const int steps = 5 + static_cast<int>(random() % 14);
    // Seven steps make a turn and add 31.5 to the radius, while the arm is 10 wide, so its
    // windings stay apart and leave a gap between them for the aperture to fall in.
    for (int i = 0; i <= steps; ++i) outer.push_back(at(30 + 4.5 * i, kTurn * i / 7));
    for (int i = steps; i >= 0; --i) outer.push_back(at(20 + 4.5 * i, kTurn * i / 7));
  }
  std::rotate(outer.begin(), outer.begin() + random() % outer.size(), outer.end());
  if (random() % 2) std::reverse(outer.begin(), outer.end());
  polygon.contours.push_back(outer);
  return polygon;
}

struct Pick : testing::Test, Stage3d {
  Pick() : Stage3d(256, 256) {
    ctx.newFrame();
    ctx.pickMode = true;
    ctx.pickId1 = 7;
    ctx.pickAperture = {99.5, 104.5, 99.5, 104.5, 0, VekDevice::kMaxDepth};
  }

  // Whether `test` leaves a record.
  template <class Test>
  bool records(Test test) {
    ctx.clearPickHits();
    const bool result = test();
    // Under the depth test the answer depends on pixels that pass it, so the records alone decide;
    // the returned value is compared only without it.
    if (!ctx.zBufferMode) {
      EXPECT_EQ(result, ctx.pickHitCount > 0);
    }
    return ctx.pickHitCount > 0;
  }
  bool picksPolyline(const Contour& points, bool closed = false) {
    const Veki_point_list list = listOf(points);
    return records([&] { return pipeline.pickPolyline(&list, closed); });
  }
  bool picksMarker(const Contour& points) {
    const Veki_point_list list = listOf(points);
    return records([&] { return pipeline.pickMarker(&list); });
  }
  bool picksPolygon(const std::vector<Contour>& contours) {
    std::vector<Veki_point_list> lists;
    for (const Contour& contour : contours) lists.push_back(listOf(contour));
    return records([&] { return pipeline.pickPolygon(side, lists.size(), lists.data()); });
  }

  void aimAt(double x, double y, double leastSize = 0.3) {
    ctx.pickAperture = {x, x + u(leastSize, 9), y, y + u(leastSize, 9), 0, VekDevice::kMaxDepth};
  }
  float u(double low, double high) { return uniform(random, low, high); }

  // What exact geometry says, unless the case is within a hundredth of a pixel of touching.
  template <class Meets>
  std::optional<bool> verdict(Meets meets) const {
    // At a slope of 5e3 per pixel, the steepest that randomPolygon() gives along one axis, a
    // hundredth of a pixel is 50 in depth.
    constexpr double kMargin = 0.01, kDepthMargin = kMargin * 5e3;
    const bool hit = meets(grown(ctx.pickAperture, -kMargin, -kDepthMargin));
    // The smaller box lies within the larger one, so equal answers hold for the aperture between
    // them too.
    if (hit != meets(grown(ctx.pickAperture, kMargin, kDepthMargin))) return std::nullopt;
    return hit;
  }

  VekSwpCtx3dDef& pipeline = pipelineOf(ctx);
  const Veki_surf_attr_3d* side = &ctx.surfFrontAttrs;
  std::mt19937 random{3};
};

const Contour kSquare{{50, 50, 4e6}, {150, 50, 4e6}, {150, 150, 4e6}, {50, 150, 4e6}};

TEST_F(Pick, MarkersAndSegmentsAgreeWithExactGeometry) {
  int hits = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    aimAt(u(100, 110), u(100, 110));
    ctx.pickAperture.zmin = u(3e6, 5e6);
    ctx.pickAperture.zmax = u(5e6, 7e6);
    const Vek_pt_f3h p{u(90, 125), u(90, 125), u(1e6, 9e6)}, q{u(90, 125), u(90, 125), u(1e6, 9e6)};
    if (const auto hit = verdict([&](auto box) { return segmentMeets(box, exact(p), exact(q)); })) {
      ASSERT_EQ(picksPolyline({p, q}), *hit) << trial;
      hits += *hit;
    }
    if (const auto hit = verdict([&](auto box) { return segmentMeets(box, exact(p), exact(p)); })) {
      ASSERT_EQ(picksMarker({{}, p}), *hit) << trial;
      ASSERT_EQ(picksPolyline({p}), *hit) << trial;
    }
  }
  EXPECT_GT(hits, 1000);
}

TEST_F(Pick, PolygonsWithHolesAndNotchesAgreeWithExactGeometry) {
  int hits = 0;
  for (int trial = 0; trial < 40000; ++trial) {
    const PlanarPolygon polygon =
        randomPolygon(random, trial % 2 ? Shape::Spiral : Shape::StarWithHole);
    aimAt(u(40, 210), u(40, 210));
    if (trial % 3 == 0) {  // a slab of depths that cuts the plane inside the aperture
      Vek_bounds_d3d& box = ctx.pickAperture;
      box.zmin = polygon.depthAt(box.xmin, box.ymin) + u(-2e4, 1e4);
      box.zmax = box.zmin + u(2e3, 3e4);
    }
    const auto hit = verdict([&](auto box) { return polygon.meets(box); });
    if (!hit) continue;
    hits += *hit;
    ASSERT_EQ(picksPolygon(polygon.contours), *hit) << trial;
  }
  EXPECT_GT(hits, 2000);
}

TEST_F(Pick, OnlyAClosedOutlineHasItsLastEdge) {
  // The two given edges pass to the right of the aperture; only the edge from the last point back
  // to the first, at x = 102, runs through it.
  const Contour hook{{102, 50, 0}, {200, 100, 0}, {102, 150, 0}};
  EXPECT_FALSE(picksPolyline(hook));
  EXPECT_TRUE(picksPolyline(hook, true));
  EXPECT_FALSE(picksPolyline({}, true));
}

// The aperture lies well inside the square, so no edge is near and a hit can come only from the
// interior.
TEST_F(Pick, InteriorCountsUnlessItIsInvisibleOrOffTheViewport) {
  ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
  EXPECT_TRUE(picksPolygon({kSquare}));
  ctx.pickVisibleOnly = true;
  EXPECT_FALSE(picksPolygon({kSquare}));
  ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
  EXPECT_TRUE(picksPolygon({kSquare}));
  ctx.setDcViewport({0, 90, 0, 255});
  EXPECT_FALSE(picksPolygon({kSquare}));
}

TEST_F(Pick, PointsThatAreNotFiniteHitNothing) {
  const Vek_pt_f3h lost{NAN, NAN, NAN};
  EXPECT_FALSE(picksMarker({lost}));
  EXPECT_FALSE(picksPolyline({lost, {0, 102, 0}, {INFINITY, 102, 0}}));
  EXPECT_FALSE(picksPolygon({{kSquare[0], kSquare[1], kSquare[2], lost}}));
}

TEST_F(Pick, StripsAndStarsAreHitByTheirOwnTriangles) {
  // Only the triangle of points 0, 2 and 3 covers the aperture.
  const Contour points{{60, 120, 0}, {160, 200, 0}, {160, 120, 0}, {110, 20, 0}};
  // A star shares its first point, a strip goes on from the last two. Points 0, 2 and 3 thus form
  // a star triangle in the first order; with points 0 and 1 exchanged they form a strip triangle,
  // and the star has 1, 2 and 3 instead.
  const Contour shuffled{points[1], points[0], points[2], points[3]};
  const Veki_point_list fan = listOf(points), zigzag = listOf(shuffled);
  EXPECT_TRUE(pipeline.pickTristar(side, &fan));
  EXPECT_FALSE(pipeline.pickTristrip(side, &fan));
  EXPECT_TRUE(pipeline.pickTristrip(side, &zigzag));
  EXPECT_FALSE(pipeline.pickTristar(side, &zigzag));
}

TEST_F(Pick, UnderTheDepthTestOnlyThePartInTheApertureIsSentAgain) {
  ctx.zBufferMode = true;
  PieceRecorder lines(table().li2MultiPolyline);
  PieceRecorder polygons(table().li2GeneralPolygon);
  EXPECT_FALSE(picksPolyline({{0, 102, 0}, {204, 102, 2040}}));
  ASSERT_THAT(lines.sizes(), testing::ElementsAre(2));
  // Depth rises by 10 per pixel along the line, so the cut at x = 99.5 has depth 995.
  EXPECT_NEAR(lines.pieces[0].points[0].z, 995, 0.01);
  EXPECT_NEAR(lines.pieces[0].points[1].x, 104.5, 0.001);

  ctx.line.width = 9;
  EXPECT_FALSE(picksPolygon({kSquare}));
  ASSERT_THAT(polygons.sizes(), testing::ElementsAre(4));
  for (const Vek_pt_f3d& p : polygons.pieces[0].points) EXPECT_EQ(std::abs(p.x - 102), 2.5);
  EXPECT_EQ(ctx.curStroke.width, 9);
}

TEST_F(Pick, DepthTestedPicksAgreeOnAClearBufferAndMissBehindAnOccluder) {
  ctx.zBufferMode = true;
  ctx.depthCueMode = true;  // what is sent again has no colours to cue
  for (const bool occluded : {false, true}) {
    // Depth 1000 lies in front of all that is drawn here, whose depths are in the millions.
    for (int y = 0; occluded && y < 256; ++y) std::fill_n(&raster.depth(0, y), 256, 1000);
    const StateCheck state(ctx);
    int hits = 0;
    for (int trial = 0; trial < 1500; ++trial) {
      SCOPED_TRACE(trial);
      const PlanarPolygon polygon = randomPolygon(random, Shape::StarWithHole);
      const Vek_pt_f3h p = polygon.contours[0][0], q = polygon.contours[1][0];
      // An aperture of 3 or more spans at least three pixel centres each way, where one of 0.3
      // could span none; the offsets put it around or beside p.
      aimAt(u(-12, 6) + p.x, u(-12, 6) + p.y, 3);
      const auto check = [&](bool picked, auto meets) {
        if (const auto hit = verdict(meets)) {
          // Counts what geometry calls a hit, also behind the occluder, so that the lower bound
          // below shows that there was something to miss.
          hits += *hit;
          EXPECT_EQ(picked, *hit && !occluded);
        }
      };
      check(picksMarker({p}), [&](auto box) { return segmentMeets(box, exact(p), exact(p)); });
      check(picksPolyline({p, q}), [&](auto box) { return segmentMeets(box, exact(p), exact(q)); });
      aimAt(u(40, 210), u(40, 210), 3);
      check(picksPolygon(polygon.contours), [&](auto box) { return polygon.meets(box); });
    }
    EXPECT_GT(hits, 500);
  }
}

// The part in the aperture is scan-converted anew, and must not be hidden by its own first image.
TEST(DepthTestedPick, WhatHasBeenDrawnIsHitUnlessItLiesBehindItself) {
  Stage3d stage(1920, 32);
  VekContext3d& ctx = stage.ctx;
  useDeviceCoordinates(ctx);
  ctx.zBufferMode = true;
  std::mt19937 random(5);
  for (int trial = 0; trial < 200; ++trial) {
    const bool isLine = trial % 2;
    const float left = uniform(random, 1, 9), slope = uniform(random, -3000, 3000);
    const auto draw = [&](float depth) {
      const auto at = [&](float x, float y) { return Vek_pt_f3d{x, y, depth + slope * x}; };
      const std::vector points{at(left, 16), at(1910, 16), at(1910, 30), at(left, 30)};
      isLine ? ctx.polyline(vek::pointList(std::span(points).first(2)))
             : ctx.polygon(vek::pointList(points));
    };
    // The first image goes to a cleared raster with picking off; the second drawing, with picking
    // on, is then tested against its depths.
    ctx.pickMode = false;
    stage.raster.clear();
    draw(8e6f);

    ctx.pickMode = true;
    const double x = uniform(random, 20, 1890), y = isLine ? 14.5 : 20.5;
    ctx.pickAperture = {x, x + 3, y, y + 3, 0, VekDevice::kMaxDepth};
    // At the same depth the pick must hit. Moved behind, it must miss: by 100 for a polygon, and
    // for a line by one pixel's slope more, 3100 at slope 3000.
    for (const float behind : {0.0f, 100.0f + isLine * std::abs(slope)}) {
      ctx.clearPickHits();
      draw(8e6f + behind);
      EXPECT_EQ(ctx.pickHitCount, behind == 0) << "trial " << trial << ", behind by " << behind;
    }
  }
}

TEST_F(Pick, WithoutMemoryThereIsNoHitAndNothingChanges) {
  const Veki_point_list square = listOf(kSquare);
  const StateCheck state(ctx);
  bool hit = false;
  // The records are not cleared between runs, so a run that fails but leaves one shows as a
  // mismatch.
  const size_t failures = failEachAllocation([&] { hit = pipeline.pickPolygon(side, 1, &square); },
                                             [&] { EXPECT_EQ(hit, ctx.pickHitCount > 0); });
  EXPECT_GT(failures, 0u);
  EXPECT_TRUE(hit);
}

}  // namespace
