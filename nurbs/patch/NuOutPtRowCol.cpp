/*
 * Evaluates the points of one row or column of a patch and sends them on as strips or wire lines.
 * set_param or set_non_uniform fixes the parameters and the window first. An evaluation then
 * reduces the surface net to a single curve at `fixed` and walks the window along it. The power
 * form keeps its reduced curves in the object, so later calls can evaluate more points without the
 * net, while the Bezier form uses scratch curves and takes a shortcut for 1, 2 or 4 steps. The
 * sending methods read what was evaluated last, so they must come after it.
 */
#include "nurbs/patch/NuOutPtRowCol.h"

#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuWireFrame.h"
#include "nurbs/patch/NuNetValue.h"
#include "nurbs/patch/NuStickyLines.h"
#include "nurbs/patch/NuSurfPrim.h"

namespace {

using enum Vek_nu_gts_op;
using enum Vek_nu_uv_dir;

constexpr int kInitialPoints = 100;
constexpr Vek_nu_edge_flag kNoEdge = Vek_nu_edge_flag::None;

// An evaluator fills in one point from the curve parameter t, or two from t and -t.
template <class Curve>
struct PositionEvaluator {
  // Held by value, and its type is a template parameter, so each kind of curve gets its own
  // compiled loop.
  Curve curve;

  void single(float t, VekNuOutPoint& p) const { curve.eval(t, p.point); }
  void pair(float t, VekNuOutPoint& plus, VekNuOutPoint& minus) const {
    curve.sym_eval(t, plus.point, minus.point);
  }
};

// The tangents' curves are never rational: a normal needs only their directions.
struct NormalEvaluator {
  swp::PowerCurve<3> along_u, along_v;

  NormalEvaluator(const VekNuBasisUniSym& du, const VekNuBasisUniSym& dv)
      : along_u{du.points()}, along_v{dv.points()} {}

  void single(float t, VekNuOutPoint& p) const {
    Vek_pt_f3d du, dv;
    along_u.eval(t, du);
    along_v.eval(t, dv);
    p.compute_normal(du, dv);
  }
  void pair(float t, VekNuOutPoint& plus, VekNuOutPoint& minus) const {
    Vek_pt_f3d du_plus, du_minus, dv_plus, dv_minus;
    along_u.sym_eval(t, du_plus, du_minus);
    along_v.sym_eval(t, dv_plus, dv_minus);
    plus.compute_normal(du_plus, dv_plus);
    minus.compute_normal(du_minus, dv_minus);
  }
};

// Halving an interval once or twice reaches only 0, 1/4, 1/2, 3/4 and 1. Three steps would need
// the value at 1/3, so they are excluded.
bool reachedByHalving(int steps) { return steps == 1 || steps == 2 || steps == 4; }

// A curve's values at k / steps, for such a number of steps.
std::array<Vek_pt_f3d, 5> valuesByHalving(const VekNuBasisUniBez& curve, int steps) {
  // Only the first steps + 1 entries of the result carry values: for 2 steps these are 0 to 2,
  // holding start, half and end.
  Vek_pt_f3d start, end, half, quarter, three_quarters;
  curve.quick_decast(steps, start, end, half, quarter, three_quarters);
  if (steps == 1) return {start, end};
  if (steps == 2) return {start, half, end};
  return {start, quarter, half, three_quarters, end};
}

}  // namespace

VekNuOutPtRowCol::VekNuOutPtRowCol(Vek_nu_uv_dir dir) : last(kInitialPoints - 1), dir_(dir) {
  set_dim(kInitialPoints);
}

void VekNuOutPtRowCol::set_param(int n, float fixed_param, int first_point, int last_point) {
  set_dim(n + 1);
  const bool whole = first_point == kWholeLine;
  first = whole ? 0 : first_point;
  last = whole ? n : last_point;
  fixed = fixed_param;
  step = swp::stepOf(n);
  non_uniform = false;

  float t = static_cast<float>(first) * step;
  for (VekNuOutPoint& p : window()) {
    p.uv = dir_ == U ? Vek_pt_f2d{t, fixed} : Vek_pt_f2d{fixed, t};
    p.on_iso_line = false;
    t += step;
  }
}

