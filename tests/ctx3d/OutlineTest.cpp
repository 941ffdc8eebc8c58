// Triangles as outlines: which edges are drawn, and which colours their corners carry.
#include <gmock/gmock.h>

#include <map>

#include "tests/support/Pieces3d.h"

namespace {

using namespace test;
using namespace vek::triangle_flag;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using Outlines = VekSwpCtx3dDef::TriangleOutlines;
using Selector = Veki_swp_color_selector;
using Edge = std::pair<int, int>;
namespace flag = vek::vertex_flag;

// Point i lies at x = i, and has red i.
struct Triangles {
  Triangles(uint32_t levelFlags, uint32_t count, uint32_t flagWord = 0)
      : points(numbered(count, flagWord)), level({vek::pointList(points)}) {
    level->levelFlags = levelFlags;
  }
  static std::vector<Vek_pt_color_flag_f3d> numbered(uint32_t count, uint32_t flagWord) {
    std::vector<Vek_pt_color_flag_f3d> made;
    for (uint32_t i = 0; i < count; ++i)
      made.push_back({float(i), 0, 0, {float(i), 0, 0}, flagWord});
    return made;
  }
  Veki_point_list& list() { return *level->ptLists; }

  // Declared before level: members are built in this order, and level is given a list made from
  // these points.
  std::vector<Vek_pt_color_flag_f3d> points;
  DeviceLevel level;
};

std::vector<float> reds(const std::vector<Vek_color>& colors) {
  std::vector<float> values;
  for (const Vek_color& color : colors) values.push_back(color.r);
  return values;
}

struct Outline : testing::Test, Stage3d {
  Outline() { ctx.assignCurStrokeAsSurfFront(); }

  // How often the current stroke draws each edge.
  std::map<Edge, int> drawnEdges(Triangles& triangles) {
    std::map<Edge, int> drawn;
    const Outlines outlines(pipeline, triangles.level.data, nullptr);
    for (const Veki_point_list& list : outlines.lists()) {
      const Piece outline(list);
      // Corner i holds the flag of the edge that comes to it from the corner before, (i + 2) % 3,
      // so corner 0 answers for the edge from corner 2. Without flags, all three edges count as
      // drawn.
      for (size_t i = 0; i < 3; ++i) {
        if (!outline.flags.empty() && !ctx.curStroke.draws(outline.flags[i])) continue;
        // The smaller point number goes first, so that the two triangles on either side of an edge
        // count under one key, whichever way each runs along it.
        ++drawn[std::minmax({int(outline.points[i].x), int(outline.points[(i + 2) % 3].x)})];
      }
    }
    return drawn;
  }

