// Where fills, lines, markers and picks meet the sides of the viewport.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/CountingRaster.h"
#include "tests/support/Dice.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Gcache.h"
#include "vek/Matrix.h"

using testing::Each;
namespace promise = vek::polygon_flag;

namespace {

using Drawing = std::function<void(VekContext2d&)>;

constexpr Vek_bounds_i2d kWholeRaster{0, 63, 0, 47};
constexpr Vek_bounds_i2d kSmallViewport{10, 39, 5, 29};
// Viewports one pixel wide, one pixel high, and of one pixel.
constexpr Vek_bounds_i2d kNarrowViewports[] = {{20, 20, 3, 40}, {5, 50, 20, 20}, {39, 39, 29, 29}};
constexpr double kPi = 3.14159265358979;

std::string described(const Vek_bounds_i2d& area) {
  return "x " + std::to_string(area.xmin) + " to " + std::to_string(area.xmax) + ", y " +
         std::to_string(area.ymin) + " to " + std::to_string(area.ymax);
}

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
  static const Vek_pt_i2h wholeWithW[] = {
      {-20, -20, 2}, {148, -20, 2}, {148, 116, 2}, {-20, 116, 2}};
  static const Vek_pt_f2d distant[] = {{-1e9f, -1e9f}, {1e9f, -2e9f}, {3e9f, 1e9f}, {-1e6f, 2e6f}};
  static const Vek_pt_i2d wholeDistant[] = {
      {-2000000000, -5}, {30, -2000000000}, {2000000000, 40}, {20, 2000000000}};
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
      {"integer polygon with w",
       [](VekContext2d& ctx) { ctx.polygon(vek::pointList(wholeWithW)); }},
      {"distant polygon", [](VekContext2d& ctx) { ctx.polygon(vek::pointList(distant)); }},
      {"distant integer polygon",
       [](VekContext2d& ctx) { ctx.polygon(vek::pointList(wholeDistant)); }},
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
  std::vector<Vek_bounds_i2d> viewports{kWholeRaster, kSmallViewport};
  viewports.insert(viewports.end(), std::begin(kNarrowViewports), std::end(kNarrowViewports));
  for (const auto& [name, draw] : coveringShapes()) {
    for (const Vek_bounds_i2d viewport : viewports) {
      test::Stage2d stage(64, 48);
      stage.ctx.setDcViewport(viewport);
      const test::CountingRaster counts(stage.ctx);
      draw(stage.ctx);
      EXPECT_EQ(notOnce(counts, viewport), 0) << name << " in " << described(viewport);
      EXPECT_EQ(counts.outside(viewport), 0) << name << " in " << described(viewport);
    }
  }
}

// Turned, stretched and mirrored views, on every road that fills.
TEST(ViewportEdges2d, AFillThatCoversTheViewportUnderATurnedViewLightsEachOfItsPixelsOnce) {
  static const Vek_pt_f2d square[] = {{-300, -300}, {400, -300}, {400, 300}, {-300, 300}};
  static const Vek_pt_i2h withW[] = {
      {-600, -600, 2}, {800, -600, 2}, {800, 600, 2}, {-600, 600, 2}};
  static const Vek_pt_f2d triangle[] = {{-500, -500}, {2000, 30}, {30, 2000}};
  static const Vek_rect_2d<float> rectangle[] = {{-1e4f, -1e4f, 1, 1e4f, 1e4f}};
  static const Vek_circle_2d<float> circle[] = {{{32, 24}, 0, 500}};
  const std::pair<std::string, Drawing> shapes[] = {
      {"polygon", [](VekContext2d& ctx) { ctx.polygon(vek::pointList(square)); }},
      {"polygon with w", [](VekContext2d& ctx) { ctx.polygon(vek::pointList(withW)); }},
      {"triangle",
       [](VekContext2d& ctx) {
         ctx.multiSimplePolygon(promise::kTriangles, {{vek::pointList(triangle)}});
       }},
      {"rectangle", [](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(rectangle)); }},
      {"circle", [](VekContext2d& ctx) { ctx.multiCircle(vek::shapeList(circle)); }},
  };
  const vek::Matrix aboutTheMiddle = vek::translate(-32, -24), back = vek::translate(32, 24);
  const vek::Matrix views[] = {aboutTheMiddle * vek::rotateZ(0.3) * vek::scale(1.3, 0.9) * back,
                               aboutTheMiddle * vek::rotateZ(-2.1) * vek::scale(0.5, -0.4) * back};
  for (const auto& [name, draw] : shapes) {
    for (const vek::Matrix& view : views) {
      for (const Vek_bounds_i2d viewport : {kWholeRaster, kSmallViewport, kNarrowViewports[0]}) {
        test::Stage2d stage(64, 48);
        stage.ctx.setDcViewport(viewport);
        stage.ctx.setModelTransform(view);
        const test::CountingRaster counts(stage.ctx);
        draw(stage.ctx);
        const std::string where =
            name + " view " + std::to_string(&view - views) + " in " + described(viewport);
        EXPECT_EQ(notOnce(counts, viewport), 0) << where;
        EXPECT_EQ(counts.outside(viewport), 0) << where;
      }
    }
  }
}

