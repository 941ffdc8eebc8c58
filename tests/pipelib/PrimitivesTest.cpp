/*
 * Draws 2D polygons, markers, text, images, pixels and recorded caches on small test stages and
 * compares either whole pictures or what reaches a chosen entry of the pipeline's operation table.
 * Where two calls should mean the same thing, pictureOf and its relatives draw both on fresh
 * stages and the pixel vectors must be equal. Where the path matters, a test::Replaced or
 * test::Watched object stands on a table entry for its own scope and notes the calls that arrive
 * there. Contexts are set up before a StateCheck is made, so that it covers only the drawing that
 * follows. Runs in which allocations fail, pick mode and replay through VekGcache are put to the
 * same checks.
 */
#include <gmock/gmock.h>

#include <random>
#include <string>

#include "common/Scopes.h"
#include "tests/support/CountingRaster.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Gcache.h"

using testing::Each;
using testing::ElementsAre;
namespace promise = vek::polygon_flag;

namespace {

using Drawing = std::function<void(VekContext2d&)>;

// Runs one drawing on a stage of its own, so nothing carries over between two pictures that are
// compared. The viewport leaves a margin on every side, which makes shapes near the border take
// the clipping path. The expectation of a lit pixel keeps two blank pictures from passing as
// equal.
std::vector<uint32_t> pictureOf(const Drawing& draw) {
  test::Stage2d stage;
  stage.ctx.setDcViewport({4, 59, 4, 59});
  const test::StateCheck state(stage.ctx);
  draw(stage.ctx);
  EXPECT_THAT(stage.picture(), testing::Contains(testing::Ne(0u)));
  return stage.picture();
}

// Makes one list for each contour in the same order, an empty contour included, so that an index
// into the lists is an index into the contours. The callers here keep the contours alive until the
// drawing is over, and a new caller should do the same.
template <class Contours>
std::vector<Vek_pt_list> listsOf(const Contours& contours) {
  std::vector<Vek_pt_list> lists;
  for (const auto& contour : contours) lists.push_back(vek::pointList(contour));
  return lists;
}

// Draws the same 1200 shapes along different roads and expects equal pictures. Positions run from
// -10 to 69.9 in steps of a tenth, so under the viewport of pictureOf some shapes lie inside, some
// cross a side and some are wholly outside. At 500 triangles to a batch, as the next test expects,
// 1200 of them also take more than one batch.
TEST(SimplePolygons2d, EveryRoadDrawsTheSamePixelsInTheSameColours) {
  std::minstd_rand random(3);
  std::vector<Vek_rect_2d<float>> rectangles;
  std::vector<std::array<Vek_pt_f2d, 4>> quads;
  std::vector<std::array<Vek_pt_f2d, 3>> triangles;
  std::vector<Vek_color_normal_facet> facets;
  for (int i = 0; i < 1200; ++i) {
    const float x = static_cast<float>(random() % 800) / 10 - 10,
                y = static_cast<float>(random() % 800) / 10 - 10;
    rectangles.push_back({x, y, 1, x + 3, y + 4});
    // The same four corners as the rectangle above, written out as a contour, so that
    // multiRectangle can be compared with multiSimplePolygon.
    quads.push_back({{{x, y}, {x + 3, y}, {x + 3, y + 4}, {x, y + 4}}});
    triangles.push_back({{{x, y}, {x + 5, y + 1}, {x + 1, y + 6}}});
    facets.push_back({vek::unpackPixel(static_cast<uint32_t>(random())), {}});
  }
  // Under exclusive-or, a polygon that is lost or drawn twice shows even where others cover it.
  const auto by = [&](uint32_t flags, const auto& polygons, Vek_facet_list colors) {
    // The AttrScope lives only inside this drawing and so ends before the StateCheck in pictureOf
    // does.
    return pictureOf([&](VekContext2d& ctx) {
      ctx.rasterOp = vek::raster_op::kXor;
      const swp::AttrScope source(&ctx, vekSurfFrontColorSelectorAttr, vek::ColorSource::Facet);
      // Here ~0u is not a set of promises but this helper's own mark for drawing the rectangles;
      // the polygons and colours passed with it are then ignored.
      flags == ~0u ? ctx.multiRectangle(vek::shapeList(rectangles))
                   : ctx.multiSimplePolygon(flags, listsOf(polygons), colors);
    });
  };
  const Vek_facet_list colors = vek::facetList(facets);
  // Flags of 0 make no promise and send the polygons through the general road, which serves as the
  // measure for the batched ones.
  EXPECT_EQ(by(promise::kTriangles, triangles, colors), by(0, triangles, colors));
  EXPECT_EQ(by(promise::kConvex, triangles, colors), by(0, triangles, colors));
  EXPECT_EQ(by(promise::kConvex | promise::kQuadrilaterals, quads, colors),
            by(promise::kQuadrilaterals, quads, colors));
  // The rectangles carry no colours of their own, so the quads are drawn without a facet list too,
  // although the colour selector still asks for facets on both sides.
  EXPECT_EQ(by(~0u, quads, {}), by(0, quads, {}));
}

// Records how many polygons each call of LI-2 receives instead of drawing them. The expected
// numbers fit a batch of 2000 points and at most 500 polygons: 40 corners give 2000 / 40 = 50,
// hence 50 and 10 for 60 polygons, while triangles stop at 500. A polygon of 2001 corners is still
// passed on, alone in its batch.
TEST(SimplePolygons2d, TheLargestPolygonDecidesTheBatch) {
  test::Stage2d stage;
  std::vector<uint32_t> batches;
  const test::Replaced record(stage.table().li2MultiSimplePolygon, [&](VekPrimData* data, int) {
    batches.push_back(data->getCurrentLevelData()->numPtLists);
  });
  const auto batchesOf = [&](uint32_t flags, size_t count, size_t corners) {
    // Corners are value-initialised and all coincide; only their number matters, as LI-2 is
    // replaced and nothing is filled.
    const std::vector polygons(count, std::vector<Vek_pt_i2d>(corners));
    // The recorder outlives each call, so the list is emptied first or the counts of earlier calls
    // would be returned as well.
    batches.clear();
    stage.ctx.multiSimplePolygon(flags, listsOf(polygons));
    return batches;
  };
  EXPECT_THAT(batchesOf(promise::kTriangles, 1200, 3), ElementsAre(500, 500, 200));
  EXPECT_THAT(batchesOf(promise::kConvex, 60, 40), ElementsAre(50, 10));
  EXPECT_THAT(batchesOf(promise::kConvex, 2, 2001), ElementsAre(1, 1));
  EXPECT_THAT(batchesOf(promise::kConvex, 3, 0), ElementsAre());
  EXPECT_THAT(batchesOf(promise::kTriangles, 0, 3), ElementsAre());

  // A list too short to have a side is dropped unread, like one that is outside.
  const std::vector<std::vector<Vek_pt_i2d>> mixed{{{1, 1}, {9, 1}, {1, 9}}, {{1, 1}}, {}, {}};
  std::vector<Vek_pt_list> lists = listsOf(mixed);
  // The lists are now a triangle, a single point, an empty list and the same triangle again. The
  // two short ones end the run between the triangles, so two batches of one are expected and not
  // one batch of two.
  lists.back() = lists.front();
  batches.clear();
  stage.ctx.multiSimplePolygon(promise::kConvex, lists);
  EXPECT_THAT(batches, ElementsAre(1, 1));

  // An empty list of rectangles returns before it reaches even the LI-1 entry for simple polygons,
  // to which rectangles are otherwise handed.
  const test::Watched rectangles(stage.table().li1MultiSimplePolygon);
  stage.ctx.multiRectangle(vek::shapeList(std::span<const Vek_rect_2d<int32_t>>()));
  EXPECT_EQ(rectangles.calls, 0u);
}

// The polygons reach LI-2 in their own order: runs of those inside, one that crosses alone, and
// none of one that is outside.
TEST(SimplePolygons2d, ARunEndsAtAPolygonThatCrossesOrIsOutside) {
  // Polygons 0 to 9 form the first run, 10 crosses, 11 to 14 form the second, 15 is outside and 16
  // to 19 form the last, which the log shows as 10, c, 4, 4. The outside polygon leaves no entry
  // of its own but still splits the run around it.
  test::Stage2d stage;
  std::string log;
  const test::Replaced runs(stage.table().li2MultiSimplePolygon, [&](VekPrimData* data, int) {
    log += std::to_string(data->getCurrentLevelData()->numPtLists) + " ";
  });
  const test::Replaced clipped(stage.table().li2GeneralPolygon, [&](auto...) { log += "c "; });
  std::vector<std::array<Vek_pt_i2d, 4>> polygons(20, {{{5, 5}, {9, 5}, {9, 9}, {5, 9}}});
  // Corner 1 is among the first three, so the polygon crosses the right side under kTriangles too,
  // where only those three count.
  polygons[10][1].x = 70;
  for (Vek_pt_i2d& corner : polygons[15]) corner.x -= 20;
  for (const uint32_t flags :
       {promise::kTriangles, promise::kQuadrilaterals | promise::kConvex, promise::kConvex}) {
    log.clear();
    stage.ctx.multiSimplePolygon(flags, listsOf(polygons));
    EXPECT_EQ(log, "10 c 4 4 ") << flags;
  }
}

// A triangle is the first three points of its list, whatever the list's count; and on the road
// of one polygon at a time, a facet list of an unknown type draws nothing.
TEST(SimplePolygons2d, TakeTheCallersPromisesAtTheirWord) {
  // The first three corners cover the half of the square where x is greater than y. So pixel 30,
  // 15 is lit, while 15, 35, which lies in the square but on the other side of its diagonal, stays
  // dark.
  const Vek_pt_i2d square[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  const std::vector<Vek_pt_list> one{vek::pointList(square)};
  test::Stage2d stage;
  stage.ctx.multiSimplePolygon(promise::kTriangles, one);
  EXPECT_NE(stage.pixel(30, 15), 0u);
  EXPECT_EQ(stage.pixel(15, 35), 0u);

  const Vek_color colors[] = {test::kRed};
  Vek_facet_list unknown = vek::facetList(colors);
  // A type that the test takes as unknown is forced onto an otherwise valid list, so the type
  // alone can be what stops the drawing. The result is compared with a stage on which nothing was
  // drawn.
  unknown.facetType = static_cast<Vek_facet_type>(4);
  test::Stage2d other;
  other.ctx.multiSimplePolygon(promise::kQuadrilaterals, one, unknown);
  EXPECT_EQ(other.picture(), test::Stage2d().picture());
}

// Checks that triangles sharing edges neither leave gaps nor draw a pixel twice. Grid point k lies
// between 9k + 4 and 9k + 6.9 on each axis, so the outermost points stay below 7 and at or above
// 76. The square from 8 to 74 is therefore inside the mesh whatever the random offsets are, and
// every pixel there must be hit exactly once.
TEST(SimplePolygons2d, AMeshCoversEveryPixelOnce) {
  std::minstd_rand random(5);
  Vek_pt_f2d grid[9][9];
  for (int i = 0; i < 81; ++i) {
    const auto jittered = [&](int k) {
      return static_cast<float>(9 * k - 6) + static_cast<float>(random() % 30) / 10;
    };
    grid[i / 9][i % 9] = {jittered(i % 9) + 10, jittered(i / 9) + 10};
  }
  std::vector<std::array<Vek_pt_f2d, 3>> mesh;
  for (int i = 0; i < 64; ++i) {
    const int y = i / 8, x = i % 8;
    mesh.push_back({grid[y][x], grid[y][x + 1], grid[y + 1][x]});
    // This half of the cell runs the other way round from the first, so the two triangles share
    // their diagonal in the same direction and the count covers both windings.
    mesh.push_back({grid[y + 1][x + 1], grid[y][x + 1], grid[y + 1][x]});
  }
  test::Stage2d stage(90, 90);
  const test::CountingRaster counts(stage.ctx);
  stage.ctx.multiSimplePolygon(promise::kTriangles, listsOf(mesh));
  EXPECT_THAT(counts.within({8, 74, 8, 74}), Each(1));
}

// The clipper's own storage is warm, and LI-2 is cut off: what fails here is the operations' own.
TEST(Polygons2d, OneThatFindsNoRoomIsReportedAndDropped) {
  std::vector<Vek_pt_f2d> round;
  for (float i = 0; i < 60; ++i)
    round.push_back({20 + 25 * std::cos(i / 10), 30 + 25 * std::sin(i / 10)});
  const Vek_pt_list twice[] = {vek::pointList(round), vek::pointList(round)};
  const Vek_rect_2d<int32_t> rectangle[] = {{-5, 0, 1, 20, 20}};
  const std::pair<std::string, Drawing> cases[] = {
      {"Swp2dLi1Pgon", [&](VekContext2d& ctx) { ctx.polygon(twice); }},
      {"Swp2dLi1Msp", [&](VekContext2d& ctx) { ctx.multiSimplePolygon(promise::kConvex, twice); }},
      {"Swp2dLi1Mrect", [&](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(rectangle)); }}};
  for (const auto& [file, draw] : cases) {
    test::Stage2d stage;
    test::Replaced polygons(stage.table().li2GeneralPolygon);
    for (int warmUp = 0; warmUp < 2; ++warmUp) draw(stage.ctx);
    // The drawing is a structured binding, which not every compiler lets a lambda capture under
    // its own name, so it is captured as a reference with a new one.
    const size_t failures = test::failEachAllocation([&, &work = draw] { work(stage.ctx); }, [] {});
    EXPECT_GT(failures, 0u) << file;
    // The factor 3 stands for two warm-ups and one run that finds all its memory; the failing runs
    // add nothing. The polygon call passes both contours as one polygon, while multiSimplePolygon
    // hands over two, which gives 6 calls instead of 3.
    EXPECT_EQ(polygons.calls, 3u * (file == "Swp2dLi1Msp" ? 2 : 1)) << file;
    EXPECT_EQ(stage.system.reports.size(), failures) << file;
    for (const VekErrorReport& report : stage.system.reports)
      EXPECT_EQ(report.file + " " + report.code, file + " di-1");
  }
}

// The last argument of an LI-1 operation picks the table in which the next operation is looked up:
// 0 leaves the alternative table untouched and 1 calls its entry once. The alternative table's
// span and vector entries must stay unused even then, which shows that the steps after the
// hand-over go back to the usual table.
TEST(Primitives2d, TheSelectorChoosesTheTableOfTheNextHandOverOnly) {
  test::Stage2d stage;
  VekSwpCtx2d& pipeline = stage.ctx.pipeline();
  VekOpTable2d& other = stage.ctx.dpCtx->opTableAlt;
  const auto callsOf = [&](auto& entry, auto draw) {
    const test::Watched calls(entry);
    const test::Watched spans(other.li3MultiSpan);
    const test::Watched vectors(other.li3Vector);
    draw(0);
    EXPECT_EQ(calls.calls, 0u);
    draw(1);
    EXPECT_EQ(calls.calls, 1u) << "entry " << entry.kNumber;
    EXPECT_EQ(spans.calls + vectors.calls, 0u);
  };
  const Vek_pt_i2d corners[] = {{5, 5}, {30, 5}, {5, 30}};
  Vek_pt_list list = vek::pointList(corners);
  const Vek_rect_2d<int32_t> rectangle[] = {{5, 5, 1, 20, 20}};
  Vek_rect_list rectangles = vek::shapeList(rectangle);
  char text[] = "A";
  Vek_pt_f2d place{20, 20};
  callsOf(other.li2MultiPolyline, [&](int s) { pipeline.li1MultiPolyline(nullptr, 1, &list, s); });
  callsOf(other.li2MultiDot, [&](int s) { pipeline.li1MultiMarker(&list, s); });
  callsOf(other.li2GeneralPolygon,
          [&](int s) { pipeline.li1MultiSimplePolygon(0, nullptr, nullptr, 1, &list, s); });
  callsOf(other.li2MultiSimplePolygon, [&](int s) {
    pipeline.li1MultiSimplePolygon(promise::kConvex, nullptr, nullptr, 1, &list, s);
  });
  // Rectangles and annotation text do not go straight to LI-2 but to another LI-1 operation, so
  // for these two the selector shows at the LI-1 entries for simple polygons and polylines.
  callsOf(other.li1MultiSimplePolygon, [&](int s) { pipeline.li1MultiRectangle(&rectangles, s); });
  callsOf(other.li1MultiPolyline,
          [&](int s) { pipeline.li1AnnotationText(text, &place, &place, s); });
}

// A marker lands on the pixel its position rounds down to, and is kept when that pixel is in the
// view: at 10.7 it lights the last column, at 11.1 nothing.
TEST(Markers2d, APositionIsClippedByThePixelItRoundsDownTo) {
  test::Stage2d stage;
  stage.ctx.setDcViewport({0, 10, 0, 10});
  stage.ctx.setModelTransform(vek::translate(0.7, 0));
  // An integer and a float position of 10 both become 10.7 under the translation and must be
  // treated alike; the third, 10.4, becomes 11.1.
  stage.ctx.multiMarker(vek::pointList(std::array{Vek_pt_i2d{10, 1}}));
  stage.ctx.multiMarker(vek::pointList(std::array{Vek_pt_f2d{10, 2}}));
  stage.ctx.multiMarker(vek::pointList(std::array{Vek_pt_f2d{10.4f, 3}}));
  EXPECT_NE(stage.pixel(10, 1), 0u);
  EXPECT_NE(stage.pixel(10, 2), 0u);
  // Checked as well as column 11, so that a marker moved back onto the last visible column would
  // be noticed and not only one drawn outside.
  EXPECT_EQ(stage.pixel(10, 3), 0u);
  EXPECT_EQ(stage.pixel(11, 3), 0u);
}

// A point with both w and a flag, defined here to exercise that combination. Its kType starts from
// the one of Vek_pt_i2h and adds the flag, and the float bit when T is a floating type, so kType
// and the order of the members must be kept in step.
template <class T>
struct FlaggedWithW {
  static constexpr Vek_pt_type kType = Vek_pt_i2h::kType.with(Vek_pt_type::kFlag)
                                           .with(Vek_pt_type::kFloat, std::is_floating_point_v<T>);
  T x, y, w;
  uint32_t flag = 1;
};

// Draws the same five positions through each point type and expects the pictures made from plain
// integer points. The transform maps x to 2x + 1, so 40 becomes 81 and -5 becomes -9: the shapes
// cross the viewport on the right and on the left, and clipping must treat every point type alike
// too.
TEST(Primitives2d, EveryKindOfPointDrawsAlike) {
  const auto drawnAs = [](auto make) {
    std::vector<decltype(make(0, 0))> points;
    for (const auto& [x, y] : {Vek_pt_i2d{3, 4}, {20, 6}, {40, 19}, {14, 25}, {-5, 14}})
      points.push_back(make(x, y));
    std::vector<std::vector<uint32_t>> pictures;
    // The full list and its first two points, so that polygons without an area are covered as
    // well.
    for (const Vek_pt_list& list :
         {vek::pointList(points), vek::pointList(std::span(points.data(), 2))}) {
      const Drawing drawings[] = {[&](VekContext2d& ctx) { ctx.polyline(list); },
                                  [&](VekContext2d& ctx) { ctx.multiMarker(list); },
                                  [&](VekContext2d& ctx) { ctx.polygon(list); },
                                  [&](VekContext2d& ctx) {
                                    ctx.multiSimplePolygon(promise::kConvex, {&list, 1});
                                  }};
      for (const Drawing& draw : drawings) {
        pictures.push_back(pictureOf([&](VekContext2d& ctx) {
          ctx.setModelTransform(vek::scale(2, 2) * vek::translate(1, 3));
          const swp::AttrScope edges(&ctx, vekSurfEdgeFlagAttr, true);
          draw(ctx);
        }));
      }
    }
    return pictures;
  };
  const auto expected = drawnAs([](int x, int y) { return Vek_pt_i2d{x, y}; });
  // A position is x / w, y / w. The w values used here, 4, 0.125 and 2, are powers of two, so
  // scaling and dividing are exact in float and the pictures can be compared pixel by pixel.
  EXPECT_EQ(drawnAs([](int x, int y) { return Vek_pt_i2h{4 * x, 4 * y, 4}; }), expected);
  EXPECT_EQ(drawnAs([](int x, int y) { return Vek_pt_flag_i2d{x, y, 1}; }), expected);
  EXPECT_EQ(drawnAs([](float x, float y) { return Vek_pt_f2d{x, y}; }), expected);
  EXPECT_EQ(drawnAs([](float x, float y) { return Vek_pt_f2h{x / 8, y / 8, 0.125f}; }), expected);
  EXPECT_EQ(drawnAs([](float x, float y) { return Vek_pt_flag_f2d{x, y, 1}; }), expected);
  EXPECT_EQ(drawnAs([](float x, float y) {
              return FlaggedWithW<float>{2 * x, 2 * y, 2};
            }),
            expected);
  EXPECT_EQ(drawnAs([](int x, int y) { return FlaggedWithW<int32_t>{2 * x, 2 * y, 2}; }), expected);
}

// Each point lands within a pixel of its image under the model transform, worked out here in
// double precision: rotated, sheared and mirrored too, and from points with and without w.
TEST(Primitives2d, LandWhereTheModelTransformPutsThem) {
  std::minstd_rand random(11);
  const auto between = [&](double low, double high) {
    return std::uniform_real_distribution(low, high)(random);
  };
  for (int round = 0; round < 40; ++round) {
    vek::Matrix shear;
    // With row vectors this element adds a share of y to x: a value of 0.5 moves a point at y = 10
    // by 5 along x.
    shear[1][0] = between(-0.5, 0.5);
    const vek::Matrix model = vek::rotateZ(between(0, 7)) * shear *
                              vek::scale(round % 2 ? -1.2 : 0.8, between(0.5, 1.2)) *
                              vek::rotateZ(between(0, 7)) * vek::translate(32, 32);
    std::vector<Vek_pt_f2d> points(3 + round % 6);
    for (Vek_pt_f2d& point : points)
      point = {static_cast<float>(between(-15, 15)), static_cast<float>(between(-15, 15))};
    std::vector<Vek_pt_f2h> homogeneous;
    for (const Vek_pt_f2d& point : points) homogeneous.push_back({4 * point.x, 4 * point.y, 4});

    test::Stage2d stage;
    stage.ctx.setModelTransform(model);
    std::vector<Vek_pt_i2d> landed;
    // Reads the first list only, which is enough because every drawing below consists of a single
    // list.
    const auto record = [&](VekPrimData* data, int) {
      const Veki_point_list& list = *data->getCurrentLevelData()->ptLists;
      for (uint32_t i = 0; i < list.numPts; ++i) landed.push_back(list.point<Vek_pt_i2d>(i));
    };
    const test::Replaced lines(stage.table().li2MultiPolyline, record);
    const test::Replaced dots(stage.table().li2MultiDot, record);
    const test::Replaced polygons(stage.table().li2GeneralPolygon, record);
    const Drawing drawings[] = {
        [&](VekContext2d& ctx) { ctx.polyline(vek::pointList(points)); },
        [&](VekContext2d& ctx) { ctx.multiMarker(vek::pointList(points)); },
        [&](VekContext2d& ctx) { ctx.polygon(vek::pointList(points)); },
        [&](VekContext2d& ctx) { ctx.polygon(vek::pointList(homogeneous)); },
        [&](VekContext2d& ctx) { ctx.multiMarker(vek::pointList(homogeneous)); }};
    for (const Drawing& draw : drawings) {
      landed.clear();
      draw(stage.ctx);
      // The count is checked before the points are compared by index: a point that is clipped away
      // or added would shift the rest. The small range about the origin and the move to 32, 32 put
      // the points around the middle of the stage.
      ASSERT_EQ(landed.size(), points.size()) << round << ", drawing " << &draw - drawings;
      for (size_t i = 0; i < points.size(); ++i) {
        const vek::Row image = vek::Row{points[i].x, points[i].y, 0, 1} * model;
        // Dropping the fraction can cost almost a whole pixel; the extra hundredth leaves room for
        // float rounding.
        EXPECT_LT(std::abs(landed[i].x - image[0]), 1.01) << round << ", point " << i;
        EXPECT_LT(std::abs(landed[i].y - image[1]), 1.01) << round << ", point " << i;
      }
    }
  }
}

// Gives each of 2500 markers, one per pixel of a 50 by 50 grid, its own index as colour, so a
// marker that is lost, moved or given its neighbour's colour shows at once. Column 49 lies beyond
// the viewport's last column, 48, and must stay dark.
TEST(Markers2d, EachVisibleOneHasItsOwnColourAndNoneIsCutFromOutside) {
  std::vector<Vek_pt_color_f2d> markers;
  for (uint32_t i = 0; i < 2500; ++i)
    markers.push_back(
        {static_cast<float>(i % 50), static_cast<float>(i / 50), Vek_color::ofIndex(i)});
  test::Stage2d stage(64, 64, vek::PipeColorType::Index);
  stage.ctx.setDcViewport({0, 48, 0, 63});
  stage.ctx.markerColorSelector = vek::StrokeColor::Vertex;
  stage.ctx.multiMarker(vek::pointList(markers));
  for (int32_t i = 0; i < 2500; ++i)
    ASSERT_EQ(stage.pixel(i % 50, i / 50), i % 50 == 49 ? 0u : static_cast<uint32_t>(i));

  stage.ctx.newFrame();
  stage.ctx.markerType = vek_marker_plus;
  const test::CountingRaster counts(stage.ctx);
  // Two plus signs in row 20, at columns 48 and 49. The first keeps its 9 vertical pixels and
  // columns 44 to 48 of its horizontal arm, which gives 9 + 5. The second would reach back into
  // view with its left arm, but its position is outside and so it adds nothing.
  stage.ctx.multiMarker(vek::pointList(std::span(&markers[20 * 50 + 48], 2)));
  EXPECT_EQ(counts.total(), 9 + 5);
  EXPECT_EQ(stage.pixel(44, 20), 20u * 50 + 48);
}

// A square glyph of size 9.9 has its corners 4.95, truncated to 4, from the pixel of its position,
// whose own fraction is dropped first: its outline is the 32 pixels of a 9 by 9 square.
TEST(Markers2d, AGlyphIsScaledAndTruncatedBeforeItIsPlaced) {
  for (const Vek_pt_f2d at : {Vek_pt_f2d{20, 30}, Vek_pt_f2d{20.7f, 30.7f}}) {
    test::Stage2d stage;
    stage.ctx.markerType = vek_marker_square;
    stage.ctx.markerScale = 9.9f;
    const test::CountingRaster counts(stage.ctx);
    stage.ctx.multiMarker(vek::pointList(std::array{at}));
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // About 20, 30 the outline runs from 20 - 4 = 16 to 24 and from 26 to 34. Only whether a
        // pixel was hit is compared, since a corner belongs to two sides and may count twice.
        const bool onOutline = ((x == 16 || x == 24) && y >= 26 && y <= 34) ||
                               ((y == 26 || y == 34) && x >= 16 && x <= 24);
        ASSERT_EQ(counts.at(x, y) > 0, onOutline) << x << ", " << y;
      }
    }
  }
}

