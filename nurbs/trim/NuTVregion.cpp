// Making regions, and cutting them along u and v lines: for the strip beside a pole, and for the
// quarters of a subdivided patch.
#include "nurbs/trim/NuTVregion.h"

#include "common/ScopeExit.h"
#include "nurbs/patch/NuPatch.h"

using enum swp::Hand;
using enum Vek_nu_uv_dir;

namespace {

using Sides = swp::PerHand<VekNuTVSide::Owner>;

VekNuTVBase cutBase() { return VekNuTVBase(Vek_nu_tv_base_tp::Cut); }

// Between the storeys of a u cut. Should a later v cut fall on it, the piece of no height from
// below stands for the new border, so this base must not count as border a second time.
VekNuTVBase innerBase() { return VekNuTVBase(Vek_nu_tv_base_tp::Inner); }

swp::Hand opposite(swp::Hand hand) { return hand == Left ? Right : Left; }

// Both sides of a region, cut at one height.
struct Storeys {
  Sides lower;
  Sides upper;
};

// Cuts one side on a line, and the other at the height where that happened. The two sides agree on
// their range of v only within the tolerance.
std::optional<Storeys> cutSides(const Sides& sides, swp::Hand first, Vek_nu_uv_dir dir,
                                float value) {
  const VekNuTVSide& leader = *sides[first];
  const VekNuTVSide& follower = *sides[opposite(first)];
  const float line = leader.nearest(dir, value);
  VekNuTVSide::Cut led = dir == U ? leader.split_u(line) : leader.split_v(line);
  if (!led.lower) return std::nullopt;
  VekNuTVSide::Cut followed = follower.split_v(follower.nearest(V, led.crossing.y));
  if (!followed.lower) return std::nullopt;

  VekNuTVSide::Cut& left = first == Left ? led : followed;
  VekNuTVSide::Cut& right = first == Left ? followed : led;
  return Storeys{{{std::move(left.lower), std::move(right.lower)}},
                 {{std::move(left.upper), std::move(right.upper)}}};
}

}  // namespace

// ---- Bases

void VekNuTVBase::add_gap_point(const Vek_pt_f2d& uv) {
  if (has_gap()) swp::trimPanic("VekNuTVBase::add_gap_point");
  kind = Vek_nu_tv_base_tp::Gap;
  gap_point.uv = uv;
}

swp::PerHand<VekNuTVBase> VekNuTVBase::split(float u) const {
  swp::PerHand<VekNuTVBase> parts{{*this, *this}};
  if (has_gap()) {
    const bool pointOnLeft = swp::compareWithTolerance(gap_point.uv.x, u) <= 0;
    parts[pointOnLeft ? Right : Left].kind = Vek_nu_tv_base_tp::Inner;
  } else if (kind == Vek_nu_tv_base_tp::WholeBorder) {
    parts[Left].kind = parts[Right].kind = Vek_nu_tv_base_tp::PartOfBorder;
  }
  return parts;
}

void VekNuTVBase::mc_eval(VekNuPatch* patch) {
  if (has_gap()) patch->ctrl->mc_eval(gap_point);
}

void VekNuTVBase::xform_subdiv(int half_u, int half_v) {
  if (has_gap()) VekNuSegTrim::xform_subdiv_point(gap_point.uv, half_u, half_v);
}

// ---- Regions

VekNuTVregion::~VekNuTVregion() = default;

VekNuTVregion::Owner VekNuTVregion::new_instance(Vek_nu_tv_side_tp left, Vek_nu_tv_side_tp right) {
  using enum Vek_nu_tv_side_tp;
  if (left == Border && right == Border) return std::make_unique<VekNuTVBorBor>();
  if (left == Border) return std::make_unique<VekNuTVBorLin>();
  if (right == Border) return std::make_unique<VekNuTVLinBor>();
  if (left != right) return std::make_unique<VekNuTVLinDiff>();
  if (left == Decreasing) return std::make_unique<VekNuTVDecDec>();
  return std::make_unique<VekNuTVIncInc>();
}

void VekNuTVregion::init(Outline outline, bool in_degenerate_strip, VekNuPatch* patch) {
  sides_ = {{std::move(outline.left), std::move(outline.right)}};
  bottom_base = outline.bottom;
  top_base = outline.top;
  degenerate_strip = in_degenerate_strip;
  patch_ = patch;
}

VekNuTVregion::Owner VekNuTVregion::new_instance(Sides sides, const VekNuTVBase& bottom,
                                                 const VekNuTVBase& top) const {
  Owner region = new_instance(sides[Left]->kind, sides[Right]->kind);
  region->init({std::move(sides[Left]), std::move(sides[Right]), bottom, top}, degenerate_strip,
               patch_);
  return region;
}

VekNuTVregion::Sides VekNuTVregion::copy_sides() const {
  Sides copies;
  for (const swp::Hand hand : swp::kHands) copies[hand] = sides_[hand]->new_copy();
  return copies;
}

VekNuTVregion::Owner VekNuTVregion::new_copy() const {
  return new_instance(copy_sides(), bottom_base, top_base);
}

void VekNuTVregion::mc_eval() {
  const swp::ScopedValue degenerate(VekNuOutPoint::degen_flag, degenerate_strip);
  for (VekNuTVSide::Owner& side : sides_) side->mc_eval(patch_);
  bottom_base.mc_eval(patch_);
  top_base.mc_eval(patch_);
}

