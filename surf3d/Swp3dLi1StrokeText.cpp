// Stroke text in 3D: the core sets it as polylines in model coordinates, which then take the road
// of any multi-polyline, in the text stroke. That stroke stays current.
#include "common/Failure.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "vek/PlManager.h"
#include "vek/Text.h"

void VekSwpCtx3dDef::li1StrokeText(void* text, Vek_pt_f3d* position, Vek_pt_f3d* directions,
                                   int tableSelector) {
  swp::whileMemoryLasts([&] {
    VekPlManager manager;
    manager.reset(Vek_pt_f3d::kType);
    if (!veki_stroketext_to_mpline3d(ctx, text, position, directions, &manager)) return;

    const Vek_pt_list_list* strokes = manager.get_pll();
    ctx->assignCurStrokeAsText();
    swp::CoordSysScope system(viewGroup->viewCache);
    dpCtx->table(tableSelector).li1MultiPolyline(nullptr, strokes->numLists, strokes->lists, 0);
  });
}
