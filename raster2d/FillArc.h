// Filled ellipses, pies and chords as spans.
#pragma once

#include "raster2d/DeviceArc.h"
#include "vek/OpTable.h"

// A partial arc is a pie slice with that fill style and a chord slice with any other. Each arc is
// one bracket of spans. Nothing is clipped: the caller knows the arcs to be visible.
void polyFillArc(int numArcs, Veki_arc* arcs, Vek_arc_fill_style fillStyle,
                 Veki_span_list_2d* spanList, VekDpCtx2d* dpCtx, const Vek_color* colour,
                 int tableSelector);
