// Packing a grid, with its borders marked in the flag words.
#include "nurbs/driver/NurbsQmesh.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NurbsGcache.h"
#include "nurbs/driver/NurbsHandOver.h"

VekSwpNurbsQmesh::VekSwpNurbsQmesh() : buffer_(swp::kSurfaceBufferBytes) {}

std::unique_ptr<VekNuQuadGcache> VekSwpNurbsQmesh::new_gcache(bool owns_points) {
  return std::make_unique<VekNurbsQuadGcache>(owns_points);
}

void VekSwpNurbsQmesh::init(int columns, int rows, const BorderEdges& edges) {
  grid_ = {columns, rows, edges};
  layout_ = vertex_layout();
  mirrored_ = VekNuGlobal::context->mirrored;
  if (mirrored_)
    std::swap(grid_.edges[Vek_nu_border_tp::VMin], grid_.edges[Vek_nu_border_tp::VMax]);
  const size_t bytes = swp::bytesOfPoints(layout_, int64_t{columns} * rows);
  if (buffer_.size() < bytes) buffer_.resize(bytes);
}

// A vertex's near bits govern the edge to the next stored row, and its far bits the edge to the
// column before. The core takes whether a near edge is part of the outline from the edge's other
// end, which for the last stored row of a hidden border therefore needs the mark too.
uint32_t VekSwpNurbsQmesh::flag_word(int column, int stored_row) const {
  using enum Vek_nu_border_tp;
  using Edge = Vek_nu_edge_flag;
  const BorderEdges& edges = grid_.edges;
  const bool last_row = stored_row == grid_.rows - 1;
  if (column == 0 && edges[UMin] != Edge::None) return swp::edgeBits(edges[UMin], Edge::None);

  const bool on_u_max = column == grid_.columns - 1 && (!last_row || edges[UMax] == Edge::Hidden);
  const Edge far = stored_row == 0 ? edges[VMax] : last_row ? edges[VMin] : Edge::None;
  return swp::edgeBits(on_u_max ? edges[UMax] : Edge::None, far);
}

void VekSwpNurbsQmesh::send(std::span<const VekNuOutPoint> points, const Vek_pt_f2d* parameters) {
  const int columns = grid_.columns;
  int column = grid_.column;
  assert(columns > 0 && grid_.row < grid_.rows && std::ssize(points) <= columns - column);

  const Vek_pt_type layout = layout_;
  const size_t size = swp::nurbsPtTypeSize(layout);
  const int stored_row = mirrored_ ? grid_.row : grid_.rows - 1 - grid_.row;
  const uint32_t first_flags = flag_word(0, stored_row);
  const uint32_t inner_flags = flag_word(1, stored_row);
  const uint32_t last_flags = flag_word(columns - 1, stored_row);
  std::byte* out = buffer_.data() + static_cast<size_t>(stored_row * columns + column) * size;
  for (size_t i = 0; i < points.size(); ++i, ++column, out += size) {
    const uint32_t flags = column == 0             ? first_flags
                           : column == columns - 1 ? last_flags
                                                   : inner_flags;
    pack(layout, points[i], parameters ? parameters + i : nullptr, flags, out);
  }

  grid_.column = column % columns;
  if (column == columns && ++grid_.row == grid_.rows) submit();
}

void VekSwpNurbsQmesh::submit() {
  const Grid grid = std::exchange(grid_, {});
  if (grid.columns < 2 || grid.rows < 2) return;
  Vek_pt_list mesh =
      swp::outputList(layout_, static_cast<size_t>(grid.columns) * grid.rows, buffer_.data());
  if (!gcache) return swp::drawMesh(grid.columns, grid.rows, mesh, in_lc);
  vek::OwnedLists textured;
  static_cast<VekNurbsQuadGcache*>(gcache)->add_tess(
      grid.columns, grid.rows, texture_on ? swp::withVertexTextures(mesh, textured) : mesh);
}
