// Wide lines against their geometry, and dashed ones against solid ones.
#include <array>
#include <limits>

#include "tests/raster2d/Li2Canvas.h"
#include "tests/support/IdealStroke.h"

namespace test::li2 {
namespace {

using Cap = Vek_line_cap;
using Join = Vek_line_join;
using Style = Vek_line_style;
using Flagged = std::vector<Vek_pt_flag_i2d>;

constexpr double kTolerance = 0.001;

template <class Depth>
testing::AssertionResult coversWhereDeep(const Coverage& coverage, Depth depth) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double d = depth(x, y);
      if (std::abs(d) > kTolerance && (d > 0) != (coverage.at(x, y) > 0)) {
        return testing::AssertionFailure() << x << ',' << y << " lies " << d << " inside\n"
                                           << testing::PrintToString(coverage);
      }
    }
  }
  return testing::AssertionResult(coverage.strays == 0);
}

testing::AssertionResult coversUnion(const Coverage& coverage, const std::vector<Convex>& shapes) {
  return coversWhereDeep(coverage, [&](int x, int y) {
    double depth = -1e9;
    for (const Convex& shape : shapes) depth = std::max(depth, depthIn(shape, x, y));
    return depth;
  });
}

class WideLine : public testing::Test, public Canvas {
 protected:
  // Many of its segments are horizontal or vertical, and all are longer than the line is wide.
  Points randomPath(int count) {
    for (;;) {
      Points path = dice.points(count, 8, kSize - 8);
      bool roomy = true;
      for (int i = 1; i < count; ++i) {
        const int kind = dice(0, 5);
        if (kind == 0) path[i].x = path[i - 1].x;
        if (kind == 1) path[i].y = path[i - 1].y;
        roomy &= lengthOf(path[i - 1], path[i]) > line.width;
      }
      if (roomy && lengthOf(path.front(), path.back()) > line.width) return path;
    }
  }

  void setDashes(std::vector<float> lengths, Style style = Style::Dashed) {
    dashes = std::move(lengths);
    pattern = VekLinePattern(dashes);
    line.pattern = &pattern;
    line.style = style;
  }

  void setRandomStroke() {
    line.width = dice(2, 17);
    line.cap = Cap(dice(0, 2));
    line.join = Join(dice(0, 2));
    setDashes({1.0f * dice(1, 9), 1.0f * dice(0, 9), 1.0f * dice(0, 9)}, Style(dice(0, 2)));
    pattern.offset = dice(0, 40);
    pattern.style = Vek_lpat_style(dice(0, 1));
  }

  // The columns that a row of the picture covers, as '#' and '.'.
  static std::string row(const Coverage& coverage, int y, int first, int count) {
    std::string text;
    for (int x = first; x < first + count; ++x) text += coverage.at(x, y) ? '#' : '.';
    return text;
  }

  Dice dice;
  std::vector<float> dashes;
  VekLinePattern pattern;
};

TEST_F(WideLine, RoundLineIsEverythingWithinHalfTheWidth) {
  line.cap = Cap::Round;
  line.join = Join::Round;
  for (int trial = 0; trial < 150; ++trial) {
    line.width = dice(2, 21);
    Points path = randomPath(dice(2, 4));
    const bool closed = path.size() > 2 && dice(0, 2) == 0;
    const Coverage drawn = polyline(path, closed);
    if (closed) path.push_back(path.front());
    ASSERT_TRUE(coversWhereDeep(drawn,
                                [&](int x, int y) {
                                  double distance = 1e9;
                                  for (size_t i = 1; i < path.size(); ++i) {
                                    distance = std::min(
                                        distance, distanceToSegment({double(x), double(y)},
                                                                    xy(path[i - 1]), xy(path[i])));
                                  }
                                  return line.width / 2 - distance;
                                }))
        << "width " << line.width << ' ' << describe(path);
  }
}

