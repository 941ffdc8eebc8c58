#include "nurbs/trim/NuSegBez.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuParamPatch.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuBernstein.h"
#include "nurbs/trim/NuStepTCurve.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_trim_state;

namespace {

static_assert(VekNuSegBez::kMaxOrder <= swp::Bernstein::kMaxOrder &&
              2 * VekNuSegBez::kMaxRationalOrder - 1 <= swp::Bernstein::kMaxOrder);

constexpr float kSlopeProbe = 2e-5f;  // how far from an end `inq_slope_again` looks, in t

// How far from an end `inq_point_near` looks, in u and v: ten times the tolerance, so clear of any
// hook that is no turn.
constexpr float kNearReach = 1e-4f;
// Halvings that close in on the parameter at that reach, and doublings that find a bracket for it.
constexpr int kReachHalvings = 24;
constexpr int kReachDoublings = 30;

// How far, relative to it, a rational control point's coordinate may lie from a value its weight
// and the homogeneous floats could not hold exactly: a few units in the last place.
constexpr float kRoundingOfPoints = 4 * std::numeric_limits<float>::epsilon();

// Up to this order a hodograph is elevated, which draws its control points closer to it.
constexpr int kMaxElevatedOrder = 6;

float slopeBetween(const Vek_pt_f2d& from, const Vek_pt_f2d& to) {
  if (swp::nearlyEqual(from.x, to.x)) return to.y > from.y ? swp::kNuInfinity : -swp::kNuInfinity;
  return (to.y - from.y) / (to.x - from.x);
}

// Whether a step goes clearly against the way the curve is heading, along the axis on which it
// moves most.
bool goesAgainst(const Vek_pt_f2d& from, const Vek_pt_f2d& to, const swp::TrimStates& heading) {
  const Vek_nu_uv_dir dir = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y) ? U : V;
  const Vek_nu_trim_state step = swp::movement(swp::along(dir, from), swp::along(dir, to));
  return heading[dir] != Same && step == swp::reversed(heading[dir]);
}

// The slope of the curve at one end, where it heads as `heading` says: that of the control leg
// nearest to the end that has a length. A curve may hook back within the tolerance right at its
// end, and then that leg shows the hook; the chord to the first control point that lies the way
// the curve goes shows the tangent beyond it.
float slopeAtEnd(const VekNuBasisUniBez& basis, bool atStart, const swp::TrimStates& heading) {
  const int last = basis.count - 1;
  const auto inOrder = [&](int nearer, int farther) {
    const Vek_pt_f2d a = basis.point2d(atStart ? nearer : last - nearer);
    const Vek_pt_f2d b = basis.point2d(atStart ? farther : last - farther);
    return atStart ? std::pair{a, b} : std::pair{b, a};
  };
  for (int walked = 0; walked < last; ++walked) {
    const auto [from, to] = inOrder(walked, walked + 1);
    if (swp::coincide(from, to)) continue;
    if (!goesAgainst(from, to, heading)) return slopeBetween(from, to);
    for (int reach = walked + 2; reach <= last; ++reach) {
      const auto [chordFrom, chordTo] = inOrder(0, reach);
      if (!goesAgainst(chordFrom, chordTo, heading)) return slopeBetween(chordFrom, chordTo);
    }
    return slopeBetween(from, to);
  }
  return slopeBetween(basis.point2d(0), basis.point2d(last));
}

float lengthOfLegs(const VekNuBasisUniBez& basis) {
  float length = 0;
  for (int leg = 0; leg + 1 < basis.count; ++leg) {
    const Vek_pt_f2d from = basis.point2d(leg);
    const Vek_pt_f2d to = basis.point2d(leg + 1);
    length += std::fabs(to.x - from.x) + std::fabs(to.y - from.y);
  }
  return length;
}

}  // namespace

VekNuSegBez::VekNuSegBez(const VekNuBasisUniBez& basis, float size_threshold, Vek_nu_edge_flag edge,
                         const Vek_bounds_f2d& domain)
    : basis_(std::make_unique<VekNuBasisTrim>()), domain_(domain), size_threshold_(size_threshold) {
  basis_->VekNuPointArr::operator=(basis);
  edge_flag = edge;
  create(basis.point2d(0), domain);
  run_to(swp::clampInto(domain, basis.point2d(basis.count - 1)));
}

