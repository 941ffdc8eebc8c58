// A thin line that the view cuts lights the pixels of the whole line that lie in the view, with the
// dashes that the whole line has there, however far away its ends lie.
#include <gmock/gmock.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Stage.h"

namespace {

using Style = Vek_line_style;

// A thin line from a to b takes one step along its longer axis for each pixel; across, it lights
// the pixel nearest the true line, a tie going to the greater coordinate.
class WholeLine {
 public:
  WholeLine(Vek_pt_i2d a, Vek_pt_i2d b)
      : alongX_(std::abs(int64_t{b.x} - a.x) >= std::abs(int64_t{b.y} - a.y)),
        start_(alongX_ ? a.x : a.y),
        across_(alongX_ ? a.y : a.x),
        run_(alongX_ ? int64_t{b.x} - a.x : int64_t{b.y} - a.y),
        rise_(alongX_ ? int64_t{b.y} - a.y : int64_t{b.x} - a.x) {}

  int64_t steps() const { return std::abs(run_); }

  // The steps whose pixel lies between the bounds along the longer axis.
  std::pair<int64_t, int64_t> stepsWithin(const Vek_bounds_i2d& view) const {
    const int64_t low = alongX_ ? view.xmin : view.ymin, high = alongX_ ? view.xmax : view.ymax;
    const int64_t first = run_ >= 0 ? low - start_ : start_ - high;
    return {std::max<int64_t>(first, 0), std::min(first + high - low, steps())};
  }

  // The true line lies rise * step / steps across from the start: q whole pixels and r / steps.
  Vek_pt_i2d at(int64_t step) const {
    const uint64_t n = std::max<int64_t>(steps(), 1);
    const uint64_t product = static_cast<uint64_t>(step) * static_cast<uint64_t>(std::abs(rise_));
    const int64_t q = static_cast<int64_t>(product / n), twiceR = 2 * (product % n);
    const int64_t offset = rise_ >= 0 ? q + (twiceR >= static_cast<int64_t>(n))
                                      : -q - (twiceR > static_cast<int64_t>(n));
    const int64_t along = start_ + (run_ >= 0 ? step : -step), across = across_ + offset;
    return alongX_ ? Vek_pt_i2d{static_cast<int32_t>(along), static_cast<int32_t>(across)}
                   : Vek_pt_i2d{static_cast<int32_t>(across), static_cast<int32_t>(along)};
  }

