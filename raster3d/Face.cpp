// The flat colours of a face, and the strokes of its outline and edges.
#include "raster3d/Face.h"

#include "common/ScopeExit.h"
#include "common/Scopes.h"
#include "raster3d/Li2Rules.h"

namespace swp {

vek::Strided<const Vek_color> flatColorsOf(const VekLevel& level, const SwpSurfAttr& side,
                                           Veki_swp_color_selector selector) {
  using enum Veki_swp_color_selector;
  if (selector == PerVertex) return {};
  if (selector == Facet && level.facets.colors) return level.facets.colors;
  if (selector == OnePoint && hasPointColors(level.lists())) return level.ptLists->colors;
  return {&side.faceAttr->color, 0};
}

void OutlinePen::drawHollow(const SwpSurfAttr& side, const Vek_color* color) const {
  const Vek_color faceColor = side.faceAttr->color;
  ScopeExit restore([&] { (context_.*side.setFaceColor)(faceColor); });
  if (color) (context_.*side.setFaceColor)(*color);
  (context_.*side.assignCurStroke)();
  handOver();
}

void OutlinePen::drawEdges() const {
  context_.assignCurStrokeAsEdge();
  handOver();
}

void OutlinePen::drawEdgesOfFace() const {
  const std::span lists = primitive_.getCurrentLevelData()->lists();
  if (!context_.depthCueMode || lists.empty()) return drawEdges();

  // A textured face has edge colours even when its type says that its points have no colours.
  Veki_point_list& first = lists.front();
  ScopedValue type(first.ptType, first.ptType.with(Vek_pt_type::kColor, bool(first.edgeColors)));
  // While they are exchanged, the edge colours are marked as the lists' colours: their edge cuts
  // hold the edges' cued colours at the ends of each edge as drawn.
  const auto exchangeColors = [lists] {
    for (Veki_point_list& list : lists) {
      std::swap(list.colors, list.edgeColors);
      list.compFlags ^= Veki_point_list::kEdgeColors;
    }
  };
  exchangeColors();
  ScopeExit restore(exchangeColors);
  drawEdges();
}

void OutlinePen::handOver() const {
  StrokeScope stroke(context_);
  ClosedScope closed(primitive_);
  table_.li2MultiPolyline(&primitive_, 0);
}

}  // namespace swp