VekNuSegBez::VekNuSegBez(const VekNuSegBez& parent, VekNuBasisTrim::Half basis)
    : VekNuSegTrim(parent),
      basis_(std::move(basis)),
      domain_(parent.domain_),
      deriv_bound_(parent.deriv_bound_),
      size_threshold_(parent.size_threshold_),
      end_states_(parent.end_states_),
      start_slope_(parent.start_slope_),
      end_slope_(parent.end_slope_) {}

VekNuSegBez::VekNuSegBez(const VekNuSegBez& other)
    : VekNuSegBez(other, std::make_unique<VekNuBasisTrim>(*other.basis_)) {
  turns_ = other.turns_;
}

// ---- Direction

bool VekNuSegBez::run_to(const Vek_pt_f2d& point) {
  end = point;
  compute_start_states();
  compute_end_states();
  return states[U] != Same || states[V] != Same;
}

void VekNuSegBez::compute_start_states() {
  static swp::Scratch<VekNuBasisUniBez> derivative;
  basis_->deriv(*derivative);
  turns_.clear();
  for (const Vek_nu_uv_dir dir : swp::kDirections) states[dir] = find_turns(dir, *derivative);
  start_slope_ = slopeAtEnd(*basis_, true, states);
}

void VekNuSegBez::compute_end_states() {
  end_states_ = states_after(turns_.size());
  end_slope_ = slopeAtEnd(*basis_, false, end_states_);
}

// Follows one coordinate from each zero of its derivative to the next. The farthest point of a
// stretch becomes a turn as soon as the curve comes back from it at all, so that the pieces between
// turns are monotone exactly; but a stretch whose ends lie within the tolerance of each other, both
// ways, is no movement: a turn so close to an end, or to another turn, would leave a piece that is
// a mere point. Gives the starting state.
Vek_nu_trim_state VekNuSegBez::find_turns(Vek_nu_uv_dir dir, const VekNuBasisUniBez& derivative) {
  // A rational curve whose control points all lie on one line across `dir` stays on it, and what
  // its evaluation in homogeneous floats shows of movement there is rounding. (A polynomial one has
  // a derivative of exactly zero there.)
  const float level = swp::along(dir, start.uv);
  const auto onLevel = [&](float value) {
    return std::abs(value - level) <= kRoundingOfPoints * std::abs(level);
  };
  const auto innerPointsOnLevel = [&] {
    for (int i = 1; i < basis_->count; ++i) {
      if (!onLevel(swp::along(dir, basis_->point2d(i)))) return false;
    }
    return true;
  };
  if (basis_->rat && onLevel(swp::along(dir, end)) && innerPointsOnLevel()) return Same;
  Vek_nu_trim_state first = Same;
  Vek_nu_trim_state current = Same;
  Turn farthest{0, dir, swp::along(dir, start.uv)};
  Vek_pt_f2d farthestPoint = start.uv;

  const auto visit = [&](float t, const Vek_pt_f2d& point) {
    const float value = swp::along(dir, point);
    const Vek_nu_trim_state step =
        swp::coincide(farthestPoint, point) ? Same : swp::exactMovement(farthest.value, value);
    if (current == Same) {
      if (step == Same) return;
      first = current = step;
    } else if (step == swp::reversed(current)) {
      turns_.insert(std::ranges::upper_bound(turns_, farthest.t, {}, &Turn::t), farthest);
      current = step;
    } else if ((value > farthest.value) != (current == Increasing)) {
      return;
    }
    farthest = {t, dir, value};
    farthestPoint = point;
  };

  swp::Bernstein(derivative, dir, 0).for_each_sign_change([&](double t) {
    Vek_pt_f2d point;
    basis_->eval(static_cast<float>(t), point);
    visit(static_cast<float>(t), swp::clampInto(domain_, point));
  });
  visit(1, end);
  return first;
}

swp::TrimStates VekNuSegBez::states_after(size_t turns) const {
  swp::TrimStates result = states;
  for (const Turn& turn : std::span(turns_).first(turns)) {
    result[turn.dir] = swp::reversed(result[turn.dir]);
  }
  return result;
}

void VekNuSegBez::set_states(const swp::TrimStates& new_states) {
  states = end_states_ = new_states;
  turns_.clear();
}

float VekNuSegBez::inq_slope_again(bool at_start) const {
  Vek_pt_f2d outer, inner;
  basis_->eval(at_start ? 0.0f : 1.0f, outer);
  basis_->eval(at_start ? kSlopeProbe : 1 - kSlopeProbe, inner);
  return slopeBetween(outer, inner);
}

