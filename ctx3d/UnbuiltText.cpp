// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

// The empty bodies read none of their arguments, so null pointers and zero counts pass, and
// nothing here reports to the caller that the request had no effect.
void VekSwpCtx3dDef::li1AnnotationText(void*, Vek_pt_f3d*, Vek_pt_f3d*, int) {}

void VekSwpCtx3dDef::li1SetMultiPixel(unsigned long, Vek_pt_i2d*, Vek_color*, int) {}

void VekSwpCtx3dDef::li1SetPixelRow(unsigned long, unsigned long, unsigned long, Vek_color*, int) {}

void VekSwpCtx3dDef::li1Image(Vek_pt_f3d*, Vek_bounds_i2d*, VekRaster*, int) {}

void VekSwpCtx3dDef::li1Accumulate(Vek_bounds_i2d*, Vek_pt_i2d*, float, float, long, int) {}

void VekSwpCtx3dDef::li1ClearAccumulation(Vek_color*, int) {}

void VekSwpCtx3dDef::li1NurbsCurve(Vek_nurbs_curve*, Vek_bounds_f1d*, Vek_curve_color_spline*,
                                   void*, int) {}

void VekSwpCtx3dDef::li1NurbsSurf(Vek_nurbs_surf*, Vek_trim_loop_list*, Vek_nurbs_surf_simple_geom*,
                                  Vek_surf_color_spline*, Vek_surf_data_spline_list*, void*, int) {}

// A result is required here, so it returns 0 for every combination of arguments.
int VekSwpCtx3dDef::li1DisplayGcache(void*, int, int, int) { return 0; }