TEST_F(WideLine, AngularLineIsItsRectanglesAndJoinPolygons) {
  for (int trial = 0; trial < 150; ++trial) {
    line.width = dice(2, 21);
    line.join = dice(0, 2) ? Join::Miter : Join::Bevel;
    line.miterLimit = dice(0, 60) * 0.107f;
    // Along the axes an odd width projects by whole pixels, as the next test shows.
    line.cap = int(line.width) % 2 == 0 && dice(0, 1) ? Cap::Projecting : Cap::Butt;
    const Points path = randomPath(dice(2, 4));
    const size_t n = path.size();
    const bool closed = n > 2 && dice(0, 2) == 0;

    const double half = line.width / 2, cap = line.cap == Cap::Projecting && !closed ? half : 0;
    std::vector<Convex> shapes;
    for (size_t i = 0; i < n - !closed; ++i) {
      const Vek_pt_i2d a = path[i], b = path[(i + 1) % n];
      shapes.push_back(band(a, b, half, i == 0 ? -cap : 0, lengthOf(a, b) + (i + 2 == n) * cap));
      if (closed || i + 2 < n) addJoin(shapes, a, b, path[(i + 2) % n], line);
    }
    ASSERT_TRUE(coversUnion(polyline(path, closed), shapes))
        << "trial " << trial << ' ' << describe(path);
  }
}

// A rotated arc hands over, beside its pixels, the points on the ellipse that they stand for. A
// wide line through such points is their exact stroke: the rectangle of each segment, miter or
// bevel corners, and discs about the points for round joins and caps.
class ExactWideLine : public WideLine {
 protected:
  Coverage throughPoints(std::vector<Vek_pt_f2d> path) {
    Points pixels;
    for (Vek_pt_f2d p : path)
      pixels.push_back({int32_t(std::lround(p.x)), int32_t(std::lround(p.y))});
    load({vek::pointList(pixels)});
    primitive.getCurrentLevelData()->ptLists[0].devicePoints = path.data();
    table().li2MultiPolyline(&primitive, 0);
    return coverage();
  }

  // The first pixel centre that lies clearly inside the exact stroke and is not drawn, or clearly
  // outside and is.
  testing::AssertionResult isExactStroke(const std::vector<Vek_pt_f2d>& path,
                                         const Coverage& drawn) const {
    const size_t n = path.size();
    const double half = line.width / 2, cap = line.cap == Cap::Projecting ? half : 0;
    constexpr double kDirectionError = 0.01;  // the sides' directions have 16 bits
    std::vector<Convex> shapes;
    std::vector<Vek_pt_f2d> discs;
    if (line.cap == Cap::Round) discs = {path.front(), path.back()};
    for (size_t i = 0; i + 1 < n; ++i) {
      shapes.push_back(band(path[i], path[i + 1], half, i == 0 ? -cap : 0,
                            lengthOf(path[i], path[i + 1]) + (i + 2 == n) * cap));
      if (i + 2 == n) break;
      if (line.join == Join::Round) {
        discs.push_back(path[i + 1]);
      } else {
        addJoin(shapes, path[i], path[i + 1], path[i + 2], line);
      }
    }
    const auto depthAt = [&](double x, double y) {
      double depth = -1e9;
      for (const Convex& shape : shapes) depth = std::max(depth, depthIn(shape, x, y));
      for (const Vek_pt_f2d& c : discs)
        depth = std::max(depth, half - std::hypot(x - c.x, y - c.y));
      return depth;
    };
    // A centre where pieces only meet lies at depth 0 in each of them; it is inside when the
    // points about it are, each in one of them.
    const auto surrounded = [&](double x, double y) {
      constexpr int kAround = 24;
      constexpr double kRadius = 2 * kDirectionError;
      for (int k = 0; k < kAround; ++k) {
        const double angle = 2 * M_PI * k / kAround;
        if (depthAt(x + kRadius * std::cos(angle), y + kRadius * std::sin(angle)) <= 0) {
          return false;
        }
      }
      return true;
    };
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double depth = depthAt(x, y);
        const bool inside =
            depth > kDirectionError || (depth >= -kDirectionError && surrounded(x, y));
        if ((inside || depth < -kDirectionError) && inside != (drawn.at(x, y) > 0)) {
          return testing::AssertionFailure()
                 << x << ',' << y << " lies " << depth << " inside, width " << line.width << " cap "
                 << int(line.cap) << " join " << int(line.join) << ' '
                 << testing::PrintToString(drawn);
        }
      }
    }
    return testing::AssertionResult(drawn.strays == 0) << drawn.strays << " strays";
  }
};

