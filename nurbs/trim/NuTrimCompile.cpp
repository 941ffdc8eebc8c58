/*
 * Sweeps one cell from top to bottom and turns the kept area into regions with one chain on either
 * side. `compile` makes chains for the side borders, opens regions along the top border, handles
 * the sorted vertices, and packages what was closed. A region sits in `active_` until a vertex or
 * the bottom border ends it, and then moves to `finished_`. The cell's vertices and trim chains
 * must be inserted before `compile` runs. Errors are recorded globally, so `aborted()` is tested
 * before the results of steps that can fail are used.
 */
#include "nurbs/trim/NuTrimCompile.h"

#include "nurbs/trim/NuTVregion.h"

using enum Vek_nu_border_tp;

namespace {

// Whether the kept area starts (Falling) or stops (Rising) at a vertex of a cell's top border.
bool boundsTopBorder(const VekNuVertex* vertex, Vek_nu_extreme_tp type) {
  // A corner answers true for both types, so it opens an area when none is open and closes the
  // open one otherwise.
  return vertex->inq_type() == VekNuVertex::Type::Corner ||
         (vertex->inq_type() == VekNuVertex::Type::Extreme &&
          static_cast<const VekNuVertExtreme*>(vertex)->extreme_type == type);
}

}  // namespace

VekNuTrimCompile::~VekNuTrimCompile() = default;

// The list only orders the vertex; `insert_vertex` is what keeps one alive. The flag lets the
// sweep take a vertex early and then skip it at its listed place.
void VekNuTrimCompile::insert_sort_vertex(VekNuVertExtreme* vertex) {
  sweep_order_.insert(vertex, VekNuVertExtreme::compare_v);
  vertex->awaits_sweep = true;
}

void VekNuTrimCompile::create_monotone(std::span<VekNuSegTrim::Owner> rest, VekNuVertex* from,
                                       VekNuVertex* to) {
  chains_.add(std::make_unique<VekNuMonotoneTrim>(rest, from, to, owner_));
}

void VekNuTrimCompile::compile(int i, int j, VekNuBorderGrid& grid, VekNuTVList& output) {
  const VekNuBorderGrid::Cell cell{{i, j}};
  for (const Vek_nu_border_tp border : {UMin, UMax}) {
    create_side_monotones(grid.inq_border(cell, border), border);
    if (VekNuGlobal::aborted()) return;
  }
  start_active_vregions(grid.inq_border(cell, VMax));
  sweep_vertices();
  if (VekNuGlobal::aborted()) return;

  // Regions that are still active here reach the bottom border. `deactivate_vregion` takes the
  // region out of `active_`, and that is what ends the loop.
  while (VekNuVregion* region = active_.first()) {
    region->bottom.on_border = true;
    deactivate_vregion(region);
  }
  package_vregions(output);
}

void VekNuTrimCompile::create_side_monotones(const VekNuVertexList& vertices,
                                             Vek_nu_border_tp border) {
  // Two neighbouring vertices bound one chain, so four of them give the chains 1-2 and 3-4. An odd
  // last vertex is caught before the loop's step would go through its null `next`.
  for (const auto* upper = vertices.head; upper; upper = upper->next->next) {
    if (!upper->next) {
      return swp::trimError("VekNuTrimPatch::create_side_monotones", "# vertices must be even");
    }
    chains_.add(std::make_unique<VekNuMonotoneBor>(upper->data, upper->next->data, owner_, border));
  }
}

void VekNuTrimCompile::start_active_vregions(const VekNuVertexList& top_border) {
  // `left` holds the start of an area whose end has not come yet. With corner, Rising, Falling,
  // corner, the first two vertices open one region and the last two another. A vertex that does
  // not fit the current state is passed over.
  const VekNuVertex* left = nullptr;
  for (const VekNuVertex* vertex : top_border) {
    if (!left) {
      if (boundsTopBorder(vertex, Vek_nu_extreme_tp::Falling)) left = vertex;
    } else if (boundsTopBorder(vertex, Vek_nu_extreme_tp::Rising)) {
      VekNuMonotone* const leftChain = std::exchange(left, nullptr)->inq_monotone(owner_);
      VekNuMonotone* const rightChain = vertex->inq_monotone(owner_);
      if (VekNuGlobal::aborted()) return;
      activate_vregion(leftChain, rightChain)->top.on_border = true;
    }
  }
  if (left) swp::trimError("VekNuTrimPatch::start_active_vregions", "top vertices dont pair up");
}

