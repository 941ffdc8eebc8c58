// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

// An empty body accepts any arguments, null pointers and zero counts included, because it reads
// none of them.
void VekSwpCtx3dDef::li1TriangleStrip(Vek_facet_list*, Vek_pt_list*, int) {}

void VekSwpCtx3dDef::li1TriangleList(Vek_facet_list*, Vek_pt_list*, unsigned long, int) {}

void VekSwpCtx3dDef::li1QuadrilateralMesh(unsigned long, unsigned long, Vek_facet_list*,
                                          Vek_pt_list*, int) {}
