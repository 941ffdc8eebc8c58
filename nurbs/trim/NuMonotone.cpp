/*
 * Registers chains at their two end vertices, tells on which side of a point they pass, cuts them
 * at a height and hands them over as sides in patch parameters. A border chain is known by its two
 * vertices alone. A loop chain has its first segment in its start vertex and the others in the
 * loop's array, and one index runs over both. A cut rewrites that storage and takes the old chain
 * off its vertices, so only the two pieces stand for it afterwards; they point to the new vertex,
 * which the Cut owns.
 */
#include "nurbs/trim/NuMonotone.h"

#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuSegLin.h"
#include "nurbs/trim/NuTVSide.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_trim_state;

namespace {

// Where a range of u lies: -1 to the left of `u`, 1 to its right, 0 around it.
int compareRange(float a, float b, float u) {
  // Both ends must be clearly on the same side: 0.2 to 0.4 against 0.3 gives -1 and 1, hence 0.
  const int side = swp::compareWithTolerance(a, u);
  return side == swp::compareWithTolerance(b, u) ? side : 0;
}

}  // namespace

// ---- Any chain

VekNuMonotone::VekNuMonotone(VekNuVertex* start, VekNuVertex* end, Vek_nu_trim_state v_state,
                             VekNuPatch* patch)
    : start(start), end(end), v_state(v_state), patch(patch) {
  start->set_monotone(this);
  end->set_monotone(this);
}

VekNuMonotone::~VekNuMonotone() = default;

VekNuMonotone::Shape VekNuMonotone::inq_degenerate() const {
  // Ends a hair apart in v still enclose area with the chain beside, which must be drawn.
  const bool flat = start->position().y == end->position().y;
  // Within the tolerance, whereas flat asks for exactly equal heights, so a point need not be
  // flat.
  const bool point = swp::coincide(start->position(), end->position());
  return {flat, point, point || inq_is_one_line()};
}

float VekNuMonotone::clamp_v(float v) const {
  return swp::clampBetween(v, start->position().y, end->position().y);
}

void VekNuMonotone::leave_vertices() const {
  start->unset_monotone(this);
  end->unset_monotone(this);
}

// ---- Along a border

VekNuMonotoneBor::VekNuMonotoneBor(VekNuVertex* upper, VekNuVertex* lower, VekNuPatch* patch,
                                   Vek_nu_border_tp border)
    : VekNuMonotone(swp::isLowBorder(border) ? upper : lower,
                    swp::isLowBorder(border) ? lower : upper,
                    swp::isLowBorder(border) ? Decreasing : Increasing, patch),
      border_(border) {}

int VekNuMonotoneBor::compare_u(const Vek_pt_f2d& point) const {
  return swp::compareWithTolerance(start->position().x, point.x);
}

VekNuMonotone::Cut VekNuMonotoneBor::split_v(const VekNuVertex& vertex) {
  // The pieces register at these same end vertices, so this chain gives up its places first.
  leave_vertices();
  Cut cut;
  cut.vertex =
      std::make_unique<VekNuVertex>(Vek_pt_f2d{start->position().x, clamp_v(vertex.position().y)});
  cut.upper = std::make_unique<VekNuMonotoneBor>(upper_end(), cut.vertex.get(), patch, border_);
  cut.lower = std::make_unique<VekNuMonotoneBor>(cut.vertex.get(), lower_end(), patch, border_);
  return cut;
}

std::unique_ptr<VekNuTVSide> VekNuMonotoneBor::create_tvregion_side() const {
  return std::make_unique<VekNuTVSideBor>(
      VekNuSegTrim::xform_local_point(*patch->param, lower_end()->position()),
      VekNuSegTrim::xform_local_point(*patch->param, upper_end()->position()));
}

// ---- Along a loop

VekNuMonotoneTrim::VekNuMonotoneTrim(std::span<VekNuSegTrim::Owner> rest, VekNuVertex* start,
                                     VekNuVertex* end, VekNuPatch* patch)
    : VekNuMonotone(start, end, start->segment->states[V], patch), rest_(rest) {}

size_t VekNuMonotoneTrim::find_xsect_seg_v(float v) const {
  // Index 0 is the start vertex's segment, which the search leaves out and which is the answer
  // when nothing in `rest_` is found.
  const VekNuSegTrim::Owner* found = VekNuSegTrim::find_in(rest_, V, {v, v_state});
  return found ? static_cast<size_t>(found - rest_.data()) + 1 : 0;
}

int VekNuMonotoneTrim::compare_u(const Vek_pt_f2d& point) const {
  // The chain is monotone in u, so its ends bound it and often settle the matter without a search.
  if (const int side = compareRange(start->position().x, end->position().x, point.x)) return side;

  // A level stretch at this height counts with its whole length.
  const float v = clamp_v(point.y);
  const size_t index = find_xsect_seg_v(v);
  float from = segment(index)->find_xsect_v(v);
  float to = from;
  // Starts at the found segment itself, then goes back while the segments still begin at this
  // height.
  for (size_t i = index + 1; i > 0 && swp::nearlyEqual(segment(i - 1)->start.uv.y, v); --i) {
    from = segment(i - 1)->start.uv.x;
  }
  for (size_t i = index; i < num_segments() && swp::nearlyEqual(segment(i)->end.y, v); ++i) {
    to = segment(i)->end.x;
  }
  return compareRange(from, to, point.x);
}

VekNuMonotone::Cut VekNuMonotoneTrim::split_v(const VekNuVertex& vertex) {
  const Vek_pt_f2d point{vertex.position().x, clamp_v(vertex.position().y)};
  const size_t index = find_xsect_seg_v(point.y);
  VekNuSegTrim::Pieces pieces = segment(index)->split_v(point);
  // Checked before anything changes, so after a failed cut the chain is still whole and
  // registered.
  if (!pieces) {
    swp::trimPanic("VekNuMonotoneTrim::split_v", "V line out of range");
    return {};
  }

  leave_vertices();
  // The first piece takes the old segment's slot and the second goes into the new vertex. With
  // three entries in `rest_` and index 1, the chains get two and three segments.
  segment(index) = std::move(pieces.first);
  Cut cut;
  cut.vertex = std::make_unique<VekNuVertex>(std::move(pieces.second));
  VekNuVertex* const middle = cut.vertex.get();
  cut.upper = std::make_unique<VekNuMonotoneTrim>(rest_.first(index), start, middle, patch);
  cut.lower = std::make_unique<VekNuMonotoneTrim>(rest_.subspan(index), middle, end, patch);
  // Up to here `upper` is the part nearer the start, which is the lower one on a rising chain.
  if (rises()) std::swap(cut.upper, cut.lower);
  return cut;
}

std::unique_ptr<VekNuTVSide> VekNuMonotoneTrim::create_tvregion_side() const {
  VekNuTVSideTrim::Entries entries;
  entries.reserve(num_segments() + 1);
  for (size_t i = 0; i < num_segments(); ++i) {
    // A falling chain is read from its last segment back to its first, so that the entries go from
    // bottom to top.
    entries.push_back(segment(rises() ? i : rest_.size() - i)->new_xform_param(*patch->param));
  }
  entries.push_back(std::make_unique<VekNuSegLin>(entries.back()->end));

  const Vek_nu_tv_side_tp kind = entries.front()->states[U] == Decreasing
                                     ? Vek_nu_tv_side_tp::Decreasing
                                     : Vek_nu_tv_side_tp::Increasing;
  return std::make_unique<VekNuTVSideLin>(std::move(entries), kind);
}
