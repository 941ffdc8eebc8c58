#include "nurbs/trim/NuVertex.h"

#include "nurbs/trim/NuMonotone.h"
#include "nurbs/trim/NuSegLin.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_trim_state;
using enum Vek_nu_extreme_tp;

namespace {

const VekNuVertExtreme& asExtreme(const VekNuVertex* vertex) {
  return *static_cast<const VekNuVertExtreme*>(vertex);
}

// The order of two vertices at one point, by their extreme types.
enum Tie : signed char { kBefore = -1, kEqual = 0, kAfter = 1, kBySense, kSummits, kDips };
constexpr int kExtremeTypes = 6;
constexpr Tie kTies[kExtremeTypes][kExtremeTypes] = {
    {kBySense, kEqual, kAfter, kAfter, kBefore, kBefore},
    {kEqual, kBySense, kAfter, kAfter, kBefore, kBefore},
    {kBefore, kBefore, kSummits, kSummits, kBefore, kAfter},
    {kBefore, kBefore, kSummits, kSummits, kAfter, kBefore},
    {kAfter, kAfter, kAfter, kBefore, kDips, kDips},
    {kAfter, kAfter, kBefore, kAfter, kDips, kDips},
};

}  // namespace

// ---- Any vertex

VekNuVertex::VekNuVertex(const Vek_pt_f2d& point)
    : VekNuVertex(std::make_unique<VekNuSegLin>(point)) {}

VekNuVertex::~VekNuVertex() = default;

std::unique_ptr<VekNuVertex> VekNuVertex::new_copy() const {
  return std::make_unique<VekNuVertex>(*this);
}

void VekNuVertex::set_monotone(VekNuMonotone* chain) {
  const auto place = std::ranges::find(chains_, nullptr);
  if (place == chains_.end()) {
    return swp::trimError("VekNuVertex::set_monotone", "All monotones set already");
  }
  *place = chain;
}

void VekNuVertex::unset_monotone(const VekNuMonotone* chain) {
  const auto place = std::ranges::find(chains_, chain);
  if (place == chains_.end()) {
    return swp::trimError("VekNuVertex::unset_monotone", "VekNuMonotone not found");
  }
  *place = nullptr;
}

VekNuVertex::Chains VekNuVertex::inq_monotones(const VekNuPatch* patch) const {
  Chains found{};
  size_t count = 0;
  for (VekNuMonotone* chain : chains_) {
    if (!chain || chain->patch != patch) continue;
    if (count < found.size()) found[count] = chain;
    ++count;
  }
  if (count > 0 && count <= found.size()) return found;
  swp::trimError("VekNuVertex::inq_monotones", "Inappropriate # of monotones");
  return {};
}

VekNuMonotone* VekNuVertex::inq_monotone(const VekNuPatch* patch) const {
  const auto [first, second] = inq_monotones(patch);
  if (!second) return first;
  swp::trimError("VekNuVertex::inq_monotone", "VekNuNuVertex.has >1 monotone in patch");
  return nullptr;
}

VekNuMonotone* VekNuVertex::inq_other_monotone(const VekNuMonotone* chain) const {
  const auto [first, second] = inq_monotones(chain->patch);
  return first == chain ? second : first;
}

int VekNuVertex::compare_u(const VekNuVertex* a, const VekNuVertex* b) {
  return swp::compareWithTolerance(a->position().x, b->position().x);
}

int VekNuVertex::compare_v(const VekNuVertex* a, const VekNuVertex* b) {
  return -swp::compareWithTolerance(a->position().y, b->position().y);
}

std::unique_ptr<VekNuVertex> VekNuVertCorner::new_copy() const {
  return std::make_unique<VekNuVertCorner>(*this);
}

// ---- Classifying an extreme vertex

VekNuVertExtreme::VekNuVertExtreme(const VekNuSegTrim& arriving, VekNuSegTrim::Owner leaving)
    : VekNuVertex(std::move(leaving)) {
  compute_extreme_type(arrival_of(arriving), departure_of(*segment));
}

