// Polylines stay one stroke however many points they have and wherever the view cuts them: their
// pixels against the exact shape, and against the same stroke drawn whole on a larger raster.
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/IdealStroke.h"
#include "tests/support/RandomStroke.h"
#include "tests/support/Stage.h"

namespace {

using Cap = Vek_line_cap;
using Join = Vek_line_join;
using Style = Vek_line_style;
using Path = std::vector<Vek_pt_i2d>;

constexpr uint32_t kBatch = 64;  // the points that are transformed at a time

// Copying, and a raster operation under which pixels drawn twice would show.
uint32_t rasterOpOf(int trial) { return trial % 2 ? vek::raster_op::kXor : vek::raster_op::kCopy; }

// The pixels that lie more than a pixel inside the stroke and are not lit, or more than a pixel
// outside it and are lit; empty when there are none.
std::string wrongPixels(const test::Stage2d& stage, const test::IdealStroke& ideal) {
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < stage.raster.pixels.height; ++y) {
    for (int x = 0; x < stage.raster.pixels.width; ++x) {
      const double depth = ideal.depth(x, y);
      if (std::abs(depth) <= 1 || (depth > 0) == (stage.pixel(x, y) != 0)) continue;
      if (wrong++ < 4) first << ' ' << x << ',' << y << " at " << depth;
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " wrong:" + first.str();
}

std::string describe(const Path& path) {
  std::ostringstream text;
  for (Vek_pt_i2d p : path) text << '{' << p.x << ',' << p.y << "},";
  return text.str();
}

std::string describe(const std::vector<Vek_pt_flag_i2d>& points) {
  std::string flags;
  for (const Vek_pt_flag_i2d& p : points) flags += p.flag ? '1' : '0';
  return flags;
}

std::string describe(const Veki_stroke& line) {
  std::ostringstream text;
  text << "width " << line.width << " cap " << int(line.cap) << " join " << int(line.join)
       << " style " << int(line.style);
  if (line.pattern) text << " pattern style " << int(line.pattern->style);
  return text.str();
}

template <class Points>
void draw(test::Stage2d& stage, const Veki_stroke& line, const Points& path) {
  stage.ctx.line = line;
  stage.ctx.polyline(vek::pointList(path));
}

Path staircase(int points, Vek_pt_i2d from, int step) {
  Path path{from};
  while (path.size() < static_cast<size_t>(points)) {
    const Vek_pt_i2d last = path.back();
    path.push_back(path.size() % 2 ? Vek_pt_i2d{last.x + step, last.y}
                                   : Vek_pt_i2d{last.x, last.y + step});
  }
  return path;
}

// Points at least `roomy` apart, and a loop now and then.
Path randomPath(test::Dice& dice, int count, int low, int high, int roomy) {
  Path path{{dice(low, high), dice(low, high)}};
  while (path.size() < static_cast<size_t>(count)) {
    const Vek_pt_i2d next{dice(low, high), dice(low, high)};
    if (test::lengthOf(path.back(), next) > roomy) path.push_back(next);
  }
  if (dice(0, 3) == 0 && test::lengthOf(path.back(), path[1]) > roomy) path.back() = path.front();
  return path;
}

// Points on the edges of a raster of `size`, next to them, and now and then well inside.
Path pathAlongTheEdges(test::Dice& dice, int size) {
  const int near[] = {-3,       -2,       -1,   0,        1,        2,        size - 3,
                      size - 2, size - 1, size, size + 1, size + 2, size / 2, size / 3};
  const int last = static_cast<int>(std::size(near)) - 1;
  Path path{{near[dice(0, last)], near[dice(0, last)]}};
  for (int n = dice(1, 4); n > 0; --n) {
    const Vek_pt_i2d next{near[dice(0, last)], near[dice(0, last)]};
    if (!(next == path.back())) path.push_back(next);
  }
  return path;
}

class LongStroke : public testing::Test {
 protected:
  void setRandomStroke(int thinnest = 1) {
    stroke.roll(dice, dice(thinnest, 17) + (dice(0, 3) == 0 ? 0.5f : 0));
  }

  test::Dice dice{17};
  test::RandomStroke stroke;
  Veki_stroke& line = stroke.line;
  std::vector<float>& dashes = stroke.dashes;
  VekLinePattern& pattern = stroke.pattern;
};

TEST_F(LongStroke, JoinsAndCapsDoNotDependOnTheBatches) {
  const Path stairs = staircase(70, {20, 20}, 6);
  for (const Cap cap : {Cap::Butt, Cap::Projecting, Cap::Round}) {
    for (const Join join : {Join::Miter, Join::Round, Join::Bevel}) {
      test::Stage2d stage(256, 256);
      line = {.width = 12, .cap = cap, .join = join};
      draw(stage, line, stairs);
      EXPECT_EQ(wrongPixels(stage, test::IdealStroke(stairs, line)), "")
          << describe(line) << " corner pixel " << stage.pixel(214, 203);
    }
  }
}

TEST_F(LongStroke, RandomPolylinesOfManyPointsAreTheirExactShape) {
  for (int trial = 0; trial < 40; ++trial) {
    setRandomStroke(2);
    line.style = Style::Solid;
    const Path path = randomPath(dice, dice(kBatch + 1, 200), 10, 245, int(line.width) + 1);
    test::Stage2d stage(256, 256);
    draw(stage, line, path);
    ASSERT_EQ(wrongPixels(stage, test::IdealStroke(path, line)), "")
        << "trial " << trial << ' ' << describe(line) << '\n'
        << describe(path);
  }
}

// Each point repeated 1 to 40 times, with the first point once when `firstOnce`.
template <class Point>
std::vector<Point> repeated(test::Dice& dice, const std::vector<Point>& points, bool firstOnce) {
  std::vector<Point> many;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    for (int copies = i == 0 && firstOnce ? 1 : dice(1, 40); copies > 0; --copies) {
      many.push_back(points[i]);
    }
  }
  many.push_back(points.back());
  return many;
}

// The pixels in which the two lists draw differently; empty when they agree.
template <class Point>
std::string batchingDifferences(const Veki_stroke& line, uint32_t rasterOp,
                                const std::vector<Point>& few, const std::vector<Point>& many) {
  test::Stage2d drawnFew(128, 128), drawnMany(128, 128);
  drawnFew.ctx.rasterOp = drawnMany.ctx.rasterOp = rasterOp;
  draw(drawnFew, line, few);
  draw(drawnMany, line, many);
  int differ = 0;
  std::ostringstream where;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const uint32_t a = drawnFew.pixel(x, y), b = drawnMany.pixel(x, y);
      if (a != b && differ++ < 4) where << ' ' << x << ',' << y << ':' << a << '/' << b;
    }
  }
  if (differ == 0) return "";
  std::ostringstream text;
  text << differ << " differ:" << where.str() << "; " << many.size() << " points:";
  for (const Point& p : many) text << ' ' << p.x << ',' << p.y;
  return text.str();
}

