/*
 * Measures, cuts and walks the left or right side of a trimmed region. Range queries and
 * comparisons rest on inq_limits(), so they treat a plain border and a run of segments alike. A
 * cut leaves its side unchanged and returns two new ones that meet at the crossing. For drawing,
 * tessellate() must run before xsect(), which then climbs the steps row by row, each row starting
 * from the step where the one below stopped.
 */
#include "nurbs/trim/NuTVSide.h"

#include "nurbs/core/ArrTp.h"
#include "nurbs/trim/NuTVRow.h"
#include "vek/Saturate.h"

using enum Vek_nu_uv_dir;

namespace {

bool isOnPatchBorder(float u) { return swp::nearlyZero(u) || swp::nearlyEqual(u, 1); }

void appendCopies(VekNuTVSideTrim::Entries& to, std::span<const VekNuSegTrim::Owner> segments) {
  for (const VekNuSegTrim::Owner& segment : segments) to.push_back(segment->new_copy());
}

}  // namespace

// ---- Any side

VekNuTVSide::~VekNuTVSide() = default;

void VekNuTVSide::inq_v_limits(float& lower, float& upper) const {
  const Limits limits = inq_limits();
  lower = limits.lower.y;
  upper = limits.upper.y;
}

bool VekNuTVSide::spans_patch() const {
  const auto [lower, upper] = inq_limits();
  return swp::nearlyZero(lower.y) && swp::nearlyEqual(upper.y, 1);
}

// The kind alone tells which end is rightmost, so no segment is looked at. Touching the line is
// not crossing it: a Decreasing side from u 0.7 up to 0.2 gives 0 at 0.5, but -1 at 0.7 and 1 at
// 0.2.
int VekNuTVSide::compare_u(float u) const {
  const auto [lower, upper] = inq_limits();
  const bool increasing = kind == Vek_nu_tv_side_tp::Increasing;
  if (swp::compareWithTolerance(increasing ? upper.x : lower.x, u) <= 0) return -1;
  return swp::compareWithTolerance(increasing ? lower.x : upper.x, u) >= 0 ? 1 : 0;
}

int VekNuTVSide::compare_v(float v) const {
  const auto [lower, upper] = inq_limits();
  // Strictly less, unlike in compare_u: a side from v 0.25 to 0.5 gives 0 for a line at 0.5, and 1
  // for one at 0.25.
  if (swp::compareWithTolerance(upper.y, v) < 0) return -1;
  return swp::compareWithTolerance(lower.y, v) >= 0 ? 1 : 0;
}

// A side that is level or vertical within the tolerance may run slightly backwards. Its lower end
// then stands for all of it.
float VekNuTVSide::nearest(Vek_nu_uv_dir dir, float value) const {
  const auto [lower, upper] = inq_limits();
  const float from = swp::along(dir, lower);
  const float to = swp::along(dir, upper);
  // The clamp with `from` comes last, so the lower end wins when the ends are reversed. A
  // Decreasing side from 0.8 to 0.2 turns 0.9 into 0.8 and 0.1 into 0.2.
  return dir == U && kind == Vek_nu_tv_side_tp::Decreasing ? std::min(from, std::max(value, to))
                                                           : std::max(from, std::min(value, to));
}

// ---- Along a border

bool VekNuTVSideBor::is_complete(Vek_nu_edge_flag& edge) const {
  edge = Vek_nu_edge_flag::None;
  return spans_patch();
}

// Both ends of a border share one u, for which compare_u never gives 0, and regions cut on u only
// the sides that give 0.
VekNuTVSide::Cut VekNuTVSideBor::split_u(float) const {
  swp::trimPanic("VekNuTVSideBor::split_u", "This routine should not have been called!!!");
  return {};
}

VekNuTVSide::Cut VekNuTVSideBor::split_v(float v) const {
  if (swp::compareWithTolerance(v, nearest(V, v)) != 0) {
    swp::trimPanic("VekNuTVSideBor::split_v");
    return {};
  }
  const Vek_pt_f2d crossing{limits_.lower.x, v};
  Owner lower = std::make_unique<VekNuTVSideBor>(limits_.lower, crossing);
  return {std::move(lower), std::make_unique<VekNuTVSideBor>(crossing, limits_.upper), crossing};
}

