// What polygons and triangles share as faces: the side that they are drawn with, and their hollow
// outlines and edges, which go back through the operation table as closed polylines.
#pragma once

#include "ctx3d/SwpCtx3dDef.h"

namespace swp {

using SwpSurfAttr = VekSwpCtx3dDef::SwpSurfAttr;

inline SwpSurfAttr& sideOf(VekSwpCtx3dDef& pipeline, const VekLevel& level) {
  return level.surfAttrs->isFront ? pipeline.frontSurfAttr : pipeline.backSurfAttr;
}

// Has the side decide texturing and the colour source for this level.
inline void evaluateSide(SwpSurfAttr& side, VekContext3d* context, VekLevel* level) {
  side.li2EvalTexturing(context, level);
  side.li2SelectColor(context, level);
}

inline bool isFilled(vek::InteriorStyle style) {
  return style >= vek::InteriorStyle::Solid && style < vek::InteriorStyle::Hollow;
}

inline bool edgesWanted(const VekContext& context, const VekPrimData& primitive) {
  return context.surfEdgeFlag || (primitive.primFlags & VekPrimData::kEdgeFlagsPresent);
}

// The colours of a level's facets, one for each, as the selector finds them: the face's own where
// the level lacks what it names. Null for colours by vertex.
vek::Strided<const Vek_color> flatColorsOf(const VekLevel& level, const SwpSurfAttr& side,
                                           Veki_swp_color_selector selector);

// Draws the lists of a primitive's current level as closed polylines. Afterwards the line stroke is
// current, and all else is as it was.
class OutlinePen {
 public:
  OutlinePen(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector)
      : context_(*pipeline.ctx),
        primitive_(primitive),
        table_(pipeline.dpCtx->table(tableSelector)) {}

  // In the side's surface stroke; a non-null `color` takes the place of the face colour.
  void drawHollow(const SwpSurfAttr& side, const Vek_color* color) const;

  // In the edge stroke, for lists whose colours are those of their edges.
  void drawEdges() const;

  // The same for lists that carry their depth-cued edge colours beside those of the interior.
  void drawEdgesOfFace() const;

 private:
  void handOver() const;

  VekContext3d& context_;
  VekPrimData& primitive_;
  const VekOpTable3d& table_;
};

}  // namespace swp