// Repeating points moves the joints between batches and changes nothing else, so a line of many
// points must show what the same line of a few, drawn in one batch, shows, in every colour and
// under exclusive-or too. Some lines hide segments by the flag words of their points, and some give
// each point a colour of its own, flat or blended along the segments.
TEST_F(LongStroke, APolylineDrawsTheSamePixelsHoweverItIsBatched) {
  const Vek_color palette[] = {test::kRed, test::kGreen, test::kBlue, test::kWhite};
  for (int trial = 0; trial < 400; ++trial) {
    setRandomStroke();
    if (trial % 5 == 4) line.width = dice(0, 1) ? 1.0f : 1.5f;  // more thin lines
    const Path path = randomPath(dice, dice(3, 12), 0, 127, int(line.width) + 1);
    const uint32_t rasterOp = rasterOpOf(trial);
    std::string differences;
    if (trial % 3 == 1) {
      line.colorSelector = vek::StrokeColor::Vertex;
      line.colorInterp = trial % 2 == 0;
      std::vector<Vek_pt_color_i2d> colored;
      for (Vek_pt_i2d p : path) colored.push_back({p.x, p.y, palette[dice(0, 3)]});
      const std::vector<Vek_pt_color_i2d> many = repeated(dice, colored, false);
      if (many.size() <= kBatch) continue;
      differences = batchingDifferences(line, rasterOp, colored, many);
    } else {
      // A repeat of the first point of a thin line hidden by its flag word would be a segment of
      // its own: a dot where the segment after it is hidden, or a fresh start of the pattern where
      // it is hidden itself.
      const bool flagged = trial % 3 == 0;
      std::vector<Vek_pt_flag_i2d> flags;
      for (Vek_pt_i2d p : path) flags.push_back({p.x, p.y, !flagged || dice(0, 3) != 0});
      const std::vector<Vek_pt_flag_i2d> many = repeated(dice, flags, flagged && line.width < 2);
      if (many.size() <= kBatch) continue;
      differences = batchingDifferences(line, rasterOp, flags, many);
      if (flagged) differences += differences.empty() ? "" : " flags " + describe(many);
    }
    ASSERT_EQ(differences, "") << "trial " << trial << ' ' << describe(line) << " raster op "
                               << rasterOp << '\n'
                               << describe(path);
  }
}

