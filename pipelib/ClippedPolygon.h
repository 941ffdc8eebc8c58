// What a 2D polygon is clipped for, and how one that had to be clipped goes on to LI-2.
//
// Its interior reaches the outer sides of the clip rectangle's edge pixels, its outline, edges and
// pick only their centres (swp::ClipUse). So a filled polygon with edges that had to be clipped
// goes on twice: its interior without edges, then its edges alone.
#pragma once

#include "common/Scopes.h"
#include "pipelib/DeviceMap.h"
#include "vek/AttributeIds.h"
#include "vek/Context.h"

namespace swp {

// For what the front face shows now.
inline ClipUse clipUseOf(const VekContext2d& ctx) {
  using vek::InteriorStyle;
  const InteriorStyle style = ctx.surfFrontAttr.interiorStyle;
  const bool filled = style != InteriorStyle::Hollow && style != InteriorStyle::Empty;
  return filled && !ctx.pickMode ? ClipUse::Interior : ClipUse::Lines;
}

// Takes a polygon's points to the device for what the front face shows now.
inline DeviceMap polygonMap(VekViewGrp2dItf& view, const VekContext2d& ctx) {
  return DeviceMap(view, clipUseOf(ctx));
}

// Whether the interior and the edges are clipped to different sides, and so go on apart.
inline bool clipsApart(const VekContext2d& ctx) {
  return clipUseOf(ctx) == ClipUse::Interior && ctx.surfEdgeFlag;
}

// Hands on the interior, when anything of it is left, without edges; then `clip()` makes the
// contours again for the edges and says whether anything is left of them, and they go on alone.
template <class Clip, class HandOver>
void handOverApart(VekContext2d& ctx, bool interiorLeft, Clip clip, HandOver handOver) {
  if (interiorLeft) {
    const AttrScope withoutEdges(&ctx, vekSurfEdgeFlagAttr, false);
    handOver();
  }
  const AttrScope onlyEdges(&ctx, vekSurfFrontStyleAttr, vek::InteriorStyle::Empty);
  if (clip()) handOver();
}

}  // namespace swp
