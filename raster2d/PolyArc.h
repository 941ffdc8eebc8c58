// The outlines of ellipses and elliptical arcs: thin, wide or dashed, and open, pies or chords.
#pragma once

#include "raster2d/DeviceArc.h"
#include "vek/OpTable.h"
#include "vek/ViewGroup.h"

// A line width of 0 is a thin outline. The dashes start `dashOffset` pixels in, and their gaps have
// `altColour` in the two-colour style; without a usable pattern the outline is solid. No span
// leaves the view group's clip rectangle. When memory runs out, the remaining arcs are left out.
void polyArc(int numArcs, Veki_arc* arcs, unsigned long lineWidth, Vek_line_style lineStyle,
             Vek_line_join join, Vek_line_cap cap, float miterLimit, int dashOffset, int numDashes,
             const float* dashes, VekLinePattern* pattern, Vek_arc_fill_style fillStyle,
             VekDpCtx2d* dpCtx, int tableSelector, Veki_span_list_2d* spanList,
             const Vek_color* colour, const Vek_color* altColour, VekViewGrp2dItf* viewGroup);
