// Pixels and images in 2D.
#include "pipelib/Pixels.h"
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li1SetMultiPixel(unsigned long count, Vek_pt_i2d* positions, Vek_color* colors,
                                      int tableSelector) {
  swp::setPixels(dpCtx->table(tableSelector), count, positions, colors);
}

void VekSwpCtx2dDef::li1SetPixelRow(unsigned long x, unsigned long y, unsigned long count,
                                    Vek_color* colors, int tableSelector) {
  swp::setPixelRow(dpCtx->table(tableSelector), x, y, count, colors);
}

// `position` and `raster` must not be null, but `source` may be. The position is transformed first
// because the clip rectangle it is tested against is in device coordinates.
void VekSwpCtx2dDef::li1Image(Vek_pt_f2d* position, Vek_bounds_i2d* source, VekRaster* raster,
                              int tableSelector) {
  // `depth` is not given and stays empty, which `writeImage` passes on as false and 0.
  const swp::ImagePlace place{viewGroup->getDvmTrans()->transPt(*position),
                              viewGroup->getDcClipBounds()};
  swp::writeImage(*ctx, dpCtx->table(tableSelector), li3KindPixWrite2d, source, *raster, place);
}
