// Dots in device coordinates: the whole level goes to the device in one call.
#include "common/Failure.h"
#include "common/Scopes.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/Li2Rules.h"

namespace {

Veki_dot_attr_3d dotAttributes(const VekContext& context) {
  Veki_dot_attr_3d attributes;
  attributes.blendMethod = context.markerBlend.method;
  attributes.blendEquation = context.markerBlend.equation;
  // With no blend equation the mark and value keep the record's defaults; the context's attribute
  // word is then not passed on.
  if (attributes.blendEquation != vek::BlendEquation::None) {
    attributes.blendMark = Veki_dot_attr_3d::kBlendMark;
    attributes.blendValue = context.markerAttrWord;
  }
  return attributes;
}

}  // namespace

void VekSwpCtx3dDef::li2MultiDot(VekPrimData* primitive, int tableSelector) {
  const Veki_dot_attr_3d attributes = dotAttributes(*ctx);
  // Both conditions must hold: where the selector asks for vertex colours but the points have
  // none, the dots fall back to the one marker colour.
  const bool ownColors = ctx->markerColorSelector == vek::StrokeColor::Vertex &&
                         swp::hasPointColors(primitive->getCurrentLevelData()->lists());
  const VekOpTable3d& table = dpCtx->table(tableSelector);

  swp::whileMemoryLasts([&] {
    dpCtx->opTableAttr.li3SetDotAttr(&attributes);
    int hit = 0;
    {
      // The attributes are set before this opens, and the inner block ends it before a hit is
      // recorded.
      swp::Bracket bracket(table, li3KindDots3d);
      table.li3MultiDot(primitive, ownColors ? nullptr : &ctx->markerColor, &hit);
    }
    if (hit) swp::recordDeviceHit(*ctx);
  });
}