// All the shapes pass through or near 30, 30. The aperture from 29 to 31 must hit each of them
// once, and the one from 40 to 42 must miss. Most shapes start at x = -20, so picking has to work
// on clipped primitives too. Pick mode must draw no pixel, and the number of flushes must equal
// the number of hits.
TEST(Picking2d, AnApertureOnAPrimitiveHitsAndOneClearOfItMisses) {
  const Vek_pt_f2d shape[] = {{-20, 30}, {30, 30}, {30, 50}};
  const Vek_pt_list list = vek::pointList(shape);
  const Vek_rect_2d<int32_t> rectangle[] = {{-20, 30, 0, 30, 50}};
  const Drawing drawings[] = {
      [&](VekContext2d& ctx) { ctx.polyline(list); },
      [&](VekContext2d& ctx) { ctx.multiMarker(list); },
      [&](VekContext2d& ctx) { ctx.markerType = vek_marker_plus, ctx.multiMarker(list); },
      [&](VekContext2d& ctx) { ctx.polygon(list); },
      [&](VekContext2d& ctx) {
        ctx.multiSimplePolygon(promise::kTriangles, {&list, 1});
      },
      [&](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(rectangle)); },
      [&](VekContext2d& ctx) {
        ctx.strokeTextLayout.height = 21, ctx.strokeText("I", {26, 51});
      }};
  for (const Drawing& draw : drawings) {
    for (const double x : {29.0, 40.0}) {
      test::Stage2d stage;
      stage.ctx.pickMode = true;
      stage.ctx.pickAperture = {x, x + 2, 29, 31};
      const test::Watched flushes(stage.table().li1PickBufferFlush);
      const test::CountingRaster counts(stage.ctx);
      const test::StateCheck state(stage.ctx);
      draw(stage.ctx);
      EXPECT_EQ(stage.ctx.pickHitCount, x == 29 ? 1u : 0u) << &draw - drawings;
      EXPECT_EQ(flushes.calls, stage.ctx.pickHitCount);
      EXPECT_EQ(counts.total(), 0);
    }
  }
}

