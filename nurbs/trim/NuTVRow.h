// One row of a trimmed region: the grid points of a v line that lie between the region's two sides,
// and the two points where the sides cross the line.
//
// Cell c lies between columns c and c + 1, and a point on a column belongs to the cell on its left.
// Outside the window, a strip keeps the points where its sides cross the columns.
#pragma once

#include <cfloat>
#include <vector>

#include "nurbs/patch/NuOutPtRowCol.h"
#include "nurbs/trim/NuSegLin.h"

class VekNuCtrlPatch;

namespace swp {

// The two sides of a region.
enum class Hand { Left, Right };
template <class T>
using PerHand = EnumArray<Hand, T, 2>;
inline constexpr std::array kHands{Hand::Left, Hand::Right};

}  // namespace swp

struct VekNuRowEnd {
  bool needs_evaluation = true;
  bool border = false;  // the row simply ends at its outermost column
  VekNuSegLin* segment = nullptr;
  int cell = -1;  // of a border: the one just outside the patch
  VekNuOutPoint point;
};

class VekNuTVRow final : public VekNuOutPtRow {
 public:
  // Columns at these u besides the patch's grid, in every row of the patch. The patch beside a
  // border row does not have them, so there they keep to the chord between the grid's columns.
  void add_columns(std::span<const float> us) {
    if (!us.empty() || !added_.empty()) add_grid_columns(us);
  }
  void keep_added_on_chords() {
    if (!added_.empty()) keep_added_on_border_chords();
  }
  // The added columns' points straight from the surface's net, as the loops' points are: the row's
  // own curves lie some float steps off the surface, and a column through a loop's corner gives the
  // row a point at that corner's (u, v), which must not part from the corner in space.
  void eval_added_exactly(VekNuCtrlPatch& ctrl);
  bool on_patch_border() const;
  std::span<const int> added_columns() const { return added_; }
  // The nearest point of the row before or after an added column that is not an added one.
  VekNuOutPoint& beside_added(int column, int heading);
  // Whether the chord of the row at v across the grid's cell of a loop's corner a hair off that row
  // lies beyond the corner, or nearly so, in the surface: the row bends more than the hair.
  // `across` is a step of the grid's rows. A corner nearer than rounding is on the row.
  static constexpr float kOnRow = 4 * FLT_EPSILON;
  bool chord_passes(const Vek_pt_f2d& corner, float v, float across, VekNuCtrlPatch& ctrl) const;

  void set_ends(bool left_is_border, bool right_is_border);
  // A region's first row keeps the points that the region before it left at the same v.
  bool set_reuse(bool first_row, float v);
  int find_cell(float u) const;

  void eval_pow(const VekNuBasisBiPSym& net) override;
  void compute_normals_pow(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv) override;
  void eval_bez(const VekNuBasisBiBez& net) override;
  void compute_normals_bez(const VekNuBasisBiBez& du, const VekNuBasisBiBez& dv) override;
  void set_normals(const VekNuSurfPrim* hint) override;
  // Whether further points of this row can be evaluated from its own curves.
  bool has_curves() const { return basis_valid_; }

  void send_wireframe_row() override;
  void send_wireframe_col(VekNuOutPtRow* other) override;

  swp::PerHand<VekNuRowEnd> ends;
  bool on_iso_line = false;
  Vek_nu_edge_flag edge_flag = Vek_nu_edge_flag::None;
  bool fresh = true;  // it holds nothing of the patch being drawn

 private:
  bool has_work() const;
  template <class Window, class Visit>
  void visit_new_points(Window whole_window, Visit points);
  void send_side_on_column(VekNuTVRow& other, swp::Hand hand, int column);

  void add_grid_columns(std::span<const float> us);
  void keep_added_on_border_chords();

  std::vector<int> added_;  // the columns that the grid does not have
  bool reused_ = false;
  bool basis_valid_ = false;
  bool normal_basis_valid_ = false;
  int saved_first_ = -1;
  int saved_last_ = -1;
};