TEST_F(ExactWideLine, ThroughUnroundedPointsIsTheirExactStroke) {
  for (int trial = 0; trial < 200; ++trial) {
    line.width = dice(2, 21);
    line.cap = Cap(dice(0, 2));
    line.join = Join(dice(0, 2));
    line.miterLimit = dice(0, 60) * 0.107f;
    std::vector<Vek_pt_f2d> path;
    while (path.size() < size_t(dice(2, 5))) {
      const Vek_pt_f2d p{dice.between(12, kSize - 12), dice.between(12, kSize - 12)};
      if (!path.empty() && lengthOf(path.back(), p) <= line.width) continue;
      path.push_back(p);
    }
    ASSERT_TRUE(isExactStroke(path, throughPoints(path))) << "trial " << trial;
  }
}

// Where two segments meet exactly on a pixel centre, the faces of the segments and of the join all
// pass through that centre, and the pixel is drawn as any other deep inside the stroke; the same
// joints panned by whole pixels draw the same pixels, panned.
TEST_F(ExactWideLine, JointsOnPixelCentresAreDrawn) {
  // Points that a rotated arc once handed over, much closer together than the line is wide.
  line.width = 23;
  const std::vector<Vek_pt_f2d> arc{{78.7617188f, 39.6875f},    {77.0078125f, 39.6523438f},
                                    {74.0039062f, 40.03125f},   {70.0078125f, 41.0351562f},
                                    {65.9257812f, 42.8125f},    {61.0742188f, 46.125f},
                                    {58.046875f, 49.0625f},     {55, 53},
                                    {52.7890625f, 56.828125f},  {50.9882812f, 60.9921875f},
                                    {50.0078125f, 64.0039062f}, {49.0664062f, 68.0234375f}};
  EXPECT_TRUE(isExactStroke(arc, throughPoints(arc)));

  constexpr int kPan = 7;
  for (int trial = 0; trial < 300; ++trial) {
    line.cap = Cap(dice(0, 2));
    line.join = Join(trial % 3);
    line.miterLimit = dice(0, 60) * 0.107f;
    // Points along a circle, as a curve hands them over, every other one moved onto its pixel's
    // centre, and all further apart than the line is wide.
    const double radius = dice.between(18, 28), step = dice.between(0.3, 0.6);
    const double first = dice.between(0, 6.3);
    line.width = dice(2, int(2 * radius * std::sin(step / 2)) - 2);
    std::vector<Vek_pt_f2d> path;
    for (int i = 0; i < 8; ++i) {
      const double angle = first + i * step;
      const Vek_pt_f2d p{float(44 + radius * std::cos(angle)),
                         float(44 + radius * std::sin(angle))};
      path.push_back(i % 2 ? Vek_pt_f2d{std::round(p.x), std::round(p.y)} : p);
    }
    const Coverage drawn = throughPoints(path);
    ASSERT_TRUE(isExactStroke(path, drawn)) << "trial " << trial;

    std::vector<Vek_pt_f2d> panned = path;
    for (Vek_pt_f2d& p : panned) p = {p.x + kPan, p.y + kPan};
    const Coverage moved = throughPoints(panned);
    const Coverage back = Coverage::of([&](int x, int y) {
      return x + kPan < kSize && y + kPan < kSize ? moved.at(x + kPan, y + kPan) : drawn.at(x, y);
    });
    ASSERT_EQ(back, drawn) << "trial " << trial;
  }
}