// Under one aperture, each simple polygon, rectangle and arc records a hit of its own; a
// polyline, a marker list and a circle list stop at their first.
TEST(Picking2d, PolygonsHitOneByOneAndLinesOnce) {
  const Vek_pt_i2d triangle[] = {{10, 10}, {40, 10}, {10, 40}};
  const std::vector<Vek_pt_list> twice(2, vek::pointList(triangle));
  const Vek_rect_2d<int32_t> rectangles[] = {{10, 10, 1, 30, 30}, {12, 12, 1, 30, 30}};
  // These arcs run from 0 to 0 and still record their hits as pies; their common centre lies
  // inside the aperture.
  const Vek_arc_2d<int32_t> arcs[] = {{{15, 15}, 1, 8, 0, 0}, {{15, 15}, 1, 8, 0, 0}};
  const Vek_circle_2d<int32_t> circles[] = {{{15, 15}, 1, 8}, {{15, 15}, 1, 8}};
  const Vek_pt_i2d line[] = {{0, 14}, {30, 14}}, dots[] = {{15, 14}, {15, 14}};
  const std::vector<Vek_pt_list> lines(2, vek::pointList(line));
  const std::pair<uint32_t, Drawing> cases[] = {
      {2, [&](VekContext2d& ctx) { ctx.multiSimplePolygon(promise::kTriangles, twice); }},
      {2, [&](VekContext2d& ctx) { ctx.multiRectangle(vek::shapeList(rectangles)); }},
      {2, [&](VekContext2d& ctx) { ctx.multiArc(vek::shapeList(arcs)); }},
      {1, [&](VekContext2d& ctx) { ctx.multiCircle(vek::shapeList(circles)); }},
      {1, [&](VekContext2d& ctx) { ctx.multiPolyline(lines); }},
      {1, [&](VekContext2d& ctx) { ctx.multiMarker(vek::pointList(dots)); }}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    test::Stage2d stage;
    stage.ctx.pickMode = true;
    stage.ctx.pickAperture = {14, 16, 13, 15};
    stage.ctx.arcFillStyle = Vek_arc_fill_style::Pie;
    const test::Watched flushes(stage.table().li1PickBufferFlush);
    cases[i].second(stage.ctx);
    EXPECT_EQ(flushes.calls, cases[i].first) << "case " << i;
  }
}