void VekNuTVregion::xform_subdiv(int half_u, int half_v, VekNuPatch* quarter) {
  for (VekNuTVSide::Owner& side : sides_) side->xform_subdiv(half_u, half_v);
  bottom_base.xform_subdiv(half_u, half_v);
  top_base.xform_subdiv(half_u, half_v);
  patch_ = quarter;
}

int VekNuTVregion::compare_u(float u) const {
  if (side(Right).compare_u(u) < 0) return -1;
  return side(Left).compare_u(u) > 0 ? 1 : 0;
}

int VekNuTVregion::compare_v(float v) const { return side(Left).compare_v(v); }

// ---- Cuts

swp::Halves<VekNuTVregion> VekNuTVregion::split_v(float v) const {
  std::optional<Storeys> cut = cutSides(sides_, Left, V, v);
  if (!cut) return {};
  Owner lower = new_instance(std::move(cut->lower), bottom_base, cutBase());
  return {std::move(lower), new_instance(std::move(cut->upper), cutBase(), top_base)};
}

std::optional<VekNuTVregion::Quarters> VekNuTVregion::split_u(float u) const {
  if (compare_u(u) != 0) return Quarters{};
  const bool crossesLeft = side(Left).compare_u(u) == 0;
  const bool crossesRight = side(Right).compare_u(u) == 0;
  if (!crossesLeft && !crossesRight) return split_u_no_xsect(u);

  // A side that leans into the region takes the part above its crossing off the line.
  const swp::Hand crossed = crossesLeft ? Left : Right;
  const bool leansIn = (side(crossed).kind == Vek_nu_tv_side_tp::Increasing) == (crossed == Left);
  if (crossesLeft && crossesRight) return split_u_two_xsect(leansIn ? Left : Right, u);
  return leansIn ? split_u_one_xsect_a(crossed, u) : split_u_one_xsect_b(crossed, u);
}

// Parts a stretch of this region that has the line between its sides all the way.
swp::PerHand<VekNuTVregion::Owner> VekNuTVregion::part_at(float u, Sides sides,
                                                          const VekNuTVBase& bottom,
                                                          const VekNuTVBase& top) const {
  const auto [lower, upper] = sides[Left]->inq_limits();
  const swp::PerHand<VekNuTVBase> bottoms = bottom.split(u);
  const swp::PerHand<VekNuTVBase> tops = top.split(u);

  swp::PerHand<Owner> parts;
  for (const swp::Hand hand : swp::kHands) {
    Sides own;
    own[hand] = std::move(sides[hand]);
    own[opposite(hand)] = std::make_unique<VekNuTVSideLin>(
        Vek_pt_f2d{u, lower.y}, Vek_pt_f2d{u, upper.y},
        hand == Left ? Vek_nu_tv_side_tp::Decreasing : Vek_nu_tv_side_tp::Increasing);
    parts[hand] = new_instance(std::move(own), bottoms[hand], tops[hand]);
  }
  return parts;
}

void VekNuTVregion::place(swp::PerHand<Owner> parts, size_t slot, Quarters& quarters) {
  for (const swp::Hand hand : swp::kHands) quarters[hand][slot] = std::move(parts[hand]);
}

VekNuTVregion::Quarters VekNuTVregion::split_u_no_xsect(float u) const {
  Quarters quarters;
  place(part_at(u, copy_sides(), bottom_base, top_base), 0, quarters);
  return quarters;
}

// The line runs through the lower part; the upper lies beyond it as seen from the crossed side.
std::optional<VekNuTVregion::Quarters> VekNuTVregion::split_u_one_xsect_a(swp::Hand crossed,
                                                                          float u) const {
  std::optional<Storeys> cut = cutSides(sides_, crossed, U, u);
  if (!cut) return std::nullopt;
  Quarters quarters;
  quarters[opposite(crossed)][0] = new_instance(std::move(cut->upper), innerBase(), top_base);
  place(part_at(u, std::move(cut->lower), bottom_base, innerBase()), 1, quarters);
  return quarters;
}

// The line runs through the upper part.
std::optional<VekNuTVregion::Quarters> VekNuTVregion::split_u_one_xsect_b(swp::Hand crossed,
                                                                          float u) const {
  std::optional<Storeys> cut = cutSides(sides_, crossed, U, u);
  if (!cut) return std::nullopt;
  Quarters quarters;
  quarters[opposite(crossed)][1] = new_instance(std::move(cut->lower), bottom_base, innerBase());
  place(part_at(u, std::move(cut->upper), innerBase(), top_base), 0, quarters);
  return quarters;
}

// The line runs through the middle part, between its crossings with the two sides.
std::optional<VekNuTVregion::Quarters> VekNuTVregion::split_u_two_xsect(swp::Hand crossed_higher,
                                                                        float u) const {
  std::optional<Storeys> high = cutSides(sides_, crossed_higher, U, u);
  if (!high) return std::nullopt;
  std::optional<Storeys> low = cutSides(high->lower, opposite(crossed_higher), U, u);
  if (!low) return std::nullopt;

  Quarters quarters;
  quarters[opposite(crossed_higher)][0] =
      new_instance(std::move(high->upper), innerBase(), top_base);
  quarters[crossed_higher][0] = new_instance(std::move(low->lower), bottom_base, innerBase());
  place(part_at(u, std::move(low->upper), innerBase(), innerBase()), 1, quarters);
  return quarters;
}
