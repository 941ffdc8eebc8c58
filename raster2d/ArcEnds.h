// The caps and joins of wide arcs, standing on the faces of their bands.
//
// Their spans go to the device outside any bracket. Without memory, one is left out.
#pragma once

#include "raster2d/ArcPen.h"
#include "raster2d/DeviceArc.h"

namespace swp {

// A face, and the arc to whose centre it is relative.
struct ArcEnd {
  const Veki_arc& arc;
  const Veki_arc_face& face;
};

void capArcEnd(ArcEnd end, Vek_line_cap cap, const ArcPen& pen);

// Fills the wedge between the end of one arc and the start of the next. A style that is neither a
// miter nor round is a bevel.
void joinArcEnds(ArcEnd before, ArcEnd after, Vek_line_join join, const ArcPen& pen);

}  // namespace swp
