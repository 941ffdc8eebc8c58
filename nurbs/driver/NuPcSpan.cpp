// From a B-spline to its Bézier pieces, by raising every knot to multiplicity order - 1.
//
// With f the flat knots, control point i is the spline's blossom at f[i], ..., f[i + order - 2]. So
// of the piece that starts at the knot f[s], present m times, the last m points before raising its
// right end are the control points s + 1 to s + m, and the others fall out of raising f[s].
#include "nurbs/driver/NuPcSpan.h"

#include <array>

#include "nurbs/driver/NuGlobal.h"

namespace {

using swp::ConstPointRun;
using swp::kNuTolerance;
using swp::PointRun;

// Room for one piece of any order and any kind of point.
class Window {
 public:
  PointRun run() { return {floats_.data(), kDim, VekNuPcSpan::kMaxOrder}; }

 private:
  static constexpr int kDim = 4;
  std::array<float, kDim * VekNuPcSpan::kMaxOrder> floats_{};
};

// Each round inserts f[s] once more by blending neighbours, and leaves in a[degree] a finished
// point of the next piece, so b fills from index rounds down to 0. With order 4, knots 0, 1, 2,
// ... and s = 3, the left end takes alpha 2/3 and 1/3 in round 1, and 1/2 in round 2.
template <int N>
void insertKnot(int s, const float* f, int multiplicity, int order, PointRun a, PointRun b,
                VekNuPcSpan::End end) {
  const int degree = order - 1;
  const int rounds = degree - multiplicity;
  a.load<N>(degree).store(b[rounds]);
  for (int round = 1; round <= rounds; ++round) {
    // Downwards, because a[j] needs a[j - 1] as the previous round left it. At j = round, high
    // would be f[s] itself and alpha 0, so nothing would change.
    for (int j = degree; j > round; --j) {
      // The knot that a[j - 1] has and a[j] lacks. Once the left end is raised, that is f[s - 1]
      // for every j.
      const int low = end == VekNuPcSpan::End::Right ? s - 1 : s + j - order;
      if (low < 0) break;  // such points act only on intervals before the valid range
      const float high = f[s + j - round];
      const float alpha = (high - f[s]) / (high - f[low]);
      (a.load<N>(j) * (1 - alpha) + a.load<N>(j - 1) * alpha).store(a[j]);
    }
    a.load<N>(degree).store(b[rounds - round]);
  }
}

}  // namespace

// ---- The extraction

void VekNuPcSpan::insert_knot(int s, const VekFloatArr& flat, int multiplicity, int order, int dim,
                              PointRun a, PointRun b, End end) {
  // At such a knot the spline jumps: the piece before it needs nothing more, and load_tail fills
  // all of the one after. At order - 1 no round runs, but b[0] still gets the shared end point.
  if (multiplicity >= order) return;
  swp::withDimension(
      dim, [&](auto n) { insertKnot<n>(s, flat.data(), multiplicity, order, a, b, end); });
}

void VekNuBezierExtraction::load_tail(ConstPointRun points, int dim, int s, int multiplicity,
                                      PointRun piece) const {
  // Fills the slots that insert_knot leaves. For order 4, s = 5 and multiplicity 2, piece[2] and
  // piece[3] take points 6 and 7; with multiplicity 5 the whole piece is points 7 to 10.
  const int first_point = s + multiplicity - order_ + 1;
  for (int j = std::max(order_ - multiplicity, 0); j < order_; ++j) {
    std::copy_n(points[first_point + j], dim, piece[j]);
  }
}

void VekNuBezierExtraction::open_first(ConstPointRun points, int dim, PointRun piece) const {
  const int s = range_.flat_offset;
  const int multiplicity = start_multiplicity(0);
  Window window;
  const PointRun before = window.run();
  // Copied because insert_knot overwrites its input. Indices below 0 are held to 0 as placeholders
  // that are not read: a[j - 1] is control point `low`, and the insertion stops at low < 0.
  for (int j = 0; j < order_; ++j) {
    std::copy_n(points[std::max(s + j - (order_ - 1), 0)], dim, before[j]);
  }
  VekNuPcSpan::insert_knot(s, flat_, multiplicity, order_, dim, before, piece,
                           VekNuPcSpan::End::Left);
  load_tail(points, dim, s, multiplicity, piece);
}

// One insertion gives `piece` its last points and `next` its first, so the pieces have to be
// handled from left to right.
void VekNuBezierExtraction::close_and_open(ConstPointRun points, int dim, int s, int multiplicity,
                                           PointRun piece, PointRun next) const {
  VekNuPcSpan::insert_knot(s, flat_, multiplicity, order_, dim, piece, next,
                           VekNuPcSpan::End::Right);
  load_tail(points, dim, s, multiplicity, next);
}

void VekNuBezierExtraction::close_last(int dim, int s, PointRun piece) const {
  // insert_knot also writes points for a following piece, which the range does not have.
  Window unused;
  VekNuPcSpan::insert_knot(s, flat_, knots_[range_.last + 1].multiplicity, order_, dim, piece,
                           unused.run(), VekNuPcSpan::End::Right);
}

// ---- One piece

