// A straight trim segment. It is also what every side of a region is stepped into before drawing,
// and, with no length, what stands for a single point.
#pragma once

#include "nurbs/core/Arr.h"
#include "nurbs/trim/NuSegTrim.h"

class VekNuSegLin final : public VekNuSegTrim {
 public:
  VekNuSegLin() = default;
  explicit VekNuSegLin(const Vek_pt_f2d& point);
  // Both ends are clamped into `domain`.
  VekNuSegLin(const Vek_pt_f2d& from, const Vek_pt_f2d& to, Vek_nu_edge_flag edge, bool resolve,
              const Vek_bounds_f2d& domain = swp::kUnitSquare);

  Owner new_copy() const override { return std::make_unique<VekNuSegLin>(*this); }
  bool is_linear() const override { return true; }

  bool run_to(const Vek_pt_f2d& point) override;
  float inq_start_slope() const override { return slopes_[Vek_nu_uv_dir::V]; }
  float inq_end_slope() const override { return inq_start_slope(); }
  float inq_slope_again(bool) const override { return inq_start_slope(); }

  std::optional<Crossing> find_border_crossing(const Vek_bounds_f2d& cell) const override;
  // Also where the segment passes a border by less than the tolerance: the corner at its end is a
  // hair beyond the border.
  std::optional<Crossing> find_hair_crossing(const Vek_bounds_f2d& cell) const;
  // Whether the segment lies exactly on `line` in `dir`, level or vertical, or runs within the
  // tolerance of it from the near side to exactly beyond it, to either side of its kept area. Such
  // a segment is drawn in the cell beyond from where it meets the line, so that the cell it came
  // from draws no region without width along the line, and the sliver it keeps beyond the line is
  // drawn where it lies.
  bool runs_along(Vek_nu_uv_dir dir, float line) const;
  // Where the segment runs along the knot line ahead of it: it leaves the cell where it meets the
  // line. Where it ends beyond the line and `leaving` crosses back, the corner at its end goes into
  // the cell beyond only as a hair corner (`hair_corner` in each direction), or with a tip whose
  // crossings of the line are two float points in the corner's turn; otherwise it goes onto the
  // line, and the segment stays in its cell.
  std::optional<Crossing> find_crossing_along(const Vek_bounds_f2d& cell,
                                              const VekNuSegTrim& leaving,
                                              const swp::PerDirection<bool>& hair_corner) const;
  // Whether the corner at the end, where `leaving` starts, can lie beyond `line` in `dir`, as far
  // as the tip they may make there goes: it is no tip, or one whose crossings turn as the corner.
  bool tip_fits_beyond(const VekNuSegTrim& leaving, Vek_nu_uv_dir dir, float line) const;
  float find_xsect(Vek_nu_uv_dir dir, float value) const override;
  // The same, measured from the nearer end: a loop's corner is exact where an earlier cut is
  // rounded, so the crossings beside a corner come out alike however the segment was cut before.
  // The walk through the cells cuts segments here, and judges the corners with it.
  float find_cut(Vek_nu_uv_dir dir, float value) const;
  using VekNuSegTrim::split_v;
  Pieces split_v(const Vek_pt_f2d& point) const override;

  Owner new_xform_param(const VekNuParamPatch& patch) const override;

  int get_nsteps(const VekNuPatch*) const override { return 1; }
  void tessellate(VekNuPatch* patch, int steps, bool from_mc, Into into,
                  VekNuSegLin*& out) override;
  // Everything but the evaluation of the start.
  void copy_param(VekNuSegLin& to) const;

 private:
  void compute_slopes(const Vek_pt_f2d& to, bool resolve);
  // Where coordinate `dir` is `value`, measured from the end or from the start.
  float xsect_from(bool at_end, Vek_nu_uv_dir dir, float value) const;
  // The direction in which the segment first leaves the cell.
  // `exact` counts a border passed by a hair too.
  std::optional<Vek_nu_uv_dir> check_border_crossing(const Vek_bounds_f2d& cell, bool exact) const;
  std::optional<Crossing> cross(const Vek_bounds_f2d& cell, bool exact) const;
  Pieces cut_on_line(Vek_nu_uv_dir dir, float value) const override;
  Pieces cut_at(const Vek_pt_f2d& point) const;

  // du/dv and dv/du; infinite where the divisor does not move.
  swp::PerDirection<float> slopes_;
};

using VekNuSegLinArr = VekArrOf<VekNuSegLin>;