TEST_F(LongStroke, DashesRunOnAcrossTheBatches) {
  Path row;
  for (int x = 10; row.size() < 70; x += 3) row.push_back({x, 100});
  dashes = {5, 5};
  pattern = VekLinePattern(dashes);
  for (const float width : {1.0f, 6.0f}) {
    test::Stage2d stage(256, 256);
    draw(stage, {.width = width, .style = Style::Dashed, .pattern = &pattern}, row);
    std::string drawn, expected;
    for (int x = 0; x < 256; ++x) {
      drawn += stage.pixel(x, 100) ? '#' : '.';
      expected += x >= 10 && x < row.back().x && (x - 10) % 10 < 5 ? '#' : '.';
    }
    EXPECT_EQ(drawn, expected) << "width " << width;
  }
}

// A loop is joined where it meets itself, a dashed one as the dash that ends the line has it: in
// one colour only when a dash also starts the line, in two colours always, in the colour of the
// end; whether it goes out whole or in batches, and however many hidden repeats of the start it
// has, which are segments of no length. A square of side 60, 240 pixels round, miter joins.
TEST_F(LongStroke, ALoopIsJoinedAsItsPatternEnds) {
  using Points = std::vector<Vek_pt_flag_i2d>;
  const Points corners{{20, 20, 1}, {80, 20, 1}, {80, 80, 1}, {20, 80, 1}, {20, 20, 1}};
  Points sides{corners.front()}, hiddenStart(kBatch + 6, {20, 20, 0});
  for (size_t i = 1; i < corners.size(); ++i) {
    const Vek_pt_flag_i2d from = corners[i - 1], to = corners[i];
    for (int step = 1; step <= 60; ++step) {
      const Vek_pt_flag_i2d p{from.x + (to.x - from.x) * step / 60,
                              from.y + (to.y - from.y) * step / 60, 1};
      sides.push_back(p);
      hiddenStart.push_back(p);
    }
  }
  struct Case {
    float dash, gap, offset;
    bool startsInDash, endsInDash;
  };
  for (const Case& c : {Case{130, 10, 0, true, true}, Case{200, 50, 0, true, false},
                        Case{130, 10, 135, false, true}}) {
    dashes = {c.dash, c.gap};
    pattern = VekLinePattern(dashes);
    pattern.offset = c.offset;
    for (const Style style : {Style::Solid, Style::Dashed, Style::TwoColor}) {
      for (const Points* points :
           std::initializer_list<const Points*>{&corners, &sides, &hiddenStart}) {
        test::Stage2d stage(128, 128);
        draw(stage, {.color2 = test::kGreen, .width = 12, .style = style, .pattern = &pattern},
             *points);
        const uint32_t dash = stage.raster.pixelOf(test::kWhite),
                       gap = stage.raster.pixelOf(test::kGreen);
        const bool solid = style == Style::Solid, twoColors = style == Style::TwoColor;
        const uint32_t end = solid || c.endsInDash ? dash : twoColors ? gap : 0;
        const bool joined = solid || twoColors || c.startsInDash;
        // (15, 15) lies in the miter's corner only, (17, 23) on the last segment near its end.
        std::ostringstream where;
        where << c.dash << ' ' << c.gap << " from " << c.offset << ", style " << int(style) << ", "
              << points->size() << " points";
        EXPECT_EQ(stage.pixel(15, 15), joined ? end : 0) << where.str();
        EXPECT_EQ(stage.pixel(17, 23), end) << where.str();
      }
    }
  }
}