VekNuSpan::~VekNuSpan() = default;

// The basis is subdivided in place. t counts over what the piece covers now, so shares multiply:
// keeping the right part at 0.25 and then the left at 0.5 gives a scale of 0.75 * 0.5 = 0.375.
void VekNuSpan::reset_points(float t, Keep keep) {
  const bool left = keep == Keep::Left;
  basis.decast_subdiv(t, left ? &basis : nullptr, left ? nullptr : &basis);
  scale *= left ? t : 1 - t;
}

// ---- The piecewise curve

VekNuPcSpan::VekNuPcSpan(int order, const VekNuPointArr* points, const VekFloatArr& raw_knots,
                         float umin, float umax)
    : order(order), points(points), knots(raw_knots), umin(umin), umax(umax) {
  knots.flat_sequence(flat_knots);
}

VekNuPcSpan::~VekNuPcSpan() = default;

void VekNuPcSpan::check_order(int order, int num_points, int num_flat_knots,
                              Vek_nu_error_enum too_few_points,
                              Vek_nu_error_enum wrong_knot_count) {
  constexpr const char* kFunction = "VekNuPcSpan::check_order";
  if (num_points < order) VekNuGlobal::error->error(too_few_points, kFunction);
  // Order 4 with 7 points needs 7 + 4 - 2 = 9 flat knots. The sum is taken in 64 bits because the
  // order may not have been limited yet.
  if (num_flat_knots != int64_t{num_points} + order - 2) {
    VekNuGlobal::error->error(wrong_knot_count, kFunction);
  }
}

void VekNuPcSpan::check_param_range(Vek_nu_error_enum code) {
  const int num_points = points->count;
  // Also keeps the indices below within flat_knots: order 4 with 7 points has the range
  // flat_knots[2] to flat_knots[6].
  const bool has_valid_range = order >= 2 && num_points >= order && knots.count >= 2 &&
                               flat_knots.count - num_points == order - 2;
  if (!has_valid_range) return;
  // Stated as what must hold, so that a NaN limit, which fails every comparison, is reported too.
  const bool inside = umin <= umax && umin >= flat_knots[order - 2] - kNuTolerance &&
                      umax <= flat_knots[num_points - 1] + kNuTolerance;
  if (!inside) VekNuGlobal::error->error(code, "VekNuPcSpan::check_input");
}

// The checks and the search both have a tolerance, so their results are held to the valid range:
// beyond it there are no control points.
void VekNuPcSpan::set_up_pieces() {
  const VekNuPieceRange valid = knots.valid_range(order);
  if (valid.count() < 1) return;
  const float lowest = knots[valid.first - 1].value;
  const float highest = knots[valid.last + 1].value;
  umin = std::clamp(umin, lowest, highest);
  umax = std::clamp(umax, lowest, highest);
  if (swp::nearlyEqual(umin, highest)) return;

  // The first piece starts at knots[range.first - 1] and the last ends at knots[range.last + 1].
  // With order 2, knots 0, 1, 2, 3, umin 0.5 and umax 2, start is 0 and end is 2, so first and
  // last are both 1 and the pieces run from 0 to 1 and from 1 to 2.
  int start = 0;
  int end = 0;
  umin_at_knot = knots.find_interval(umin, start);
  umax_at_knot = knots.find_interval(umax, end);
  range.first = std::max(start + 1, valid.first);
  range.last = std::min(umax_at_knot ? end - 1 : end, valid.last);
  range.flat_offset = knots.flat_index(range.first - 1);
  // A negative count would turn into a huge size_t.
  pieces.resize(static_cast<size_t>(std::max(range.count(), 0)));
}

void VekNuPcSpan::compile() {
  for (const auto& piece : pieces) piece->set_order(points->dim, points->rat, order);
  convert_to_pieces();
  if (!VekNuGlobal::aborted()) flat_knots.free();
}

void VekNuPcSpan::convert_to_pieces() {
  if (pieces.empty()) return;
  const VekNuBezierExtraction extraction(order, knots, flat_knots, range);
  extraction.extract(points->points(), points->dim,
                     [&](int i) { return pieces[i]->basis.points(); });
  for (int i = 0; i < num_pieces(); ++i) pieces[i]->break_after = extraction.breaks_after(i);
  cut_to_range();
}

void VekNuPcSpan::cut_to_range() {
  const auto share = [](float u, float low, float high) { return (u - low) / (high - low); };
  if (!umin_at_knot) {
    const float t = share(umin, knots[range.first - 1].value, knots[range.first].value);
    pieces.front()->reset_points(t, VekNuSpan::Keep::Right);
  }
  if (!umax_at_knot) {
    // A single piece that was cut at umin now starts there, not at its knot. On the interval 0 to
    // 4 with umin 1 and umax 3, the first cut is at 1/4 and the second at (3 - 1) / (4 - 1) = 2/3.
    const bool cut_already = num_pieces() == 1 && !umin_at_knot;
    const float t =
        share(umax, cut_already ? umin : knots[range.last].value, knots[range.last + 1].value);
    pieces.back()->reset_points(t, VekNuSpan::Keep::Left);
  }
}