// The transform maps the anchor 1, -10 to 10, 50. The offset 4.5, -9.5 is added after it and
// unscaled, which puts the text at 14.5, 40.5, where the stroke text is drawn, and ends the leader
// line at pixel 14, 40. The list variant must skip its entry with a null string and read as the
// same text.
TEST(AnnotationText2d, IsStrokeTextAtItsOffsetWhateverTheModelTransform) {
  const Vek_stext_list::Entry words[] = {{.string = "A"}, {nullptr, "unset"}, {.string = "b"}};
  const Vek_stext_list list{3, words};
  const auto expected = pictureOf([](VekContext2d& ctx) {
    ctx.strokeTextLayout.height = 21;
    ctx.strokeText("Ab", {14.5f, 40.5f});
    ctx.polyline(vek::pointList(std::array<Vek_pt_i2d, 2>{{{10, 50}, {14, 40}}}));
  });
  for (const bool asList : {false, true}) {
    EXPECT_EQ(expected, pictureOf([&](VekContext2d& ctx) {
                ctx.setModelTransform(vek::scale(10, -5));
                ctx.textAttrWords.height = 21;
                ctx.annotTextStyle = vek::AnnotationStyle::Leader;
                // The text argument is an untyped pointer, and this flag decides whether it is
                // read as a list or as characters, so the two must be set together.
                ctx.stextFlags = asList ? vek::text_flag::kStringList : 0;
                const void* text = asList ? static_cast<const void*>(&list) : "Ab";
                ctx.annotationText(text, {1, -10}, {4.5f, -9.5f});
                ctx.annotationText(text, {0.1f, -10}, {30, 0});  // its anchor is outside
                // With an up vector of zero the annotation must add nothing, although its anchor
                // at 30, 15 is in view.
                ctx.textAttrWords.up = {0, 0};
                ctx.annotationText(text, {3, -3}, {9, 9});
              }));
  }
}

