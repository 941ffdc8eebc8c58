// The ring of a whole ellipse drawn with a solid wide line.
#pragma once

#include "raster2d/ArcPen.h"
#include "raster2d/DeviceArc.h"

namespace swp {

// The ellipse must not be flat. Without memory for its rows it is left out.
void fillWideEllipse(const Veki_arc& arc, const ArcPen& pen);

}  // namespace swp
