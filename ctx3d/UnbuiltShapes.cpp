// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

// The lists are neither read nor kept, so any pointer or count is accepted.
void VekSwpCtx3dDef::li1MultiArc(Vek_arc_list*, int) {}

void VekSwpCtx3dDef::li1MultiCircle(Vek_circle_list*, int) {}

void VekSwpCtx3dDef::li1MultiEllipticalArc(Vek_ell_list*, int) {}

void VekSwpCtx3dDef::li1MultiRectangle(Vek_rect_list*, int) {}
