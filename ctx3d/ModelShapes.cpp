// The storage and the hand-overs of shapes in model coordinates.
#include "ctx3d/ModelShapes.h"

namespace swp {

// The points never move, so that each list can point at its own from the start.
ModelShapes::ModelShapes(const VekContext3d& ctx, ReportSite site, uint32_t count,
                         uint64_t mostPointsEach)
    : ctx_(ctx), site_(site) {
  points_.reserve(vek::arrayLength<Vek_pt_flag_f3d>(count, mostPointsEach));
  normals_.reserve(count);
  lists_.reserve(count);
}

void ModelShapes::begin(const Vek_pt_f3d& normal) {
  normals_.push_back(normal);
  lists_.push_back({.ptType = Vek_pt_flag_f3d::kType, .pts = points_.data() + points_.size()});
}

void ModelShapes::reportShort(size_t direction) const {
  constexpr const char* kShortDirection = "di-170";
  reportError(ctx_, site_, kShortDirection, direction == 0 ? "dir[0]" : "dir[1]");
}

void handOverPolygons(const VekOpTable& table, uint32_t flags, Vek_bbox* bbox,
                      std::span<Vek_pt_list> lists, Vek_facet_list facets) {
  if (lists.empty()) return;
  table.li1MultiSimplePolygon(flags, &facets, bbox, lists.size(), lists.data(), 0);
}

void handOverArcs(const VekOpTable& table, Vek_arc_fill_style fill, Vek_bbox* bbox,
                  std::span<Vek_pt_list> lists, Vek_facet_list facets) {
  if (fill != Vek_arc_fill_style::Open) {
    handOverPolygons(table, vek::polygon_flag::kConvex, bbox, lists, facets);
  } else if (!lists.empty()) {
    table.li1MultiPolyline(bbox, lists.size(), lists.data(), 0);
  }
}

}  // namespace swp
