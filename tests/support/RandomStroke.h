// A stroke drawn at random, for tests that draw it two ways and compare the pixels: cap, join,
// miter limit, style, and a pattern of three dashes of 1 to 9 pixels, running or centred, from an
// offset. The width is the caller's.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Stage.h"

namespace test {

struct RandomStroke {
  RandomStroke() = default;
  RandomStroke(Dice& dice, float width) { roll(dice, width); }
  RandomStroke(const RandomStroke&) = delete;  // `line` points at `pattern`

  void roll(Dice& dice, float width) {
    line = {.color2 = kGreen, .width = width};
    line.cap = Vek_line_cap(dice(0, 2));
    line.join = Vek_line_join(dice(0, 2));
    line.miterLimit = 1 + dice(0, 40) * 0.1f;
    // A dash of no length would move the edge of the next by rounding alone.
    dashes = {1.0f * dice(1, 9), 1.0f * dice(1, 9), 1.0f * dice(1, 9)};
    pattern = VekLinePattern(dashes);
    pattern.offset = dice(0, 30);
    pattern.style = Vek_lpat_style(dice(0, 1));
    line.style = Vek_line_style(dice(0, 2));
    line.pattern = &pattern;
  }

  std::string describe() const {
    std::ostringstream text;
    text << "width " << line.width << " cap " << int(line.cap) << " join " << int(line.join)
         << " miter limit " << line.miterLimit << " style " << int(line.style) << " pattern style "
         << int(pattern.style) << " offset " << pattern.offset;
    return text.str();
  }

  Veki_stroke line;
  std::vector<float> dashes;
  VekLinePattern pattern;
};

}  // namespace test
