// The generator for a patch that is tessellated on a regular grid.
//
// Points arrive row after row, u rising along a row and v from row to row. Where a silhouette may
// cross the patch, the grid is passed on as strips to the triangle generator, which can split them.
#pragma once

#include <span>

#include "nurbs/core/ArrTp.h"
#include "nurbs/driver/NuGenerator.h"
#include "nurbs/driver/NuTessGcache.h"
#include "nurbs/patch/NuOutPoint.h"

class VekNuQuadMesh : public swp::NurbsGenerator<VekNuQuadGcache> {
 public:
  using BorderEdges = swp::PerBorder<Vek_nu_edge_flag>;

  virtual ~VekNuQuadMesh();

  // One mesh is `init_proc` and then all its points; the last one completes it. Each call takes a
  // row or a part of one. `parameters` holds the points' parameters over the whole surface, and may
  // be null when the context does not map them.
  void init_proc(int columns, int rows, const BorderEdges& edges);
  void send_proc(std::span<VekNuOutPoint> points, const Vek_pt_f2d* parameters);

  // The same two steps, for a mesh that stays a mesh.
  virtual void init(int columns, int rows, const BorderEdges& edges) = 0;
  virtual void send(std::span<const VekNuOutPoint> points, const Vek_pt_f2d* parameters) = 0;

  virtual std::unique_ptr<VekNuQuadGcache> new_gcache(bool owns_points) = 0;

 protected:
  // The mesh in progress, and the place of its next point.
  struct Grid {
    int columns = 0;
    int rows = 0;
    BorderEdges edges;
    int column = 0;
    int row = 0;
  };

  Grid grid_;

 private:
  void send_silh(VekNuOutPoint& point, const Vek_pt_f2d& parameters);

  bool silhouette_mode_ = false;
  VekNuOutPtArr previous_row_;
  VekNuPtF2dArr previous_parameters_;
};