// A curve is so flat beside its summit that two vertices on it can be level within the tolerance,
// and then be listed the wrong way round. A chain knows which of its ends is the upper, so that one
// is always taken first.
void VekNuTrimCompile::sweep_vertices() {
  // A stack of vertices that are taken but not processed. If A is listed before B, but B is the
  // upper end of a chain at A, then A is pushed, B goes on top and is processed, and A is looked
  // at again. When the outer loop comes to B, its flag is already clear.
  std::vector<VekNuVertex*> deferred;
  for (VekNuVertex* vertex : sweep_order_) {
    if (!std::exchange(vertex->awaits_sweep, false)) continue;
    deferred.push_back(vertex);
    while (!deferred.empty() && !VekNuGlobal::aborted()) {
      if (VekNuVertex* above = waiting_vertex_above(*deferred.back())) {
        // Cleared on pushing, so that no vertex gets onto the stack twice and the search cannot go
        // round in a circle.
        above->awaits_sweep = false;
        deferred.push_back(above);
      } else if (!VekNuGlobal::aborted()) {
        // The cast relies on the flag being set by `insert_sort_vertex`, which takes extremes
        // only.
        process_vertex(static_cast<VekNuVertExtreme*>(deferred.back()));
        deferred.pop_back();
      }
    }
  }
}

VekNuVertex* VekNuTrimCompile::waiting_vertex_above(const VekNuVertex& vertex) const {
  for (const VekNuMonotone* chain : vertex.inq_monotones(owner_)) {
    // A chain that starts at the vertex itself has that vertex as its upper end. The sweep has
    // cleared its flag before this call, so it is not taken for one above.
    if (chain && chain->upper_end()->awaits_sweep) return chain->upper_end();
  }
  return nullptr;
}

// The latest region comes first in `finished_`, and the output keeps that order. When a region
// cannot be packaged the loop ends, and those appended before it stay in `output`.
void VekNuTrimCompile::package_vregions(VekNuTVList& output) {
  for (VekNuVregion* region : finished_) region->test_degenerate();
  for (const VekNuVregion* region : finished_) {
    if (region->degenerate) continue;
    std::unique_ptr<VekNuTVregion> packaged = region->create_tvregion();
    if (!packaged) return;
    output.add_last(std::move(packaged));
  }
}

// ---- What happens at a vertex

template <class Predicate>
VekNuVregion* VekNuTrimCompile::find_active(const char* function, Predicate matches) const {
  for (VekNuVregion* region : active_) {
    if (matches(*region)) return region;
  }
  // Finding nothing is an error and not a normal answer, so callers need only return on null.
  swp::trimError(function, "VekNuVregion not found");
  return nullptr;
}

void VekNuTrimCompile::process_vertex(VekNuVertExtreme* vertex) {
  // Falling and Rising exchange one side of a region, Split and Start add to the active regions,
  // and End and Merge reduce them.
  switch (vertex->extreme_type) {
    case Vek_nu_extreme_tp::Falling: return process_one_a_vertex(vertex);
    case Vek_nu_extreme_tp::Rising: return process_one_b_vertex(vertex);
    case Vek_nu_extreme_tp::Split: return process_two_a_vertex(vertex);
    case Vek_nu_extreme_tp::Start: return process_two_b_vertex(vertex);
    case Vek_nu_extreme_tp::End: return process_three_a_vertex(vertex);
    case Vek_nu_extreme_tp::Merge: return process_three_b_vertex(vertex);
    default: return swp::trimError("VekNuTrimCompile::process_vertex", "Unknown vertex type");
  }
}

void VekNuTrimCompile::process_one_a_vertex(VekNuVertExtreme* vertex) {
  continue_chain(vertex, &VekNuVregion::left, &VekNuVregion::right,
                 "VekNuTrimCompile::process_one_a_vertex");
}

// Here the right chain ends and the left one is cut, so `activate_vregion` receives the new right
// chain first. The order of its two chains therefore does not tell left from right.
void VekNuTrimCompile::process_one_b_vertex(VekNuVertExtreme* vertex) {
  continue_chain(vertex, &VekNuVregion::right, &VekNuVregion::left,
                 "VekNuTrimCompile::process_one_b_vertex");
}

