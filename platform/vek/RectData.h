// The carrier in which the core hands axis-aligned rectangles, in device coordinates, to LI-2.
#pragma once

#include <array>
#include <cstdint>

#include "vek/Strided.h"

// Covers the columns x1 to x2 - 1 and the rows y1 to y2 - 1.
struct Veki_rect_2d {
  int32_t x1 = 0, y1 = 0;
  uint32_t flag = 0;  // not 0: its edges are drawn, when edges are on
  int32_t x2 = 0, y2 = 0;
};

struct Veki_rect_level {
  vek::Strided<const Veki_rect_2d> rects;
  uint32_t numRects = 0;
};

class VekRectData2d {
 public:
  const Veki_rect_level& current() const { return levels[currentLevel]; }

  uint32_t currentLevel = 0;
  std::array<Veki_rect_level, 2> levels{};
};
