// Operations that draw nothing yet.
#include "pipelib/SwpCtx2dDef.h"

// Empty bodies for members that the Swp2dLi2 files also define, so one program can link only one
// set.
void VekSwpCtx2dDef::li2MultiPolyline(VekPrimData*, int) {}

void VekSwpCtx2dDef::li2MultiDot(VekPrimData*, int) {}

void VekSwpCtx2dDef::li2GeneralPolygon(VekPrimData*, int) {}

void VekSwpCtx2dDef::li2MultiSimplePolygon(VekPrimData*, int) {}

void VekSwpCtx2dDef::li2MultiRect(VekRectData2d*, int) {}
