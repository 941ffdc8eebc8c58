// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

void VekSwpCtx3dDef::li1StrokeText(void*, Vek_pt_f3d*, Vek_pt_f3d*, int) {}
