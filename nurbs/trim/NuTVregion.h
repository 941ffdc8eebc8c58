// One piece of a trimmed patch, in the patch's own parameters: the area between a level bottom and
// top base, and a left and a right side.
//
// It is drawn from bottom to top, one strip between each two rows of the patch's grid. Whole cells
// of a strip become quadrilaterals, and the cells that a side passes become fans from the grid
// points to the side. Triangles without area are drawn too: they close T-junctions, and carry
// edges.
#pragma once

#include <optional>

#include "nurbs/trim/NuGarey.h"
#include "nurbs/trim/NuTVSide.h"

enum class Vek_nu_tv_base_tp {
  Inner = 0,
  Gap = 1,           // it holds a point at which two regions beyond it meet
  PartOfBorder = 2,  // of the patch
  WholeBorder = 3,
  Cut = 4,  // made by a cut along a v line, or a base of the region that is the whole patch
  Unset = 5,
};

class VekNuTVBase {
 public:
  explicit VekNuTVBase(Vek_nu_tv_base_tp kind = Vek_nu_tv_base_tp::Unset,
                       Vek_nu_edge_flag edge_flag = Vek_nu_edge_flag::None)
      : kind(kind), edge_flag(edge_flag) {}

  bool has_gap() const { return kind == Vek_nu_tv_base_tp::Gap; }
  void add_gap_point(const Vek_pt_f2d& uv);
  // The parts to the left and right of u. A gap point on the line goes to the left.
  swp::PerHand<VekNuTVBase> split(float u) const;
  void mc_eval(VekNuPatch* patch);
  void xform_subdiv(int half_u, int half_v);

  Vek_nu_tv_base_tp kind;
  Vek_nu_edge_flag edge_flag;
  VekNuOutPoint gap_point;
};

class VekNuTVregion {
 public:
  using Owner = std::unique_ptr<VekNuTVregion>;

  struct Outline {
    VekNuTVSide::Owner left;
    VekNuTVSide::Owner right;
    VekNuTVBase bottom;
    VekNuTVBase top;
  };

  // What lies to the left of a u line and to its right: up to two regions each.
  using Quarters = swp::PerHand<std::array<Owner, 2>>;

  virtual ~VekNuTVregion();

  // ---- NuTVregion.cpp

  // An empty region, of the class that draws sides of these kinds.
  static Owner new_instance(Vek_nu_tv_side_tp left, Vek_nu_tv_side_tp right);
  void init(Outline outline, bool in_degenerate_strip, VekNuPatch* patch);
  Owner new_copy() const;

  const VekNuTVSide& side(swp::Hand hand) const { return *sides_[hand]; }
  void mc_eval();
  void xform_subdiv(int half_u, int half_v, VekNuPatch* quarter);

  // -1 when the region is to the left of a line or below it, 1 when beyond it, 0 when cut by it.
  int compare_u(float u) const;
  int compare_v(float v) const;
  // The region itself stays as it is. A cut that fails has panicked. `split_v` gives the lower
  // piece first, and `split_u` needs a line that cuts the region.
  swp::Halves<VekNuTVregion> split_v(float v) const;
  std::optional<Quarters> split_u(float u) const;

  // ---- NuTVStrips.cpp

  // Steps both sides into the given storage, which must last until the region is drawn.
  void tessellate_sides(VekNuSegLinArr& left, VekNuSegLinArr& right);
  // The two rows are work space, and may come back exchanged: `bottom` is then the last row drawn.
  virtual void tessellate(VekNuTVRow*& bottom, VekNuTVRow*& top);
  // Whether both sides may pass the same cells, one above the other.
  virtual bool may_involve_complex_dt() const { return false; }

  VekNuTVBase bottom_base;
  VekNuTVBase top_base;
  bool degenerate_strip = false;  // it lies beside a degenerate border or corner

 protected:
  // The cells of the current strip that one side passes.
  struct CellRange {
    int first;
    int last;
  };

  void init_tessellation(VekNuTVRow* bottom, VekNuTVRow* top);
  // False when the region has no further row.
  virtual bool eval_row_points(VekNuTVRow* row, const VekNuTVRow* previous);
  void find_row_ends(VekNuTVRow& row, const VekNuTVRow* previous, float v, bool last) const;
  virtual void eval_point(const Vek_pt_f2d& uv, VekNuOutPoint& out) const;
  virtual void eval_point_from_mc(const VekNuOutPoint& from, VekNuOutPoint& to) const;
  virtual void process_gap_pt(VekNuTVRow& row, const VekNuOutPoint& gap, bool on_top) const;
  // The triangle from `apex` to the chord from `before` to `after`, all on one row, which `chord`
  // flags. `apex_above`: the chord is the top of the strip below.
  void close_t_junction(VekNuOutPoint& before, VekNuOutPoint& apex, VekNuOutPoint& after,
                        bool apex_above, Vek_nu_edge_flag chord = Vek_nu_edge_flag::None) const;
  // Whether the row bends that triangle to face against the surface.
  bool t_junction_faces_against(const VekNuOutPoint& before, const VekNuOutPoint& apex,
                                const VekNuOutPoint& after, bool apex_above) const;
  Vek_pt_f3d facing_about(const VekNuOutPoint& before, const VekNuOutPoint& at,
                          const VekNuOutPoint& after) const;

