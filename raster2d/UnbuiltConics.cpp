// Operations that draw nothing yet.
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li2MultiEllipse(VekConicData2d*, int) {}

void VekSwpCtx2dDef::li2MultiEllipticalArc(VekConicData2d*, int) {}