// Behind a segment shorter than half the width, a round join's disc reaches past the segment's
// other end, and so does a round cap's: the pixels there belong to the stroke all the same, drawn
// once.
TEST_F(ExactWideLine, PointsCloserThanTheWidthAreTheirExactStroke) {
  const struct {
    float width;
    Cap cap;
    Join join;
    std::vector<Vek_pt_f2d> path;
  } cases[] = {
      // Round joins behind segments of 4 to 6 pixels.
      {11,
       Cap::Butt,
       Join::Round,
       {{28.1009045f, 53.5636253f},
        {26, 49},
        {25.4656563f, 43.1501236f},
        {27, 38},
        {29.0428467f, 33.0214882f},
        {33, 29},
        {37.6334496f, 26.5726871f},
        {43, 25}}},
      // A round cap on a last segment of 4.2 pixels, after a near reversal.
      {12,
       Cap::Round,
       Join::Miter,
       {{43.3422089f, 57.2788086f},
        {33, 51},
        {55, 60},
        {56, 69},
        {33, 33},
        {35.9770584f, 35.9517212f}}},
  };
  line.miterLimit = 4;
  for (const auto& c : cases) {
    line.width = c.width;
    line.cap = c.cap;
    line.join = c.join;
    EXPECT_TRUE(isExactStroke(c.path, throughPoints(c.path)));
  }

  for (int trial = 0; trial < 600; ++trial) {
    line.width = dice(3, 21);
    line.cap = Cap(dice(0, 2));
    line.join = Join(trial % 3);
    line.miterLimit = dice(0, 60) * 0.107f;
    // A walk whose steps are a fifth of the width to a little more than the width, turning by
    // anything up to a reversal, some of its points on whole pixels. A quarter of the walks go the
    // road of whole pixels, without the points before their rounding. Each point lies in a pixel
    // of its own, and the walk does not end in the pixel where it began, which would join it there.
    const bool whole = dice(0, 3) == 0;
    // Along the axes an odd width projects by whole pixels there.
    if (whole && line.cap == Cap::Projecting) line.width = 2 * int(line.width / 2);
    const auto pixelOf = [](Vek_pt_f2d p) {
      return Vek_pt_i2d{int32_t(std::lround(p.x)), int32_t(std::lround(p.y))};
    };
    const size_t count = dice(3, 8);
    std::vector<Vek_pt_f2d> path;
    while (path.size() < count) {
      path = {{dice.between(30, 66), dice.between(30, 66)}};
      if (whole) path[0] = {std::round(path[0].x), std::round(path[0].y)};
      double heading = dice.between(0, 2 * M_PI);
      for (int tries = 0; tries < 100 && path.size() < count; ++tries) {
        heading += dice.between(-3.1, 3.1);
        const double step = line.width * dice.between(0.2, 1.2);
        Vek_pt_f2d p{float(path.back().x + step * std::cos(heading)),
                     float(path.back().y + step * std::sin(heading))};
        if (whole || dice(0, 2) == 0) p = {std::round(p.x), std::round(p.y)};
        const bool inside = p.x >= 12 && p.x <= kSize - 12 && p.y >= 12 && p.y <= kSize - 12;
        if (inside && !(pixelOf(p) == pixelOf(path.back()))) path.push_back(p);
      }
      if (pixelOf(path.back()) == pixelOf(path.front())) path.clear();
    }
    Points pixels;
    for (Vek_pt_f2d p : path) pixels.push_back(pixelOf(p));
    ctx.rasterOp = trial % 2 ? vek::raster_op::kXor : vek::raster_op::kCopy;
    const Coverage drawn = whole ? polyline(pixels) : throughPoints(path);
    ASSERT_TRUE(isExactStroke(path, drawn)) << "trial " << trial;
    if (ctx.rasterOp == vek::raster_op::kXor) {
      ASSERT_EQ(drawn, drawn.once()) << "trial " << trial;
    }
  }
}

