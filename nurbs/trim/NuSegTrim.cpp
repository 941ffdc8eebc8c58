#include "nurbs/trim/NuSegTrim.h"

#include <algorithm>

#include "nurbs/core/SortItemList.h"
#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuParamPatch.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuSegLin.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_trim_state;

namespace {

// Exact, so that a cut a hair before a segment's start falls in the segment before it.
int compareAlong(Vek_nu_uv_dir dir, const VekNuSegTrim::Key& key, const VekNuSegTrim& segment) {
  const float start = swp::along(dir, segment.start.uv);
  const int order = key.value > start ? 1 : key.value < start ? -1 : 0;
  return key.state == Increasing ? order : -order;
}

// What was on the cut within the tolerance must be on the new border, although distances double.
float intoHalf(float value, int half) {
  if (swp::compareWithTolerance(value, 0.5f) == 0) value = 0.5f;
  return swp::clampBetween(half >= 0 ? 2 * value - 1 : 2 * value, 0, 1);
}

// An edge that stays within the tolerance of the line from a corner beyond it is drawn in the cell
// it starts in, up to where it meets the line if it passes it, and all the way if it does not. The
// corner is beyond when that keeps the edge where it is: it ends on the line or beyond, it is cut
// where it meets the line, or it lies beyond for at least half its length, so that the piece moved
// onto the line is the shorter one and the nearer.
bool staysBeyond(const VekNuSegLin& leaving, Vek_nu_uv_dir dir, float line) {
  if (leaving.runs_along(dir, line)) return true;
  const double from = swp::along(dir, leaving.start.uv), to = swp::along(dir, leaving.end);
  const double middle = from + to - 2.0 * line;  // twice, exactly
  return middle == 0 || (middle > 0) == (from > line);
}

}  // namespace

VekNuSegTrim::~VekNuSegTrim() = default;

void VekNuSegTrim::create(const Vek_pt_f2d& point, const Vek_bounds_f2d& domain) {
  start.uv = swp::clampInto(domain, point);
  if (swp::movedNoticeably(point, start.uv)) {
    swp::trimWarning(Vek_nu_error_enum::TrimOutsideSquare, Vek_nu_warning_enum::TrimPointClamped,
                     "VekNuSegTrim::create");
  }
}

swp::TrimStates VekNuSegTrim::compute_states(const Vek_pt_f2d& from, const Vek_pt_f2d& to,
                                             bool resolve) {
  const Vek_nu_trim_state u = swp::exactMovement(from.x, to.x);
  const Vek_nu_trim_state v = swp::exactMovement(from.y, to.y);
  if (!resolve) return {{u, v}};
  return {{u == Same ? swp::reversed(v) : u, v == Same ? u : v}};
}

bool VekNuSegTrim::is_opposite(const VekNuSegTrim& next) const {
  return inq_end_u_state() != next.states[U] || inq_end_v_state() != next.states[V];
}

bool VekNuSegTrim::is_hair_beyond(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                                  Vek_nu_uv_dir dir, float line, Tip tip) {
  if (!arriving.is_linear() || !leaving.is_linear()) return false;
  const Vek_nu_trim_state outward = swp::exactMovement(line, swp::along(dir, arriving.end));
  if (outward == Same) return false;
  // An edge that runs along the line and passes it by a hair is cut where it meets it, so its end
  // is reached from the line as from the near side.
  if (swp::movement(swp::along(dir, arriving.start.uv), line) != outward &&
      !static_cast<const VekNuSegLin&>(arriving).runs_along(dir, line)) {
    return false;
  }
  // An edge that goes on clearly beyond leaves the corner beyond with it. One that comes back makes
  // a tip, and the sliver beyond then has a width along the line, with the corner inside it.
  const Vek_nu_trim_state onward = swp::movement(line, swp::along(dir, leaving.end));
  if (onward == outward) return true;
  if (onward == Same) return staysBeyond(static_cast<const VekNuSegLin&>(leaving), dir, line);
  if (onward != swp::reversed(outward)) return false;
  if (tip == Tip::Any) return true;
  const float corner = swp::along(swp::across(dir), arriving.end);
  const auto [low, high] =
      std::minmax({static_cast<const VekNuSegLin&>(arriving).find_cut(dir, line),
                   static_cast<const VekNuSegLin&>(leaving).find_cut(dir, line)});
  return low < corner && corner < high;
}

