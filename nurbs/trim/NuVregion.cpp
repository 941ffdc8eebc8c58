/*
 * Ties a falling and a rising chain into one region, links it with the regions that share its
 * level bases, and turns the finished region into an outline for the tessellation. The constructor
 * enters the region in its parents' bottoms, so that each link can be followed from both sides.
 * test_degenerate follows these links to hand an edge flag on. The geometric tests and the
 * conversion dereference both chains unchecked, so they need a pair that the constructor accepted.
 */
#include "nurbs/trim/NuVregion.h"

#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuTVregion.h"

VekNuVregion::VekNuVregion(VekNuMonotone* a, VekNuMonotone* b, VekNuVregion* first_parent,
                           VekNuVregion* second_parent) {
  if (a && b && a->rises() != b->rises()) {
    left = a->rises() ? b : a;
    right = a->rises() ? a : b;
  } else {
    swp::trimError("VekNuVregion::VekNuVregion", "Monotones' v_states not opposite");
  }
  top.neighbours = {first_parent, second_parent};
  // The parents store this address, so the region must stay where it is while they are in use. A
  // parent has room for two children, and a third panics.
  for (VekNuVregion* parent : top.neighbours) {
    if (parent) parent->set_child(this);
  }
}

VekNuVregion::~VekNuVregion() = default;

void VekNuVregion::set_child(VekNuVregion* child) {
  const auto place = std::ranges::find(bottom.neighbours, nullptr);
  if (place == bottom.neighbours.end()) return swp::trimPanic("VekNuVregion::set_child");
  *place = child;
}

bool VekNuVregion::has_vertex(const VekNuVertex* vertex) const {
  return right->has_end(vertex) || left->has_end(vertex);
}

bool VekNuVregion::encloses_vertex(const VekNuVertex* vertex) const {
  // A comparison of 0 passes on both sides, so a vertex level with a chain counts as enclosed.
  return left->compare_u(vertex->position()) <= 0 && right->compare_u(vertex->position()) >= 0;
}

// ---- Regions without area

bool VekNuVregion::is_flat() const {
  const VekNuMonotone::Shape a = left->inq_degenerate();
  const VekNuMonotone::Shape b = right->inq_degenerate();
  return a.flat && a.line && b.flat && b.line;
}

bool VekNuVregion::is_dispensable() const {
  return !top.on_border && !bottom.on_border && !top.gap && !bottom.gap && is_flat() &&
         (left->inq_degenerate().point || right->inq_degenerate().point);
}

bool VekNuVregion::is_collapsed() const {
  return is_dispensable() && left->inq_degenerate().point && right->inq_degenerate().point;
}

// The base that lies against the whole of this region's `own`, past any collapsed regions between.
VekNuVregion::Base* VekNuVregion::facing_base(Base VekNuVregion::*own,
                                              Base VekNuVregion::*theirs) const {
  VekNuVregion* neighbour = (this->*own).neighbours[0];
  while (neighbour && neighbour->is_collapsed()) neighbour = (neighbour->*own).neighbours[0];
  // A gap means that two regions meet at that base, so neither edge beside it is the whole of it
  // and one flag could not describe both.
  return neighbour && !(neighbour->*theirs).gap ? &(neighbour->*theirs) : nullptr;
}

void VekNuVregion::test_degenerate() {
  if (!is_dispensable()) return;
  degenerate = is_collapsed();
  if (degenerate) return;

  // One chain is a point and the other a level edge. If they share a vertex, that edge is all of
  // the base on the other side.
  Base* heir = nullptr;
  // If the left chain is the point (0.2, 0.5) and the right one the edge from there to (0.6, 0.5),
  // the upper ends span 0.2 to 0.6 while the bottom has no width. The edge is then the top, and
  // its flag goes to the region above.
  if (left->lower_end() == right->lower_end()) {
    heir = facing_base(&VekNuVregion::top, &VekNuVregion::bottom);
  } else if (left->upper_end() == right->upper_end()) {
    heir = facing_base(&VekNuVregion::bottom, &VekNuVregion::top);
  }
  if (!heir) return;
  degenerate = true;
  heir->edge_flag = (left->inq_degenerate().point ? right : left)->start->segment->edge_flag;
}

// ---- Handing over to the tessellation

void VekNuVregion::check_validity() const {
  if (VekNuVertex::compare_u(left->lower_end(), right->lower_end()) > 0) {
    VekNuGlobal::error->error(Vek_nu_error_enum::TrimLoopsCross, "VekNuVregion::check_validity");
  }
}

Vek_pt_f2d VekNuVregion::create_gap_pt(const VekNuVertex& vertex) const {
  return VekNuSegTrim::xform_local_point(*left->patch->param, vertex.position());
}

VekNuTVBase VekNuVregion::create_base(const Base& base) const {
  using enum Vek_nu_tv_base_tp;
  if (!base.gap && !base.on_border) return VekNuTVBase(Inner, base.edge_flag);

  VekNuTVBase result(left->is_border() && right->is_border() ? WholeBorder : PartOfBorder);
  if (base.gap) result.add_gap_point(create_gap_pt(*base.gap));
  return result;
}

std::unique_ptr<VekNuTVregion> VekNuVregion::create_tvregion() const {
  check_validity();
  // The flag is global, so an error raised before this region was checked also gives null.
  if (VekNuGlobal::aborted()) return nullptr;

  VekNuTVregion::Outline outline{left->create_tvregion_side(), right->create_tvregion_side(),
                                 create_base(bottom), create_base(top)};
  std::unique_ptr<VekNuTVregion> region =
      VekNuTVregion::new_instance(outline.left->kind, outline.right->kind);
  // Moving the outline empties it, so the side kinds must be read before this call.
  region->init(std::move(outline), false, left->patch);
  return region;
}
