// Operations that draw nothing yet.
#include "pipelib/SwpCtx2dDef.h"

// A virtual function that is not pure needs a definition even if nothing calls it, so these empty
// bodies let the class link. The arguments are not read.
void VekSwpCtx2dDef::li1MultiPolyline(Vek_bbox*, unsigned long, Vek_pt_list*, int) {}

void VekSwpCtx2dDef::li1MultiMarker(Vek_pt_list*, int) {}

void VekSwpCtx2dDef::li1Polygon(Vek_facet_type, Vek_facet*, Vek_bbox*, unsigned long, Vek_pt_list*,
                                int) {}

void VekSwpCtx2dDef::li1MultiSimplePolygon(unsigned long, Vek_facet_list*, Vek_bbox*, unsigned long,
                                           Vek_pt_list*, int) {}

void VekSwpCtx2dDef::li1MultiRectangle(Vek_rect_list*, int) {}
