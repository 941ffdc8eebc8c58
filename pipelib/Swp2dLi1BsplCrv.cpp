// NURBS curves in 2D. They come back from the tessellator as polylines, in the line's own colour.
#include "pipelib/NurbsEntry.h"
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li1NurbsCurve(Vek_nurbs_curve* curve, Vek_bounds_f1d* range,
                                   Vek_curve_color_spline*, void* handle, int tableSelector) {
  swp::drawNurbsCurve(*ctx, dpCtx->table(tableSelector), {curve, range}, handle);
}
