/*
 * Fills whole ellipses, chords and pies on an ArcStage and looks at how often each pixel was
 * written. The expected picture comes from a depth formula, positive inside the shape and negative
 * outside, or from the whole ellipse, which a slice and its complement must add up to. Write
 * counts pile up from one fill to the next, so a stage that is used for several pictures has to be
 * reset between them.
 */
#include <gmock/gmock.h>

#include <random>

#include "tests/raster2d/ArcStage.h"
#include "tests/support/Recorder.h"

namespace test {
namespace {

using enum Vek_arc_fill_style;

std::vector<Vek_pt_i2d> boxSizes() {
  std::vector<Vek_pt_i2d> sizes{{60, 2}, {2, 61}, {50, 50}, {800, 31}, {801, 30}, {33, 802}};
  for (int32_t width = 2; width < 12; ++width) {
    for (int32_t height = 2; height < 12; ++height) sizes.push_back({width, height});
  }
  return sizes;
}

TEST(FilledEllipse, CoversExactlyThePixelsInsideIt) {
  auto sizes = boxSizes();
  sizes.insert(sizes.end(), {{800, 799}, {801, 800}, {901, 901}});
  for (const auto [w, h] : sizes) {
    ArcStage stage(w + 4, h + 4);
    stage.fill({2, 2, w, h, 77, w % 2 ? kFullTurn : -kFullTurn});
    // The ellipse equation times ww * hh, with offsets from the centre doubled so that odd sizes
    // need no halves. In double, since 901^4 is far beyond 32 bits.
    const double ww = w * w, hh = h * h;
    EXPECT_TRUE(stage.covers(0,
                             [&, w = w, h = h](Xy p) {
                               const double x = 2 * (p.x - 2) - w, y = 2 * (p.y - 2) - h;
                               return ww * hh - x * x * hh - y * y * ww;
                             }))
        << w << " by " << h;
    EXPECT_EQ(std::ranges::max(stage.writes.all()), 1);
  }
}

// On and next to the axes as often as anywhere else.
int32_t someAngle(std::mt19937& random) {
  if (random() % 2) return static_cast<int32_t>(random() % kFullTurn);
  // The cast comes before the - 1, which would otherwise wrap round in unsigned arithmetic.
  return static_cast<int32_t>(random() % 4) * degrees(90) + static_cast<int32_t>(random() % 3) - 1;
}

TEST(FilledSlice, AndItsComplementTileTheEllipse) {
  std::mt19937 random(1);
  for (const auto [w, h] : boxSizes()) {
    ArcStage stage(w + 2, h + 2);
    stage.fill({1, 1, w, h, 0, kFullTurn});
    const std::vector<int> whole = stage.writes.all();
    for (int round = 0; round < 80; ++round) {
      const int32_t start = someAngle(random);
      const int32_t extent = swp::normalizeAngle(someAngle(random) - start);
      if (extent == 0) continue;
      const Veki_arc arc{1, 1, w, h, start, extent};
      const auto style = round % 2 ? Pie : Chord;
      stage.writes.reset();
      stage.fill(arc, style);
      // Runs from the same start the other way round to the same end: beside 90 degrees it takes
      // -270. There is no reset between the two fills, so a pixel that both claim counts 2 and one
      // that neither claims counts 0.
      stage.fill({1, 1, w, h, start, extent - kFullTurn}, style);
      ASSERT_TRUE(stage.writes.all() == whole) << describe(arc) << (round % 2 ? " pie" : " chord");
    }
  }
}

TEST(FilledSlice, LiesOnTheArcsSideOfItsChordOrBetweenItsRadii) {
  std::mt19937 random(2);
  for (int round = 0; round < 400; ++round) {
    const int32_t start = someAngle(random);
    const Veki_arc arc{1,
                       1,
                       20 + round % 23,
                       2 + round % 37,
                       start,
                       swp::normalizeAngle(someAngle(random) - start)};
    // Without extent, first and last coincide and leftOf would divide by a length of zero.
    if (arc.angle2 == 0) continue;
    const ExactArc curve = exact(arc);
    const Xy first = curve.at(curve.from), last = curve.at(curve.to);
    // Signed distance of p from the line, positive on the left as seen on a raster whose y points
    // down: from (0,0) to (10,0), the point (5,-3) gives 30 / 10 = 3.
    const auto leftOf = [](Xy from, Xy to, Xy p) {
      const Xy along = to - from;
      return dot(p - from, {along.y, -along.x}) / along.length();
    };
    const auto style = round % 2 ? Pie : Chord;
    ArcStage stage(44, 44);
    stage.fill(arc, style);
    ASSERT_TRUE(stage.covers(
        0.01,
        [&](Xy p) {
          const Xy d = p - curve.centre;
          const double inEllipse = 1 - Xy{d.x / curve.u.x, d.y / curve.v.y}.length();
          if (style == Chord) return std::min(inEllipse, leftOf(last, first, p));
          const double a = leftOf(curve.centre, first, p), b = leftOf(last, curve.centre, p);
          // Up to a half turn a pie is where both half planes overlap; beyond it, being in one of
          // them is enough.
          return std::min(inEllipse, arc.angle2 <= degrees(180) ? std::min(a, b) : std::max(a, b));
        }))
        << describe(arc) << (style == Pie ? " pie" : " chord");
  }
}

TEST(FilledEllipse, IsOneBracketOfBatchesOrNothingWithoutArea) {
  ArcStage stage(200, 200);
  std::vector<uint32_t> batches;
  Watched brackets(stage.table().li3Begin);
  Watched spans(stage.table().li3MultiSpan,
                [&](auto* list, auto) { batches.push_back(list->count); });
  for (const Veki_arc& arc : {Veki_arc{0, 0, 9, 9, 0, 0}, Veki_arc{0, 0, 0, 9, 0, kFullTurn},
                              Veki_arc{0, 0, 1, 9, 0, kFullTurn}}) {
    stage.fill(arc);
  }
  EXPECT_EQ(brackets.calls, 0u);
  stage.fill({0, 0, 151, 151, 0, kFullTurn});
  EXPECT_EQ(brackets.calls, 1u);
  // 98 + 52 = 150 spans, sent as two lists inside a single bracket.
  EXPECT_THAT(batches, testing::ElementsAre(98, 52));
}

}  // namespace
}  // namespace test