void VekNuOutPtRowCol::set_non_uniform(int num_points, float fixed_param) {
  set_dim(num_points);
  first = 0;
  last = num_points - 1;
  fixed = fixed_param;
  non_uniform = true;
  // Only the constant parameter is written here. The caller must fill in the other one before
  // anything is evaluated.
  for (VekNuOutPoint& p : window()) p.param(swp::across(dir_)) = fixed;
}

// --- Power form

void VekNuOutPtRowCol::reduce(const VekNuBasisBiPSym& net, VekNuBasisUniSym& curve) const {
  // The power net is centred in u but not in v, so a column shifts its fixed u while a row passes
  // its v unchanged.
  dir_ == U ? net.eval_v(fixed, curve) : net.eval_u(fixed - swp::kPowerCentre, curve);
}

void VekNuOutPtRowCol::reduce_position(const VekNuBasisBiPSym& net) { reduce(net, position_); }

void VekNuOutPtRowCol::reduce_derivatives(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv) {
  reduce(du, deriv_u_);
  reduce(dv, deriv_v_);
}

template <class Evaluator>
void VekNuOutPtRowCol::walk_singly(const Evaluator& evaluator,
                                   std::span<VekNuOutPoint> points) const {
  for (VekNuOutPoint& p : points) {
    // A row's curve runs in centred u and needs the shift, whereas a column's curve runs in plain
    // v.
    evaluator.single(dir_ == U ? p.uv.x - swp::kPowerCentre : p.uv.y, p);
  }
}

// A row's curve is centred at u = 1/2, so the points of a uniform row pair up about the middle and
// each pair costs one evaluation. What has no partner in the window is evaluated singly.
template <class Evaluator>
void VekNuOutPtRowCol::walk_window(const Evaluator& evaluator) {
  const int centre = count / 2;
  // Pairing needs points that mirror each other about the middle, so columns, rows with irregular
  // parameters and windows that miss the middle go point by point.
  if (dir_ != U || non_uniform || centre < first || centre > last) {
    return walk_singly(evaluator, window());
  }
  VekNuOutPoint* const points = data();
  const bool has_middle = count % 2 != 0;
  if (has_middle) evaluator.single(0, points[centre]);

  int lo = centre - 1;
  int hi = has_middle ? centre + 1 : centre;
  // With 5 points the middle one is index 2 and the offsets are 0.25 and 0.5, giving the pairs 3
  // and 1, then 4 and 0. With 4 points there is no middle, and the first offset is half a step,
  // 1/6, for points 2 and 1.
  for (float offset = has_middle ? step : step * 0.5f; lo >= first && hi <= last; offset += step) {
    evaluator.pair(offset, points[hi++], points[lo--]);
  }
  // At most one of these two ranges still has points. The loop stops when either side leaves the
  // window, and range() accepts the crossed indices of a finished side as empty.
  walk_singly(evaluator, range(first, lo));
  walk_singly(evaluator, range(hi, last));
}

void VekNuOutPtRowCol::eval_window() {
  // The curve's type is chosen once here, outside the loop over the points.
  position_.with_curve3d(
      [&]<class Curve>(const Curve& curve) { walk_window(PositionEvaluator<Curve>{curve}); });
}

void VekNuOutPtRowCol::eval_points(std::span<VekNuOutPoint> points) const {
  if (points.empty()) return;
  position_.with_curve3d([&]<class Curve>(const Curve& curve) {
    walk_singly(PositionEvaluator<Curve>{curve}, points);
  });
}

void VekNuOutPtRowCol::compute_normals_window() {
  walk_window(NormalEvaluator(deriv_u_, deriv_v_));
}

void VekNuOutPtRowCol::compute_normals_points(std::span<VekNuOutPoint> points) const {
  walk_singly(NormalEvaluator(deriv_u_, deriv_v_), points);
}

