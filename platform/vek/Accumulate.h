// The arithmetic of the accumulation buffer. In both, `area` is a rectangle of the source, and
// `position` is where its corner lies in the target. Results are rounded and clamped.
#pragma once

#include "vek/Raster.h"

// target = sourceWeight * source + targetWeight * target. The source has 32 bits, the target 32
// or 48.
void VekiUtAccumulate(const VekPixRectMem* source, const Vek_bounds_i2d* area, float sourceWeight,
                      float targetWeight, VekPixRectMem* target, const Vek_pt_i2d* position);

void VekiUtPixRect48to32(VekPixRectMem* target, const Vek_bounds_i2d* area,
                         const VekPixRectMem* source, const Vek_pt_i2d* position);
