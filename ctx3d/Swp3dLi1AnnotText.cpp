// Annotation text in 3D: as in 2D, at the depth of its anchor, unless model clipping removes that.
#include "ctx3d/SwpCtx3dDef.h"
#include "pipelib/AnnotationText.h"
#include "vek/ModelClip.h"

void VekSwpCtx3dDef::li1AnnotationText(void* text, Vek_pt_f3d* reference, Vek_pt_f3d* offset,
                                       int tableSelector) {
  if (ctx->modelClipPlaneCount != 0 && !VekiUtModelClipPoint(ctx, viewGroup, reference)) return;
  const Vek_pt_f3d anchor = viewGroup->getVmTrans()->transPt(*reference);
  if (swp::isClippedAway(anchor, ctx->viewClipBounds, ctx->viewClipPlanes)) return;
  swp::drawAnnotation<Vek_pt_f3d>(*ctx, viewGroup->viewCache, dpCtx->table(tableSelector), text,
                                  anchor, *offset);
}
