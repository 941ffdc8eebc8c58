// Which pixels triangles and polygons cover, and the depths and colours that their spans carry.
#include <numbers>

#include "tests/raster3d/Li2Stage.h"
#include "tests/support/ExactCover.h"

namespace test {
namespace {

using testing::Each;
using testing::ElementsAre;

// How often the contours wind round a pixel, by the edges that cross its row to its left. No answer
// for a pixel within 0.001 of an edge.
std::optional<int> windingAt(const std::vector<Vertices>& contours, int x, int y) {
  int winding = 0;
  for (const Vertices& contour : contours) {
    for (size_t i = 0; i < contour.size(); ++i) {
      const Vertex &a = contour[i], &b = contour[(i + 1) % contour.size()];
      const auto row = static_cast<float>(y);
      // An edge counts for the rows below its upper end down to and including its lower end. Two
      // edges that meet on a row are thus not both counted when one continues the other, and a
      // horizontal edge never counts, which also keeps the division below from a zero divisor.
      if ((a.y < row) == (b.y < row)) continue;
      if (distanceToSegment(a, b, x, y) < 0.001) return std::nullopt;
      const double crossing = a.x + (double{b.x} - a.x) * (y - double{a.y}) / (double{b.y} - a.y);
      // Edges that run down the raster add one and those that run up take one away. For the square
      // (2, 2), (6, 2), (6, 6), (2, 6) and the pixel (4, 4), the right side crosses at 6 and is
      // ignored, the left one runs up at 2, and the winding is -1.
      if (crossing < x) winding += a.y < b.y ? 1 : -1;
    }
  }
  return winding;
}

void expectCoverage(const CountingRaster& counts, const std::vector<Vertices>& contours,
                    vek::FillRule rule) {
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::optional<int> winding = windingAt(contours, x, y);
      if (!winding) continue;
      // The remainder of a negative odd number is -1 in C++, so the test is against 0 and not
      // against 1.
      const bool inside = rule == vek::FillRule::EvenOdd ? *winding % 2 != 0 : *winding != 0;
      // The count is compared with 0 or 1, so a pixel inside that is written twice fails as well
      // as one left out.
      ASSERT_EQ(counts.at(x, y), inside) << "at " << x << ", " << y;
    }
  }
}

// Draws a triangle on every road and holds the pixels that each writes against the exact rule.
template <class Exact>
void expectExactCoverOnEveryRoad(Li2Stage& stage, CountingRaster& counts, const Vertices& triangle,
                                 uint32_t seed) {
  const Exact exact({{{triangle[0].x, triangle[0].y},
                      {triangle[1].x, triangle[1].y},
                      {triangle[2].x, triangle[2].y}}});
  for (const Road road : kRoads) {
    // The counts start again for each road; otherwise the second road would find the pixels of the
    // first already counted.
    counts.reset();
    stage.draw(road, triangle);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(counts.at(x, y), exact.covers(x, y))
            << road << ", seed " << seed << ", at " << x << ", " << y;
      }
    }
  }
}

TEST(Fill, EveryRoadCoversExactlyThePixelsInsideATriangle) {
  Li2Stage stage;
  CountingRaster counts(stage.ctx);
  for (uint32_t seed = 0; seed < 120; ++seed) {
    Dice dice(seed);
    const float size = seed % 3 == 0 ? 3.0f : 70.0f;  // tiny, or reaching beyond the raster
    Vertices triangle(3);
    for (Vertex& p : triangle) p = {dice(-size / 8, size), dice(-size / 8, size)};
    for (const Road road : kRoads) {
      SCOPED_TRACE(testing::Message() << road << ", seed " << seed);
      counts.reset();
      stage.draw(road, triangle);
      // A triangle winds round a pixel at most once in either direction, so both fill rules would
      // expect the same pixels here.
      expectCoverage(counts, {triangle}, vek::FillRule::EvenOdd);
    }
  }
}

