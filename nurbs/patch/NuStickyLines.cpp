#include "nurbs/patch/NuStickyLines.h"

#include <algorithm>
#include <climits>

#include "vek/Saturate.h"

namespace {

using swp::kNuTolerance;

// A length that overshoots a whole number of steps by less than this gets no further step.
constexpr float kStepAllowance = 2e-5f;

// How many steps fit strictly inside a length. The limit leaves room to add up a few such counts.
int stepsInside(float length, float step) {
  return std::clamp(vek::saturate((length - kStepAllowance) / step), 0, INT_MAX / 4);
}

}  // namespace

Vek_nu_sticky_state::Vek_nu_sticky_state(float line_spacing, float first) {
  if (first <= 1 + kNuTolerance) {
    exists = true;
    first_line = first;
    spacing = line_spacing;
  }
}

// Lines are found by their index. A running sum would drift off the far border, and would stall
// altogether on a tiny spacing.
float Vek_nu_sticky_state::line(double index) const {
  return static_cast<float>(first_line + index * spacing);
}

double Vek_nu_sticky_state::first_line_from(float param) const {
  return std::max(0.0, std::ceil((double{param - kNuTolerance} - first_line) / spacing));
}

Vek_nu_sticky_state Vek_nu_sticky_state::half(bool upper) const {
  if (!exists) return {};
  const float first = upper ? std::max(line(first_line_from(0.5f)) - 0.5f, 0.f) : first_line;
  return {2 * spacing, 2 * first};
}

void Vek_nu_sticky_state::start(float lo, float hi, float wanted_step) {
  lo_ = current_ = lo;
  hi_ = next_line_ = hi;
  wanted_step_ = wanted_step;
  // The start comes out of a step only where `next` can step from it. A range too short for that,
  // however the rounding of its length falls, gives its start here, so that both ends appear.
  start_pending_ = !(lo < hi - kNuTolerance);
  done_ = end_on_line_ = false;
  if (exists) {
    line_index_ = first_line_from(lo);
    const float first = line(line_index_);
    end_on_line_ = swp::nearlyEqual(first, hi);
    if (first <= hi + kNuTolerance) next_line_ = first;
  }
  begin_stretch();
}

void Vek_nu_sticky_state::begin_stretch() {
  const float span = next_line_ - current_;
  stops_left_ = stepsInside(span, wanted_step_) + 1;
  current_step_ = span / static_cast<float>(stops_left_);
}

Vek_nu_sticky_state::Stop Vek_nu_sticky_state::take_step(bool on_line) {
  const Stop stop{current_, on_line};
  current_ += current_step_;
  --stops_left_;
  return stop;
}

Vek_nu_sticky_state::Stop Vek_nu_sticky_state::pass_line() {
  current_ = next_line_;
  next_line_ = line(++line_index_);
  if (next_line_ > hi_ - kNuTolerance) {
    end_on_line_ = swp::nearlyEqual(next_line_, hi_);
    next_line_ = hi_;
  }
  begin_stretch();
  return take_step(/*on_line=*/true);
}

std::optional<Vek_nu_sticky_state::Stop> Vek_nu_sticky_state::next() {
  if (done_) return std::nullopt;
  if (std::exchange(start_pending_, false)) return Stop{current_};
  if (stops_left_ > 0 && current_ < next_line_ - kNuTolerance) return take_step(/*on_line=*/false);
  if (next_line_ < hi_ - kNuTolerance) return pass_line();
  done_ = true;
  return end();
}

int Vek_nu_sticky_state::count_without_lines() const {
  return stepsInside(hi_ - lo_, wanted_step_) + 2;
}

int Vek_nu_sticky_state::count_bound() const {
  return count_without_lines() + (exists ? stepsInside(hi_ - lo_, spacing) + 2 : 0);
}

void VekNuStickyLines::set_exists(bool exists) {
  if (!exists) u = v = {};
  u.exists = v.exists = exists;
}

void VekNuStickyLines::set_data(float spacing_u, float first_u, float spacing_v, float first_v) {
  u = {spacing_u, first_u};
  v = {spacing_v, first_v};
}

void VekNuStickyLines::inq_data(float& spacing_u, float& first_u, float& spacing_v,
                                float& first_v) const {
  spacing_u = u.spacing;
  first_u = u.first_line;
  spacing_v = v.spacing;
  first_v = v.first_line;
}

bool VekNuStickyLines::get_next(Vek_nu_sticky_state& state, float& param, bool& on_line,
                                bool& last) {
  const std::optional<Vek_nu_sticky_state::Stop> produced = state.next();
  const Vek_nu_sticky_state::Stop stop = produced.value_or(state.end());
  param = stop.param;
  on_line = stop.on_line;
  last = stop.last;
  return produced.has_value();
}

void VekNuStickyLines::get_array(Vek_nu_sticky_state& state, VekFloatArr& params,
                                 VekBooleanArr& on_line) {
  const int room = inq_total_num(state);
  params.set_dim(room);
  on_line.set_dim(room);
  int stored = 0;
  bool last = false;
  while (stored < room && get_next(state, params[stored], on_line[stored], last)) ++stored;
  params.set_dim(stored);
  on_line.set_dim(stored);
}