// A band whose side lies near the last pixel centre, on it, between it and the outer side of its
// pixel, or beyond, lights what a larger raster lights there, and nothing beyond the viewport.
TEST(ViewportEdges2d, ASideNearTheLastColumnOrRowEndsAsItWouldFartherIn) {
  const float fromLast[] = {-0.5f, 0, 0.2f, 0.5f, 0.99f, 1, 1.01f, 1.5f, 7};
  const auto band = [](VekContext2d& ctx, int road, float near, float far, bool alongX) {
    const auto at = [alongX](float across, float along) {
      return alongX ? Vek_pt_f2d{across, along} : Vek_pt_f2d{along, across};
    };
    const Vek_pt_f2d corners[] = {at(near, 10), at(far, 10), at(far, 20), at(near, 20)};
    const Vek_rect_2d<float> rectangle[] = {
        {corners[0].x, corners[0].y, 0, corners[2].x, corners[2].y}};
    if (road == 0) ctx.polygon(vek::pointList(corners));
    if (road == 1) {
      ctx.multiSimplePolygon(promise::kQuadrilaterals | promise::kConvex,
                             {{vek::pointList(corners)}});
    }
    if (road == 2) ctx.multiRectangle(vek::shapeList(rectangle));
  };
  for (const bool alongX : {true, false}) {
    const float last = alongX ? 63 : 47;
    for (const float nearOffset : {-30.0f, 0.0f, 0.5f, 1.0f}) {
      for (const float farOffset : fromLast) {
        if (farOffset <= nearOffset) continue;
        for (int road = 0; road < 3; ++road) {
          test::Stage2d stage(64, 48), larger(96, 72);
          const test::CountingRaster counts(stage.ctx);
          for (test::Stage2d* each : {&stage, &larger})
            band(each->ctx, road, last + nearOffset, last + farOffset, alongX);
          std::ostringstream where;
          where << (alongX ? "columns " : "rows ") << nearOffset << " to " << farOffset
                << " from the last, road " << road;
          EXPECT_EQ(counts.outside(kWholeRaster), 0) << where.str();
          for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
              ASSERT_EQ(counts.at(x, y), larger.pixel(x, y) != 0 ? 1 : 0)
                  << where.str() << " at " << x << ", " << y;
            }
          }
        }
      }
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

// Thin wedges about a point near or beyond the last column and row: their shared sides cross the
// edge pixels' centres and outer sides at every slope, the nearly level and upright ones too.
TEST(ViewportEdges2d, WedgesAboutAPointNearTheCornerMeetWithoutGapOrOverlap) {
  constexpr int kWedges = 180;
  for (const Vek_pt_f2d centre :
       {Vek_pt_f2d{63.5f, 10}, Vek_pt_f2d{64, 47.5f}, Vek_pt_f2d{64.5f, 47}, Vek_pt_f2d{70, 48},
        Vek_pt_f2d{1e5f, 60}}) {
    const double reach = 2.0 * centre.x + 5000;
    const auto rim = [&](int i) {
      const double angle = 2 * kPi * i / kWedges;
      return Vek_pt_f2d{static_cast<float>(centre.x + reach * std::cos(angle)),
                        static_cast<float>(centre.y + reach * std::sin(angle))};
    };
    std::vector<std::array<Vek_pt_f2d, 3>> wedges;
    for (int i = 0; i < kWedges; ++i) wedges.push_back({centre, rim(i), rim(i + 1)});
    for (const uint32_t flags : {0u, promise::kTriangles}) {
      for (const Vek_bounds_i2d viewport : {kWholeRaster, kSmallViewport}) {
        test::Stage2d stage(64, 48);
        stage.ctx.setDcViewport(viewport);
        const test::CountingRaster counts(stage.ctx);
        stage.ctx.multiSimplePolygon(flags, listsOf(wedges));
        std::ostringstream where;
        where << "about " << centre.x << ", " << centre.y << " flags " << flags << " in "
              << described(viewport);
        EXPECT_EQ(notOnce(counts, viewport), 0) << where.str();
        EXPECT_EQ(counts.outside(viewport), 0) << where.str();
      }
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

// A filled polygon with edges, cached whole or as its triangles, shows what it draws itself: the
// interior to the last column and row, the edges stopping at their pixels.
TEST(ViewportEdges2d, ACachedFilledAndEdgedPolygonDrawsAsThePolygonDoes) {
  const Vek_pt_i2d corners[] = {{8, 8}, {90, 12}, {40, 24}, {80, 70}, {5, 40}};
  for (const bool decomposed : {false, true}) {
    test::Stage2d direct(64, 48), replayed(64, 48);
    for (test::Stage2d* stage : {&direct, &replayed}) {
      stage->ctx.surfEdgeFlag = true;
      stage->ctx.surfEdgeColor = test::kGreen;
      stage->ctx.surfFrontAttr.color = test::kRed;
    }
    Vek_pt_list contour = vek::pointList(corners);
    direct.ctx.polygon(contour);
    VekGcache cache(replayed.system);
    cache.setDoPolygonDecomp(decomposed);
    cache.cachePolygon(&replayed.ctx, Vek_facet_type::None, nullptr, nullptr, 1, &contour);
    const test::StateCheck state(replayed.ctx);
    replayed.ctx.displayGcache(cache);
    EXPECT_EQ(replayed.picture(), direct.picture()) << "decomposed " << decomposed;
    EXPECT_EQ(direct.pixel(63, 14), vek::packPixel(test::kRed));
    EXPECT_EQ(direct.pixel(40, 47), vek::packPixel(test::kRed));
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

// Markers off the pixel grid, on both sides of the origin and up to a pixel past the last
// column and row: each lights the pixel its anchor rounds down to when that pixel is in the
// view, so the view shows what a larger raster shifted by whole pixels shows there, and a
// viewport of the same place sends nothing beyond it.
TEST(ViewportEdges2d, MarkersNearTheSidesShowWhatTheirPanShows) {
  constexpr int kSize = 100, kPan = 256;
  constexpr Vek_bounds_i2d kPanned{kPan, kPan + kSize - 1, kPan, kPan + kSize - 1};
  test::Dice dice(17);
  for (const bool withW : {false, true}) {
    std::vector<Vek_pt_f2d> points, panned;
    std::vector<Vek_pt_f2h> pointsW, pannedW;
    for (int i = 0; i < 600; ++i) {
      const auto near = [&] { return float(dice(-3, kSize + 2)) + float(dice(0, 7)) / 8; };
      points.push_back({near(), near()});
      panned.push_back({points.back().x + kPan, points.back().y + kPan});
      pointsW.push_back({2 * points.back().x, 2 * points.back().y, 2});
      pannedW.push_back({2 * panned.back().x, 2 * panned.back().y, 2});
    }
    test::Stage2d small(kSize, kSize), large(kSize + 2 * kPan, kSize + 2 * kPan),
        framed(kSize + 2 * kPan, kSize + 2 * kPan);
    framed.ctx.setDcViewport(kPanned);
    const test::CountingRaster counts(framed.ctx);
    if (withW) {
      small.ctx.multiMarker(vek::pointList(pointsW));
      large.ctx.multiMarker(vek::pointList(pannedW));
      framed.ctx.multiMarker(vek::pointList(pannedW));
    } else {
      small.ctx.multiMarker(vek::pointList(points));
      large.ctx.multiMarker(vek::pointList(panned));
      framed.ctx.multiMarker(vek::pointList(panned));
    }
    std::vector<bool> expected(kSize * kSize);
    for (const Vek_pt_f2d& p : points) {
      const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
      if (x >= 0 && x < kSize && y >= 0 && y < kSize) expected[y * kSize + x] = true;
    }
    const test::Stage2d blank(kSize, kSize);
    int differ = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint32_t pixel = small.pixel(x, y);
        differ += (pixel != blank.pixel(x, y)) != expected[y * kSize + x];
        differ += pixel != large.pixel(x + kPan, y + kPan);
        differ += pixel != framed.pixel(x + kPan, y + kPan);
      }
    }
    EXPECT_EQ(differ, 0) << "with w " << withW;
    EXPECT_EQ(counts.outside(kPanned), 0) << "with w " << withW;
  }
}

}  // namespace