// A solid loop whose points have their own colours is joined, where it meets itself, in the colour
// of its last point, as the segments it closes end there; drawn whole, in batches, and cut by the
// view. The square of the test above, each side its own colour.
TEST_F(LongStroke, AColoredLoopIsJoinedInTheColorOfItsEnd) {
  const std::array<Vek_color, 4> colorOfSide{test::kRed, test::kGreen, test::kBlue, test::kWhite};
  const std::array<Vek_pt_i2d, 5> corners{{{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}}};
  std::vector<Vek_pt_color_i2d> whole{{20, 20, {1, 1, 0}}}, batched = whole;
  for (size_t side = 0; side < 4; ++side) {
    const Vek_pt_i2d from = corners[side], to = corners[side + 1];
    whole.push_back({to.x, to.y, colorOfSide[side]});
    for (int step = 1; step <= 60; ++step) {
      batched.push_back({from.x + (to.x - from.x) * step / 60, from.y + (to.y - from.y) * step / 60,
                         colorOfSide[side]});
    }
  }
  const Veki_stroke line{.width = 12, .colorSelector = vek::StrokeColor::Vertex};
  for (int trial = 0; trial < 8; ++trial) {
    const auto& points = trial % 2 ? batched : whole;
    const int viewRight = trial % 4 < 2 ? 127 : 60;  // 60 cuts the loop's second and fourth sides
    test::Stage2d stage(128, 128);
    stage.ctx.setDcViewport({0, viewRight, 0, 127});
    stage.ctx.rasterOp = rasterOpOf(trial / 4);
    draw(stage, line, points);
    // (15, 15) lies in the miter's corner only; (15, 50) on the last side.
    const uint32_t end = stage.raster.pixelOf(colorOfSide[3]);
    std::ostringstream where;
    where << points.size() << " points, view to x = " << viewRight << ", raster op "
          << stage.ctx.rasterOp;
    EXPECT_EQ(stage.pixel(15, 15), end) << where.str();
    EXPECT_EQ(stage.pixel(15, 50), end) << where.str();
  }
}

// After a hidden segment a thin line starts its pattern afresh, at offset 0, and a wide one goes
// on where the last drawn segment left it; so does every piece of the line, however it is batched
// and wherever the view cuts it. The row of points, 3 pixels apart, hides the segment from its
// 64th to its 65th point, right after the first batch.
TEST_F(LongStroke, AHiddenSegmentRestartsOnlyAThinPattern) {
  dashes = {5, 5};
  pattern = VekLinePattern(dashes);
  pattern.offset = 3;
  constexpr int kHidden = 64, kPoints = 70;
  for (const int start : {10, -38}) {
    const auto xOf = [start](int k) { return start + 3 * k; };
    std::vector<Vek_pt_flag_i2d> row, corners;
    for (int k = 0; k < kPoints; ++k) row.push_back({xOf(k), 50, k != kHidden});
    for (const int k : {0, kHidden - 1, kHidden, kPoints - 1}) corners.push_back(row[k]);
    for (const float width : {1.0f, 6.0f}) {
      const bool thin = width < 2;
      // Pixels along the pattern from the start, and from the end of the hidden segment.
      const int hiddenFrom = xOf(kHidden - 1), hiddenTo = xOf(kHidden), end = xOf(kPoints - 1);
      const int carried = thin ? 0 : hiddenFrom - start + 3;
      std::string expected;
      for (int x = 0; x < 256; ++x) {
        const bool lit = x < start                  ? false
                         : x < hiddenFrom           ? (x - start + 3) % 10 < 5
                         : x < hiddenTo             ? false
                         : x < end + (thin ? 1 : 0) ? (x - hiddenTo + carried) % 10 < 5
                                                    : false;
        expected += lit ? '#' : '.';
      }
      for (const auto* points : {&row, &corners}) {
        test::Stage2d stage(256, 256);
        draw(stage, {.width = width, .style = Style::Dashed, .pattern = &pattern}, *points);
        std::string drawn;
        for (int x = 0; x < 256; ++x) drawn += stage.pixel(x, 50) ? '#' : '.';
        EXPECT_EQ(drawn, expected)
            << "width " << width << " from " << start << ", " << points->size() << " points";
      }
    }
  }
}

