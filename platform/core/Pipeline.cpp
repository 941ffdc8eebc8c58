// The operations that the core supplies itself: single pixels and copies between rasters.
#include "vek/Pipeline.h"

#include "device/Canvas.h"
#include "vek/Context.h"

namespace {

void setPixel(VekContext& context, Vek_pt_i2d position, const Vek_color& color) {
  // While picking, pixels are left as they are.
  if (context.pickMode) return;
  vek::Canvas(context).plot(position.x, position.y, context.raster->pixelOf(color));
}

// The write must stand between the begin and end calls of the same kind. It goes through the
// device's table and not straight into the raster.
void copyBuffer(const VekOpTable& table, Veki_li3_kind kind, const Vek_bounds_i2d* source,
                const Vek_pt_i2d* position, VekRaster& raster) {
  table.li3Begin(kind);
  table.li3WritePixRect(source, position, vekDisplayedBuffer, &raster.pixels, nullptr);
  table.li3End(kind);
}

}  // namespace

VekDbgObject::~VekDbgObject() = default;

void VekPipeLib::destroyApiObject(VekApiObject* object) { delete object; }

// The view group is a part of the context, so the context must outlive this object.
VekPipeCtx2d::VekPipeCtx2d(VekContext2d* context) : ctx(context), viewGroup(&context->viewGroup) {}

VekPipeCtx2d::~VekPipeCtx2d() = default;

void VekSwpCtx2d::li1CopyBuffer(Vek_bounds_i2d* source, Vek_pt_i2d* position, VekRaster* raster,
                                int tableSelector) {
  // The selector picks the table that does the writing, and the kind tells it that the call
  // belongs to the 2D pipeline.
  copyBuffer(dpCtx->table(tableSelector), li3KindPixWrite2d, source, position, *raster);
}

void VekSwpCtx2d::li1GetPixel(Vek_pt_i2d* position, Vek_color* color, int* found, int) {
  const VekRaster& raster = *ctx->raster;
  *found = raster.pixels.contains(position->x, position->y);
  // Outside the raster found is 0 and the colour is left as the caller had it.
  if (*found) *color = raster.colorOf(raster.pixel(position->x, position->y));
}

// The table selector is ignored here, since the pixel is plotted directly on the context's raster.
void VekSwpCtx2d::li1SetPixel(Vek_pt_i2d* position, Vek_color* color, int) {
  setPixel(*ctx, *position, *color);
}

VekPipeCtx3d::VekPipeCtx3d(VekContext3d* context) : ctx(context), viewGroup(&context->viewGroup) {}

VekPipeCtx3d::~VekPipeCtx3d() = default;

void VekSwpCtx3d::li1CopyBuffer(Vek_bounds_i2d* source, Vek_pt_i2d* position, VekRaster* raster,
                                int tableSelector) {
  // Differs from the 2D copy only in the kind.
  copyBuffer(dpCtx->table(tableSelector), li3KindPixWrite3d, source, position, *raster);
}

void VekSwpCtx3d::li1SetPixel(Vek_pt_i2d* position, Vek_color* color, int) {
  setPixel(*ctx, *position, *color);
}
