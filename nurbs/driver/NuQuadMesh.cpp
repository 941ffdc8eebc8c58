// The choice between a mesh and strips, and the cutting of a grid into strips.
#include "nurbs/driver/NuQuadMesh.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"

VekNuQuadMesh::~VekNuQuadMesh() = default;

// Both the patch's flag and the context must ask for silhouettes; otherwise the mesh goes straight
// to init. Assigning grid_ also puts column and row back to 0 for the new mesh.
void VekNuQuadMesh::init_proc(int columns, int rows, const BorderEdges& edges) {
  silhouette_mode_ =
      (patch_flags & swp::patch_flag::kSilhouette) && VekNuGlobal::context->do_silh_edge();
  if (!silhouette_mode_) return init(columns, rows, edges);
  grid_ = {columns, rows, edges};
  previous_row_.set_dim(columns);
  previous_parameters_.set_dim(columns);
}

void VekNuQuadMesh::send_proc(std::span<VekNuOutPoint> points, const Vek_pt_f2d* parameters) {
  if (!silhouette_mode_) return send(points, parameters);
  for (size_t i = 0; i < points.size(); ++i) {
    send_silh(points[i], parameters ? parameters[i] : Vek_pt_f2d{});
  }
}

// Each row but the first makes a strip with the row before it, which is side 0.
void VekNuQuadMesh::send_silh(VekNuOutPoint& point, const Vek_pt_f2d& parameters) {
  using enum Vek_nu_border_tp;
  constexpr Vek_nu_edge_flag kInner = Vek_nu_edge_flag::None;
  auto& [columns, rows, edges, column, row] = grid_;
  const bool first_column = column == 0;
  const bool last_column = column == columns - 1;

  if (row > 0) {
    VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
    // Border flags go to the outer edges alone. With 3 rows there are two strips: the first has
    // VMin below, the second VMax above, and the edges between them get None.
    const Vek_nu_edge_flag below = row == 1 ? edges[VMin] : kInner;
    const Vek_nu_edge_flag above = row == rows - 1 ? edges[VMax] : kInner;
    const Vek_nu_edge_flag rung = first_column ? edges[UMin] : last_column ? edges[UMax] : kInner;
    if (first_column) strip.init_proc(true);
    // The stored point must be sent before the new one replaces it below. A row of 4 columns sends
    // 8 points, the two sides alternating.
    strip.send_proc(Vek_nu_gts_op::Side0, previous_row_[column], previous_parameters_[column],
                    below, kInner);
    strip.send_proc(Vek_nu_gts_op::Side1, point, parameters, above, rung);
    if (last_column) strip.submit_proc();
  }

  previous_row_[column] = point;
  previous_parameters_[column] = parameters;
  // The place wraps at the end of a row, so a row may arrive in several calls.
  column = last_column ? 0 : column + 1;
  row += last_column;
}
