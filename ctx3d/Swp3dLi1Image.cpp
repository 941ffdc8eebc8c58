// Pixels and images in 3D. An image lies flat on the screen at the depth of its anchor, and is
// dropped whole when the anchor is model-clipped or outside the clip box, whichever planes are on.
#include "ctx3d/SwpCtx3dDef.h"
#include "pipelib/Pixels.h"
#include "vek/ModelClip.h"

void VekSwpCtx3dDef::li1SetMultiPixel(unsigned long count, Vek_pt_i2d* positions, Vek_color* colors,
                                      int tableSelector) {
  swp::setPixels(dpCtx->table(tableSelector), count, positions, colors);
}

void VekSwpCtx3dDef::li1SetPixelRow(unsigned long x, unsigned long y, unsigned long count,
                                    Vek_color* colors, int tableSelector) {
  swp::setPixelRow(dpCtx->table(tableSelector), x, y, count, colors);
}

void VekSwpCtx3dDef::li1Image(Vek_pt_f3d* position, Vek_bounds_i2d* source, VekRaster* raster,
                              int tableSelector) {
  if (ctx->modelClipPlaneCount != 0 && !VekiUtModelClipPoint(ctx, viewGroup, position)) return;
  const Vek_pt_f3d anchor = viewGroup->getDvmTrans()->transPt(*position);
  const Vek_bounds_d3d& box = viewGroup->getDcClipBounds();
  if (!(anchor.z >= box.zmin && anchor.z <= box.zmax)) return;

  swp::ImagePlace place{{anchor.x, anchor.y}, {box.xmin, box.xmax, box.ymin, box.ymax}};
  if (ctx->zBufferMode) place.depth = anchor.z;
  swp::writeImage(*ctx, dpCtx->table(tableSelector), li3KindPixWrite3d, source, *raster, place);
}