TEST_F(LongStroke, AJoinNextToASegmentThatLeavesTheViewIsDrawn) {
  const Path path{{60, 100}, {180, 100}, {120, 400}};
  test::Stage2d stage(256, 256);
  line = {.width = 20, .join = Join::Miter};
  draw(stage, line, path);
  EXPECT_EQ(wrongPixels(stage, test::IdealStroke(path, line)), "");
}

// The tip of a miter reaches up to the miter limit times half the width from its corner, into
// the view from a corner and segments that lie wholly outside it.
TEST_F(LongStroke, AMiterFromOutsideTheViewReachesIn) {
  const Path path{{20, 200}, {50, 110}, {80, 200}};
  test::Stage2d stage(100, 100);
  line = {.width = 12, .join = Join::Miter, .miterLimit = 10};
  draw(stage, line, path);
  EXPECT_EQ(wrongPixels(stage, test::IdealStroke(path, line)), "");
  EXPECT_NE(stage.pixel(50, 97), 0u);
}

TEST_F(LongStroke, AWideLineJustOutsideTheViewShowsItsWidth) {
  for (const Cap cap : {Cap::Butt, Cap::Projecting}) {
    const Path path{{100, -1}, {160, -1}};
    test::Stage2d stage(256, 256);
    line = {.width = 20, .cap = cap};
    draw(stage, line, path);
    EXPECT_EQ(wrongPixels(stage, test::IdealStroke(path, line)), "") << int(cap);
    EXPECT_NE(stage.pixel(130, 8), 0u);
  }
  // The corner of a projecting cap reaches further out than half the width.
  const Path diagonal{{-80, 120}, {-12, 52}};
  test::Stage2d stage(256, 256);
  line = {.width = 20, .cap = Cap::Projecting};
  draw(stage, line, diagonal);
  EXPECT_NE(stage.pixel(0, 52), 0u);
  EXPECT_EQ(wrongPixels(stage, test::IdealStroke(diagonal, line)), "");
}

TEST_F(LongStroke, APatternThatStartsOutsideTheViewKeepsItsPhase) {
  dashes = {7, 5};
  pattern = VekLinePattern(dashes);
  for (const float width : {1.0f, 6.0f}) {
    test::Stage2d stage(256, 256);
    draw(stage, {.width = width, .style = Style::Dashed, .pattern = &pattern},
         Path{{-37, 50}, {300, 50}});
    std::string drawn, expected;
    for (int x = 0; x < 256; ++x) {
      drawn += stage.pixel(x, 50) ? '#' : '.';
      expected += (x + 37) % 12 < 7 ? '#' : '.';
    }
    EXPECT_EQ(drawn, expected) << "width " << width;
  }
}

// Moved by whole pixels onto a raster that holds all of it, a stroke shows what it showed where
// the smaller raster cut it.
TEST_F(LongStroke, AStrokeCutByTheViewShowsWhatItShowsWhole) {
  constexpr int kSmall = 100, kShift = 150, kLarge = kSmall + 2 * kShift;
  for (int trial = 0; trial < 400; ++trial) {
    setRandomStroke();
    Path path = trial % 4 == 3
                    ? pathAlongTheEdges(dice, kSmall)
                    : randomPath(dice, dice(2, 8), -60, kSmall + 60, int(line.width) + 1);
    if (path.size() < 2) continue;
    // Loops, which only a wide line joins, and now and then segments hidden by their end points.
    if (line.width >= 2 && trial % 3 == 1 && path.size() >= 3) path.back() = path.front();
    const bool flagged = trial % 3 == 0;
    std::vector<Vek_pt_flag_i2d> points, shifted;
    for (const Vek_pt_i2d p : path) {
      points.push_back({p.x, p.y, !flagged || dice(0, 3) != 0});
      shifted.push_back({p.x + kShift, p.y + kShift, points.back().flag});
    }

    test::Stage2d small(kSmall, kSmall), large(kLarge, kLarge);
    small.ctx.rasterOp = large.ctx.rasterOp = rasterOpOf(trial);
    draw(small, line, points);
    draw(large, line, shifted);
    int differ = 0;
    std::ostringstream where;
    for (int y = 0; y < kSmall; ++y) {
      for (int x = 0; x < kSmall; ++x) {
        const uint32_t a = small.pixel(x, y), b = large.pixel(x + kShift, y + kShift);
        if (a != b && differ++ < 4) where << ' ' << x << ',' << y << ':' << a << '/' << b;
      }
    }
    ASSERT_EQ(differ, 0) << where.str() << " trial " << trial << ' ' << describe(line)
                         << " raster op " << small.ctx.rasterOp << '\n'
                         << describe(path) << (flagged ? " flags " + describe(points) : "");
  }
}

