// Dash patterns measured along an ellipse: path length against angle.
#pragma once

#include <array>
#include <cstdint>

#include "raster2d/DashCursor.h"
#include "raster2d/DeviceArc.h"

namespace swp {

// The path length from angle 0 to each whole degree of the first quadrant, along chords.
using DashLengthMap = std::array<double, 91>;

DashLengthMap buildDashLengthMap(const Veki_arc& arc);

// Follows the ellipse from `start` toward `end` for what is left of the dash, and moves the cursor
// along. The angle that it returns is at least one unit further, and never past `end`.
int32_t advanceDashAngle(int32_t start, int32_t end, const DashLengthMap& map, DashCursor& cursor);

}  // namespace swp