// The reduced curve stays in position_ until the next reduction, which is what lets a row evaluate
// single points or ranges afterwards. It belongs to the current `fixed`, so moving the line calls
// for a new reduction.
void VekNuOutPtRowCol::eval_pow(const VekNuBasisBiPSym& net) {
  reduce_position(net);
  eval_window();
}

void VekNuOutPtRowCol::compute_normals_pow(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv) {
  reduce_derivatives(du, dv);
  compute_normals_window();
}

// --- Bezier form

void VekNuOutPtRowCol::reduce(const VekNuBasisBiBez& net, VekNuBasisUniBez& curve) const {
  dir_ == U ? net.eval_v(fixed, curve) : net.eval_u(fixed, curve);
}

// A line of 5 points has 4 steps and qualifies; one of 4 points has 3 and does not. Irregular
// parameters never do, since the halved values belong to equal steps.
bool VekNuOutPtRowCol::can_halve() const { return !non_uniform && reachedByHalving(count - 1); }

void VekNuOutPtRowCol::quick_decast(const VekNuBasisUniBez& curve, int steps) {
  if (!reachedByHalving(steps)) {
    return VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency,
                                     "VekNuOutPtRowCol::quick_decast", "Invalid # steps");
  }
  const auto values = valuesByHalving(curve, steps);
  // Writes points 0 to steps whatever the window is, so the line must hold at least steps + 1
  // points.
  for (int k = 0; k <= steps; ++k) (*this)[k].point = values[k];
}

void VekNuOutPtRowCol::eval_bez(const VekNuBasisBiBez& net) {
  // The scratch curve is shared by all lines, so its contents mean nothing once the call returns.
  static swp::Scratch<VekNuBasisUniBez> curve;
  reduce(net, *curve);
  if (can_halve()) return quick_decast(*curve, count - 1);
  for (VekNuOutPoint& p : window()) curve->eval(p.param(dir_), p.point);
}

void VekNuOutPtRowCol::compute_normals_bez(const VekNuBasisBiBez& du, const VekNuBasisBiBez& dv) {
  static swp::Scratch<VekNuBasisUniBez> curve_du, curve_dv;
  reduce(du, *curve_du);
  reduce(dv, *curve_dv);
  if (can_halve()) {
    const auto tangents_u = valuesByHalving(*curve_du, count - 1);
    const auto tangents_v = valuesByHalving(*curve_dv, count - 1);
    // The tangents are indexed from the start of the line, not of the window, so k serves for both
    // arrays.
    for (int k = first; k <= last; ++k) (*this)[k].compute_normal(tangents_u[k], tangents_v[k]);
    return;
  }
  for (VekNuOutPoint& p : window()) {
    Vek_pt_f3d tangent_u, tangent_v;
    curve_du->eval(p.param(dir_), tangent_u);
    curve_dv->eval(p.param(dir_), tangent_v);
    p.compute_normal(tangent_u, tangent_v);
  }
}

void VekNuOutPtRowCol::set_normals(const VekNuSurfPrim* hint) {
  for (VekNuOutPoint& p : window()) hint->set_normal(p);
}

// --- Output

