#include "nurbs/trim/NuTrimLoop.h"

#include <climits>

#include "nurbs/trim/NuSegTrim.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_trim_state;

VekNuTrimLoop::VekNuTrimLoop() = default;
VekNuTrimLoop::~VekNuTrimLoop() = default;

void VekNuTrimLoop::compile(const Vek_bounds_f2d& domain) {
  if (count == 0) return;
  const std::optional<int> total = get_num_segments();
  if (!total && !VekNuGlobal::aborted()) {
    VekNuGlobal::error->error(Vek_nu_error_enum::TrimmingFailed, "VekNuTrimLoop::compile");
  }
  check_discontinuity(domain);
  if (VekNuGlobal::aborted()) return;

  segments.reserve(static_cast<size_t>(*total));
  gen_segments(domain);
  if (VekNuGlobal::aborted()) return;

  join_segments();
  if (segments.empty()) return drop_unresolvable();
  process_same_states();
}

std::optional<int> VekNuTrimLoop::get_num_segments() const {
  int total = 0;
  for (const VekNuTrimCurve* curve : *this) {
    const std::optional<int> own = curve->get_num_segments();
    if (!own || *own > INT_MAX - total) return std::nullopt;
    total += *own;
  }
  return total;
}

void VekNuTrimLoop::check_discontinuity(const Vek_bounds_f2d& domain) {
  for (const Node* node = head; node; node = node->next) {
    node->data->check_discontinuity(*(node->next ? node->next : head)->data, domain);
  }
}

void VekNuTrimLoop::gen_segments(const Vek_bounds_f2d& domain) {
  for (const VekNuTrimCurve* curve : *this) {
    curve->gen_segments(segments, domain);
    if (VekNuGlobal::aborted()) return;
  }
}

// Runs every segment to the start of the next. One that then goes nowhere has no direction to give
// a corner, and is dropped; its successor inherits its start, so short steps add up to a long one.
void VekNuTrimLoop::join_segments() {
  size_t kept = 0;
  for (auto& segment : segments) {
    while (kept > 0 && !segments[kept - 1]->run_to(segment->start.uv)) {
      segment->start.uv = segments[--kept]->start.uv;
    }
    std::swap(segments[kept++], segment);
  }
  while (kept > 0 && !segments[kept - 1]->run_to(segments.front()->start.uv)) --kept;
  segments.resize(kept);
}

// A run of level or vertical segments takes the states of its chord.
void VekNuTrimLoop::process_same_states() {
  bool anyDegenerate = false;
  for (size_t i = 0; i < segments.size(); ++i) {
    const swp::TrimStates own = segments[i]->states;
    if ((own[U] == Same) == (own[V] == Same)) continue;

    const std::optional<size_t> next = next_inc_dec_seg(own[U] == Same ? U : V, i);
    if (!next) return;
    const swp::TrimStates chord =
        VekNuSegTrim::compute_states(segments[i]->start.uv, segments[*next]->start.uv, true);
    const size_t runEnd = *next > i ? *next : segments.size();
    for (size_t k = i; k < runEnd; ++k) segments[k]->set_states(chord);
    anyDegenerate |= chord[U] == Same;
  }
  if (anyDegenerate) process_degen_states();
}

// A run that comes back to where it started has no chord, and goes with what follows it.
void VekNuTrimLoop::process_degen_states() {
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i]->states[U] != Same) continue;
    const std::optional<size_t> next = next_inc_dec_seg(U, i);
    if (!next) return;
    segments[i]->set_states(segments[*next]->states);
  }
}

// The first segment after `index` that moves in `dir`, or whose start has drifted off the level.
// When there is none the loop encloses nothing, and is emptied.
std::optional<size_t> VekNuTrimLoop::next_inc_dec_seg(Vek_nu_uv_dir dir, size_t index) {
  const float level = swp::along(dir, segments[index]->start.uv);
  for (size_t offset = 1; offset < segments.size(); ++offset) {
    const size_t k = (index + offset) % segments.size();
    const VekNuSegTrim& segment = *segments[k];
    if (segment.states[dir] != Same) return k;
    if (swp::movement(level, swp::along(dir, segment.start.uv)) != Same) return k;
  }
  drop_unresolvable();
  return std::nullopt;
}

void VekNuTrimLoop::drop_unresolvable() {
  swp::trimWarning(Vek_nu_error_enum::TrimLoopStates, Vek_nu_warning_enum::TrimLoopStates,
                   "NuTrimLoop::check_invalid_states");
  segments.clear();
}

void VekNuTrimLoopList::compile(const Vek_bounds_f2d& domain) {
  for (VekNuTrimLoop* loop : *this) {
    loop->compile(domain);
    if (VekNuGlobal::aborted()) return;
  }
}
