// The part of an ellipse, an elliptical arc, a pie or a chord that a window can show, as device
// points: for outlines too large to follow whole.
//
// Only the outline inside the window is followed, with chords that keep within a fifth of a pixel
// of it. A closed shape is cut to the window: where its outline leaves it, the contour goes round
// the window's edge to where the outline comes back, so that inside the window it covers what the
// shape covers.
#pragma once

#include <cstdint>
#include <vector>

#include "raster2d/Plane.h"
#include "vek/Attributes.h"
#include "vek/Geometry.h"

namespace swp {

// centre + u cos t + v sin t, for t from `from` up to `to`, at most one turn on.
struct ParametricArc {
  PlanePoint centre, u, v;
  double from = 0, to = 0;
  bool whole = false;
};

struct Window {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

using Contour = std::vector<Vek_pt_flag_i2d>;

// An open arc: a polyline for each piece inside the window. A closed shape (a whole ellipse, or
// an arc closed as a pie or a chord): contours whose union covers the shape within the window.
// Every point carries the flag word.
std::vector<Contour> visibleOutline(const ParametricArc& arc, Vek_arc_fill_style fillStyle,
                                    const Window& window, uint32_t flag);

}  // namespace swp
