// Where fills, lines, markers and picks meet the sides of the viewport.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "tests/support/CountingRaster.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"

using testing::Each;
namespace promise = vek::polygon_flag;

namespace {

using Drawing = std::function<void(VekContext2d&)>;

constexpr Vek_bounds_i2d kWholeRaster{0, 63, 0, 47};
constexpr Vek_bounds_i2d kSmallViewport{10, 39, 5, 29};
constexpr double kPi = 3.14159265358979;

// Pixels of the area that were not drawn exactly once.
int64_t notOnce(const test::CountingRaster& counts, const Vek_bounds_i2d& area) {
  return std::ranges::count_if(counts.within(area), [](int count) { return count != 1; });
}

template <class Polygons>
std::vector<Vek_pt_list> listsOf(const Polygons& polygons) {
  std::vector<Vek_pt_list> lists;
  for (const auto& polygon : polygons) lists.push_back(vek::pointList(polygon));
  return lists;
}

// Shapes that reach beyond every side of either viewport, on every road that fills.
std::vector<std::pair<std::string, Drawing>> coveringShapes() {
  static const Vek_pt_i2d square[] = {{-10, -10}, {74, -10}, {74, 58}, {-10, 58}};
  static const Vek_pt_f2d realSquare[] = {
      {-9.5f, -9.7f}, {73.2f, -9.1f}, {73.6f, 57.3f}, {-9.3f, 57.8f}};
  static const Vek_pt_f2h withW[] = {{-20, -20, 2}, {148, -20, 2}, {148, 116, 2}, {-20, 116, 2}};
  // Their shared side meets the centre of the last column at a whole row, (63, 8).
  static const std::array<Vek_pt_f2d, 3> halves[] = {{{{-10, -10}, {80, -5}, {-5, 60}}},
                                                     {{{80, -5}, {75, 65}, {-5, 60}}}};
  static const std::array<Vek_pt_i2d, 4> quads[] = {{{{-10, -10}, {30, -10}, {33, 60}, {-10, 60}}},
                                                    {{{30, -10}, {80, -10}, {80, 60}, {33, 60}}}};
  static std::vector<Vek_pt_f2d> hexagon;
  if (hexagon.empty()) {
    for (int i = 0; i < 6; ++i)
      hexagon.push_back({static_cast<float>(32 + 80 * std::cos(i * kPi / 3)),
                         static_cast<float>(24 + 80 * std::sin(i * kPi / 3))});
  }
  static const Vek_rect_2d<int32_t> rectangle[] = {{-5, -7, 1, 70, 50}};
  static const Vek_rect_2d<float> realRectangle[] = {{70.5f, 50.5f, 1, -5.5f, -7.5f}};
  static const Vek_circle_2d<float> circle[] = {{{32, 24}, 0, 60}};
  // A pie from a corner far to the left, and a chord that cuts off a cap far to the right.
  static const Vek_arc_2d<float> pie[] = {{{-20, 24}, 0, 300, -1, 1}};
  static const Vek_arc_2d<float> chord[] = {{{32, 24}, 0, 200, 0.2f, 2 * kPi - 0.2f}};

  const auto arcs = [](Vek_arc_fill_style style, const auto& arc) {
    return [style, &arc](VekContext2d& ctx) {
      ctx.arcFillStyle = style;
      ctx.multiArc(vek::shapeList(arc));
    };
  };
  return {
      {"integer polygon", [](VekContext2d& ctx) { ctx.polygon(vek::pointList(square)); }},
      {"float polygon", [](VekContext2d& ctx) { ctx.polygon(vek::pointList(realSquare)); }},
      {"polygon with w", [](VekContext2d& ctx) { ctx.polygon(vek::pointList(withW)); }},
      {"triangles",
       [](VekContext2d& ctx) { ctx.multiSimplePolygon(promise::kTriangles, listsOf(halves)); }},
      {"quadrilaterals",
       [](VekContext2d& ctx) {
         ctx.multiSimplePolygon(promise::kQuadrilaterals | promise::kConvex, listsOf(quads));
       }},
      {"convex polygon",
       [](VekContext2d& ctx) {
         ctx.multiSimplePolygon(promise::kConvex, {{vek::pointList(hexagon)}});
       }},
      {"simple polygons", [](VekContext2d& ctx) { ctx.multiSimplePolygon(0, listsOf(quads)); }},
      {"rectangle", [](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(rectangle)); }},
      {"float rectangle",
       [](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(realRectangle)); }},
      {"circle", [](VekContext2d& ctx) { ctx.multiCircle(vek::shapeList(circle)); }},
      {"ellipse",
       [](VekContext2d& ctx) {
         ctx.setModelTransform(vek::translate(-32, -24) * vek::scale(1.8f, 0.6f) *
                               vek::translate(32, 24));
         ctx.multiCircle(vek::shapeList(circle));
       }},
      {"pie", arcs(Vek_arc_fill_style::Pie, pie)},
      {"chord", arcs(Vek_arc_fill_style::Chord, chord)},
  };
}

