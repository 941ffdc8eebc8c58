// The sweep of one cell: its vertices and chains go in, and regions that are monotone in v come
// out.
//
// The sweep runs from the top of the cell to the bottom. At each vertex the regions beside it are
// closed and others opened, so every finished region has exactly one chain on either side.
#pragma once

#include "nurbs/trim/NuBorderGrid.h"
#include "nurbs/trim/NuTrimPatch.h"
#include "nurbs/trim/NuVregion.h"

class VekNuTrimCompile {
 public:
  explicit VekNuTrimCompile(VekNuPatch* owner) : owner_(owner) {}
  virtual ~VekNuTrimCompile();

  // Keeps a vertex alive, and gives one its place in the sweep.
  void insert_vertex(std::unique_ptr<VekNuVertex> vertex) { vertices_.add(std::move(vertex)); }
  void insert_sort_vertex(VekNuVertExtreme* vertex);
  void create_monotone(std::span<VekNuSegTrim::Owner> rest, VekNuVertex* from, VekNuVertex* to);

  // Appends the regions of cell (i, j) to `output`. It stops at the first error.
  void compile(int i, int j, VekNuBorderGrid& grid, VekNuTVList& output);

 private:
  // The left or the right chain of a region.
  using Side = VekNuMonotone* VekNuVregion::*;

  void create_side_monotones(const VekNuVertexList& vertices, Vek_nu_border_tp border);
  void start_active_vregions(const VekNuVertexList& top_border);
  void sweep_vertices();
  VekNuVertex* waiting_vertex_above(const VekNuVertex& vertex) const;
  void package_vregions(VekNuTVList& output);

  void process_vertex(VekNuVertExtreme* vertex);
  void process_one_a_vertex(VekNuVertExtreme* vertex);
  void process_one_b_vertex(VekNuVertExtreme* vertex);
  void process_two_a_vertex(VekNuVertExtreme* vertex);
  void process_two_b_vertex(VekNuVertExtreme* vertex);
  void process_three_a_vertex(VekNuVertExtreme* vertex);
  void process_three_b_vertex(VekNuVertExtreme* vertex);
  void continue_chain(VekNuVertex* vertex, Side ending, Side opposite, const char* function);

  // Cuts a chain at the height of a vertex and leaves the upper piece in its place. Gives the lower
  // piece, or null after an error.
  VekNuMonotone* split_monotone(VekNuMonotone*& chain, const VekNuVertex* at);

  template <class Predicate>
  VekNuVregion* find_active(const char* function, Predicate matches) const;
  VekNuVregion* activate_vregion(VekNuMonotone* a, VekNuMonotone* b,
                                 VekNuVregion* first_parent = nullptr,
                                 VekNuVregion* second_parent = nullptr);
  void deactivate_vregion(VekNuVregion* region);

  VekNuPatch* owner_;
  VekNuVertexList sweep_order_;
  VekItemList<VekNuVertex> vertices_;
  VekNuMonotoneList chains_;
  VekNuVregionList active_;
  VekNuVregionList finished_;  // the latest first
};
