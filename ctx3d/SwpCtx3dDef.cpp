// Birth and death of a 3D pipeline object, and the state that all of them share.
#include "ctx3d/SwpCtx3dDef.h"

VekSwpCtx3dDef::VekSwpCtx3dDef(VekContext3d* context) : VekSwpCtx3d(context) {}

VekSwpCtx3dDef::~VekSwpCtx3dDef() = default;

void VekSwpCtx3dDef::li1NewFrame(int) {}

void VekSwpCtx3dDef::li1GetPixel(Vek_pt_i2d*, Vek_color*, int*, int) {}
