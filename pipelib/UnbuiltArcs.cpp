// Operations that draw nothing yet.
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li1MultiArc(Vek_arc_list*, int) {}

void VekSwpCtx2dDef::li1MultiCircle(Vek_circle_list*, int) {}