// Unlike the polygon operations above, text that runs out of memory leaves no report. The
// StateCheck is verified after the failures, so a drawing abandoned halfway must still put the
// context back.
TEST(Text2d, ThatFindsNoRoomIsDroppedWithoutAReport) {
  test::Stage2d stage;
  stage.ctx.strokeTextLayout.height = stage.ctx.textAttrWords.height = 20;
  stage.ctx.annotTextStyle = vek::AnnotationStyle::Leader;
  const test::StateCheck state(stage.ctx);
  const auto work = [&] {
    stage.ctx.strokeText("Ab", {10, 40});
    stage.ctx.annotationText("Ab", {10, 20}, {5, 5});
  };
  EXPECT_GT(test::failEachAllocation(work, [&] { state.verify(); }), 2u);
  EXPECT_THAT(stage.system.reports, testing::IsEmpty());
}

// The anchor lies left of the window: only a left side that clips drops the annotation, leader
// line and all.
TEST(AnnotationText2d, IsDroppedByASideOfTheWindowThatClipsOnly) {
  for (const bool leftClips : {true, false}) {
    test::Stage2d stage;
    stage.ctx.textAttrWords.height = 15;
    stage.ctx.annotTextStyle = vek::AnnotationStyle::Leader;
    stage.ctx.viewClipPlanes =
        leftClips ? vek::clip_plane::kAll : vek::clip_plane::kAll & ~vek::clip_plane::kXmin;
    const test::CountingRaster counts(stage.ctx);
    // The offset moves the text to x = 9, well inside the window, so the anchor at -3 alone
    // decides whether anything is drawn.
    stage.ctx.annotationText("A", {-3, 30}, {12, 0});
    EXPECT_EQ(counts.total() == 0, leftClips);
  }
}