TEST(ViewportEdges2d, AFillThatCoversTheViewportLightsEachOfItsPixelsOnce) {
  for (const auto& [name, draw] : coveringShapes()) {
    for (const Vek_bounds_i2d viewport : {kWholeRaster, kSmallViewport}) {
      test::Stage2d stage(64, 48);
      stage.ctx.setDcViewport(viewport);
      const test::CountingRaster counts(stage.ctx);
      draw(stage.ctx);
      EXPECT_EQ(notOnce(counts, viewport), 0) << name << " in x " << viewport.xmax;
      EXPECT_EQ(counts.outside(viewport), 0) << name << " in x " << viewport.xmax;
    }
  }
}

// Diamonds and boxes on whole coordinates cross the centres of the edge pixels, and their outer
// sides, at whole coordinates too; so what a viewport shows of them is exactly what the whole
// raster shows there, the last column and row included.
TEST(ViewportEdges2d, AClippedFillIsExactlyTheCropOfTheWholeOne) {
  std::minstd_rand random(5);
  const auto below = [&](int n) { return static_cast<int32_t>(random() % n); };
  for (const uint32_t flags : {0u, promise::kConvex}) {
    test::Stage2d whole(64, 48), cropped(64, 48);
    cropped.ctx.setDcViewport(kSmallViewport);
    for (int i = 0; i < 300; ++i) {
      const int32_t x = below(64), y = below(48), r = 1 + below(12), h = 1 + below(12);
      const std::array<Vek_pt_i2d, 4> diamond{{{x - r, y}, {x, y - r}, {x + r, y}, {x, y + r}}};
      const std::array<Vek_pt_i2d, 4> box{{{x, y}, {x + r, y}, {x + r, y + h}, {x, y + h}}};
      for (test::Stage2d* stage : {&whole, &cropped}) {
        stage->ctx.surfFrontAttr.color = vek::unpackPixel(static_cast<uint32_t>(i * 2654435761u));
        stage->ctx.multiSimplePolygon(flags, {{vek::pointList(i % 2 ? diamond : box)}});
      }
    }
    for (int32_t y = kSmallViewport.ymin; y <= kSmallViewport.ymax; ++y) {
      for (int32_t x = kSmallViewport.xmin; x <= kSmallViewport.xmax; ++x)
        ASSERT_EQ(cropped.pixel(x, y), whole.pixel(x, y)) << x << ", " << y << " flags " << flags;
    }
  }
}

// A jittered mesh that reaches beyond every side: its triangles share edges that cross the sides
// at all sorts of slopes.
TEST(ViewportEdges2d, NeighbouringFillsMeetWithoutGapOrOverlapAcrossTheSides) {
  std::minstd_rand random(11);
  Vek_pt_f2d grid[9][9];
  for (int i = 0; i < 81; ++i) {
    const auto jittered = [&](int k, float step) {
      return static_cast<float>(k) * step - 20 + static_cast<float>(random() % 60) / 10 - 3;
    };
    grid[i / 9][i % 9] = {jittered(i % 9, 13), jittered(i / 9, 11)};
  }
  std::vector<std::array<Vek_pt_f2d, 3>> mesh;
  for (int i = 0; i < 64; ++i) {
    const int y = i / 8, x = i % 8;
    mesh.push_back({grid[y][x], grid[y][x + 1], grid[y + 1][x]});
    mesh.push_back({grid[y + 1][x + 1], grid[y][x + 1], grid[y + 1][x]});
  }
  const Drawing roads[] = {
      [&](VekContext2d& ctx) { ctx.multiSimplePolygon(promise::kTriangles, listsOf(mesh)); },
      [&](VekContext2d& ctx) { ctx.multiSimplePolygon(0, listsOf(mesh)); }};
  for (const Drawing& draw : roads) {
    for (const Vek_bounds_i2d viewport : {kWholeRaster, kSmallViewport}) {
      test::Stage2d stage(64, 48);
      stage.ctx.setDcViewport(viewport);
      const test::CountingRaster counts(stage.ctx);
      draw(stage.ctx);
      EXPECT_EQ(notOnce(counts, viewport), 0) << &draw - roads << " in x " << viewport.xmax;
      EXPECT_EQ(counts.outside(viewport), 0) << &draw - roads << " in x " << viewport.xmax;
    }
  }
}