// Where the curve first gets kNearReach away from the end in u or v, as far as a step from the end
// that doubles until it gets there, and then halvings of its last bracket, can tell.
Vek_pt_f2d VekNuSegBez::inq_point_near(bool at_start) const {
  const auto pointAt = [&](float fromEnd) {
    Vek_pt_f2d point;
    basis_->eval(at_start ? fromEnd : 1 - fromEnd, point);
    return swp::clampInto(domain_, point);
  };
  const Vek_pt_f2d corner = pointAt(0);
  const auto reaches = [&](const Vek_pt_f2d& point) {
    return std::max(std::fabs(point.x - corner.x), std::fabs(point.y - corner.y)) >= kNearReach;
  };
  float near = 0, far = std::ldexp(1.0f, -kReachDoublings);
  while (far < 1 && !reaches(pointAt(far))) near = std::exchange(far, 2 * far);
  if (far >= 1) {
    far = 1;
    if (!reaches(pointAt(far))) return pointAt(far);
  }
  for (int k = 0; k < kReachHalvings; ++k) {
    const float middle = (near + far) / 2;
    (reaches(pointAt(middle)) ? far : near) = middle;
  }
  return pointAt(far);
}

float VekNuSegBez::inq_max(Vek_nu_uv_dir dir) const {
  float largest = -swp::kNuInfinity;
  for (int i = 1; i < basis_->count; ++i) {
    largest = std::max(largest, swp::along(dir, basis_->point2d(i)));
  }
  return largest;
}

// Judged at the turns, like the crossings: a control point may be off a line that the curve never
// leaves.
int VekNuSegBez::last_side_of(Vek_nu_uv_dir dir, float line) const {
  for (auto turn = turns_.rbegin(); turn != turns_.rend(); ++turn) {
    const int side = swp::compareWithTolerance(turn->value, line);
    if (turn->dir == dir && side != 0) return side;
  }
  return VekNuSegTrim::last_side_of(dir, line);
}

// ---- Cuts

std::optional<VekNuSegTrim::Crossing> VekNuSegBez::find_border_crossing(
    const Vek_bounds_f2d& cell) const {
  std::optional<Exit> exit = compute_border_crossing(U, cell);
  const std::optional<Exit> inV = compute_border_crossing(V, cell);
  if (!exit || (inV && inV->t < exit->t)) exit = inV;
  if (!exit) return std::nullopt;

  VekNuBasisTrim::Half left, right;
  const float line = swp::limitAhead(cell, exit->dir, exit->state);
  basis_->cut_on_line(exit->dir, exit->t, line, left, right);
  Vek_pt_f2d point = right->point2d(0);
  swp::along(exit->dir, point) = line;
  // Across the line the curve is monotone from its last turn that way to its next, and the crossing
  // lies between them also where the split's rounding puts it a hair beyond, as on a curve along a
  // line whose weights the split changes.
  const Vek_nu_uv_dir other = swp::across(exit->dir);
  float from = swp::along(other, start.uv), to = swp::along(other, end);
  for (size_t k = 0; k < turns_.size(); ++k) {
    if (turns_[k].dir != other) continue;
    if (k >= exit->turns_before) {
      to = turns_[k].value;
      break;
    }
    from = turns_[k].value;
  }
  swp::along(other, point) = swp::clampBetween(swp::along(other, point), from, to);
  return Crossing{
      swp::borderAhead(exit->dir, exit->state),
      make_pieces(std::move(left), std::move(right), point, {exit->t, exit->turns_before})};
}

// The curve leaves in the first monotone stretch of `dir` that ends clearly outside.
std::optional<VekNuSegBez::Exit> VekNuSegBez::compute_border_crossing(
    Vek_nu_uv_dir dir, const Vek_bounds_f2d& cell) const {
  Exit exit{0, 0, dir, states[dir]};
  for (size_t next = 0; next <= turns_.size(); ++next) {
    const Turn stop = next < turns_.size() ? turns_[next] : Turn{1, dir, swp::along(dir, end)};
    if (stop.dir != dir) continue;
    if (!swp::hasLeft(cell, dir, exit.state, stop.value)) {
      exit = {stop.t, next + 1, dir, swp::reversed(exit.state)};
      continue;
    }
    const swp::Bernstein distance(*basis_, dir, swp::limitAhead(cell, dir, exit.state));
    exit.t = static_cast<float>(distance.root_between(exit.t, stop.t, exit.state == Increasing));
    while (exit.turns_before < next && turns_[exit.turns_before].t < exit.t) ++exit.turns_before;
    return exit;
  }
  return std::nullopt;
}

