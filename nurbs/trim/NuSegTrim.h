// A segment of a trim loop, straight or curved: the unit in which loops are cut, mapped into
// patches and finally stepped.
//
// Ties are broken by turning the whole plane very slightly counter-clockwise: a level step to the
// right rises, and a vertical step upward leans left. The order of the sweep relies on the same
// turn. The pieces of a cut inherit their states, so even a piece of no length has a direction.
#pragma once

#include <optional>
#include <span>

#include "nurbs/patch/NuOutPoint.h"
#include "nurbs/trim/NuTrimTypes.h"

class VekNuParamPatch;
class VekNuPatch;
class VekNuSegLin;

class VekNuSegTrim {
 public:
  using Owner = std::unique_ptr<VekNuSegTrim>;
  using Pieces = swp::Halves<VekNuSegTrim>;

  struct Crossing {
    Vek_nu_border_tp border;
    Pieces pieces;
  };

  // A parameter value, sought among the starts of segments that move as `state` says.
  struct Key {
    float value;
    Vek_nu_trim_state state;
  };

  // The coordinates in which a tessellation leaves its points.
  enum class Into { Model, Lighting };

  virtual ~VekNuSegTrim();
  virtual Owner new_copy() const = 0;
  virtual bool is_linear() const = 0;

  // ---- Direction

  // A step moves in a parameter when it moves at all, not only by more than the tolerance: the
  // chains that the sweep cuts are monotone exactly. With `resolve`, a step that moves in only one
  // parameter is turned so that it moves in both.
  static swp::TrimStates compute_states(const Vek_pt_f2d& from, const Vek_pt_f2d& to, bool resolve);
  virtual void set_states(const swp::TrimStates& new_states) { states = new_states; }
  // Makes the segment end at `point` and finds its unresolved states. False if it goes nowhere.
  virtual bool run_to(const Vek_pt_f2d& point) = 0;

  virtual swp::TrimStates inq_end_states() const { return states; }
  Vek_nu_trim_state inq_end_u_state() const { return inq_end_states()[Vek_nu_uv_dir::U]; }
  Vek_nu_trim_state inq_end_v_state() const { return inq_end_states()[Vek_nu_uv_dir::V]; }
  bool is_opposite(const VekNuSegTrim& next) const;

  // Slopes are dv/du, and swp::kNuInfinity in magnitude for a vertical. `inq_slope_again` looks a
  // little way into the segment, to tell apart two that leave a point along the same tangent.
  virtual float inq_start_slope() const = 0;
  virtual float inq_end_slope() const = 0;
  virtual float inq_slope_again(bool at_start) const = 0;
  // The first point a little way into the segment from one end, past any hook within the
  // tolerance, or the far end of a shorter segment: the flanks of a corner are compared by these
  // chords, measured alike.
  virtual Vek_pt_f2d inq_point_near(bool at_start) const { return at_start ? end : start.uv; }

  virtual float inq_max(Vek_nu_uv_dir dir) const { return swp::along(dir, start.uv); }
  float inq_max_u() const { return inq_max(Vek_nu_uv_dir::U); }
  float inq_max_v() const { return inq_max(Vek_nu_uv_dir::V); }
  // The side (-1 below, 1 above) on which the segment was last clearly off a line, or 0.
  virtual int last_side_of(Vek_nu_uv_dir dir, float line) const;

  // ---- Cuts

  // At the first border of `cell` that the segment clearly passes.
  virtual std::optional<Crossing> find_border_crossing(const Vek_bounds_f2d& cell) const = 0;
  // At the first place where it turns back in u or v.
  virtual Pieces find_extreme_within() const { return {}; }

  // The rest need a monotone segment. Its other coordinate where coordinate `dir` is `value`:
  virtual float find_xsect(Vek_nu_uv_dir dir, float value) const = 0;
  float find_xsect_u(float u) const { return find_xsect(Vek_nu_uv_dir::U, u); }
  float find_xsect_v(float v) const { return find_xsect(Vek_nu_uv_dir::V, v); }

