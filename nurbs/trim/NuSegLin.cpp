#include "nurbs/trim/NuSegLin.h"

#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuPatch.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_trim_state;

namespace {

bool isInfinite(float slope) { return std::fabs(slope) >= swp::kNuInfinity; }

}  // namespace

VekNuSegLin::VekNuSegLin(const Vek_pt_f2d& point) { start.uv = end = point; }

VekNuSegLin::VekNuSegLin(const Vek_pt_f2d& from, const Vek_pt_f2d& to, Vek_nu_edge_flag edge,
                         bool resolve, const Vek_bounds_f2d& domain) {
  edge_flag = edge;
  create(from, domain);
  compute_slopes(swp::clampInto(domain, to), resolve);
}

void VekNuSegLin::compute_slopes(const Vek_pt_f2d& to, bool resolve) {
  end = to;
  states = compute_states(start.uv, end, resolve);
  const Vek_pt_f2d step{end.x - start.uv.x, end.y - start.uv.y};
  for (const Vek_nu_uv_dir dir : swp::kDirections) {
    const Vek_nu_uv_dir other = swp::across(dir);
    // Only a level segment meets every height at its start; one that rises a little meets each
    // height of its range where it truly reaches it, as its state says it does. Likewise in u.
    const bool parallel = swp::along(other, step) == 0;
    slopes_[dir] = !parallel                   ? swp::along(dir, step) / swp::along(other, step)
                   : states[dir] == Increasing ? swp::kNuInfinity
                                               : -swp::kNuInfinity;
  }
}

bool VekNuSegLin::run_to(const Vek_pt_f2d& point) {
  compute_slopes(point, false);
  return !swp::coincide(start.uv, end);
}

// Measured from an end, not from an intercept, which a steep slope would make huge and inexact. A
// value a hair from that end is measured too: a cut there lies on the segment.
float VekNuSegLin::xsect_from(bool at_end, Vek_nu_uv_dir dir, float value) const {
  const Vek_nu_uv_dir other = swp::across(dir);
  const float from = swp::along(other, start.uv);
  const float to = swp::along(other, end);
  if (isInfinite(slopes_[other])) return from;
  const float offset = value - swp::along(dir, at_end ? end : start.uv);
  return swp::clampBetween((at_end ? to : from) + slopes_[other] * offset, from, to);
}

float VekNuSegLin::find_xsect(Vek_nu_uv_dir dir, float value) const {
  return xsect_from(false, dir, value);
}

float VekNuSegLin::find_cut(Vek_nu_uv_dir dir, float value) const {
  const bool nearerEnd =
      std::fabs(value - swp::along(dir, end)) < std::fabs(value - swp::along(dir, start.uv));
  return xsect_from(nearerEnd, dir, value);
}

std::optional<Vek_nu_uv_dir> VekNuSegLin::check_border_crossing(const Vek_bounds_f2d& cell,
                                                                bool exact) const {
  const auto passes = [&](Vek_nu_uv_dir dir, float value) {
    return exact ? swp::hasPassed(cell, dir, states[dir], value)
                 : swp::hasLeft(cell, dir, states[dir], value);
  };
  const bool leavesInU = passes(U, end.x);
  const bool leavesInV = passes(V, end.y);
  if (!leavesInU && !leavesInV) return std::nullopt;
  if (leavesInU != leavesInV) return leavesInU ? U : V;

  // Both lines passed by a hair: whether the corner at the end lies beyond them is judged by the
  // rules for hair corners, and through the grid corner the segment is taken to pass it on the
  // left.
  if (exact) {
    const Vek_nu_uv_dir favoured = states[U] == states[V] ? V : U;
    const Vek_nu_uv_dir other = swp::across(favoured);
    const float reached = find_cut(favoured, swp::limitAhead(cell, favoured, states[favoured]));
    return passes(other, reached) ? other : favoured;
  }
  // Both lines clearly left: the segment leaves across the one it meets first, judged exactly and
  // not within the tolerance, so that which cell it goes on in, where it is cut and which side of
  // the grid corner it passes all follow from where it truly runs. Each share of the way to a line
  // is how far ahead the line lies over how far the segment goes, compared in double without
  // dividing.
  const auto ahead = [&](Vek_nu_uv_dir dir) {
    const double from = swp::along(dir, start.uv), line = swp::limitAhead(cell, dir, states[dir]);
    return states[dir] == Increasing ? line - from : from - line;
  };
  const auto length = [&](Vek_nu_uv_dir dir) {
    return std::fabs(double{swp::along(dir, end)} - swp::along(dir, start.uv));
  };
  const double shareU = ahead(U) * length(V), shareV = ahead(V) * length(U);
  if (shareU != shareV) return shareU < shareV ? U : V;
  return states[U] == states[V] ? V : U;  // through the grid corner, on the left
}

