// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

void VekSwpCtx3dDef::li1MultiPolyline(Vek_bbox*, unsigned long, Vek_pt_list*, int) {}

void VekSwpCtx3dDef::li1MultiMarker(Vek_pt_list*, int) {}