  // Whether the corner where `arriving` meets `leaving` lies beyond the line where coordinate
  // `dir` is `line`, by however little, between two straight edges: one that clearly crosses it or
  // runs along it and passes it by a hair, and one that clearly crosses back, goes on clearly
  // beyond, or stays within the tolerance of the line mostly beyond it. Such a corner belongs to
  // the cell beyond: moved onto the line, it would move both edges. Of a tip, where the edges cross
  // back, the corner must also lie between the two crossings, unless `Any` tip will do.
  enum class Tip { Within, Any };
  static bool is_hair_beyond(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                             Vek_nu_uv_dir dir, float line, Tip tip = Tip::Within);

  // Whether the tip that straight edges `arriving` and `leaving` make across the line where
  // coordinate `dir` is `line` crosses it at two float points that turn as the corner does. A tip
  // narrower than a float step crosses it at one point, or at two that have swapped, and cannot be
  // drawn beyond the line.
  static bool tip_turns_as_corner(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                                  Vek_nu_uv_dir dir, float line);

  // These fail when the line clearly misses the segment.
  Pieces split(Vek_nu_uv_dir dir, float value) const;
  Pieces split_u(float u) const { return split(Vek_nu_uv_dir::U, u); }
  Pieces split_v(float v) const { return split(Vek_nu_uv_dir::V, v); }
  // At the height of `point`, and as near to it as a level stretch allows.
  virtual Pieces split_v(const Vek_pt_f2d& point) const = 0;

  // The last segment of a monotone run whose start is not beyond the key, or null.
  static const Owner* find_in(std::span<const Owner> run, Vek_nu_uv_dir dir, Key key);
  static int ptr_compare_u(const Key& key, const Owner& segment);
  static int ptr_compare_v(const Key& key, const Owner& segment);

  // ---- Mapping

  // A patch's rectangle in the surface's parameters.
  struct Frame {
    Vek_pt_f2d origin;
    Vek_pt_f2d size;
  };
  static Frame frame_of(const VekNuParamPatch& patch);

  // A point of the surface's parameter square in a patch's own parameters. What lies beyond a
  // border, within the tolerance, comes out on it. A point just inside stays where it is, as the
  // chains around it do: a cut beside a knot line moved onto it would shift a whole trim edge.
  static Vek_pt_f2d xform_local_point(const VekNuParamPatch& patch, const Vek_pt_f2d& point);
  // A monotone segment in a patch's own parameters, reversed if need be so that v rises along it.
  virtual Owner new_xform_param(const VekNuParamPatch& patch) const = 0;

  // Into the parameters of a quarter of the patch: a selector below 0 means the lower half.
  static void xform_subdiv_point(Vek_pt_f2d& point, int half_u, int half_v);
  virtual void xform_subdiv(int half_u, int half_v);

  // ---- Tessellation

  // Evaluates the start in model coordinates.
  virtual void mc_eval(VekNuPatch* patch);
  virtual int get_nsteps(const VekNuPatch* patch) const = 0;
  // Writes `steps` straight segments with evaluated starts, and advances `out` past them.
  // `from_mc` says that the start holds what `mc_eval` left.
  virtual void tessellate(VekNuPatch* patch, int steps, bool from_mc, Into into,
                          VekNuSegLin*& out) = 0;

  VekNuOutPoint start;
  Vek_pt_f2d end;
  swp::TrimStates states = swp::kNoMovement;  // at the start
  Vek_nu_edge_flag edge_flag = Vek_nu_edge_flag::None;

 protected:
  VekNuSegTrim() = default;
  VekNuSegTrim(const VekNuSegTrim&) = default;
  VekNuSegTrim& operator=(const VekNuSegTrim&) = default;

  // Sets the start, clamped into `domain`, and reports a point that lay well outside.
  void create(const Vek_pt_f2d& point, const Vek_bounds_f2d& domain);
  // Maps the ends and states of this segment, in place, for `new_xform_param`.
  void xform_param(const VekNuParamPatch& patch);

  virtual Pieces cut_on_line(Vek_nu_uv_dir dir, float value) const = 0;
};
