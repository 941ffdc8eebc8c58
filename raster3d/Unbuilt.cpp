// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

// Each entry here has an empty body, so a call returns at once, ignores both arguments and reports
// nothing back.
void VekSwpCtx3dDef::li2TriangleStrip(VekPrimData*, int) {}

void VekSwpCtx3dDef::li2TriangleList(VekPrimData*, int) {}

void VekSwpCtx3dDef::li2GeneralPolygon(VekPrimData*, int) {}

void VekSwpCtx3dDef::li2MultiSimplePolygon(VekPrimData*, int) {}

void VekSwpCtx3dDef::li2MultiPolyline(VekPrimData*, int) {}

void VekSwpCtx3dDef::li2MultiDot(VekPrimData*, int) {}
