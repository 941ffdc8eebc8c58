/*
 * Feeds polygons and stroke text to a VekGcache and judges the recording by measure, not by
 * comparing triangles. A polygon case turns decomposition on, calls cachePolygon and reads the
 * triangles back from cacheData->decompPlm; Measures then sums their area and the length of their
 * flagged edges. These totals do not depend on where the cuts fall. The last two cases check a
 * recording against a changed context, and the box around recorded text.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <random>

#include "tests/support/Stage.h"
#include "vek/Gcache.h"
#include "vek/Text.h"
#include "vek/Vector.h"

namespace {

using Contour = std::vector<Vek_pt_f3d>;

struct Measures {
  double area = 0, outline = 0;

  // Counts the area with its sign, or without.
  void add(const Vek_pt_list& contour, bool withSign) {
    const auto list = Veki_point_list::of(contour);
    const auto at = [&](uint32_t i) {
      return vek::toDouble(list.point<Vek_pt_f3d>(i % list.numPts));
    };
    double own = 0;
    // Running up to numPts with indices taken modulo numPts closes the contour: with 4 points the
    // last step joins point 3 to point 0. An empty list never enters the loop, so there is no
    // division by zero.
    for (uint32_t i = 1; i <= list.numPts; ++i) {
      own += vek::cross(at(i - 1), at(i)).z / 2;
      // The flag of an edge sits on the point where the edge ends; a list without flags counts its
      // whole outline.
      if (!list.flags || list.flags[i % list.numPts] & vek::vertex_flag::kEdge)
        outline += vek::length(at(i) - at(i - 1));
    }
    area += withSign ? own : std::abs(own);
  }
};

// A star-shaped contour between two radii, on a grid so that vertices fall in line.
Contour blob(std::minstd_rand& random, float x, float y, float inner, float outer, bool clockwise) {
  Contour contour;
  const int corners = 8 + static_cast<int>(random() % 8);
  for (int i = 0; i < corners; ++i) {
    const double angle = (clockwise ? -2 : 2) * std::numbers::pi * i / corners;
    // The radius takes one of four values, for the outermost blob 70, 86.7, 103.3 or 120, before
    // the points are rounded to whole units.
    const double radius = inner + (outer - inner) * static_cast<double>(random() % 4) / 3;
    contour.push_back({x + std::round(static_cast<float>(radius * std::cos(angle))),
                       y + std::round(static_cast<float>(radius * std::sin(angle)))});
  }
  return contour;
}

TEST(Decomposition, KeepsTheAreaAndOutlineOfAPolygonWithHolesAndIslands) {
  test::Stage3d stage;
  VekGcache cache(stage.system);
  cache.setDoPolygonDecomp(true);
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::minstd_rand random(seed);
    // The contours nest without touching and the holes run clockwise, so the signed sum of the
    // areas is the area of the region.
    const Contour contours[] = {
        blob(random, 0, 0, 70, 120, false), blob(random, -30, 0, 14, 26, true),
        blob(random, 30, 0, 14, 26, true), blob(random, 30, 0, 5, 10, false)};
    std::vector<Vek_pt_list> lists;
    Measures given, cut;
    for (const Contour& contour : contours)
      given.add(lists.emplace_back(vek::pointList(contour)), true);
    // Under the even-odd rule the way round that a hole runs does not matter.
    const Contour turned(contours[1].rbegin(), contours[1].rend());
    // The turn comes after the measuring, so the expected area still subtracts this hole.
    if (seed % 2) lists[1] = vek::pointList(turned);

    cache.cachePolygon(&stage.ctx, Vek_facet_type::None, nullptr, nullptr, lists.size(),
                       lists.data());
    // On every third seed the areas keep their sign, so a clockwise triangle would lower the
    // total.
    for (const Vek_pt_list& triangle : cache.cacheData->decompPlm.lists.lists())
      cut.add(triangle, seed % 3 == 0);
    ASSERT_NEAR(cut.area, given.area, 1e-6) << "seed " << seed;
    ASSERT_NEAR(cut.outline, given.outline, 1e-6) << "seed " << seed;
  }
}

// Copies of a contour lie on one another, and each winds round its inside once more: under the
// even-odd rule an even number of them cancels. Hundreds of them cost no more than one.
TEST(Decomposition, CountsEachCopyOfAContourOnItsOwn) {
  test::Stage3d stage;
  VekGcache cache(stage.system);
  cache.setDoPolygonDecomp(true);
  const Contour square{{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
  const Contour hole{{-10, -10, 0}, {-10, 10, 0}, {10, 10, 0}, {10, -10, 0}};
  struct Case {
    size_t squares, holes;
    double area;
  };
  // A square has area 10000 and a hole 400. With 3 squares and 1 hole the middle lies within 4
  // contours, an even number, and drops out: 9600. With 501 and 300 it lies within 801 and stays.
  for (const Case& c : {Case{1, 0, 10000}, Case{2, 0, 0}, Case{3, 1, 9600}, Case{1, 2, 10000},
                        Case{501, 300, 10000}, Case{501, 301, 9600}}) {
    std::vector<Vek_pt_list> lists(c.squares, vek::pointList(square));
    lists.insert(lists.end(), c.holes, vek::pointList(hole));
    cache.cachePolygon(&stage.ctx, Vek_facet_type::None, nullptr, nullptr, lists.size(),
                       lists.data());
    Measures cut;
    for (const Vek_pt_list& triangle : cache.cacheData->decompPlm.lists.lists())
      cut.add(triangle, false);
    EXPECT_NEAR(cut.area, c.area, 1e-6) << c.squares << " squares, " << c.holes << " holes";
  }
}

TEST(Gcache, AModelClippedPolygonSuitsOnlyItsOwnPlanes) {
  test::Stage3d stage;
  // Only y >= 2 is kept, which leaves the two 1 by 1 tips of the horseshoe.
  stage.ctx.setModelClipPlanes(std::array{Veki_plane{{0, 2, 0}, {0, 1, 0}}});
  const Contour horseshoe{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  Vek_pt_list list = vek::pointList(horseshoe);
  VekGcache cache(stage.system);
  cache.setDoPolygonDecomp(true);
  cache.cachePolygon(&stage.ctx, Vek_facet_type::None, nullptr, nullptr, 1, &list);
  Measures tips;
  for (const Vek_pt_list& triangle : cache.cacheData->decompPlm.lists.lists())
    tips.add(triangle, false);
  EXPECT_EQ(tips.area, 2);
  EXPECT_TRUE(cache.cacheData->checkContext(&stage.ctx));
  stage.ctx.setModelTransform(vek::translate(0, 1));
  EXPECT_FALSE(cache.cacheData->checkContext(&stage.ctx));
}

TEST(StrokeText, StandsUprightOnItsBaselineAsHighAsAsked) {
  test::Stage2d stage;
  stage.ctx.strokeTextLayout = {.height = 42, .horizontal = vek::HorizontalAlignment::Center};
  VekGcache cache(stage.system);
  cache.cacheStrokeText(&stage.ctx, "H\xffH", {100, 50});
  const Vek_bounds_f3d box = cache.cacheData->textPlm.get_pll_bbox()->box;
  EXPECT_EQ(cache.cacheData->mainLists->numLists, 6u);
  // Text rises from the baseline while y runs down: 50 - 42 = 8. Centring puts x = 100 midway, so
  // the two ends add up to 200.
  EXPECT_FLOAT_EQ(box.ymin, 8);
  EXPECT_FLOAT_EQ(box.ymax, 50);
  EXPECT_FLOAT_EQ(box.xmin + box.xmax, 200);
}

}  // namespace