// Copies a source of 4 by 2 pixels, numbered 1 to 4 in the first row and 5 to 8 in the second,
// into a single row whose clip rectangle covers columns 1 to 6. The numbers in the result tell
// which source pixel landed where.
TEST(Image2d, IsAnExactCopyCutToTheRasterAndTheClipRectangle) {
  VekRaster source(4, 2, vek::PipeColorType::Index);
  // Fills both rows in one pass, which relies on the second row following directly after the
  // first.
  std::iota(source.pixels.row(0), source.pixels.row(2), 1u);
  struct Case {
    float x;
    std::optional<Vek_bounds_i2d> part;
    std::vector<uint32_t> row;
  } cases[] = {
      {1.9f, {}, {0, 1, 2, 3, 4, 0, 0, 0}},           {5, {}, {0, 0, 0, 0, 0, 1, 2, 0}},
      {1, {{-3, 1, 1, 9}}, {0, 5, 6, 0, 0, 0, 0, 0}}, {1, {{4, 9, 0, 1}}, std::vector<uint32_t>(8)},
      {0.5f, {}, std::vector<uint32_t>(8)},           {NAN, {}, std::vector<uint32_t>(8)}};
  for (Case& c : cases) {
    test::Stage2d stage(8, 1, vek::PipeColorType::Index);
    stage.ctx.setDcViewport({1, 6, 0, 0});
    test::StateCheck state(stage.ctx);
    if (c.part) state.keep(std::span(&*c.part, 1), "the source rectangle");
    // Looks at the moment of the write: the write mode must be Replace, and the part passed on
    // must already be cut so that its far corner lies within the source.
    const test::Watched mode(stage.table().li3WritePixRect,
                             [&](const Vek_bounds_i2d* part, auto...) {
                               EXPECT_EQ(stage.ctx.imageWriteMode, vek::ImageWriteMode::Replace);
                               EXPECT_TRUE(source.pixels.contains(part->xmax, part->ymax));
                             });
    stage.ctx.image({c.x, 0}, source, c.part ? &*c.part : nullptr);
    EXPECT_EQ(stage.picture(), c.row) << &c - cases;
  }
}