std::optional<VekNuSegTrim::Crossing> VekNuSegLin::cross(const Vek_bounds_f2d& cell,
                                                         bool exact) const {
  const std::optional<Vek_nu_uv_dir> dir = check_border_crossing(cell, exact);
  if (!dir) return std::nullopt;
  return Crossing{swp::borderAhead(*dir, states[*dir]),
                  cut_on_line(*dir, swp::limitAhead(cell, *dir, states[*dir]))};
}

std::optional<VekNuSegTrim::Crossing> VekNuSegLin::find_border_crossing(
    const Vek_bounds_f2d& cell) const {
  return cross(cell, false);
}

std::optional<VekNuSegTrim::Crossing> VekNuSegLin::find_hair_crossing(
    const Vek_bounds_f2d& cell) const {
  return cross(cell, true);
}

// A segment that passes the line by a hair is cut where it meets it, whichever side it keeps: the
// sliver it keeps beyond the line, however thin, lies in the cell beyond. One that merely runs
// within the tolerance of the line without passing it keeps its sliver in the cell it lies in.
bool VekNuSegLin::runs_along(Vek_nu_uv_dir dir, float line) const {
  const Vek_nu_trim_state state = states[dir];
  const float from = swp::along(dir, start.uv), to = swp::along(dir, end);
  if (from == line && to == line) return true;
  if (!swp::nearlyEqual(from, line) || !swp::nearlyEqual(to, line)) return false;
  return swp::exactMovement(line, from) != state && swp::exactMovement(line, to) == state;
}

std::optional<VekNuSegTrim::Crossing> VekNuSegLin::find_crossing_along(
    const Vek_bounds_f2d& cell, const VekNuSegTrim& leaving,
    const swp::PerDirection<bool>& hair_corner) const {
  for (const Vek_nu_uv_dir dir : swp::kDirections) {
    if (states[dir] == Same) continue;
    const float line = swp::limitAhead(cell, dir, states[dir]);
    if (!runs_along(dir, line)) continue;
    if (!hair_corner[dir] && !tip_fits_beyond(leaving, dir, line)) continue;
    // The segment may leave the cell across the other way before it passes the line.
    const Vek_nu_uv_dir other = swp::across(dir);
    const float crossing = find_cut(dir, line);
    if (swp::hasLeft(cell, other, states[other], swp::along(other, end)) &&
        swp::hasPassed(cell, other, states[other], crossing)) {
      continue;
    }
    return Crossing{swp::borderAhead(dir, states[dir]), cut_on_line(dir, line)};
  }
  return std::nullopt;
}

bool VekNuSegLin::tip_fits_beyond(const VekNuSegTrim& leaving, Vek_nu_uv_dir dir,
                                  float line) const {
  const Vek_nu_trim_state outward = swp::exactMovement(line, swp::along(dir, end));
  if (outward != states[dir] || !leaving.is_linear()) return true;
  if (swp::movement(line, swp::along(dir, leaving.end)) != swp::reversed(outward)) return true;
  return tip_turns_as_corner(*this, leaving, dir, line);
}

VekNuSegTrim::Pieces VekNuSegLin::cut_at(const Vek_pt_f2d& point) const {
  Owner first = new_copy(), second = new_copy();
  first->end = second->start.uv = point;
  return {std::move(first), std::move(second)};
}

VekNuSegTrim::Pieces VekNuSegLin::cut_on_line(Vek_nu_uv_dir dir, float value) const {
  return cut_at(swp::pointOnLine(dir, value, find_cut(dir, value)));
}

VekNuSegTrim::Pieces VekNuSegLin::split_v(const Vek_pt_f2d& point) const {
  if (isInfinite(slopes_[U]) && swp::movement(start.uv.x, point.x) == states[U]) {
    return cut_at({swp::clampBetween(point.x, start.uv.x, end.x), point.y});
  }
  return split_v(point.y);
}

VekNuSegTrim::Owner VekNuSegLin::new_xform_param(const VekNuParamPatch& patch) const {
  auto local = std::make_unique<VekNuSegLin>(*this);
  local->xform_param(patch);
  const Vek_pt_f2d size = frame_of(patch).size;
  for (const Vek_nu_uv_dir dir : swp::kDirections) {
    if (isInfinite(slopes_[dir])) continue;
    local->slopes_[dir] *= swp::along(swp::across(dir), size) / swp::along(dir, size);
  }
  return local;
}

void VekNuSegLin::copy_param(VekNuSegLin& to) const {
  to.start.uv = start.uv;
  to.end = end;
  to.states = states;
  to.edge_flag = edge_flag;
  to.slopes_ = slopes_;
}

void VekNuSegLin::tessellate(VekNuPatch* patch, int, bool from_mc, Into into, VekNuSegLin*& out) {
  VekNuCtrlPatch& ctrl = *patch->ctrl;
  copy_param(*out);
  VekNuOutPoint& point = out++->start;
  if (into == Into::Lighting) {
    from_mc ? ctrl.eval_from_mc(start, point) : ctrl.eval(point);
  } else if (from_mc) {
    point = start;
  } else {
    VekNuOutPoint lit = point;
    ctrl.eval(lit);
    ctrl.mc_eval_from_lc(lit, point);
  }
}