VekNuSegTrim::Pieces VekNuSegBez::find_extreme_within() const {
  if (!check_extreme_within()) return {};
  const Turn& turn = turns_.front();
  VekNuBasisTrim::Half left, right;
  basis_->cut_at_extreme(turn.dir, turn.t, left, right);
  const Vek_pt_f2d point = right->point2d(0);
  return make_pieces(std::move(left), std::move(right), point, {.t = turn.t, .at_cut = 1});
}

float VekNuSegBez::parameter_at(Vek_nu_uv_dir dir, float value) const {
  return static_cast<float>(
      swp::Bernstein(*basis_, dir, value).root_between(0, 1, states[dir] == Increasing));
}

float VekNuSegBez::find_xsect(Vek_nu_uv_dir dir, float value) const {
  const Vek_nu_uv_dir other = swp::across(dir);
  if (value == swp::along(dir, start.uv)) return swp::along(other, start.uv);
  if (value == swp::along(dir, end)) return swp::along(other, end);
  Vek_pt_f2d point;
  basis_->eval(parameter_at(dir, value), point);
  return swp::clampBetween(swp::along(other, point), swp::along(other, start.uv),
                           swp::along(other, end));
}

VekNuSegTrim::Pieces VekNuSegBez::cut_on_line(Vek_nu_uv_dir dir, float value) const {
  // An end may be a turn, where the curve lies along the line and a search would stop short. It may
  // also have been moved onto a border, so that the basis does not quite reach the line.
  VekNuBasisTrim::Half left, right;
  if (value == swp::along(dir, start.uv)) {
    basis_->cut_on_line(dir, 0, value, left, right);
  } else if (value == swp::along(dir, end)) {
    basis_->cut_on_line(dir, 1, value, left, right);
  } else if (!basis_->split(dir, 0, value, left, right)) {
    basis_->cut_on_line(dir, parameter_at(dir, value), value, left, right);
  }

  const Vek_nu_uv_dir other = swp::across(dir);
  const float reached = swp::clampBetween(swp::along(other, right->point2d(0)),
                                          swp::along(other, start.uv), swp::along(other, end));
  return make_pieces(std::move(left), std::move(right), swp::pointOnLine(dir, value, reached), {});
}

VekNuSegTrim::Pieces VekNuSegBez::split_v(const Vek_pt_f2d& point) const {
  Pieces atHeight = split_v(point.y);
  if (!atHeight || !swp::nearlyZero(atHeight.second->inq_start_slope())) return atHeight;
  Pieces atPoint = split_u(point.x);
  const bool stillLevel = atPoint && swp::nearlyEqual(atPoint.second->start.uv.y, point.y);
  return std::move(stillLevel ? atPoint : atHeight);
}

VekNuSegTrim::Pieces VekNuSegBez::make_pieces(VekNuBasisTrim::Half left, VekNuBasisTrim::Half right,
                                              const Vek_pt_f2d& point, TurnShare share) const {
  // The longer piece has the legs that show the tangent.
  const swp::TrimStates before = states_after(share.before);
  const swp::TrimStates after = states_after(share.before + share.at_cut);
  const float slope = lengthOfLegs(*left) < lengthOfLegs(*right) ? slopeAtEnd(*right, true, after)
                                                                 : slopeAtEnd(*left, false, before);
  auto second = std::make_unique<VekNuSegBez>(*this, std::move(right));
  second->create(point, domain_);
  second->states = after;
  second->start_slope_ = slope;
  for (Turn turn : std::span(turns_).subspan(share.before + share.at_cut)) {
    turn.t = swp::clampBetween((turn.t - share.t) / (1 - share.t), 0, 1);
    second->turns_.push_back(turn);
  }

  auto first = std::make_unique<VekNuSegBez>(*this, std::move(left));
  first->end = second->start.uv;
  first->end_states_ = before;
  first->end_slope_ = slope;
  for (Turn turn : std::span(turns_).first(share.before)) {
    turn.t = swp::clampBetween(turn.t / share.t, 0, 1);
    first->turns_.push_back(turn);
  }
  return {std::move(first), std::move(second)};
}

// ---- Mapping

VekNuSegTrim::Owner VekNuSegBez::new_xform_param(const VekNuParamPatch& patch) const {
  auto local = std::make_unique<VekNuSegBez>(*this);
  local->xform_param(patch);
  local->end_states_ = local->states;
  local->domain_ = swp::kUnitSquare;

  const auto [origin, size] = frame_of(patch);
  const int last = basis_->count - 1;
  for (int i = 0; i <= last; ++i) {
    VekNuPoint mapped;
    basis_->point(i).xform_param(origin.x, origin.y, size.x, size.y, mapped);
    local->basis_->set_point(states[V] == Increasing ? i : last - i, mapped);
  }
  return local;
}