// Tiles that meet halfway across the last column and row: a tile that lies beyond the edge pixels'
// centres still has its share of them.
TEST(ViewportEdges2d, TilesThatMeetWithinTheLastColumnAndRowLeaveNoGap) {
  std::vector<Vek_rect_2d<float>> tiles;
  for (const float x : {50.0f, 63.5f}) {
    for (const float y : {30.0f, 47.5f}) tiles.push_back({x, y, 0, x + 13.5f, y + 17.5f});
  }
  std::vector<std::array<Vek_pt_f2d, 4>> corners;
  for (const auto& [x1, y1, flag, x2, y2] : tiles)
    corners.push_back({{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}});
  const Drawing roads[] = {[&](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(tiles)); },
                           [&](VekContext2d& ctx) { ctx.multiSimplePolygon(0, listsOf(corners)); }};
  for (const Drawing& draw : roads) {
    test::Stage2d stage(64, 48);
    const test::CountingRaster counts(stage.ctx);
    draw(stage.ctx);
    EXPECT_EQ(notOnce(counts, {50, 63, 30, 47}), 0) << &draw - roads;
    EXPECT_EQ(counts.outside({50, 63, 30, 47}), 0) << &draw - roads;
  }
}

// A band that runs out through the right side: its interior reaches the last column; its outline
// and edges, which are lines, stop on that column's pixels as a clipped line does, and draw
// nothing along the side.
TEST(ViewportEdges2d, OutlinesAndEdgesOfAClippedFillStopAtTheLastColumn) {
  const Vek_pt_f2d band[] = {{20, 10.5f}, {90, 10.5f}, {90, 20.5f}, {20, 20.5f}};
  for (const vek::InteriorStyle style : {vek::InteriorStyle::Solid, vek::InteriorStyle::Hollow}) {
    for (const uint32_t flags : {0u, promise::kQuadrilaterals | promise::kConvex}) {
      test::Stage2d stage(64, 48);
      stage.ctx.surfFrontAttr.interiorStyle = style;
      stage.ctx.surfEdgeFlag = true;
      const test::CountingRaster counts(stage.ctx);
      const test::StateCheck state(stage.ctx);
      stage.ctx.multiSimplePolygon(flags, {{vek::pointList(band)}});
      const bool solid = style == vek::InteriorStyle::Solid;
      EXPECT_EQ(counts.outside(kWholeRaster), 0);
      for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          const bool filled = solid && x >= 20 && y >= 10 && y < 20;
          const bool onLine = x >= 20 && (y == 10 || y == 20 || (x == 20 && y > 10 && y < 20));
          ASSERT_EQ(counts.at(x, y) > 0, filled || onLine)
              << x << ", " << y << " style " << int(style) << " flags " << flags;
        }
      }
      EXPECT_THAT(counts.within({63, 63, 11, 19}), Each(solid ? 1 : 0));
      EXPECT_EQ(counts.at(63, 20), solid ? 1 : 2);
    }
  }
}

// Neither the point at the centre of the last pixel nor a line along the last column moves, and
// a pick just beyond the viewport finds nothing.
TEST(ViewportEdges2d, PointsLinesAndPicksKeepToTheEdgePixels) {
  const Vek_pt_i2d corner[] = {{39, 29}}, column[] = {{39, -5}, {39, 50}};
  const Vek_pt_f2d row[] = {{-5, 28.4f}, {70, 28.4f}};
  test::Stage2d stage(64, 48);
  stage.ctx.setDcViewport(kSmallViewport);
  const test::CountingRaster counts(stage.ctx);
  stage.ctx.multiMarker(vek::pointList(corner));
  stage.ctx.polyline(vek::pointList(column));
  stage.ctx.line.width = 3;
  stage.ctx.polyline(vek::pointList(row));
  EXPECT_EQ(counts.outside(kSmallViewport), 0);
  EXPECT_EQ(counts.at(39, 29), 3);
  EXPECT_THAT(counts.within({39, 39, 5, 26}), Each(1));
  EXPECT_THAT(counts.within({10, 38, 27, 29}), Each(1));

  const Vek_pt_i2d square[] = {{-10, -10}, {74, -10}, {74, 58}, {-10, 58}};
  for (const double x : {39.0, 40.5}) {
    stage.ctx.pickMode = true;
    stage.ctx.pickHitCount = 0;
    stage.ctx.pickAperture = {x, x + 1, 10, 11};
    stage.ctx.polygon(vek::pointList(square));
    EXPECT_EQ(stage.ctx.pickHitCount, x < 40 ? 1u : 0u) << x;
  }
}

}  // namespace