// Along the axes, a face between points that are not whole pixels is a row boundary off the
// pixel rows: a round cap is still the half disc beyond it.
TEST_F(ExactWideLine, RoundCapsAcrossTheAxesAreHalfDiscs) {
  line.cap = Cap::Round;
  constexpr Vek_pt_f2d kStart{48.5557899f, 47.3380756f};
  const Vek_pt_f2d ends[] = {{kStart.x, kStart.y + 30},
                             {kStart.x, kStart.y - 30},
                             {kStart.x + 30, kStart.y},
                             {kStart.x - 30, kStart.y}};
  for (int width = 2; width <= 17; ++width) {
    for (const Vek_pt_f2d end : ends) {
      line.width = float(width);
      const std::vector<Vek_pt_f2d> path{kStart, end};
      EXPECT_TRUE(isExactStroke(path, throughPoints(path))) << end.x << ',' << end.y;
    }
  }
}

TEST_F(WideLine, AxisParallelLinesAndDotsCoverExactBoxes) {
  const struct {
    Points path;
    float width;
    Cap cap;
    Vek_bounds_i2d box;
  } cases[] = {
      {{{10, 5}, {20, 5}}, 4, Cap::Butt, {10, 19, 3, 6}},
      {{{20, 5}, {10, 5}}, 4.99f, Cap::Projecting, {8, 21, 3, 6}},
      {{{5, 10}, {5, 20}}, 3, Cap::Butt, {4, 6, 10, 19}},
      {{{5, 20}, {5, 10}}, 5, Cap::Projecting, {3, 7, 8, 21}},
      {{{0, 10}, {0, 20}}, 2, Cap::Butt, {0, 0, 10, 19}},
      {{{96, 10}, {96, 20}}, 2, Cap::Butt, {95, 95, 10, 19}},
      {{{9, 9}, {9, 9}, {9, 9}}, 5, Cap::Projecting, {7, 10, 7, 11}},
      {{{0, 0}, {0, 0}}, 6, Cap::Projecting, {0, 2, 0, 2}},
      {{{9, 9}, {9, 9}}, 3, Cap::Round, {8, 10, 8, 10}},
      {{{9, 9}, {9, 9}}, 6, Cap::Butt, {0, -1, 0, -1}},
  };
  for (const auto& c : cases) {
    line.width = c.width;
    line.cap = c.cap;
    EXPECT_EQ(polyline(c.path), Coverage::box(c.box)) << describe(c.path);
  }
}

TEST_F(WideLine, RepeatedPointsChangeNothing) {
  for (int trial = 0; trial < 100; ++trial) {
    setRandomStroke();
    const Points path = randomPath(3);
    const Vek_pt_i2d a = path[0], b = path[1], c = path[2];
    const Coverage open = polyline(path), closed = polyline(path, true);
    ASSERT_EQ(polyline(Points{a, a, b, b, c, c}), open) << trial;
    ASSERT_EQ(polyline(Points{a, b, c, a}), closed) << trial;
    ASSERT_EQ(polyline(Points{a, b, c, a}, true), closed) << trial;
  }
}

TEST_F(WideLine, HiddenSegmentsLeaveGapsWithoutCapsOrJoins) {
  line.width = 9;
  const Points corners{{20, 15}, {70, 20}, {75, 70}, {15, 60}};
  setDashes({1000, 1});
  for (Style style : {Style::Solid, Style::Dashed}) {
    for (Cap cap : {Cap::Round, Cap::Projecting}) {
      line.style = style;
      for (int hidden = 0; hidden < 4; ++hidden) {
        Flagged loop;
        Points rest;
        for (int i = 0; i < 4; ++i) {
          loop.push_back({corners[i].x, corners[i].y, i != hidden});
          rest.push_back(corners[(hidden + i) % 4]);
        }
        line.cap = Cap::Butt;
        const Coverage expected = polyline(rest);
        line.cap = cap;
        EXPECT_EQ(polyline(loop, true), expected) << "hidden " << hidden;
      }
    }
  }
}

