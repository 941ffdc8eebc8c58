// The outline of a whole ellipse as pixels, by way of rational quadratic pieces in fixed point.
#pragma once

#include <cstdint>
#include <vector>

#include "vek/Geometry.h"

namespace swp {

// Appends the outline of the ellipse with radii a and b, its first axis turned by `degrees`, about
// the origin with y upward. It runs counter-clockwise, one point for every `step` pixels.
void genFullEllipse(int32_t a, int32_t b, int32_t degrees, uint32_t step, uint32_t flag,
                    std::vector<Vek_pt_flag_i2d>& points);

}  // namespace swp