bool VekNuSegTrim::tip_turns_as_corner(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                                       Vek_nu_uv_dir dir, float line) {
  const Vek_nu_uv_dir other = swp::across(dir);
  // Twice the signed area of the triangle from p through q to r, `dir` across and the other
  // coordinate up, in double: the tip's turn is a float step or two times the tip's length.
  const auto turn = [&](double pd, double po, double qd, double qo, double rd, double ro) {
    return (qd - pd) * (ro - qo) - (qo - po) * (rd - qd);
  };
  const Vek_pt_f2d from = arriving.start.uv, corner = arriving.end, to = leaving.end;
  const double cornerTurn =
      turn(swp::along(dir, from), swp::along(other, from), swp::along(dir, corner),
           swp::along(other, corner), swp::along(dir, to), swp::along(other, to));
  const double tipTurn = turn(line, static_cast<const VekNuSegLin&>(arriving).find_cut(dir, line),
                              swp::along(dir, corner), swp::along(other, corner), line,
                              static_cast<const VekNuSegLin&>(leaving).find_cut(dir, line));
  return tipTurn != 0 && (tipTurn > 0) == (cornerTurn > 0);
}

int VekNuSegTrim::last_side_of(Vek_nu_uv_dir dir, float line) const {
  return swp::compareWithTolerance(swp::along(dir, start.uv), line);
}

VekNuSegTrim::Pieces VekNuSegTrim::split(Vek_nu_uv_dir dir, float value) const {
  const int fromStart = swp::compareWithTolerance(value, swp::along(dir, start.uv));
  const int fromEnd = swp::compareWithTolerance(value, swp::along(dir, end));
  return fromStart * fromEnd > 0 ? Pieces{} : cut_on_line(dir, value);
}

const VekNuSegTrim::Owner* VekNuSegTrim::find_in(std::span<const Owner> run, Vek_nu_uv_dir dir,
                                                 Key key) {
  return VekiNuBsearchRange(key, run.data(), static_cast<int>(run.size()),
                            dir == U ? ptr_compare_u : ptr_compare_v);
}

int VekNuSegTrim::ptr_compare_u(const Key& key, const Owner& segment) {
  return compareAlong(U, key, *segment);
}

int VekNuSegTrim::ptr_compare_v(const Key& key, const Owner& segment) {
  return compareAlong(V, key, *segment);
}

VekNuSegTrim::Frame VekNuSegTrim::frame_of(const VekNuParamPatch& patch) {
  Frame frame;
  patch.inq_xform(frame.origin.x, frame.origin.y, frame.size.x, frame.size.y);
  return frame;
}

Vek_pt_f2d VekNuSegTrim::xform_local_point(const VekNuParamPatch& patch, const Vek_pt_f2d& point) {
  Vek_pt_f2d local;
  patch.xform_local(point, local);
  return {std::clamp(local.x, 0.f, 1.f), std::clamp(local.y, 0.f, 1.f)};
}

void VekNuSegTrim::xform_param(const VekNuParamPatch& patch) {
  start.uv = xform_local_point(patch, start.uv);
  end = xform_local_point(patch, end);
  if (states[V] != Increasing) {
    std::swap(start.uv, end);
    states = {{swp::reversed(states[U]), Increasing}};
  }
}

void VekNuSegTrim::xform_subdiv_point(Vek_pt_f2d& point, int half_u, int half_v) {
  point = {intoHalf(point.x, half_u), intoHalf(point.y, half_v)};
}

void VekNuSegTrim::xform_subdiv(int half_u, int half_v) {
  xform_subdiv_point(start.uv, half_u, half_v);
  xform_subdiv_point(end, half_u, half_v);
}

void VekNuSegTrim::mc_eval(VekNuPatch* patch) { patch->ctrl->mc_eval(start); }