TEST_F(WideLine, ClippingOnlyRemoves) {
  for (int trial = 0; trial < 400; ++trial) {
    setRandomStroke();
    const Points path = dice.points(dice(2, 4), 0, kSize - 1);
    const int x = dice(0, 60), y = dice(0, 60);
    const Vek_bounds_i2d clip{x, x + dice(1, 35), y, y + dice(1, 35)};
    ctx.setDcViewport({0, kSize - 1, 0, kSize - 1});
    const Coverage whole = polyline(path), window = Coverage::box(clip);
    ASSERT_EQ(whole.strays, 0) << trial;
    ctx.setDcViewport(clip);
    ASSERT_EQ(polyline(path),
              Coverage::of([&](int x, int y) { return whole.at(x, y) * window.at(x, y); }))
        << trial;
  }
}

// Each pixel once, in the colour that copying leaves there: that of the last span drawn over it.
TEST_F(WideLine, ExclusiveOrWritesEveryCoveredPixelOnce) {
  const Vek_color palette[] = {kEdge, kMain, kGap};
  for (int trial = 0; trial < 150; ++trial) {
    setRandomStroke();
    if (line.style == Style::TwoColor) line.style = Style::Solid;
    line.colorSelector = vek::StrokeColor(trial % 2);
    std::vector<Vek_pt_color_i2d> path;
    for (Vek_pt_i2d p : dice.points(dice(2, 24), 0, kSize)) {
      path.push_back({p.x, p.y, palette[trial % 2 ? dice(0, 2) : 0]});
    }

    ctx.rasterOp = vek::raster_op::kCopy;
    polyline(path);
    std::vector<const Vek_color*> copied(kSize * kSize);
    for (const Span& span : spans) {
      for (int i = 0; i < span.length; ++i) {
        copied[span.y * kSize + span.x + i] = std::ranges::find_if(
            palette, [&](const Vek_color& c) { return sameColor(c, span.color); });
      }
    }
    ctx.rasterOp = vek::raster_op::kXor;
    polyline(path);
    for (const Vek_color& color : palette) {
      ASSERT_EQ(coverage(&color),
                Coverage::of([&](int x, int y) { return copied[y * kSize + x] == &color; }))
          << trial;
    }
    ASSERT_TRUE(std::ranges::is_sorted(spans, {}, [](Span s) { return std::pair(s.y, s.x); }));
  }
}

TEST_F(WideLine, SegmentsTakeTheColorOfTheirEndPoints) {
  line.width = 4;
  line.colorSelector = vek::StrokeColor::Vertex;
  const std::vector<Vek_pt_color_i2d> path{{10, 9, kMain}, {30, 9, kGap}, {20, 9, kEdge}};
  polyline(path, true);
  EXPECT_EQ(coverage(&kGap), Coverage::box({10, 29, 7, 10}));
  EXPECT_EQ(coverage(&kEdge), Coverage::box({20, 29, 7, 10}));
  EXPECT_EQ(coverage(&kMain), Coverage::box({10, 19, 7, 10}));
}

// Merged, overlapping spans of two colours show the colour of the one drawn last, as copying does;
// a run goes on after a span of another colour drawn over it.
TEST_F(WideLine, MergedSpansShowTheColorDrawnLast) {
  line.width = 2;
  line.colorSelector = vek::StrokeColor::Vertex;
  const Vek_pt_color_i2d run[] = {{10, 9, kMain}, {30, 9, kMain}};
  const Vek_pt_color_i2d inset[] = {{12, 9, kGap}, {15, 9, kGap}};
  for (const bool insetLast : {false, true}) {
    ctx.rasterOp = vek::raster_op::kXor;
    const auto lists = insetLast ? std::vector{vek::pointList(run), vek::pointList(inset)}
                                 : std::vector{vek::pointList(inset), vek::pointList(run)};
    table().li2MultiPolyline(load(lists), 0);
    EXPECT_EQ(calls, insetLast ? "(6;)" : "(2;)");
    EXPECT_EQ(coverage(), Coverage::box({10, 29, 8, 9}));
    EXPECT_EQ(coverage(&kGap), insetLast ? Coverage::box({12, 14, 8, 9}) : Coverage());
  }
}