  virtual void process_strip();
  void close_added_columns() const;
  CellRange cells_passed(swp::Hand hand) const;
  // Of the strip's two rows, the near one reaches further out on that side.
  VekNuTVRow& near_row(swp::Hand hand) const;
  VekNuTVRow& far_row(swp::Hand hand) const;
  // Evaluates the point where a side crosses a column, into that column of its far row.
  VekNuOutPoint& cross_column(swp::Hand hand, const VekNuSegLin& segment, int column) const;

  void untrimmed_cells(int first, int last) const;
  // These give the segment on which they stopped.
  VekNuSegLin* left_trimmed_cells(int first, int last) const;
  VekNuSegLin* right_trimmed_cells(int first, int last) const;

  static VekNuTVRow* bot_row;
  static VekNuTVRow* top_row;

  VekNuPatch* patch_ = nullptr;

 private:
  using Sides = swp::PerHand<VekNuTVSide::Owner>;

  Owner new_instance(Sides sides, const VekNuTVBase& bottom, const VekNuTVBase& top) const;
  Sides copy_sides() const;
  Quarters split_u_no_xsect(float u) const;
  std::optional<Quarters> split_u_one_xsect_a(swp::Hand crossed, float u) const;
  std::optional<Quarters> split_u_one_xsect_b(swp::Hand crossed, float u) const;
  std::optional<Quarters> split_u_two_xsect(swp::Hand crossed_higher, float u) const;
  swp::PerHand<Owner> part_at(float u, Sides sides, const VekNuTVBase& bottom,
                              const VekNuTVBase& top) const;
  static void place(swp::PerHand<Owner> parts, size_t slot, Quarters& quarters);

  VekNuSegLin* trimmed_cells(swp::Hand hand, int from, int to) const;

  Sides sides_;
};

// Between the two borders. Its bases can adapt to a finer neighbour, like an untrimmed patch's.
class VekNuTVBorBor final : public VekNuTVregion {
 public:
  void tessellate(VekNuTVRow*& bottom, VekNuTVRow*& top) override;
};

class VekNuTVBorLin final : public VekNuTVregion {};
class VekNuTVLinBor final : public VekNuTVregion {};

// ---- NuTVDoubly.cpp: regions whose two sides can pass the same cell

class VekNuTVLinLin : public VekNuTVregion {
 protected:
  // The segments on which the sides enter those cells from their near rows; null for a side that
  // starts there.
  using Entry = swp::PerHand<VekNuSegLin*>;

  void process_strip() override;
  virtual void doubly_trimmed_cells(int first, int last, const Entry& entry) const = 0;
  virtual void simple_doubly_trimmed_cells(int first, int last, const Entry& entry) const;

 private:
  // `pivot_row_edge` flags the fan's edges on the pivot's row.
  void left_doubly(int cell, VekNuSegLin* entry, VekNuOutPoint& pivot, VekNuOutPoint& corner,
                   Vek_nu_edge_flag pivot_row_edge) const;
  void right_doubly(int cell, const VekNuSegLin* entry, Vek_nu_edge_flag pivot_row_edge) const;
};

// The sides lean apart or together, so they share at most one cell.
class VekNuTVLinDiff final : public VekNuTVLinLin {
  void doubly_trimmed_cells(int first, int last, const Entry& entry) const override {
    simple_doubly_trimmed_cells(first, last, entry);
  }
};

// The walk down one side of a strip, through the cells that both sides pass.
struct Vek_nu_side_state {
  swp::Hand hand = swp::Hand::Left;
  int cell = 0;
  int final_cell = 0;
  VekNuSegLin* segment = nullptr;
  std::optional<Vek_nu_garey_pt> pending;
  bool chain_ended = false;  // the last point given ends the chain of its cell
  bool all_done = false;
};

// The sides lean the same way, so one can lie above the other across many cells.
class VekNuTVLinSame : public VekNuTVLinLin {
 public:
  bool may_involve_complex_dt() const override;

 protected:
  // Each cell's chain starts with the point that ended the one before. `side_get_next` answers true
  // at the end of a chain, and then leaves the point as it is.
  virtual Vek_nu_garey_pt side_get_first(Vek_nu_side_state& state) const = 0;
  virtual bool side_get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point) const = 0;

  // Going down, a decreasing side moves through the cells to the right and an increasing one to the
  // left.
  Vek_nu_garey_pt dec_side_get_first(Vek_nu_side_state& state) const { return get_first(state, 1); }
  Vek_nu_garey_pt inc_side_get_first(Vek_nu_side_state& state) const {
    return get_first(state, -1);
  }
  bool dec_side_get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point) const {
    return get_next(state, point, 1);
  }
  bool inc_side_get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point) const {
    return get_next(state, point, -1);
  }

 private:
  void doubly_trimmed_cells(int first, int last, const Entry& entry) const override;
  void complex_doubly_trimmed_cells(int first, int last) const;
  Vek_nu_side_state init_state(swp::Hand hand, int first, int last) const;
  Vek_nu_garey_pt get_first(Vek_nu_side_state& state, int heading) const;
  bool get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point, int heading) const;
  static bool reaches_column(const Vek_nu_side_state& state, int column, int heading);
};

class VekNuTVDecDec final : public VekNuTVLinSame {
  Vek_nu_garey_pt side_get_first(Vek_nu_side_state& state) const override {
    return dec_side_get_first(state);
  }
  bool side_get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point) const override {
    return dec_side_get_next(state, point);
  }
};

class VekNuTVIncInc final : public VekNuTVLinSame {
  Vek_nu_garey_pt side_get_first(Vek_nu_side_state& state) const override {
    return inc_side_get_first(state);
  }
  bool side_get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point) const override {
    return inc_side_get_next(state, point);
  }
};