void VekNuSegBez::xform_subdiv(int half_u, int half_v) {
  VekNuSegTrim::xform_subdiv(half_u, half_v);
  for (int i = 0; i < basis_->count; ++i) {
    VekNuPoint mapped;
    basis_->point(i).xform_subdiv(half_u, half_v, mapped);
    basis_->set_point(i, mapped);
  }
  deriv_bound_ *= 2;
  size_threshold_ *= 2;
}

// ---- Tessellation

void VekNuSegBez::compute_deriv_bound() {
  static swp::Scratch<VekNuBasisUniBez> hodograph;
  static swp::Scratch<VekNuBasisUniBez> elevated;

  if (basis_->rat && basis_->small_weights()) {
    basis_->degelev(2, *elevated);
    elevated->wdivide();
    elevated->deriv(*hodograph);
    deriv_bound_ = hodograph->bound();
    return;
  }
  basis_->deriv(*hodograph);
  const bool elevate = !basis_->rat && basis_->count <= kMaxElevatedOrder;
  if (elevate) hodograph->degelev(2, *elevated);
  deriv_bound_ = (elevate ? elevated : hodograph)->bound();
}

void VekNuSegBez::mc_eval(VekNuPatch* patch) {
  VekNuSegTrim::mc_eval(patch);
  compute_deriv_bound();
}

int VekNuSegBez::get_nsteps(const VekNuPatch* patch) const {
  const VekNuParamPatch& param = *patch->param;
  return VekNuStepTCurve::get_nsteps_dynam(size_threshold_, deriv_bound_, param.step_u,
                                           param.step_v);
}

void VekNuSegBez::tessellate(VekNuPatch* patch, int steps, bool from_mc, Into into,
                             VekNuSegLin*& out) {
  const std::span<VekNuSegLin> written(out, static_cast<size_t>(steps));
  out += steps;
  if (from_mc && !patch->param->tess_changed && mc_cache_.count == steps) {
    return tessellate_from_mc_cache(patch, written, into);
  }

  write_steps(patch, written, from_mc);
  if (from_mc && patch->sub.top_level) create_mc_cache(patch, written);
  if (into == Into::Model && mc_cache_.count == steps) {
    tessellate_from_mc_cache(patch, written, into);
  }
}

void VekNuSegBez::write_steps(VekNuPatch* patch, std::span<VekNuSegLin> steps, bool from_mc) const {
  static swp::Scratch<VekNuPtF2dArr> scratch;
  VekNuPtF2dArr& samples = *scratch;
  basis_->eval(static_cast<int>(steps.size()), samples);
  // Each step ends between the last one and the segment's end, so the steps are monotone both ways
  // where the curve is: also where a nearly level curve wobbles by the rounding of its points, or
  // comes back by a hair that is no turn.
  samples[0] = start.uv;
  samples.last() = end;
  for (int i = 1; i + 1 < samples.count; ++i) {
    const Vek_bounds_f2d ahead{samples[i - 1].x, end.x, samples[i - 1].y, end.y};
    samples[i] = swp::clampInto(ahead, samples[i]);
  }

  VekNuCtrlPatch& ctrl = *patch->ctrl;
  for (int i = 0; VekNuSegLin & step : steps) {
    step = VekNuSegLin(samples[i], samples[i + 1], edge_flag, true);
    i == 0 && from_mc ? ctrl.eval_from_mc(start, step.start) : ctrl.eval(step.start);
    ++i;
  }
}

void VekNuSegBez::create_mc_cache(VekNuPatch* patch, std::span<const VekNuSegLin> steps) {
  mc_cache_.copy(steps.data(), static_cast<int>(steps.size()));
  mc_cache_[0].start = start;
  for (int i = 1; i < mc_cache_.count; ++i) {
    patch->ctrl->mc_eval_from_lc(steps[i].start, mc_cache_[i].start);
  }
}

void VekNuSegBez::tessellate_from_mc_cache(VekNuPatch* patch, std::span<VekNuSegLin> steps,
                                           Into into) const {
  std::ranges::copy(mc_cache_, steps.begin());
  if (into == Into::Model) return;
  for (int i = 0; i < mc_cache_.count; ++i) {
    patch->ctrl->eval_from_mc(mc_cache_[i].start, steps[i].start);
  }
}