// A row of three colours starts at column 2 of 4, so 7 and 8 are kept and 9 falls off the end. Of
// the two single pixels the one at -1 is dropped together with its colour 7, and the one at 0
// still gets the second colour, 8. The same must hold in 2D and 3D.
TEST(Pixels, GoOneByOneInBothDimensions) {
  const auto check = [](auto&& stage) {
    const Vek_color colors[] = {Vek_color::ofIndex(7), Vek_color::ofIndex(8),
                                Vek_color::ofIndex(9)};
    stage.ctx.setPixelRow(2, 0, colors);
    stage.ctx.setMultiPixel(std::array<Vek_pt_i2d, 2>{{{-1, 0}, {0, 0}}}, colors);
    EXPECT_THAT(stage.picture(), ElementsAre(8, 0, 7, 8));
  };
  check(test::Stage2d(4, 1, vek::PipeColorType::Index));
  check(test::Stage3d(4, 1, vek::PipeColorType::Index));
}

// What is drawn directly, and how the same is recorded.
struct Recording {
  Drawing direct;
  std::function<void(VekGcache&, VekContext2d*)> record;
};

// Holds the geometry that the recorded calls share: an L-shaped contour, a square inside it and
// two curves. The lists and facets are built from members declared above them, so the order of
// declaration matters.
class Gcache2d : public testing::Test {
 protected:
  // The sides run along the axes, so the triangles of a decomposition cover the same pixels.
  const std::vector<std::vector<Vek_pt_i2d>> contours{
      {{8, 8}, {50, 8}, {50, 30}, {30, 30}, {30, 50}, {8, 50}},
      {{14, 14}, {24, 14}, {24, 24}, {14, 24}}};
  std::vector<Vek_pt_list> lists = listsOf(contours);
  const std::array<Vek_color, 2> colors{test::kRed, test::kGreen};
  const Vek_facet_list facets = vek::facetList(colors);
  test::CurveRecord circle{test::circleCurve({40, 30}, 25), 2};
  test::CurveRecord dots{{test::uniformBasis(1, 2), {{{10, 10}}, {{20, 20}}}}, 2};

  // Pairs each kind of direct call with the recording that should replay as the same picture. The
  // functions use the fixture's members and must not outlive it. The hole is a local span, so the
  // functions that need it capture it by value.
  std::vector<Recording> recordings() {
    const auto hole = std::span(lists).last(1);
    return {{[=](auto& ctx) { ctx.multiMarker(hole[0]); },
             [=](auto& cache, auto* ctx) { cache.cacheMarkers(ctx, hole[0]); }},
            {[this](auto& ctx) { ctx.multiPolyline(lists); },
             [this](auto& cache, auto* ctx) { cache.cachePolylines(ctx, lists); }},
            {[=](auto& ctx) { ctx.multiPolyline(hole); },
             [=](auto& cache, auto* ctx) { cache.cacheOutlines(ctx, hole, {}, false); }},
            {[=, this](auto& ctx) { ctx.multiSimplePolygon(0, hole, facets); },
             [=, this](auto& cache, auto* ctx) { cache.cacheOutlines(ctx, hole, facets, true); }},
            {[this](auto& ctx) { ctx.multiSimplePolygon(0, lists, facets); },
             [this](auto& cache, auto* ctx) { cache.cacheSimplePolygons(ctx, 0, lists, facets); }},
            {[this](auto& ctx) { ctx.polygon(lists, facets); },
             [this](auto& cache, auto* ctx) {
               // The 2 is the number of contours in the lists and has to change with them.
               cache.cachePolygon(ctx, facets.facetType, facets.facets, nullptr, 2, lists.data());
             }},
            {[](auto& ctx) {
               ctx.strokeText("Text", {20, 40});
             },
             [](auto& cache, auto* ctx) {
               cache.cacheStrokeText(ctx, "Text", {20, 40});
             }},
            {[this](auto& ctx) { ctx.nurbsCurve(circle.curve); },
             [this](auto& cache, auto* ctx) {
               cache.cacheNurbsCurve(ctx, circle.data(), Vek_gcache_nurbs_mode::Compiled);
             }},
            {[this](auto& ctx) { ctx.nurbsCurve(dots.curve); },
             [this](auto& cache, auto* ctx) {
               cache.cacheNurbsCurve(ctx, dots.data(), Vek_gcache_nurbs_mode::Whole);
             }}};
  }