// A coarse point goes out once the fine line has passed the middle between it and its predecessor,
// less half a fine step; the fine points in between fan out from the predecessor.
void VekNuOutPtRowCol::adjacency_strip(VekNuOutPtRowCol* other, Vek_nu_uv_dir along,
                                       bool orientation, Vek_nu_edge_flag e_first,
                                       Vek_nu_edge_flag e_last, Vek_nu_edge_flag e_this,
                                       Vek_nu_edge_flag e_other) {
  VekNuOutPtRowCol& coarse = *other;
  // The loop below sends at most one coarse point per fine point, so it relies on this line being
  // at least as fine as the other. Equal steps are allowed.
  if (step > coarse.step) {
    VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekNuOutPtRowCol::adjacency_strip",
                              "Step size should be smaller");
  }
  // Where the coarse line stops short, the strip ends on a diagonal inside the patch.
  if (coarse.first > 0) e_first = kNoEdge;
  if (coarse.last != coarse.count - 1) e_last = kNoEdge;

  VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
  strip.init_proc(orientation);
  int next_coarse = coarse.first;
  (*this)[first].send(Side0);
  coarse[next_coarse++].send(Side1, kNoEdge, e_first);

  // With a coarse step of 0.5 and a fine one of 0.25 the threshold starts at 0.125. The fine point
  // at 0.25 passes it and brings out coarse point 1; the threshold becomes 0.625, which 0.75
  // passes, bringing out coarse point 2.
  float threshold = (coarse.step - step) * 0.5f + static_cast<float>(coarse.first) * coarse.step;
  for (VekNuOutPoint& p : range(first + 1, last - 1)) {
    p.send(Side0, e_this);
    if (p.param(along) > threshold) {
      // A coarse line that stops short of the border runs out before the fine one does. The
      // remaining fine points then fan out from its last point.
      if (next_coarse <= coarse.last) coarse[next_coarse++].send(Side1, e_other);
      threshold += coarse.step;
    }
  }
  // Coarse points can be left over: with one step on each side the loop above has no points at
  // all, and coarse point 1 goes out here. The last fine point must follow them, as it closes the
  // strip's end edge.
  for (VekNuOutPoint& p : coarse.range(next_coarse, coarse.last)) p.send(Side1, e_other);
  (*this)[last].send(Side0, e_this, e_last);
  strip.submit_proc();
}

// --- Rows

void VekNuOutPtRow::set_param(int n, VekNuStickyLines& lines, float v) {
  if (!lines.exist()) return set_param(n, v, kWholeLine, kWholeLine);

  static swp::Scratch<VekFloatArr> params;
  static swp::Scratch<VekBooleanArr> on_line;
  // `step` must be set before the iso lines are initialised with it. The merged parameters may
  // number more than n + 1, so the line takes its size from them.
  step = swp::stepOf(n);
  VekNuStickyLines::init(lines.u, 0, 1, step);
  VekNuStickyLines::get_array(lines.u, *params, *on_line);
  set_non_uniform(params->count, v);
  for (int k = 0; k < count; ++k) {
    (*this)[k].uv.x = (*params)[k];
    (*this)[k].on_iso_line = (*on_line)[k];
  }
}

// Moves the row while keeping its u parameters and iso line marks. Positions and normals are out
// of date until the row is evaluated again.
void VekNuOutPtRow::set_v(float v) {
  fixed = v;
  for (VekNuOutPoint& p : window()) p.uv.y = v;
}

// Writes no parameters, so a window may only be widened over points whose parameters are already
// set.
void VekNuOutPtRow::set_limits(int first_point, int last_point) {
  first = first_point;
  last = last_point;
}

void VekNuOutPtRow::send_tristrip(VekNuOutPtRow* other) {
  VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
  strip.init_proc(true);
  for (int k = 0; k <= last - first; ++k) {
    (*this)[k].send(Side1);
    (*other)[k].send(Side0);
  }
  strip.submit_proc();
}

void VekNuOutPtRow::send_wireframe_row() {
  VekNuWireFrame& wire = *VekNuGlobal::primitive->wire_frame;
  wire.init(last - first + 1);
  for (const VekNuOutPoint& p : window()) wire.send(p);
}

void VekNuOutPtRow::send_wireframe_col_range(VekNuOutPtRow* other, int a, int b) {
  VekNuWireFrame& wire = *VekNuGlobal::primitive->wire_frame;
  for (int k = a; k <= b; ++k) {
    // The mark is read from this row alone, so the other row must have the same u parameters at
    // the same indices. A uniform row has no marks and draws nothing.
    if (!(*this)[k].on_iso_line) continue;
    wire.init(2);
    wire.send((*this)[k]);
    wire.send((*other)[k]);
  }
}

void VekNuOutPtRow::send_wireframe_col(VekNuOutPtRow* other) {
  send_wireframe_col_range(other, first, last);
}
