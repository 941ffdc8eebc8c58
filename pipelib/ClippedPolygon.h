// A polygon that crosses the clip rectangle, handed on to LI-2 for what its face shows.
//
// Its interior is clipped to the fill bounds and its outline, edges and pick to the centres of the
// edge pixels (swp::DeviceMap). A filled polygon with edges therefore goes on twice when it had to
// be clipped: its interior without edges, then its edges alone.
#pragma once

#include "common/Scopes.h"
#include "pipelib/SwpCtx2dDef.h"
#include "vek/AttributeIds.h"

namespace swp {

using ClipUse = VekSwpCtx2dDef::ClipUse;

// What a polygon is clipped for, unless it has to be clipped for both.
inline ClipUse clipUseOf(const VekContext2d& ctx) {
  using vek::InteriorStyle;
  const InteriorStyle style = ctx.surfFrontAttr.interiorStyle;
  const bool filled = style != InteriorStyle::Hollow && style != InteriorStyle::Empty;
  return filled && !ctx.pickMode ? ClipUse::Interior : ClipUse::Lines;
}

inline bool clipsApart(const VekContext2d& ctx, ClipUse use) {
  return use == ClipUse::Interior && ctx.surfEdgeFlag;
}

// `clip(use)` makes the primitive's contours and says whether anything is left to hand over.
template <class Clip, class HandOver>
void handOverApart(VekContext2d& ctx, Clip clip, HandOver handOver) {
  {
    const AttrScope withoutEdges(&ctx, vekSurfEdgeFlagAttr, false);
    if (clip(ClipUse::Interior)) handOver();
  }
  const AttrScope onlyEdges(&ctx, vekSurfFrontStyleAttr, vek::InteriorStyle::Empty);
  if (clip(ClipUse::Lines)) handOver();
}

}  // namespace swp
