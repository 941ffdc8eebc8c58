// Marker glyphs: polylines of float 2D points within half a unit of the origin.
#pragma once

#include <cstdint>

#include "vek/Geometry.h"

struct VekMarker {
  uint32_t numLists = 0;
  uint32_t numPts = 0;  // of all lists together
  const Vek_pt_list* lists = nullptr;
};

extern const VekMarker* const vek_marker_dot;  // one pixel; it has no glyph
extern const VekMarker* const vek_marker_plus;
extern const VekMarker* const vek_marker_cross;
extern const VekMarker* const vek_marker_square;
extern const VekMarker* const vek_marker_diamond;