void VekNuTVSideBor::xform_subdiv(int half_u, int half_v) {
  VekNuSegTrim::xform_subdiv_point(limits_.lower, half_u, half_v);
  VekNuSegTrim::xform_subdiv_point(limits_.upper, half_u, half_v);
}

// ---- Along segments

VekNuTVSideTrim::VekNuTVSideTrim(Entries entries, Vek_nu_tv_side_tp kind)
    : VekNuTVSide(kind), entries_(std::move(entries)) {}

// Counts as border only when vertical at u 0, 0.5 or 1. The second entry is the closing point that
// inq_limits() reads as the upper end.
VekNuTVSideTrim::VekNuTVSideTrim(const Vek_pt_f2d& lower, const Vek_pt_f2d& upper,
                                 Vek_nu_tv_side_tp kind, Vek_nu_edge_flag edge)
    : VekNuTVSide(kind),
      border_(swp::nearlyEqual(lower.x, upper.x) &&
              (isOnPatchBorder(lower.x) || swp::nearlyEqual(lower.x, 0.5f))) {
  entries_.reserve(2);
  entries_.push_back(std::make_unique<VekNuSegLin>(lower, upper, edge, true));
  entries_.push_back(std::make_unique<VekNuSegLin>(upper));
}

VekNuTVSideTrim::VekNuTVSideTrim(const VekNuTVSideTrim& other)
    : VekNuTVSide(other), evaluated_(other.evaluated_), border_(other.border_) {
  entries_.reserve(other.entries_.size());
  appendCopies(entries_, other.entries_);
}

bool VekNuTVSideTrim::is_complete(Vek_nu_edge_flag& edge) const {
  const VekNuSegTrim& first = *entries_.front();
  // Set even when the answer is false.
  edge = first.edge_flag;
  return entries_.size() == 2 && first.is_linear() &&
         swp::nearlyEqual(first.start.uv.x, first.end.x) && isOnPatchBorder(first.start.uv.x) &&
         spans_patch();
}

VekNuTVSide::Limits VekNuTVSideTrim::inq_limits() const {
  return {entries_.front()->start.uv, entries_.back()->start.uv};
}

void VekNuTVSideTrim::append_corners(std::vector<Vek_pt_f2d>& to) const {
  for (const VekNuSegTrim::Owner& entry : entries_) to.push_back(entry->start.uv);
}

VekNuTVSide::Cut VekNuTVSideTrim::split_u(float u) const {
  return split(U, u, "VekNuTVSideTrim::split_u", "u_line out of range");
}

VekNuTVSide::Cut VekNuTVSideTrim::split_v(float v) const {
  return split(V, v, "VekNuTVSideTrim::split_v", "v_line out of range");
}

VekNuTVSide::Cut VekNuTVSideTrim::split(Vek_nu_uv_dir dir, float value, const char* function,
                                        const char* message) const {
  const Vek_nu_trim_state state = dir == U && kind == Vek_nu_tv_side_tp::Decreasing
                                      ? Vek_nu_trim_state::Decreasing
                                      : Vek_nu_trim_state::Increasing;
  // The closing point has no extent to cut, so the search leaves it out.
  const auto segments = std::span(entries_).first(entries_.size() - 1);
  if (const VekNuSegTrim::Owner* found = VekNuSegTrim::find_in(segments, dir, {value, state})) {
    if (VekNuSegTrim::Pieces pieces = (*found)->split(dir, value)) {
      // The span views entries_ itself, so the pointer difference is the index of the segment
      // found.
      return split_segments(static_cast<size_t>(found - entries_.data()), std::move(pieces));
    }
  }
  swp::trimPanic(function, message);
  return {};
}