TEST_F(WideLine, DashesAreRectanglesAlongTheTrueLength) {
  for (int trial = 0; trial < 60; ++trial) {
    line.width = dice(2, 12);
    line.cap = dice(0, 1) ? Cap::Projecting : Cap::Butt;
    const int dash = dice(3, 14), gap = dice(3, 14), offset = dice(1, 70);
    setDashes({dash + 0.25f, gap + 0.5f}, Style::TwoColor);
    pattern.offset = offset;
    const Points path = randomPath(2);
    const double half = line.width / 2, length = lengthOf(path[0], path[1]);
    const double cap = line.cap == Cap::Projecting ? half : 0;
    const int phase = offset % (dash + gap);
    if (cap > 0 && (phase == 0 || phase == dash)) continue;  // the cap's dash is a tie

    std::vector<Convex> pieces[2];
    for (int at = -phase, odd = 0; at < length; at += odd ? gap : dash, odd = !odd) {
      const int end = at + (odd ? gap : dash);
      if (end <= 0) continue;
      pieces[odd].push_back(
          band(path[0], path[1], half, at <= 0 ? -cap : at, end >= length ? length + cap : end));
    }
    polyline(path);
    const Coverage even = coverage(&kMain);
    ASSERT_TRUE(coversUnion(even, pieces[0])) << trial;
    ASSERT_TRUE(coversUnion(coverage(&kGap), pieces[1])) << trial;
    line.style = Style::Dashed;
    ASSERT_EQ(polyline(path), even) << trial;
  }
}

TEST_F(WideLine, UsedUpDashLeavesNoPixelAtTheStart) {
  line.width = 2;
  setDashes({7, 8});
  pattern.offset = 7;
  EXPECT_EQ(polyline(Points{{61, 25}, {83, 10}}).at(61, 25), 0);
}

TEST_F(WideLine, DashesFallInTheColumnsOfThinOnes) {
  Stage2d thin(kSize, kSize);
  for (int trial = 0; trial < 200; ++trial) {
    line.width = 3;
    setDashes({1.0f * dice(1, 9), 1.0f * dice(1, 9), 1.0f * dice(0, 5), 1.0f * dice(0, 5)});
    pattern.offset = dice(0, 60);
    pattern.style = Vek_lpat_style(dice(0, 1));
    pattern.balDash = Vek_lpat_bal_dash(dice(0, 2));
    const Points path{{2, 9}, {dice(3, 40), 9}, {dice(41, 90), 9}};
    const Coverage wide = polyline(path);

    thin.raster.clear();
    thin.ctx.curStroke = line;
    thin.ctx.curStroke.width = 1;
    thin.table().li2MultiPolyline(&primitive, 0);
    const Coverage lit = Coverage::of([&](int x, int y) { return thin.pixel(x, y) != 0; });
    ASSERT_EQ(row(wide, 9, 0, path[2].x), row(lit, 9, 0, path[2].x)) << trial;
  }
}

