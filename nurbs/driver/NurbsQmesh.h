// The mesh generator's output: one quadrilateral mesh for each grid, handed over with its last
// point.
//
// The rows are stored last to first, which makes the core's strips wind like Su × Sv.
#pragma once

#include <vector>

#include "nurbs/driver/NuQuadMesh.h"
#include "nurbs/driver/NurbsVertex.h"

class VekSwpNurbsQmesh final : public VekNuQuadMesh, public VekSwpNurbsSurfOutput {
 public:
  VekSwpNurbsQmesh();

  void init(int columns, int rows, const BorderEdges& edges) override;
  void send(std::span<const VekNuOutPoint> points, const Vek_pt_f2d* parameters) override;
  std::unique_ptr<VekNuQuadGcache> new_gcache(bool owns_points) override;
  virtual void submit();

 private:
  uint32_t flag_word(int column, int stored_row) const;

  std::vector<std::byte> buffer_;
  Vek_pt_type layout_;
  bool mirrored_ = false;  // the rows are stored as they come
};
