// Text in 2D. The core turns it into polylines, which go on under the text stroke; that stroke
// stays current.
#include "pipelib/AnnotationText.h"
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li1StrokeText(void* text, Vek_pt_f2d* position, Vek_pt_f3d* directions,
                                   int tableSelector) {
  swp::whileMemoryLasts([&] {
    VekPlManager manager;
    manager.reset(Vek_pt_f2d::kType);
    // When the text yields no polylines, this leaves before the current stroke is changed.
    if (!veki_stroketext_to_mpline2d(ctx, text, position, directions, &manager)) return;

    // The lists belong to `manager`, which must therefore live until the polylines have been
    // drawn.
    const Vek_pt_list_list& strokes = *manager.get_pll();
    ctx->assignCurStrokeAsText();
    const swp::CoordSysScope sameSystem(viewGroup->viewCache);
    dpCtx->table(tableSelector).li1MultiPolyline(nullptr, strokes.numLists, strokes.lists, 0);
  });
}

void VekSwpCtx2dDef::li1AnnotationText(void* text, Vek_pt_f2d* reference, Vek_pt_f2d* offset,
                                       int tableSelector) {
  // Only the reference point goes through the transformation. The offset is passed on below as it
  // was given, so it does not scale or turn with the model.
  const Vek_pt_f3d anchor =
      viewGroup->getVmTrans()->transPt(Vek_pt_f3d{reference->x, reference->y});
  const Vek_bounds_d2d& window = ctx->vdcWindow;
  // The anchor alone decides, and only against the side planes that are switched on. Text anchored
  // outside is dropped whole, even if part of it would reach into the window.
  if (swp::isClippedAway(anchor, {window.xmin, window.xmax, window.ymin, window.ymax},
                         ctx->viewClipPlanes & vek::clip_plane::kSides))
    return;
  swp::drawAnnotation<Vek_pt_f2d>(*ctx, viewGroup->viewCache, dpCtx->table(tableSelector), text,
                                  anchor, {offset->x, offset->y});
}