TEST_F(WideLine, RoundCapsBelongToTheDashesAtTheEnds) {
  line.width = 7;
  line.cap = Cap::Round;
  setDashes({4, 4}, Style::TwoColor);
  const struct {
    float offset;
    Points path;
    const char *main, *gap;
  } cases[] = {
      {0, {{3, 9}, {15, 9}}, "#######....########.", ".......####........."},
      {5, {{3, 9}, {16, 9}}, "......####....######", "######....####......"},
      {0, {{3, 9}, {9, 9}, {13, 9}}, "#######....######...", ".......####........."},
      {0, {{3, 9}, {11, 9}}, "#######.............", ".......########....."},
  };
  for (const auto& c : cases) {
    pattern.offset = c.offset;
    line.style = Style::TwoColor;
    polyline(c.path);
    EXPECT_EQ(row(coverage(&kMain), 9, 0, 20), c.main);
    EXPECT_EQ(row(coverage(&kGap), 9, 0, 20), c.gap);
    EXPECT_TRUE(sameColor(spans.front().color, kGap));
    line.style = Style::Dashed;
    EXPECT_EQ(row(polyline(c.path), 9, 0, 20), c.main);
  }
}

TEST_F(WideLine, PatternWithNothingToWalkAlongIsSolid) {
  line.width = 5;
  const Points path{{10, 10}, {60, 30}, {20, 70}};
  const Coverage solid = polyline(path);
  line.style = Style::Dashed;
  EXPECT_EQ(polyline(path), solid);
  for (const std::vector<float>& lengths : {std::vector<float>{}, {0.9f, 0.9f}, {-4, 4}, {7}}) {
    setDashes(lengths);
    pattern.style = Vek_lpat_style::Centered;
    EXPECT_EQ(polyline(path).once(), solid.once());
  }
}

TEST_F(WideLine, FarEndsAndHugeWidthsCostOnlyWhatIsVisible) {
  line.width = 4;
  setDashes({3, 2});
  EXPECT_EQ(row(polyline(Points{{-500'000'000, 9}, {500'000'000, 9}}), 9, 0, 12), "###..###..##");

  // The rim of a cap ten million pixels wide is flat across the raster.
  line.style = Style::Solid;
  line.cap = Cap::Round;
  line.width = 10'000'001;
  EXPECT_EQ(polyline(Points{{40, -20'000'000}, {40, -4'999'970}}), Coverage::box({0, 95, 0, 30}));
}

TEST_F(WideLine, WildValuesStayInsideTheClipRectangle) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  const std::array places{-kMost - 1, -(1 << 29), -70000, -1, 0, 1, 40, 41, 1 << 29, kMost};
  const std::array sizes{kNan, -1.0f, 0.0f, 2.0f, 3.0f, 70000.0f, 3e9f, 1e30f};
  const auto any = [&](const auto& values) { return values[dice(0, values.size() - 1)]; };
  for (int trial = 0; trial < 600; ++trial) {
    setRandomStroke();
    if (dice(0, 1)) setDashes({any(sizes), any(sizes)}, line.style);
    line.width = std::max(2.0f, any(sizes));
    line.miterLimit = any(sizes);
    ctx.rasterOp = dice(0, 15);
    Points path(dice(2, 4));
    for (Vek_pt_i2d& p : path) p = {any(places), any(places)};
    ASSERT_EQ(polyline(path, dice(0, 1)).strays, 0) << trial;
  }
}

TEST_F(WideLine, LackOfMemoryDropsTheLineAndClosesTheBracket) {
  line.width = 5;
  setDashes({6, 4}, Style::TwoColor);
  const Points path{{10, 10}, {30, 20}, {12, 25}};
  for (uint32_t rasterOp : {vek::raster_op::kCopy, vek::raster_op::kXor}) {
    ctx.rasterOp = rasterOp;
    polyline(path);
    const Coverage whole = coverage(&kMain);
    load({vek::pointList(path)});
    const size_t failures =
        failEachAllocation([&] { table().li2MultiPolyline(&primitive, 0); },
                           [&] {
                             EXPECT_EQ(calls.back(), ')');
                             EXPECT_THAT(coverage(&kMain), testing::AnyOf(whole, Coverage{}));
                             load({vek::pointList(path)});
                           });
    EXPECT_GT(failures, 5u);
  }
}

}  // namespace
}  // namespace test::li2