VekNuVertExtreme::VekNuVertExtreme(Vek_nu_border_tp border, Passage passage,
                                   const VekNuSegTrim& arriving, VekNuSegTrim::Owner leaving)
    : VekNuVertex(std::move(leaving)) {
  const Vek_nu_trim_state v = border == Vek_nu_border_tp::UMin ? Decreasing : Increasing;
  const Heading alongBorder{{{swp::reversed(v), v}}, swp::kNuInfinity, nullptr};
  passage == Passage::Leaving ? compute_extreme_type(arrival_of(arriving), alongBorder)
                              : compute_extreme_type(alongBorder, departure_of(*segment));
}

std::unique_ptr<VekNuVertex> VekNuVertExtreme::new_copy() const {
  return std::make_unique<VekNuVertExtreme>(*this);
}

VekNuVertExtreme::Heading VekNuVertExtreme::arrival_of(const VekNuSegTrim& segment) {
  return {segment.inq_end_states(), std::fabs(segment.inq_end_slope()), &segment};
}

VekNuVertExtreme::Heading VekNuVertExtreme::departure_of(const VekNuSegTrim& segment) {
  return {segment.states, std::fabs(segment.inq_start_slope()), &segment};
}

// Whether the arriving flank of a summit or dip is its left one. When both flanks lie on the same
// side of the vertex, the steeper is the nearer to it, and nothing is steeper than a border. Two
// flanks are told apart by which lies above the other a little way from the vertex, past any hook
// of a curve; only where that is too close to call do their slopes at the vertex decide.
bool VekNuVertExtreme::passes_rightward(const Heading& in, const Heading& out) {
  const bool arrivesFromLeft = in.states[U] == Increasing;
  if (in.states[U] == out.states[U]) return arrivesFromLeft;
  if (!in.segment || !out.segment) return arrivesFromLeft == (in.segment != nullptr);
  if (const std::optional<bool> above = arrives_above(in, out)) {
    const bool summit = in.states[V] == Increasing;
    return arrivesFromLeft == (summit == *above);
  }

  float slopeIn = in.slope;
  float slopeOut = out.slope;
  VekiNuVertExtremeGetSlopes(*in.segment, *out.segment, slopeIn, slopeOut);
  return arrivesFromLeft ? slopeIn < slopeOut : slopeIn > slopeOut;
}

// Whether the arriving flank lies above the leaving one, judged by the chords from the vertex to
// the points a little way into each. The turn from one chord to the other orders them as the
// flanks lie beside the vertex wherever both chords point into one half-plane that the flanks'
// states give: toward the side their u states say, or the way their v states say, which holds a
// flank that leaves upright and hooks a float step across the vertex's vertical. The chords must
// also be apart by more than the float points' rounding over that reach allows.
std::optional<bool> VekNuVertExtreme::arrives_above(const Heading& in, const Heading& out) {
  constexpr double kRoundingAngle = 2e-3;  // 6e-8 over a reach of 1e-4, with room
  if (in.states[U] == Same || out.states[U] == Same) return std::nullopt;
  const Vek_pt_f2d corner = out.segment->start.uv;
  const Vek_pt_f2d nearIn = in.segment->inq_point_near(false);
  const Vek_pt_f2d nearOut = out.segment->inq_point_near(true);
  const double ax = double{nearIn.x} - corner.x, ay = double{nearIn.y} - corner.y;
  const double bx = double{nearOut.x} - corner.x, by = double{nearOut.y} - corner.y;
  const double side = in.states[U] == Increasing ? -1 : 1;
  const double away = in.states[V] == Increasing ? -1 : 1;
  if (!(ax * side > 0 && bx * side > 0) && !(ay * away > 0 && by * away > 0)) return std::nullopt;
  const double turn = ax * by - ay * bx;
  if (std::fabs(turn) <= kRoundingAngle * std::hypot(ax, ay) * std::hypot(bx, by)) {
    return std::nullopt;
  }
  // On the left, the lower chord lies anticlockwise of the upper one; on the right, clockwise.
  return side < 0 ? turn > 0 : turn < 0;
}