VekNuTVSide::Cut VekNuTVSideTrim::split_segments(size_t index, VekNuSegTrim::Pieces pieces) const {
  // Read before pieces.second is moved away below. With entries A, B, C and end point P, a cut in
  // B gives A, B1, crossing and B2, C, P.
  const Vek_pt_f2d crossing = pieces.second->start.uv;

  Entries below;
  appendCopies(below, std::span(entries_).first(index));
  below.push_back(std::move(pieces.first));
  below.push_back(std::make_unique<VekNuSegLin>(crossing));

  Entries above;
  above.push_back(std::move(pieces.second));
  appendCopies(above, std::span(entries_).subspan(index + 1));

  std::unique_ptr<VekNuTVSideTrim> lower = new_instance(std::move(below));
  std::unique_ptr<VekNuTVSideTrim> upper = new_instance(std::move(above));
  // A side made from entries starts with border_ false, so the pieces must be given it here.
  lower->border_ = upper->border_ = border_;
  return {std::move(lower), std::move(upper), crossing};
}

void VekNuTVSideTrim::xform_subdiv(int half_u, int half_v) {
  for (VekNuSegTrim::Owner& entry : entries_) entry->xform_subdiv(half_u, half_v);
}

void VekNuTVSideTrim::mc_eval(VekNuPatch* patch) {
  for (VekNuSegTrim::Owner& entry : entries_) entry->mc_eval(patch);
  evaluated_ = true;
}

// ---- In straight steps

std::unique_ptr<VekNuTVSideTrim> VekNuTVSideLin::new_instance(Entries entries) const {
  return std::make_unique<VekNuTVSideLin>(std::move(entries), kind);
}

void VekNuTVSideLin::tessellate(VekNuSegLinArr& storage, VekNuPatch* patch,
                                VekNuSegTrim::Into into) {
  static swp::Scratch<VekIntArr> scratch;
  VekIntArr& counts = *scratch;
  counts.set_dim(static_cast<int>(entries_.size()));
  // Summed as a double, so that large counts cannot overflow an int before they are saturated.
  double total = 0;
  for (int i = 0; i < counts.count; ++i) total += counts[i] = entries_[i]->get_nsteps(patch);

  storage.set_dim(vek::saturate(total));
  // Taken only after set_dim, and only a view: `storage` must stay alive and keep its size while
  // the steps are in use.
  steps_ = {storage.begin(), storage.end()};
  VekNuSegLin* out = storage.data();
  for (int i = 0; i < counts.count; ++i) {
    // Inner entries always start from model coordinates; the first and last do so only after
    // mc_eval().
    const bool fromMc = evaluated_ || (i > 0 && i < counts.count - 1);
    entries_[i]->tessellate(patch, counts[i], fromMc, into, out);
  }
}

void VekNuTVSideLin::xsect(float v, VekNuRowEnd& end, const VekNuRowEnd* previous,
                           bool last) const {
  VekNuSegLin* const top = &steps_.back();
  // The first and last rows take the side's own end points, so only rows between them need a
  // crossing. A row without a predecessor counts as first, even if it is also last.
  end.needs_evaluation = previous && !last;
  if (!end.needs_evaluation) {
    end.segment = previous ? top - 1 : steps_.data();
    end.point = previous ? top->start : end.segment->start;
    return;
  }

  // Rows must come in order of rising v, since the search never steps back. With steps ending at
  // 0.2, 0.5 and 0.8, a row at 0.5 stops at the second, and one at 0.6 moves on to the third.
  VekNuSegLin* segment = previous->segment;
  // The row meets the step that reaches it: one that ends a hair below it leaves its end below the
  // row, where the strip above would fold over it.
  while (segment->end.y < v) {
    // `top` is the closing point, not a step, so the walk halts at the last real step even after
    // the panic.
    if (segment + 1 == top) {
      swp::trimPanic("VekNuTVSideLin::xsect", "v_line out of range of side");
      break;
    }
    ++segment;
  }
  end.segment = segment;
  end.point.uv = {segment->find_xsect_v(v), v};
}
