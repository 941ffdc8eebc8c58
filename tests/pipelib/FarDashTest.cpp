// A wide dashed line whose start lies millions of pixels beyond the view shows its dashes where the
// pattern, laid out along the whole line, has them.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Stage.h"

namespace {

constexpr int kSize = 100;
constexpr double kPeriod = 14, kFirstDash = 8;

// The pattern's position at the start of a line from `from` to `to`: a running pattern starts at
// its offset, and a centred one puts the middle of its first dash on the line's middle, measured
// in whole chessboard pixels.
double phaseAtStart(Vek_lpat_style style, double offset, Vek_pt_i2d from, Vek_pt_i2d to) {
  if (style == Vek_lpat_style(0)) return offset;
  const int64_t chessboard =
      std::max(std::abs(int64_t{to.x} - from.x), std::abs(int64_t{to.y} - from.y));
  const double phase = std::floor(kFirstDash / 2) -
                       std::trunc(std::fmod(static_cast<float>(chessboard * 0.5), kPeriod));
  return phase < 0 ? phase + kPeriod : phase;
}

// Each dash ends at a whole number of pixels along the line, wherever the view lies: only pixels
// within rounding of a dash's end, or a pixel from the stroke's sides, are not judged.
TEST(FarDash, AWideLineFarAwayKeepsItsDashes) {
  constexpr double kRounding = 0.01;
  const std::vector<float> dashes{8, 6};
  test::Dice dice(3);
  for (int trial = 0; trial < 80; ++trial) {
    const double reach = std::pow(10.0, dice.between(5, 7)), angle = dice.between(0.2, 1.3);
    const Vek_pt_i2d to{dice(30, 70), dice(30, 70)};
    const Vek_pt_i2d from{static_cast<int>(to.x - reach * std::cos(angle)),
                          static_cast<int>(to.y - reach * std::sin(angle))};
    VekLinePattern pattern(dashes);
    pattern.style = Vek_lpat_style(trial % 2);
    pattern.offset = dice(0, 13);
    const Veki_stroke line{
        .color2 = test::kGreen, .width = 9, .style = Vek_line_style::TwoColor, .pattern = &pattern};
    test::Stage2d stage(kSize, kSize);
    stage.ctx.line = line;
    const std::vector<Vek_pt_i2d> path{from, to};
    stage.ctx.polyline(vek::pointList(path));

    const double phase = phaseAtStart(pattern.style, pattern.offset, from, to);
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    const double length = std::hypot(dx, dy);
    int wrong = 0;
    std::ostringstream where;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double px = x - from.x, py = y - from.y;
        const double along = (px * dx + py * dy) / length, across = (px * dy - py * dx) / length;
        if (std::abs(across) > line.width / 2 - 1 || along > length - 1) continue;
        const double position = std::fmod(phase + along, kPeriod);
        const double toEnd =
            std::min({position, std::abs(position - kFirstDash), kPeriod - position});
        if (toEnd <= kRounding) continue;
        const Vek_color expected = position < kFirstDash ? line.color : line.color2;
        if (stage.pixel(x, y) != stage.raster.pixelOf(expected) && wrong++ < 4) {
          where << ' ' << x << ',' << y;
        }
      }
    }
    ASSERT_EQ(wrong, 0) << where.str() << " trial " << trial << " pattern style "
                        << int(pattern.style) << " from " << from.x << ',' << from.y << " to "
                        << to.x << ',' << to.y;
  }
}

}  // namespace
