// Filled ellipses, pies and chords as spans.
#pragma once

#include "raster2d/DeviceArc.h"
#include "vek/OpTable.h"
#include "vek/ViewGroup.h"

// A partial arc is a pie slice with that fill style and a chord slice with any other. Each arc is
// one bracket of spans, kept to the view's clip rectangle: an arc that the view cuts lights there
// the pixels that it lights whole.
void polyFillArc(int numArcs, Veki_arc* arcs, Vek_arc_fill_style fillStyle,
                 Veki_span_list_2d* spanList, VekDpCtx2d* dpCtx, const Vek_color* colour,
                 int tableSelector, VekViewGrp2dItf* viewGroup);
