// Operations that draw nothing yet.
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li1AnnotationText(void*, Vek_pt_f2d*, Vek_pt_f2d*, int) {}

void VekSwpCtx2dDef::li1StrokeText(void*, Vek_pt_f2d*, Vek_pt_f3d*, int) {}

void VekSwpCtx2dDef::li1SetMultiPixel(unsigned long, Vek_pt_i2d*, Vek_color*, int) {}

void VekSwpCtx2dDef::li1SetPixelRow(unsigned long, unsigned long, unsigned long, Vek_color*, int) {}

void VekSwpCtx2dDef::li1Image(Vek_pt_f2d*, Vek_bounds_i2d*, VekRaster*, int) {}

void VekSwpCtx2dDef::li1NurbsCurve(Vek_nurbs_curve*, Vek_bounds_f1d*, Vek_curve_color_spline*,
                                   void*, int) {}

// This one owes its caller a result: it is 0 whatever `test` and `draw` ask for, and neither the
// cache nor the table selector is looked at.
int VekSwpCtx2dDef::li1DisplayGcache(void*, int, int, int) { return 0; }
