// A curved trim segment: one Bezier piece, cut exactly and stepped anew at every display.
//
// Its turning points are found once, on the whole piece, and handed down to the pieces of every
// cut. So the states at both ends always agree with the turns between them, however short a piece
// is. The curve turns wherever it comes back at all, unless the piece this would leave before an
// end or another turn lies within the tolerance of a point. The basis gives the shape between
// `start` and `end`; those two have the last word on where the segment begins and stops.
#pragma once

#include <vector>

#include "nurbs/core/NuBasisTrim.h"
#include "nurbs/trim/NuSegLin.h"

class VekNuSegBez final : public VekNuSegTrim {
 public:
  static constexpr int kMaxOrder = 10;
  static constexpr int kMaxRationalOrder = 6;

  // The states are left unresolved. Points of the curve outside `domain` are clamped into it.
  VekNuSegBez(const VekNuBasisUniBez& basis, float size_threshold, Vek_nu_edge_flag edge,
              const Vek_bounds_f2d& domain);
  VekNuSegBez(const VekNuSegBez& other);
  // Like `parent` in everything but its shape and its turns.
  VekNuSegBez(const VekNuSegBez& parent, VekNuBasisTrim::Half basis);

  Owner new_copy() const override { return std::make_unique<VekNuSegBez>(*this); }
  bool is_linear() const override { return false; }

  void set_states(const swp::TrimStates& new_states) override;
  bool run_to(const Vek_pt_f2d& point) override;
  swp::TrimStates inq_end_states() const override { return end_states_; }
  float inq_start_slope() const override { return start_slope_; }
  float inq_end_slope() const override { return end_slope_; }
  float inq_slope_again(bool at_start) const override;
  Vek_pt_f2d inq_point_near(bool at_start) const override;
  float inq_max(Vek_nu_uv_dir dir) const override;
  int last_side_of(Vek_nu_uv_dir dir, float line) const override;

  std::optional<Crossing> find_border_crossing(const Vek_bounds_f2d& cell) const override;
  bool check_extreme_within() const { return !turns_.empty(); }
  Pieces find_extreme_within() const override;
  float find_xsect(Vek_nu_uv_dir dir, float value) const override;
  using VekNuSegTrim::split_v;
  Pieces split_v(const Vek_pt_f2d& point) const override;

  Owner new_xform_param(const VekNuParamPatch& patch) const override;
  void xform_subdiv(int half_u, int half_v) override;

  void mc_eval(VekNuPatch* patch) override;
  int get_nsteps(const VekNuPatch* patch) const override;
  void tessellate(VekNuPatch* patch, int steps, bool from_mc, Into into,
                  VekNuSegLin*& out) override;

 private:
  // At parameter t, coordinate `dir` turns back at `value`.
  struct Turn {
    float t;
    Vek_nu_uv_dir dir;
    float value;
  };

  // At parameter t, after so many turns, the curve leaves a cell moving as `state` says in `dir`.
  struct Exit {
    float t;
    size_t turns_before;
    Vek_nu_uv_dir dir;
    Vek_nu_trim_state state;
  };

  // A cut at parameter t leaves so many turns to the first piece, and uses up so many itself.
  struct TurnShare {
    float t = 0;
    size_t before = 0;
    size_t at_cut = 0;
  };

  void compute_start_states();
  void compute_end_states();
  Vek_nu_trim_state find_turns(Vek_nu_uv_dir dir, const VekNuBasisUniBez& derivative);
  swp::TrimStates states_after(size_t turns) const;

  std::optional<Exit> compute_border_crossing(Vek_nu_uv_dir dir, const Vek_bounds_f2d& cell) const;
  float parameter_at(Vek_nu_uv_dir dir, float value) const;
  Pieces cut_on_line(Vek_nu_uv_dir dir, float value) const override;
  Pieces make_pieces(VekNuBasisTrim::Half left, VekNuBasisTrim::Half right, const Vek_pt_f2d& point,
                     TurnShare share) const;

  void compute_deriv_bound();
  void write_steps(VekNuPatch* patch, std::span<VekNuSegLin> steps, bool from_mc) const;
  void create_mc_cache(VekNuPatch* patch, std::span<const VekNuSegLin> steps);
  void tessellate_from_mc_cache(VekNuPatch* patch, std::span<VekNuSegLin> steps, Into into) const;

  VekNuBasisTrim::Half basis_;
  std::vector<Turn> turns_;  // in rising t
  Vek_bounds_f2d domain_;
  float deriv_bound_ = 0;
  float size_threshold_ = 0;
  swp::TrimStates end_states_ = swp::kNoMovement;
  float start_slope_ = 0;
  float end_slope_ = 0;
  VekNuSegLinArr mc_cache_;  // the latest steps, evaluated in model coordinates
};