// A line that comes from millions or a billion pixels away, and turns in the view, keeps its
// direction. (The device transform works in single precision, which holds points beyond 2^24 pixels
// only to the nearest few pixels: those lie on multiples of 256 pixels, which it holds exactly.)
TEST_F(LongStroke, ALineFromFarAwayIsItsExactShape) {
  for (int trial = 0; trial < 400; ++trial) {
    setRandomStroke();
    line.style = Style::Solid;
    line.width = float(dice(1, 6));
    const double reach = std::pow(10.0, dice(6, 9)), angle = dice(0, 359) * M_PI / 180;
    const double grid = reach < (1 << 24) ? 1 : 256;
    const Vek_pt_i2d turn{dice(10, 118), dice(10, 118)};
    const auto far = [&](double toward) {
      const auto onGrid = [grid](double v) {
        return static_cast<int>(std::round(v / grid) * grid);
      };
      return Vek_pt_i2d{onGrid(turn.x + reach * std::cos(toward)),
                        onGrid(turn.y + reach * std::sin(toward))};
    };
    const Path path =
        trial % 2 ? Path{far(angle), turn, far(angle + 2.8)} : Path{far(angle), far(angle + M_PI)};
    test::Stage2d stage(128, 128);
    stage.ctx.rasterOp = rasterOpOf(trial / 2);
    draw(stage, line, path);
    ASSERT_EQ(wrongPixels(stage, test::IdealStroke(path, line)), "")
        << "reach " << reach << " trial " << trial << ' ' << describe(line) << '\n'
        << describe(path);
  }
}

// Where two pieces of one line overlap, exclusive-or lights the pixel once, as copying does.
TEST_F(LongStroke, ExclusiveOrLightsTheJointsOfPiecesOnce) {
  const Path stairs = staircase(70, {20, 20}, 6), leaving{{60, 100}, {180, 100}, {120, 400}};
  for (const Path& path : {stairs, leaving}) {
    for (const Join join : {Join::Miter, Join::Round, Join::Bevel}) {
      test::Stage2d copied(256, 256), merged(256, 256);
      merged.ctx.rasterOp = vek::raster_op::kXor;
      line = {.width = 12, .cap = Cap::Round, .join = join};
      draw(copied, line, path);
      draw(merged, line, path);
      const std::vector<uint32_t> once = copied.picture(), drawn = merged.picture();
      int differ = 0;
      for (size_t i = 0; i < once.size(); ++i) differ += once[i] != drawn[i];
      EXPECT_EQ(differ, 0) << describe(path) << ' ' << describe(line);
    }
  }
}

