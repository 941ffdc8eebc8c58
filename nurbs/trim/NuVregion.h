// One region of the sweep: the area between a falling chain on the left and a rising chain on the
// right, from the vertex that opened it down to the vertex that closes it.
//
// Its top and bottom are level. Regions that share such a base are parent and child.
#pragma once

#include "nurbs/trim/NuMonotone.h"

class VekNuTVBase;
class VekNuTVregion;

class VekNuVregion {
 public:
  struct Base {
    // Where two regions beyond the base meet: the merge vertex on top, the split vertex below.
    VekNuVertex* gap = nullptr;
    Vek_nu_edge_flag edge_flag = Vek_nu_edge_flag::None;
    bool on_border = false;  // of the cell
    std::array<VekNuVregion*, 2> neighbours{};
  };

  // The chains come in either order. Unless one falls and one rises, an error is raised and the
  // region has neither.
  VekNuVregion(VekNuMonotone* a, VekNuMonotone* b, VekNuVregion* first_parent = nullptr,
               VekNuVregion* second_parent = nullptr);
  virtual ~VekNuVregion();

  bool has_vertex(const VekNuVertex* vertex) const;
  bool encloses_vertex(const VekNuVertex* vertex) const;

  // Marks a finished region that has no area and closes no seam. If it stood for a level trim edge,
  // the neighbour across that edge takes over the edge flag.
  void test_degenerate();
  // Null after an error.
  std::unique_ptr<VekNuTVregion> create_tvregion() const;

  VekNuMonotone* left = nullptr;
  VekNuMonotone* right = nullptr;
  Base top;
  Base bottom;
  bool degenerate = false;

 private:
  void set_child(VekNuVregion* child);
  bool is_flat() const;
  bool is_dispensable() const;
  bool is_collapsed() const;
  Base* facing_base(Base VekNuVregion::*own, Base VekNuVregion::*theirs) const;

  void check_validity() const;
  VekNuTVBase create_base(const Base& base) const;
  Vek_pt_f2d create_gap_pt(const VekNuVertex& vertex) const;
};

using VekNuVregionList = VekSortItemList<VekNuVregion>;