  VekSwpCtx3dDef& pipeline = pipelineOf(ctx);
};

int sum(const std::map<Edge, int>& edges) {
  int total = 0;
  for (const auto& [edge, count] : edges) total += count;
  return total;
}

TEST_F(Outline, EveryEdgeOfAStripOrStarIsDrawnOnce) {
  for (const uint32_t kind : {kStrip, kStar}) {
    for (const int n : {3, 4, 5, 503, 504, 600}) {
      SCOPED_TRACE(testing::Message() << kind << " " << n);
      std::map<Edge, int> expected;
      // Neighbouring points are joined, and each point from 2 on is also joined to the point two
      // before it, or to point 0 in a star. With n = 5 that is 4 + 3 = 7 edges, each once,
      // although the 3 triangles have 9 sides.
      for (int i = 1; i < n; ++i) expected[{i - 1, i}] = 1;
      for (int i = 2; i < n; ++i) expected[{kind == kStar ? 0 : i - 2, i}] = 1;
      Triangles flagged(kind, n), allEdges(kind | kAllEdges, n), unflagged(kind, n);
      // The type alone now says that the points have no flags, so shared edges are drawn from both
      // sides, as with kAllEdges.
      unflagged.list().ptType = Vek_pt_f3d::kType;

      EXPECT_EQ(drawnEdges(flagged), expected);
      EXPECT_EQ(sum(drawnEdges(allEdges)), 3 * (n - 2));
      EXPECT_EQ(sum(drawnEdges(unflagged)), 3 * (n - 2));
    }
  }
  EXPECT_EQ(pipeline.li2TriPtListCount, 1u);
}

TEST_F(Outline, PointsThatMakeNoTriangleMakeNoOutline) {
  for (const uint32_t kind : {kStrip, kStar, kIndependent}) {
    for (const uint32_t n : {0, 1, 2}) {
      Triangles triangles(kind, n);
      EXPECT_THAT(drawnEdges(triangles), IsEmpty());
    }
  }
  Triangles seven(kIndependent, 7);
  EXPECT_EQ(sum(drawnEdges(seven)), 6);
}

TEST_F(Outline, NearAndFarBitsGovernTheirOwnEdges) {
  // Near edges join neighbouring points and far edges join points two apart. All four points get
  // the same flag word, so each case hides or shows one kind as a whole.
  const auto near = ElementsAre(Pair(Edge{0, 1}, 1), Pair(Edge{1, 2}, 1), Pair(Edge{2, 3}, 1));
  const auto far = ElementsAre(Pair(Edge{0, 2}, 1), Pair(Edge{1, 3}, 1));
  const auto strip = [this](uint32_t flagWord) {
    Triangles triangles(kStrip, 4, flagWord);
    return drawnEdges(triangles);
  };
  EXPECT_THAT(strip(flag::kFarInternal), near);
  EXPECT_THAT(strip(flag::kInternal), far);

  ctx.edgeCvtWords = {1, 1};  // the hollow outline follows the edge flags
  EXPECT_THAT(strip(flag::kEdge), near);
  EXPECT_THAT(strip(flag::kFarEdge), far);

  ctx.assignCurStrokeAsEdge();
  EXPECT_THAT(strip(flag::kEdge), IsEmpty());
  ctx.silhouetteEdges = true;
  EXPECT_THAT(strip(flag::kEdge), near);
  EXPECT_THAT(strip(flag::kFarEdge), far);
}

TEST_F(Outline, ColoursThatAreMarkedPresentAreAllWritten) {
  const std::vector<Vek_color> edges{{10}, {11}, {12}, {13}}, gaps{{20}, {21}, {22}, {23}};
  Triangles strip(kStrip, 4);
  // The second triangle of the strip has points 1, 2 and 3, so an index that starts again at 0 in
  // each triangle would show in the reds.
  const auto second = [&](std::optional<Selector> selector) {
    return Piece(Outlines(pipeline, strip.level.data, selector ? &*selector : nullptr).lists()[1]);
  };
  EXPECT_THAT(reds(second(Selector::PerVertex).colors), ElementsAre(1, 2, 3));
  EXPECT_THAT(reds(second(Selector::OnePoint).colors), ElementsAre(1, 1, 1));
  EXPECT_THAT(second(Selector::Facet).colors, IsEmpty());
  EXPECT_THAT(second({}).colors, IsEmpty());
  EXPECT_THAT(second(Selector::PerVertex).edgeColors, IsEmpty());

  strip.list().edgeColors = const_cast<Vek_color*>(edges.data());
  strip.list().colors2 = const_cast<Vek_color*>(gaps.data());
  // No selector is passed, yet the colours are there: they come from the edge colours, not from
  // the points' own reds 1, 2 and 3.
  EXPECT_THAT(reds(second({}).colors), ElementsAre(11, 12, 13));
  EXPECT_THAT(reds(second({}).colors2), ElementsAre(21, 22, 23));
  EXPECT_THAT(reds(second(Selector::OnePoint).edgeColors), ElementsAre(11, 12, 13));
}

TEST_F(Outline, NestedConversionLeavesTheOuterListsAlone) {
  Triangles outer(kStrip, 5), inner(kStar, 5);
  {
    const Outlines first(pipeline, outer.level.data, nullptr);
    const size_t failures = failEachAllocation(
        [&] {
          const Outlines second(pipeline, inner.level.data, nullptr);
          // The outer conversion still holds the first lists, so the inner one needs a second set.
          // When an allocation fails it has no lists, and the count stays at 1.
          EXPECT_EQ(pipeline.li2TriPtListCount, second.lists().empty() ? 1u : 2u);
        },
        [&] {
          EXPECT_EQ(inner.level.data.levelIndex(), 0u);
          EXPECT_TRUE(pipeline.li2TriPtListInUse);
          EXPECT_EQ(Piece(first.lists()[2]).points[0].x, 2);
        });
    EXPECT_GT(failures, 0u);
  }
  EXPECT_FALSE(pipeline.li2TriPtListInUse);
  EXPECT_EQ(pipeline.li2TriPtListCount, 1u);

  const AllocationWatch watch;
  // The lists that earlier conversions made are kept, so a conversion of the same size allocates
  // nothing.
  const Outlines again(pipeline, outer.level.data, nullptr);
  EXPECT_EQ(watch.count(), 0u);
}

}  // namespace