// One side of a region passes to its next chain, and a new region carries on below.
void VekNuTrimCompile::continue_chain(VekNuVertex* vertex, Side ending, Side opposite,
                                      const char* function) {
  VekNuVregion* const above = find_active(
      function, [&](const VekNuVregion& region) { return (region.*ending)->has_end(vertex); });
  if (!above) return;
  // The opposite chain runs on past this height and is cut level with the vertex. If it goes from
  // v = 0.9 to 0.1 and the vertex is at 0.6, `above` keeps 0.9 to 0.6 and `rest` is 0.6 to 0.1.
  // After a failed cut `rest` is null, hence the test before it is used.
  VekNuMonotone* const rest = split_monotone(above->*opposite, vertex);
  VekNuMonotone* const next = vertex->inq_other_monotone(above->*ending);
  if (VekNuGlobal::aborted()) return;
  activate_vregion(next, rest, above);
  deactivate_vregion(above);
}

// The top of a hole splits the region around it.
void VekNuTrimCompile::process_two_a_vertex(VekNuVertExtreme* vertex) {
  VekNuVregion* const above =
      find_active("VekNuTrimCompile::process_two_a_vertex",
                  [&](const VekNuVregion& region) { return region.encloses_vertex(vertex); });
  if (!above) return;
  VekNuMonotone* const left = split_monotone(above->left, vertex);
  VekNuMonotone* const right = split_monotone(above->right, vertex);
  auto [rising, falling] = vertex->inq_monotones(owner_);
  if (VekNuGlobal::aborted()) return;
  // The hole's chains are not relied on to come in a set order. The rising one becomes the right
  // side of the left region, and the falling one the left side of the right region.
  if (!rising->rises()) std::swap(rising, falling);

  above->bottom.gap = vertex;
  activate_vregion(left, rising, above);
  activate_vregion(falling, right, above);
  deactivate_vregion(above);
}

// The top of an island opens a region.
void VekNuTrimCompile::process_two_b_vertex(VekNuVertExtreme* vertex) {
  const auto [a, b] = vertex->inq_monotones(owner_);
  // Nothing is cut and no parent is given, because the region begins at this vertex.
  if (!VekNuGlobal::aborted()) activate_vregion(a, b);
}

// The bottom of an island closes one.
void VekNuTrimCompile::process_three_a_vertex(VekNuVertExtreme* vertex) {
  VekNuVregion* const above =
      find_active("VekNuTrimCompile::process_three_a_vertex",
                  [&](const VekNuVregion& region) { return region.has_vertex(vertex); });
  if (above) deactivate_vregion(above);
}

// The bottom of a hole merges the regions on either side of it.
void VekNuTrimCompile::process_three_b_vertex(VekNuVertExtreme* vertex) {
  constexpr const char* kFunction = "VekNuTrimCompile::process_three_b_vertex";
  VekNuVregion* const onLeft = find_active(
      kFunction, [&](const VekNuVregion& region) { return region.right->has_end(vertex); });
  if (!onLeft) return;
  // `onLeft` is ruled out so that a region cannot be merged with itself.
  VekNuVregion* const onRight = find_active(kFunction, [&](const VekNuVregion& region) {
    return &region != onLeft && region.left->has_end(vertex);
  });
  if (!onRight) return;
  // Only the outer chains are cut, since the inner two end at the vertex. The merged region has
  // both others as parents and notes the vertex as the gap in its top, where a split notes it in
  // the bottom of the region above.
  VekNuMonotone* const left = split_monotone(onLeft->left, vertex);
  VekNuMonotone* const right = split_monotone(onRight->right, vertex);
  if (VekNuGlobal::aborted()) return;

  activate_vregion(left, right, onLeft, onRight)->top.gap = vertex;
  deactivate_vregion(onLeft);
  deactivate_vregion(onRight);
}

VekNuMonotone* VekNuTrimCompile::split_monotone(VekNuMonotone*& chain, const VekNuVertex* at) {
  VekNuMonotone::Cut cut = chain->split_v(*at);
  if (!cut.vertex) return nullptr;
  // The new vertex is handed over so that it outlives this call. `chain` refers to the region's
  // own pointer, so the assignment below shortens that region to the upper piece, while the lower
  // piece goes to the caller for the next region.
  insert_vertex(std::move(cut.vertex));
  chain = chains_.add(std::move(cut.upper));
  return chains_.add(std::move(cut.lower));
}

VekNuVregion* VekNuTrimCompile::activate_vregion(VekNuMonotone* a, VekNuMonotone* b,
                                                 VekNuVregion* first_parent,
                                                 VekNuVregion* second_parent) {
  return active_.add(std::make_unique<VekNuVregion>(a, b, first_parent, second_parent));
}

// The region changes lists and is not destroyed, so regions below can go on naming it as their
// parent.
void VekNuTrimCompile::deactivate_vregion(VekNuVregion* region) {
  finished_.add_first(active_.take(active_.find(region)));
}
