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

// The pieces of an open arc inside the window, each as a polyline of edge points, followed in
// steps that the arc alone fixes: each piece begins at the step before it enters the window and
// ends at the one after it leaves, so that shifting the window leaves the points where they are.
struct ArcPiece {
  Contour points;
  size_t firstStep = 0;  // the step at the piece's first point
};
std::vector<ArcPiece> visiblePieces(const ParametricArc& arc, const Window& window);

// The sum of the lengths of an open arc's steps up to `step`, each between the pixels at its ends:
// for a pattern to run on over the steps out of sight.
using StepLength = uint64_t (*)(Vek_pt_i2d from, Vek_pt_i2d to);
uint64_t lengthUpTo(const ParametricArc& arc, size_t step, StepLength length);

}  // namespace swp
