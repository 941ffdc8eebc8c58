// The band of one wide arc: everything within half the line width of the ellipse, between the
// normals at the arc's two ends.
#pragma once

#include <array>

#include "raster2d/ArcPen.h"
#include "raster2d/DeviceArc.h"

namespace swp {

// At `angle1`, and at `angle1 + angle2`.
using ArcFaces = std::array<Veki_arc_face, 2>;

// Draws the band, and returns the faces on which its caps and joins stand.
ArcFaces drawArcSegment(const Veki_arc& arc, const ArcPen& pen);

}  // namespace swp
