// Device-space dots. The device draws them itself; only their colour is chosen here.
#include "common/Scopes.h"
#include "pipelib/SwpCtx2dDef.h"

void VekSwpCtx2dDef::li2MultiDot(VekPrimData* primitive, int tableSelector) {
  const VekOpTable2d& table = dpCtx->table(tableSelector);
  const std::span<Veki_point_list> lists = primitive->getCurrentLevelData()->lists();
  const bool ownColors = ctx->markerColorSelector == vek::StrokeColor::Vertex && !lists.empty() &&
                         lists.front().ptType.hasColor();
  const Vek_color color = ctx->markerColor;

  const swp::Bracket bracket(table, li3KindDots2d);
  table.li3MultiDot(primitive, ownColors ? nullptr : &color);
}
