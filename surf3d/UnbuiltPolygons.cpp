// Operations that draw nothing yet.
#include "ctx3d/SwpCtx3dDef.h"

// The unnamed parameters are never read, so a call leaves the facet, bounding box and points as
// they were.
void VekSwpCtx3dDef::li1Polygon(Vek_facet_type, Vek_facet*, Vek_bbox*, unsigned long, Vek_pt_list*,
                                int) {}

void VekSwpCtx3dDef::li1MultiSimplePolygon(unsigned long, Vek_facet_list*, Vek_bbox*, unsigned long,
                                           Vek_pt_list*, int) {}