// Corners on pixel centres and on halves and quarters of pixels, where every side passes through
// pixel centres: the sides that meet at a corner must meet there exactly.
TEST(Fill, CornersOnTheQuarterPixelGridCoverExactlyThePixelsOfTheRule) {
  Li2Stage stage;
  CountingRaster counts(stage.ctx);
  for (uint32_t seed = 0; seed < 300; ++seed) {
    Dice dice(seed);
    // Rounding to whole, half or quarter pixels by turns: with 4 steps, 7.3 becomes 29 / 4 = 7.25.
    // As 3 and 5 have no common factor, the seeds pair each step with both the small and the large
    // size.
    const int steps = std::array{1, 2, 4}[seed % 3];
    const float size = seed % 5 == 0 ? 6.0f : 70.0f;
    Vertices triangle{{22, 32}, {50, 10}, {50, 30}};  // only its lowest corner is on row 32
    if (seed > 0) {
      for (Vertex& p : triangle) {
        p = {std::round(dice(-8, size) * steps) / steps,
             std::round(dice(-8, size) * steps) / steps};
      }
    }
    expectExactCoverOnEveryRoad<ExactTriangle>(stage, counts, triangle, seed);
  }
}

// Slivers whose middle corner lies on a pixel centre, or a hair beside one, a hair from the long
// side, whose other corners carry low bits: the pixel between the corner and the long side belongs
// to the sliver whichever way its float differences round.
TEST(Fill, ASliverKeepsThePixelBetweenItsMiddleCornerAndItsLongSide) {
  Li2Stage stage;
  CountingRaster counts(stage.ctx);
  for (uint32_t seed = 0; seed < 400; ++seed) {
    Dice dice(seed);
    Vertices sliver{{0x1.6f6faap+5f, 0x1.7400d6p+3f}, {28, 17}, {0x1.28e5d2p+3f, 0x1.69cc98p+4f}};
    if (seed > 0) {
      // A long side through the middle of the raster, with corners off the grid of whole pixels.
      const double x = std::floor(dice(8, 56)), y = std::floor(dice(8, 56));
      // The angle stays between 0 and pi, so its sine is positive: corner 0 lies above row y and
      // corner 2 below it. The reach of at least 3 keeps them more than a row apart, so the
      // division for the crossing has a divisor well away from 0.
      const double angle = dice(0.2, 2.9), reachA = dice(3, 30), reachB = dice(3, 30);
      sliver[0].x = static_cast<float>(x + reachA * std::cos(angle));
      sliver[0].y = static_cast<float>(y - reachA * std::sin(angle));
      sliver[2].x = static_cast<float>(x - reachB * std::cos(angle));
      sliver[2].y = static_cast<float>(y + reachB * std::sin(angle));
      for (Vertex& p : sliver) {  // kept on the exact grid
        // A float of 2^-16 or more is a multiple of 2^-39, while smaller ones can carry ever finer
        // bits, so an x that close to 0 is made 0.
        if (std::abs(p.x) < 0x1p-16f) p.x = 0;
      }
      // The crossing is worked out again from the corners as rounded to float, in double, because
      // the rounded side no longer passes exactly through (x, y).
      const double along = sliver[0].x + (y - double{sliver[0].y}) *
                                             (double{sliver[2].x} - sliver[0].x) /
                                             (double{sliver[2].y} - sliver[0].y);
      // The middle corner on the pixel centre next to the long side, or on the long side's float.
      float middle = seed % 2 ? static_cast<float>(std::round(along)) : static_cast<float>(along);
      // The cast leaves 0, 1 or 2 steps, each to the next float to the right, so the corner also
      // lands a hair beside its starting place.
      for (auto k = static_cast<int>(dice(0, 2.99)); k > 0; --k) {
        middle = std::nextafter(middle, 64.0f);
      }
      sliver[1].x = middle;
      sliver[1].y = static_cast<float>(y);
    }
    expectExactCoverOnEveryRoad<GridTriangle<40>>(stage, counts, sliver, seed);
  }
}