void VekNuVertExtreme::compute_extreme_type(const Heading& in, const Heading& out) {
  slope_in_ = in.slope;
  slope_out_ = out.slope;
  if (in.states[V] == Same || out.states[V] == Same) {
    swp::trimPanic("ExtremeVertex::compute_extreme_type", "Cannot find extreme type");
  } else if (in.states[V] == out.states[V]) {
    extreme_type = in.states[V] == Increasing ? Rising : Falling;
  } else if (in.states[V] == Increasing) {
    extreme_type = passes_rightward(in, out) ? Split : Start;
  } else {
    extreme_type = passes_rightward(in, out) ? End : Merge;
  }
}

void VekiNuVertExtremeGetSlopes(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                                float& slope_in, float& slope_out) {
  if (!swp::nearlyEqual(slope_in, slope_out)) return;
  slope_in = std::fabs(arriving.inq_slope_again(false));
  slope_out = std::fabs(leaving.inq_slope_again(true));
  if (swp::nearlyEqual(slope_in, slope_out)) {
    VekNuGlobal::error->error(Vek_nu_error_enum::TrimLoopsCross, "VekiNuVertExtremeGetSlopes");
  }
}

// ---- Ordering extreme vertices

VekNuVertExtreme::LeftFlank VekNuVertExtreme::get_left_slope() const {
  switch (extreme_type) {
    case Split:
    case End: return {swp::reversed(segment->states[U]), slope_in_};
    case Start:
    case Merge: return {segment->states[U], slope_out_};
    default: swp::trimPanic("VekNuVertExtreme::get_left_slope", "invalid vertex type"); return {};
  }
}

int VekNuVertExtreme::compare_coincident(const VekNuVertExtreme& other) const {
  const Tie tie = kTies[static_cast<int>(extreme_type)][static_cast<int>(other.extreme_type)];
  if (tie == kBySense) return other.segment->states[V] == Increasing ? kBefore : kAfter;
  if (tie != kSummits && tie != kDips) return tie;

  // Of two summits the outer comes first, and of two dips the inner.
  const LeftFlank own = get_left_slope();
  const LeftFlank theirs = other.get_left_slope();
  const int steeper =
      own.u_state != theirs.u_state ? -1 : swp::compareWithTolerance(own.slope, theirs.slope);
  const int forDips = own.u_state == Decreasing ? -steeper : steeper;
  return tie == kDips ? forDips : -forDips;
}

int VekNuVertExtreme::compare_v(const VekNuVertex* a, const VekNuVertex* b) {
  if (const int order = VekNuVertex::compare_v(a, b)) return order;
  const int inU = VekNuVertex::compare_u(a, b);
  if (inU == 0) return asExtreme(a).compare_coincident(asExtreme(b));
  // Heights that count as one can still differ. Taken in their true order, the vertices cut the
  // chains beside them within reach, so that the regions between keep level bases.
  const float va = a->position().y, vb = b->position().y;
  if (va != vb) return va > vb ? kBefore : kAfter;

  const Vek_nu_extreme_tp typeA = asExtreme(a).extreme_type;
  const Vek_nu_extreme_tp typeB = asExtreme(b).extreme_type;
  if (typeA == Start || typeB == End) return kBefore;
  if (typeA == End || typeB == Start) return kAfter;
  return -inU;
}

int VekNuVertExtreme::compare_u(const VekNuVertex* a, const VekNuVertex* b) {
  if (const int order = VekNuVertex::compare_u(a, b)) return order;
  const VekNuVertExtreme& first = asExtreme(a);
  const VekNuVertExtreme& second = asExtreme(b);
  if (first.extreme_type > Rising || second.extreme_type > Rising) {
    swp::trimPanic("VekNuVertExtreme::compare_u", "Invalid type(s)");
    return kEqual;
  }
  if (first.extreme_type != second.extreme_type) return kEqual;

  const Vek_nu_trim_state state = first.segment->states[U];
  if (state != second.segment->states[U]) return state == Decreasing ? kBefore : kEqual;
  const int steeper = swp::compareWithTolerance(first.slope_out_, second.slope_out_);
  return state == Increasing ? -steeper : steeper;
}