 private:
  bool alongX_;
  int64_t start_, across_, run_, rise_;
};

bool contains(const Vek_bounds_i2d& view, Vek_pt_i2d p) {
  return p.x >= view.xmin && p.x <= view.xmax && p.y >= view.ymin && p.y <= view.ymax;
}

// Whether the pixel `step` steps after the start of a line lies in a dash of a running pattern.
bool inDash(const std::vector<float>& dashes, uint32_t offset, int64_t step) {
  int64_t period = 0;
  for (float dash : dashes) period += static_cast<int64_t>(dash);
  int64_t position = (offset + step) % period;
  for (size_t i = 0;; ++i) {
    if (position < static_cast<int64_t>(dashes[i])) return i % 2 == 0;
    position -= static_cast<int64_t>(dashes[i]);
  }
}

std::string describe(const std::vector<Vek_pt_i2d>& path) {
  std::ostringstream text;
  for (Vek_pt_i2d p : path) text << '{' << p.x << ',' << p.y << "},";
  return text.str();
}

template <class Same>
std::string differences(int width, int height, Same same) {
  int differ = 0;
  std::ostringstream where;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!same(x, y) && differ++ < 4) where << ' ' << x << ',' << y;
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

// Ends from beside the view to a billion pixels away. An application's integer becomes a float on
// its way to the device, which holds it to 24 bits.
TEST(ClippedThinLine, LightsThePixelsOfTheWholeLineThatLieInTheView) {
  constexpr int kWidth = 96, kHeight = 80;
  constexpr Vek_bounds_i2d kView{12, 83, 9, 66};
  test::Dice dice(41);
  std::vector<float> dashes;
  VekLinePattern pattern;
  for (int trial = 0; trial < 600; ++trial) {
    const double angle = dice.between(0, 2 * M_PI);
    const double cx = dice.between(kView.xmin - 8, kView.xmax + 8),
                 cy = dice.between(kView.ymin - 8, kView.ymax + 8);
    const auto end = [&](double towards) {
      const int kind = dice(0, 3);
      const double reach = kind == 0   ? dice.between(0, 60)
                           : kind == 1 ? dice.between(60, 3000)
                                       : std::pow(10.0, dice.between(3, 9));
      return Vek_pt_i2d{static_cast<int32_t>(std::lround(cx + reach * std::cos(towards))),
                        static_cast<int32_t>(std::lround(cy + reach * std::sin(towards)))};
    };
    const std::vector<Vek_pt_i2d> segment{end(angle + M_PI), end(angle)};

    dashes = {1.0f * dice(1, 9), 1.0f * dice(1, 9), 1.0f * dice(1, 9), 1.0f * dice(1, 9)};
    pattern = VekLinePattern(dashes);
    pattern.offset = dice(0, 40);
    const Veki_stroke line{.color2 = test::kGreen,
                           .width = dice(0, 1) ? 1.0f : 0.0f,
                           .style = Style(dice(0, 2)),
                           .pattern = &pattern};
    test::Stage2d stage(kWidth, kHeight);
    stage.ctx.setDcViewport(kView);
    stage.ctx.rasterOp = trial % 2 ? vek::raster_op::kXor : vek::raster_op::kCopy;
    stage.ctx.line = line;
    stage.ctx.polyline(vek::pointList(segment));

    const auto device = [](Vek_pt_i2d p) {
      return Vek_pt_i2d{static_cast<int32_t>(static_cast<float>(p.x)),
                        static_cast<int32_t>(static_cast<float>(p.y))};
    };
    const WholeLine whole(device(segment[0]), device(segment[1]));
    std::vector<uint32_t> expected(kWidth * kHeight, 0);
    const auto [first, last] = whole.stepsWithin(kView);
    for (int64_t step = first; step <= last; ++step) {
      const Vek_pt_i2d p = whole.at(step);
      if (!contains(kView, p)) continue;
      const bool dash = line.style == Style::Solid || inDash(dashes, pattern.offset, step);
      if (dash || line.style == Style::TwoColor) {
        expected[p.y * kWidth + p.x] = stage.raster.pixelOf(dash ? line.color : line.color2);
      }
    }
    ASSERT_EQ(
        differences(kWidth, kHeight,
                    [&](int x, int y) { return stage.pixel(x, y) == expected[y * kWidth + x]; }),
        "")
        << "trial " << trial << " style " << int(line.style) << " offset " << pattern.offset << '\n'
        << describe(segment);
  }
}

// Moved by whole pixels onto a raster that holds all of it, a thin polyline shows what it showed
// where the smaller raster cut it, in pieces or whole, dashed from its start or centred on each
// segment, and under exclusive-or too. Now and then an end lies on or next to the view's sides, and
// the flag words hide a segment.
TEST(ClippedThinLine, APolylineShowsWhatItShowsWholeOnALargerRaster) {
  constexpr int kSmall = 100, kShift = 150, kLarge = kSmall + 2 * kShift;
  const int nearSides[] = {-2, -1, 0, 1, 2, kSmall - 3, kSmall - 2, kSmall - 1, kSmall, kSmall + 1};
  test::Dice dice(43);
  std::vector<float> dashes;
  VekLinePattern pattern;
  for (int trial = 0; trial < 800; ++trial) {
    const auto coordinate = [&] {
      return dice(0, 3) == 0 ? nearSides[dice(0, std::size(nearSides) - 1)] : dice(-60, 160);
    };
    const bool flagged = trial % 3 == 0;
    std::vector<Vek_pt_flag_i2d> path, shifted;
    for (int n = dice(2, 8); n > 0; --n) {
      path.push_back({coordinate(), coordinate(), !flagged || dice(0, 3) != 0});
      shifted.push_back({path.back().x + kShift, path.back().y + kShift, path.back().flag});
    }

    dashes = {1.0f * dice(1, 9), 1.0f * dice(1, 9), 1.0f * dice(1, 9)};
    pattern = VekLinePattern(dashes);
    pattern.offset = dice(0, 30);
    pattern.style = Vek_lpat_style(dice(0, 1));
    pattern.balDash = Vek_lpat_bal_dash(dice(0, 1));
    const float widths[] = {0, 1, 1.5f};
    const Veki_stroke line{.color2 = test::kGreen,
                           .width = widths[dice(0, 2)],
                           .style = Style(dice(0, 2)),
                           .pattern = &pattern};

    test::Stage2d small(kSmall, kSmall), large(kLarge, kLarge);
    small.ctx.rasterOp = large.ctx.rasterOp =
        trial % 2 ? vek::raster_op::kXor : vek::raster_op::kCopy;
    small.ctx.line = large.ctx.line = line;
    small.ctx.polyline(vek::pointList(path));
    large.ctx.polyline(vek::pointList(shifted));
    std::ostringstream points;
    for (const Vek_pt_flag_i2d& p : path)
      points << '{' << p.x << ',' << p.y << ',' << p.flag << "},";
    ASSERT_EQ(differences(kSmall, kSmall,
                          [&](int x, int y) {
                            return small.pixel(x, y) == large.pixel(x + kShift, y + kShift);
                          }),
              "")
        << "trial " << trial << " width " << line.width << " style " << int(line.style)
        << " pattern style " << int(pattern.style) << " raster op " << small.ctx.rasterOp
        << " offset " << pattern.offset << " balance " << int(pattern.balDash) << '\n'
        << points.str();
  }
}

}  // namespace