// Thin triangles about a hub on a pixel centre, and so many that several meet on each of its rows.
TEST(Fill, AFanOfSliversAboutAPixelCentreCoversEachPixelOnce) {
  constexpr Vertex kHub{32, 32};
  for (const int slivers : {64, 1000}) {
    Dice dice(static_cast<uint32_t>(slivers));
    Vertices rim;
    for (int i = 0; i < slivers; ++i) {
      // The angles are shifted by at most 0.3 of a step, so neighbours stay at least 0.4 of a step
      // apart and the rim keeps its order; slivers never overlap.
      const double angle = 2 * std::numbers::pi * (i + dice(-0.3, 0.3)) / slivers;
      rim.push_back({static_cast<float>(kHub.x + 30 * std::cos(angle)),
                     static_cast<float>(kHub.y + 30 * std::sin(angle))});
    }
    const auto sliver = [&](int i) { return Vertices{kHub, rim[i], rim[(i + 1) % slivers]}; };
    Vertices star{kHub};
    star.insert(star.end(), rim.begin(), rim.end());
    // The first rim point comes again at the end to close the star: the hub and slivers + 1 rim
    // points give as many triangles as there are slivers.
    star.push_back(rim[0]);
    Vertices restart;
    for (int i = 0; i < slivers; ++i) std::ranges::copy(sliver(i), back_inserter(restart));

    Li2Stage stage;
    CountingRaster counts(stage.ctx);
    // Way 0 draws one star and way 1 one list of triples; way 2 draws each sliver as a polygon,
    // and way 3 changes the road from sliver to sliver, so that neighbours from different roads
    // have to agree on their common side.
    for (int way = 0; way < 4; ++way) {
      SCOPED_TRACE(testing::Message() << slivers << " slivers, way " << way);
      counts.reset();
      if (way == 0) stage.draw(Road::Star, star);
      if (way == 1) stage.draw(Road::Restart, restart);
      for (int i = 0; way >= 2 && i < slivers; ++i) {
        stage.draw(way == 2 ? Road::Polygon : kRoads[i % 4], sliver(i));
      }
      // All slivers have a corner on this pixel centre, yet just one of them may own it.
      EXPECT_EQ(counts.at(32, 32), 1);
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
          // The rim's chords cut inside the circle of radius 30. The widest of the 64 slivers
          // spans 1.6 steps, or 0.157 radians, and its chord comes within 29.9 of the hub, so
          // radius 29 is covered whole.
          if (std::hypot(x - kHub.x, y - kHub.y) < 29) {
            ASSERT_EQ(counts.at(x, y), 1) << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(Fill, ASquareOwnsItsRightAndBottomSides) {
  const Vertex a{2, 2}, b{6, 2}, c{6, 6}, d{2, 6};
  const std::pair<Road, Vertices> cases[] = {{Road::Strip, {a, b, d, c}},
                                             {Road::Star, {a, b, c, d}},
                                             {Road::Restart, {a, b, c, a, c, d, {30, 30}}},
                                             {Road::Polygon, {a, b, c, d}},
                                             {Road::Polygon, {d, c, b, a}}};
  for (const auto& [road, points] : cases) {
    Li2Stage stage;
    const CountingRaster counts(stage.ctx);
    stage.draw(road, points);
    EXPECT_THAT(counts.within({3, 6, 3, 6}), Each(1)) << road;
    // The corners lie on pixel centres at 2 and 6. The pixels 3 to 6 in both directions make 16,
    // so this total leaves no room for one on the left or top side.
    EXPECT_EQ(counts.total(), 16) << road;
  }
}

// With corners anywhere, or on pixel centres or their halves, where sides pass through pixel
// centres.
TEST(Fill, AMeshOfTrianglesAndPolygonsCoversEveryPixelOnce) {
  constexpr int kColumns = 6, kRows = 5;
  for (const float grain : {0.0f, 1.0f, 0.5f}) {
    Li2Stage stage(72, 640);
    const CountingRaster counts(stage.ctx);
    Dice dice(7);
    const auto jitter = [&](double reach) {
      const float offset = dice(0, reach);
      // A grain of 0 keeps the offset as thrown; otherwise it goes to the nearest multiple of the
      // grain, which stays within the reach since 4 and 9 are multiples of 1 and of 0.5.
      return grain == 0 ? offset : grain * std::round(offset / grain);
    };
    Vertex grid[kRows + 1][kColumns + 1];
    for (int j = 0; j <= kRows; ++j) {
      for (int i = 0; i <= kColumns; ++i)
        grid[j][i] = {jitter(4) + 11.f * i, jitter(9) + 125.f * j};
    }
    for (int j = 0; j < kRows; ++j) {
      for (int i = 0; i < kColumns; ++i) {
        const Vertex a = grid[j][i], b = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
        // One order of points for each road, at the index that the road has in kRoads.
        // Neighbouring cells take different roads, so most of the mesh tests sides shared between
        // two of them.
        const Vertices cells[] = {{a, b, d, c}, {a, b, c, d}, {a, b, c, c, d, a}, {a, b, c, d}};
        stage.draw(kRoads[(i + j) % 4], cells[(i + j) % 4]);
      }
    }
    // The left border reaches x = 4 at most and the right one is at 66 or beyond; the top reaches
    // 9 at most and the bottom is at 625 or beyond. Pixels on the right and bottom sides belong to
    // the mesh, so 66 and 625 are included.
    EXPECT_THAT(counts.within({5, 66, 10, 625}), Each(1)) << "grain " << grain;
  }
}

Vertices star(int points, int step, float radius, bool clockwise) {
  Vertices contour;
  for (int i = 0; i < points; ++i) {
    // Each point moves on by step places of the circle: 5 points with step 2 make a pentagram,
    // whose middle is wound twice. As y grows downwards, a growing angle runs clockwise on the
    // raster.
    const float angle = 0.1f + (clockwise ? 2 : -2) * std::numbers::pi_v<float> * i * step / points;
    contour.push_back({31.3f + radius * std::cos(angle), 31.6f + radius * std::sin(angle)});
  }
  return contour;
}

TEST(Fill, PolygonsFollowTheirWindingNumberUnderBothRules) {
  Dice dice(3);
  Vertices scribble(90);  // far more than one block of buckets
  for (Vertex& p : scribble) p = {dice(0, 63), dice(0, 63)};
  const std::vector<Vertices> cases[] = {
      {star(5, 2, 30, true)},
      {star(5, 2, 30, false)},
      {star(4, 1, 30, true), star(4, 1, 12, true)},
      {star(4, 1, 30, true), {{1, 1}, {60, 50}}, star(4, 1, 12, false)},
      {scribble}};
  for (const vek::FillRule rule : {vek::FillRule::EvenOdd, vek::FillRule::NonZero}) {
    for (const auto& contours : cases) {
      SCOPED_TRACE(&contours - cases);
      Li2Stage stage;
      stage.ctx.surfFrontAttr.fillRule = rule;
      const CountingRaster counts(stage.ctx);
      const SpanLog log(stage.table());
      Shape shape(contours);
      stage.draw(Road::Polygon, shape);
      expectCoverage(counts, contours, rule);
      EXPECT_LE(std::ranges::max(log.batches), 100u);
      if (&contours == std::end(cases) - 1) {
        // The scribble, which is the last case, has to give more than 100 spans; otherwise the
        // limit on the batches would not be put to the test.
        EXPECT_GT(log.spans.size(), 100u);
      }
    }
  }
}

TEST(Fill, DepthAndColourLieInThePlaneOfTheVertices) {
  Li2Stage stage;
  stage.ctx.zBufferMode = stage.ctx.surfZOffset = true;
  // The offset comes to 100 units of depth, which the expected depth below adds to the plane.
  stage.ctx.zOffsetFactor = 100.0f / VekDevice::kMaxDepth;
  stage.interpolateColors();
  for (uint32_t seed = 0; seed < 60; ++seed) {
    Dice dice(seed);
    Vertices t = plumpTriangle(dice, 64);
    for (Vertex& p : t) p.z = dice(0, 60000), p.color = {dice(0, 1), dice(0, 1), dice(0, 1)};
    const SpanLog log(stage.table());
    stage.draw(kRoads[seed % 4], t);

    ASSERT_FALSE(log.spans.empty());
    for (const Veki_span_3d& span : log.spans) {
      // The first and the last pixel are enough, because depth and colour change by a constant
      // step along the span.
      for (const int k : {0, span.length - 1}) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << ", row " << span.y << ", pixel " << k);
        const auto plane = [&](auto value) {
          return planeAt(t, span.x + k * span.dir, span.y, value);
        };
        const double depth = (span.z + static_cast<double>(k) * span.dz) / 64;
        // Span depths count 64ths. The step is held in whole 64ths too, so its rounding error
        // grows with each pixel, and the tolerance grows by 1/64 along with k.
        ASSERT_NEAR(depth, 100 + plane([](auto& p) { return p.z; }), (k + 1) / 64.0 + 0.05);
        for (const auto part : {&Vek_color::r, &Vek_color::g, &Vek_color::b}) {
          ASSERT_NEAR(span.color.*part + static_cast<double>(k) * span.dcolor.*part,
                      plane([part](auto& p) { return p.color.*part; }), 1e-4);
        }
      }
    }
  }
}

TEST(Fill, DepthTestedSpansOfAnyLengthTouchOnlyTheirOwnPixels) {
  for (int32_t width = 1; width <= 9; ++width) {
    for (int32_t first = 0; first < width; ++first) {
      Li2Stage stage(width, 2);
      stage.ctx.zBufferMode = true;
      stage.interpolateColors();
      // The left side lies on the pixel before the first one and does not own it, while the right
      // side owns the last. With width 5 and first 2 the corners are at 1 and 4, and the pixels 2,
      // 3 and 4 are drawn; the rest must keep colour 0 and the greatest depth.
      const auto left = static_cast<float>(first - 1), right = static_cast<float>(width - 1);
      stage.draw(Road::Polygon, {{left, -1}, {right, -1}, {right, 1}, {left, 1}});
      for (int32_t i = 0; i < 2 * width; ++i) {
        const int32_t x = i % width, y = i / width;
        ASSERT_EQ(stage.pixel(x, y), x < first ? 0 : vek::packPixel(kWhite));
        ASSERT_EQ(stage.raster.depth(x, y), x < first ? VekDevice::kMaxDepth : 0);
      }
    }
  }
}

TEST(Fill, AnIndexStartsAtItsVertexAndStepsWithThePlane) {
  // The index is 200 - 2 (y - 1.1) + 3 (x - 10.1).
  const Vertices t = {{10.1f, 1.1f, 0, 1, Vek_color::ofIndex(200)},
                      {10.1f, 41.1f, 0, 1, Vek_color::ofIndex(120)},
                      {60.1f, 21.1f, 0, 1, Vek_color::ofIndex(310)}};
  // The index is a fixed-point number with 19 bits of fraction.
  const auto fixed = [](const Vek_color& c) { return static_cast<int32_t>(c.index()) / 0x1p19; };
  for (const Road road : kRoads) {
    for (const bool zBuffer : {false, true}) {
      Li2Stage stage(64, 64, vek::PipeColorType::Index);
      stage.ctx.zBufferMode = zBuffer;
      stage.interpolateColors();
      const SpanLog log(stage.table());
      stage.draw(road, t);
      // Rows 2 to 40 have a span each. Row 41 still crosses the triangle, but only between x =
      // 10.1 and 10.35, where there is no pixel centre.
      ASSERT_EQ(log.spans.size(), 39u) << road;
      for (const Veki_span_3d& span : log.spans) {
        // The first row starts with the vertex's own 200 and a half, not with the value of the
        // plane at that row, and each further row takes off 2.
        EXPECT_NEAR(fixed(span.color), 200.5 - 2 * (span.y - 2), 1e-4) << road;
        if (road != Road::Polygon) {
          EXPECT_NEAR(fixed(span.dcolor), 3, 1e-4);
        }
      }
      // The tolerance allows one row (2) and one column (3) for the start at the vertex, and 1 for
      // the rounding.
      EXPECT_NEAR(stage.pixel(35, 21), 200 - 2 * 19.9 + 3 * 24.9, 2 + 3 + 1) << road;
    }
  }
}

TEST(Fill, ContoursStepThroughTheirColoursByTheirOwnStrides) {
  Li2Stage stage;
  stage.interpolateColors();
  Shape shape(std::vector<Vertices>{{{1, 1}, {20, 1}, {1, 20}}, {{30, 30}, {60, 30}, {30, 60}}});
  std::vector<Vek_color> packed(3, kGreen);
  // The first contour keeps its colours inside its points, while the second now has them side by
  // side in an array. Reading both with one stride would take something other than green for the
  // second.
  shape.list(1).colors = packed.data();
  stage.draw(Road::Polygon, shape);
  EXPECT_EQ(stage.pixel(5, 5), vek::packPixel(kWhite));
  EXPECT_EQ(stage.pixel(40, 40), vek::packPixel(kGreen));

  // The same contours as outlines in the colours of their points.
  stage.raster.clear();
  stage.ctx.line.colorSelector = vek::StrokeColor::Vertex;
  stage.drawLines(shape, true);
  EXPECT_EQ(stage.pixel(10, 1), vek::packPixel(kWhite));
  EXPECT_EQ(stage.pixel(40, 30), vek::packPixel(kGreen));
  EXPECT_EQ(stage.pixel(45, 45), vek::packPixel(kGreen));
}

TEST(Fill, ATallFaceGoesInBatchesOfAHundredInOneBracketOfTheChosenTable) {
  for (const Road road : kRoads) {
    Li2Stage stage(64, 256);
    const SpanLog usual(stage.table()), other(stage.ctx.dpCtx->opTableAlt);
    // The triangle spans the rows 1 to 250. With the left side at 1.9, pixel 2 is covered even in
    // the first and last rows, where the right side is at 2.13, so no row is lost from the batches
    // of 100, 100 and 50.
    Shape shape(Vertices{{1.9f, 0.5f}, {60, 125}, {1.9f, 250.5f}});
    stage.draw(road, shape, 1);
    EXPECT_THAT(other.batches, ElementsAre(100, 100, 50)) << road;
    EXPECT_EQ(other.brackets.calls, 1u);
    EXPECT_EQ(usual.brackets.calls, 0u);
  }
}

TEST(Fill, APickHitEndsTheFaceAndOnlyAPolygonRecordsIt) {
  for (const Road road : kRoads) {
    Li2Stage stage(64, 256);
    // Row 50 falls into the first batch of 100, so a hit there must keep the other two from being
    // sent.
    stage.pickAt(3, 50);
    const SpanLog log(stage.table());
    stage.draw(road, {{1.9f, 0.5f}, {60, 125}, {1.9f, 250.5f}});
    EXPECT_THAT(log.batches, ElementsAre(100)) << road;
    EXPECT_EQ(stage.ctx.pickHitList.size(), road == Road::Polygon) << road;
  }
}

TEST(Fill, ATriangleInOneRowOrColumnOpensNoBracketButASliverSendsAnEmptyBatch) {
  Li2Stage stage;
  const SpanLog log(stage.table());
  stage.draw(Road::Strip, {{1, 5.1f}, {50, 5.5f}, {20, 5.9f}});
  // The first triangle lies between the rows 5 and 6, and this one between the columns 5 and 6, so
  // neither can hold a pixel centre.
  stage.draw(Road::Strip, {{5.1f, 1}, {5.5f, 50}, {5.9f, 20}});
  EXPECT_EQ(log.brackets.calls, 0u);
  // The sliver does cross the rows 2 to 11, but on row y it reaches only from y + 0.5 to y + 0.6
  // at most and misses all pixel centres. The bracket is opened before this is known, hence the
  // batch of 0.
  stage.draw(Road::Strip, {{1.5f, 1}, {11.5f, 11}, {11.6f, 11}});
  EXPECT_THAT(log.batches, ElementsAre(0));
}

TEST(Fill, AFaceOffTheGridIsDroppedAndWildDepthsSaturate) {
  for (const Road road : kRoads) {
    Li2Stage stage;
    stage.ctx.zBufferMode = true;
    const SpanLog log(stage.table());
    for (const float bad : {NAN, INFINITY, -INFINITY, 0x1p31f, -3e38f}) {
      stage.draw(road, {{1, 1}, {bad, 9}, {3, 30}});
      stage.draw(road, {{1, 1}, {20, 9}, {3, bad}});
    }
    // Checked before the faces below, which do open brackets; for the same reason the log holds no
    // spans yet, and entry 10 belongs to the next face.
    EXPECT_EQ(log.brackets.calls, 0u) << road;

    stage.draw(road, {{1.5f, 1, 1e30f}, {30, 15, -1e30f}, {1.5f, 30, 1e30f}});
    // A depth of 1e30 is far beyond 32 bits and stops at the greatest value, and its fall towards
    // -1e30 stops at the least one.
    EXPECT_EQ(log.spans[10].z, INT32_MAX) << road;
    EXPECT_EQ(log.spans[10].dz, INT32_MIN) << road;
    stage.draw(road, {{1, 1, NAN}, {30, 15}, {1, 30}});
    EXPECT_EQ(log.spans.back().dz, INT32_MIN) << road;
    // Corners at 2e9 are still below 2^31, about 2.147e9, so this huge face must be drawn and not
    // dropped.
    stage.draw(road, {{-2e9f, -1e-45f}, {2e9f, 0}, {0, 3}});
    EXPECT_TRUE(stage.isDrawn(40, 1)) << road;
  }
}

TEST(Fill, UntexturedTrianglesAllocateNothing) {
  Li2Stage stage;
  stage.ctx.zBufferMode = stage.ctx.surfEdgeFlag = true;
  stage.interpolateColors();
  Shape shape(Vertices{{1, 1}, {40, 3}, {5, 50}, {60, 60}});
  // The watch starts after the stage and the shape have been built, so that their own allocations
  // do not count.
  const AllocationWatch watch;
  for (const Road road : kTriangleRoads) stage.draw(road, shape);
  EXPECT_EQ(watch.count(), 0u);
}

}  // namespace
}  // namespace test