  static void style(VekContext2d& ctx, bool hollow, bool edged) {
    ctx.surfFrontAttr = {
        .colorSelector = vek::ColorSource::Facet,
        .interiorStyle = hollow ? vek::InteriorStyle::Hollow : vek::InteriorStyle::Solid};
    ctx.surfEdgeFlag = edged;
    ctx.strokeTextLayout.height = 20;
    ctx.text.color = test::kBlue;
  }
};

// Runs every recording in eight variants, read from the low three bits of i: hollow, edged and
// decomposed. For example, i = 13 is recording 1 with variant 5, hollow and decomposed but without
// edges.
TEST_F(Gcache2d, AReplayDrawsWhatTheDirectCallDraws) {
  const std::vector<Recording> all = recordings();
  for (size_t i = 0; i < all.size() * 8; ++i) {
    const bool hollow = i & 1, edged = i & 2, decomposed = i & 4;
    const auto drawnBy = [&](const Drawing& draw) {
      test::Stage2d stage;
      style(stage.ctx, hollow, edged);
      const test::StateCheck state(stage.ctx);
      draw(stage.ctx);
      EXPECT_THAT(stage.picture(), testing::Contains(testing::Ne(0u)));
      return stage.picture();
    };
    EXPECT_EQ(drawnBy(all[i / 8].direct), drawnBy([&](VekContext2d& ctx) {
                VekGcache cache(*ctx.sysState);
                cache.setDoPolygonDecomp(decomposed);
                all[i / 8].record(cache, &ctx);
                EXPECT_EQ(ctx.displayGcache(cache), vekGcacheNotTested);
                // The first display checks the result of an untested replay. The new frame then
                // clears the way, so that the picture compared comes from the tested replay alone.
                ctx.newFrame();
                EXPECT_EQ(ctx.displayGcache(cache, /*test=*/true), vekGcachePassed);
              }))
        << "recording " << i / 8 << ", variant " << i % 8;
  }
}

// Takes one cache through the cases that must draw nothing and checks the picture once at the end,
// so a stray pixel from any step fails the test. A cache with nothing recorded reports that it was
// not tested.
TEST_F(Gcache2d, ACacheThatFailsItsTestOrHasNothingDrawsNothing) {
  test::Stage2d stage;
  test::Stage3d other;
  stage.ctx.surfEdgeFlag = true;
  const test::StateCheck state(stage.ctx);
  VekGcache cache(stage.system);
  EXPECT_EQ(stage.ctx.displayGcache(cache, true), vekGcacheNotTested);
  // These points lie on one line, so decomposition finds no area to draw. The recording still
  // counts as valid and passes its test, unlike the empty cache above.
  const Vek_pt_i2d sliver[] = {{5, 5}, {9, 9}, {20, 20}, {30, 30}};
  Vek_pt_list withoutArea = vek::pointList(sliver);
  cache.setDoPolygonDecomp(true);
  cache.cachePolygon(&stage.ctx, Vek_facet_type::None, nullptr, nullptr, 1, &withoutArea);
  EXPECT_EQ(stage.ctx.displayGcache(cache, true), vekGcachePassed);
  // Recorded for the context of another stage, a 3D one, which is why the test against this
  // context fails.
  cache.cachePolylines(&other.ctx, {});
  EXPECT_EQ(stage.ctx.displayGcache(cache, true), vekGcacheFailed);
  cache.cachePolylines(&stage.ctx, lists);
  EXPECT_EQ(stage.ctx.displayGcache(cache, true, /*draw=*/false), vekGcachePassed);
  cache.cacheData->replayOff = true;
  EXPECT_EQ(stage.ctx.displayGcache(cache, true), vekGcacheNotTested);
  EXPECT_THAT(stage.picture(), Each(0u));
}

// Makes allocations fail one by one throughout a long mixed drawing and verifies the context's
// state after the failures. Drawing everything once more must then give the same picture as
// before, which shows that no failure left something behind that changes later drawing.
TEST_F(Gcache2d, RunningOutOfMemoryAnywhereLeavesTheContextUsable) {
  test::Stage2d stage;
  VekContext2d& ctx = stage.ctx;
  ctx.setDcViewport({12, 45, 12, 45});
  style(ctx, false, true);
  ctx.markerType = vek_marker_square;
  // 2100 points are more than the 2000 that a batch appears to hold, so the convex polygon made of
  // them has to be handed over by itself.
  const std::vector<Vek_pt_i2d> many(2100, {20, 20});
  const Vek_rect_2d<int32_t> rectangle[] = {{0, 0, 1, 20, 20}};
  const std::vector<Recording> all = recordings();
  const auto drawAll = [&] {
    // Starts every attempt on a new frame, so pixels from an earlier, half-finished attempt cannot
    // hide what a later one lacks.
    ctx.newFrame();
    for (const Recording& recording : all) recording.direct(ctx);
    ctx.multiMarker(vek::pointList(std::span(many).first(300)));
    ctx.multiSimplePolygon(promise::kConvex, {{vek::pointList(many)}});
    ctx.multiRectangle(vek::shapeList(rectangle));
    ctx.annotationText("A", {20, 20}, {3, 3});
  };
  const test::StateCheck state(ctx);
  EXPECT_GT(test::failEachAllocation(drawAll, [&] { state.verify(); }), 0u);
  const std::vector<uint32_t> afterFailures = stage.picture();
  drawAll();
  EXPECT_EQ(stage.picture(), afterFailures);
  EXPECT_THAT(stage.system.reports,
              testing::Contains(testing::Field(&VekErrorReport::file, "Swp2dLi1Msp")));
}

}  // namespace
