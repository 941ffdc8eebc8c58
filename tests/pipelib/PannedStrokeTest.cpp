// A stroke panned by whole pixels shows the same pixels: the same stroke drawn on a small raster
// and, shifted, on a larger one agrees on every pixel of the small one, however many batches its
// points take, wherever the view cuts it and however far away its ends lie.
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/RandomStroke.h"
#include "tests/support/Stage.h"

namespace {

using Points = std::vector<Vek_pt_flag_i2d>;

constexpr int kSmall = 100, kShift = 150, kLarge = kSmall + 2 * kShift;

// One line in five thin.
float randomWidth(test::Dice& dice) {
  return dice(0, 4) == 0 ? 1.0f : float(dice(2, 17)) + (dice(0, 3) == 0 ? 0.5f : 0);
}

std::string describe(const Points& points) {
  std::ostringstream text;
  for (const Vek_pt_flag_i2d& p : points) text << '{' << p.x << ',' << p.y << ',' << p.flag << "},";
  return text.str();
}

// The pixels of the small raster that differ from the large one's; empty when none do.
std::string panningDifferences(const Veki_stroke& line, const Points& points, uint32_t rasterOp) {
  Points shifted;
  for (const Vek_pt_flag_i2d& p : points) shifted.push_back({p.x + kShift, p.y + kShift, p.flag});
  test::Stage2d small(kSmall, kSmall), large(kLarge, kLarge);
  small.ctx.rasterOp = large.ctx.rasterOp = rasterOp;
  small.ctx.line = large.ctx.line = line;
  small.ctx.polyline(vek::pointList(points));
  large.ctx.polyline(vek::pointList(shifted));
  int differ = 0;
  std::ostringstream where;
  for (int y = 0; y < kSmall; ++y) {
    for (int x = 0; x < kSmall; ++x) {
      if (small.pixel(x, y) != large.pixel(x + kShift, y + kShift) && differ++ < 4) {
        where << ' ' << x << ',' << y;
      }
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

uint32_t rasterOpOf(int trial) {
  return trial % 4 < 2 ? vek::raster_op::kCopy : vek::raster_op::kXor;
}

// Around the sizes of the batches in which points are transformed, wandering in and out of the
// view from a start outside it; every other list a loop, every third with hidden segments.
TEST(PannedStroke, ManyPointsInAndOutOfTheViewKeepTheirPixels) {
  test::Dice dice(5);
  for (int trial = 0; trial < 400; ++trial) {
    const test::RandomStroke stroke(dice, randomWidth(dice));
    const int counts[] = {62, 63, 64, 65, 66, 127, 128, 129, 130};
    const int count = counts[dice(0, 8)];
    const bool flagged = trial % 3 == 0;
    const int roomy = int(stroke.line.width) + 2;
    Points points;
    Vek_pt_i2d p{dice(-60, -1), dice(-40, 140)};
    while (static_cast<int>(points.size()) < count) {
      points.push_back({p.x, p.y, !flagged || dice(0, 4) != 0});
      Vek_pt_i2d next;
      do {
        next = {p.x + dice(-40, 40), p.y + dice(-40, 40)};
      } while (std::abs(next.x - p.x) + std::abs(next.y - p.y) < roomy || next.x < -80 ||
               next.x > 180 || next.y < -80 || next.y > 180);
      p = next;
    }
    if (trial % 2 == 1) points.back() = {points.front().x, points.front().y, points.back().flag};
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial)), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

// Lines at slopes of 0, 1/4, 1/2, 3/4 and 1 (and their inverses) along and beside the view's
// sides, so that cuts and dash edges fall on ties of the pixel rule. Their ends lie from a pixel to
// millions of pixels away, within the 2^24 pixels that the device transform holds exactly.
TEST(PannedStroke, FarLinesAtExactSlopesKeepTheirPixels) {
  test::Dice dice(11);
  for (int trial = 0; trial < 800; ++trial) {
    const test::RandomStroke stroke(dice, randomWidth(dice));
    const std::vector<int> reaches{1, 3, 1000, 1 << 17, 4000000, (1 << 23) - 300};
    const int last = static_cast<int>(reaches.size()) - 1;
    const int a = reaches[dice(0, last)] + dice(0, 7), b = reaches[dice(0, last)] + dice(0, 7);
    const int rise = dice(0, 4), run = 4, across = dice(-2, kSmall + 1);
    const int sign = dice(0, 1) ? 1 : -1;
    Vek_pt_i2d from{-a * run / 2, across - sign * a * rise / 2},
        to{b * run / 2, across + sign * b * rise / 2};
    if (dice(0, 1)) std::swap(from.x, from.y), std::swap(to.x, to.y);
    if (dice(0, 1)) std::swap(from, to);
    Points points{{from.x, from.y, 1}, {to.x, to.y, 1}};
    if (dice(0, 2) == 0) points.push_back({dice(0, kSmall - 1), dice(0, kSmall - 1), 1});
    ASSERT_EQ(panningDifferences(stroke.line, points, rasterOpOf(trial)), "")
        << "trial " << trial << ' ' << stroke.describe() << '\n'
        << describe(points);
  }
}

}  // namespace