// On black, exclusive-or shows what copying shows wherever a wide stroke writes each pixel once:
// across the joints of batches and of the pieces the view cuts, where it crosses itself, and with
// one colour per point. Two-colour dashes are left out: a pixel in a dash and in a gap is written
// in both colours.
TEST_F(LongStroke, ExclusiveOrShowsWhatCopyingShowsOfAWideStrokeCrossingItself) {
  const Vek_color palette[] = {test::kRed, test::kGreen, test::kBlue, test::kWhite};
  test::Dice dice(16);
  for (int trial = 0; trial < 300; ++trial) {
    test::RandomStroke stroke(dice, float(dice(2, 25)) + (dice(0, 2) == 0 ? 0.5f : 0));
    if (stroke.line.style == Style::TwoColor) stroke.line.style = Style::Dashed;
    if (trial % 2) stroke.line.colorSelector = vek::StrokeColor::Vertex;
    std::vector<Vek_pt_color_i2d> path;
    for (int n = dice(60, 200); n > 0; --n) {
      path.push_back({dice(-50, 170), dice(-50, 170), palette[dice(0, 3)]});
    }
    if (trial % 3 == 0) path.back() = path.front();
    test::Stage2d copied(128, 128), merged(128, 128);
    merged.ctx.rasterOp = vek::raster_op::kXor;
    copied.ctx.line = merged.ctx.line = stroke.line;
    copied.ctx.polyline(vek::pointList(path));
    merged.ctx.polyline(vek::pointList(path));
    ASSERT_TRUE(copied.picture() == merged.picture())
        << "trial " << trial << ' ' << stroke.describe();
  }
}

}  // namespace

namespace {

using FloatPath = std::vector<Vek_pt_f2d>;

// The pixels that a thin polyline lights, and those its segments light drawn one at a time.
std::vector<uint32_t> thinPolyline(const FloatPath& path,
                                   uint32_t rasterOp = vek::raster_op::kCopy) {
  test::Stage2d stage(64, 48);
  stage.ctx.rasterOp = rasterOp;
  stage.ctx.polyline(vek::pointList(path));
  return stage.picture();
}

std::vector<uint32_t> thinSegments(const FloatPath& path) {
  test::Stage2d stage(64, 48);
  for (size_t i = 1; i < path.size(); ++i) {
    stage.ctx.polyline(vek::pointList(FloatPath{path[i - 1], path[i]}));
  }
  return stage.picture();
}

std::string differences(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& wanted) {
  int differ = 0;
  std::ostringstream where;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == wanted[i]) continue;
    if (differ++ < 4)
      where << ' ' << i % 64 << ',' << i / 64 << ':' << drawn[i] << '/' << wanted[i];
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

// A thin line that leaves the view and comes back draws the last pixel of each visible piece, as
// its segments do alone: the next piece starts elsewhere on the edge. Here the line from (22, -11)
// to (-6, 16) leaves at (0, 10), and the one from (-6, 16) to (35, 43) comes back at (0, 20).
TEST(ThinStroke, APieceThatTheViewEndsKeepsItsLastPixel) {
  const FloatPath example{{22.2f, -10.2f}, {-5.5f, 16.9f}, {35.1f, 43.8f}};
  const std::vector<uint32_t> drawn = thinPolyline(example);
  EXPECT_NE(drawn[10 * 64 + 0], 0u);
  EXPECT_NE(drawn[20 * 64 + 0], 0u);
  EXPECT_EQ(differences(drawn, thinSegments(example)), "");

  test::Dice dice(29);
  const auto near = [&](int size) { return dice(-20, size + 20) + dice(0, 9) * 0.1f; };
  for (int trial = 0; trial < 400; ++trial) {
    FloatPath path;
    for (int n = dice(2, 6); n > 0; --n) path.push_back({near(64), near(48)});
    ASSERT_EQ(differences(thinPolyline(path), thinSegments(path)), "") << "trial " << trial;
  }
}

// Where the two segments of a bend share no pixel that the view shows, exclusive-or lights each
// pixel of the bend once, however the view cuts it.
TEST(ThinStroke, ExclusiveOrLightsABendCutByTheViewOnce) {
  test::Dice dice(31);
  const auto near = [&](int size) { return dice(-20, size + 20) + dice(0, 9) * 0.1f; };
  int tried = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const FloatPath path{{near(64), near(48)}, {near(64), near(48)}, {near(64), near(48)}};
    const std::vector<uint32_t> before = thinSegments({path[0], path[1]}),
                                after = thinSegments({path[1], path[2]});
    int shared = 0;
    for (size_t i = 0; i < before.size(); ++i) shared += before[i] != 0 && after[i] != 0;
    if (shared > 0) continue;
    ++tried;
    ASSERT_EQ(differences(thinPolyline(path, vek::raster_op::kXor), thinPolyline(path)), "")
        << "trial " << trial;
  }
  EXPECT_GT(tried, 300);
}

}  // namespace
