/*
 * Checks one trimming curve, breaks it into pieces and turns those into trim segments. The
 * constructor validates the input and builds the pieces, but stops early on an error, so the other
 * methods need a curve that was built without one. `check_discontinuity` joins a curve to the next
 * by moving end control points, and must run before `gen_segments` reads them. `stays_curved`
 * decides between one curved segment for a piece and a run of straight ones, and both counting and
 * generation follow it.
 */
#include "nurbs/trim/NuTrimCurve.h"

#include <climits>

#include "nurbs/trim/NuSegBez.h"
#include "nurbs/trim/NuSegLin.h"

namespace {

using Error = Vek_nu_error_enum;
using Recovery = Vek_nu_warning_enum;

constexpr int kPolylineOrder = 2;
constexpr int kMaxTrimOrder = 15;

VekNuStepTCurve defaultApproximation(int order) {
  return {Vek_trim_curve_approx::Fixed, order == kPolylineOrder ? 1.0f : 10.0f};
}

// Coordinates are stored multiplied by the weight, which itself stays as it is: with weight 2, the
// point (0.5, 0.25) is stored as (1, 0.5).
void moveControlPoint(VekNuBasisUniBez& basis, int index, const Vek_pt_f2d& to) {
  const float weight = basis.weight(index);
  basis.coords(index)[0] = to.x * weight;
  basis.coords(index)[1] = to.y * weight;
}

bool isFinite(const Vek_pt_f2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool isFinite(const VekNuBasisUniBez& basis) {
  for (int i = 0; i < basis.count; ++i) {
    if (!isFinite(basis.point2d(i)) || !std::isfinite(basis.weight(i))) return false;
  }
  return true;
}

void failTrimming(const char* function) {
  VekNuGlobal::error->error(Error::TrimmingFailed, function);
}

}  // namespace

VekNuTrimCurve::VekNuTrimCurve(int order, const VekNuPointArr* points, const VekFloatArr* raw_knots,
                               float umin, float umax, bool visible,
                               const VekNuStepTCurve* approximation)
    : VekNuPcSpan(order, points, *raw_knots, umin, umax),
      edge_flag_(visible ? Vek_nu_edge_flag::Visible : Vek_nu_edge_flag::Hidden),
      approximation_(approximation ? *approximation : defaultApproximation(order)) {
  VekNuKnotArr::check_non_dec(*raw_knots, Error::TrimKnotSequence);
  VekNuTrimCurve::check_input();
  // Pieces are set up only from knots and points that passed the checks.
  if (VekNuGlobal::aborted()) return;

  VekNuPcSpan::set_up_pieces();
  // A curve without pieces is refused, because `check_discontinuity` takes the first and last
  // piece without asking.
  if (pieces.empty()) {
    VekNuGlobal::error->error(Error::TrimKnotSequence, "VekNuTrimCurve::VekNuTrimCurve");
  }
  if (VekNuGlobal::aborted()) return;

  for (auto& piece : pieces) piece = std::make_unique<VekNuSpan>();
  VekNuPcSpan::compile();
}

void VekNuTrimCurve::check_input() {
  constexpr const char* kFunction = "VekNuTrimCurve::check_input";
  VekNuError& sink = *VekNuGlobal::error;

  // The checks do not return at the first error, so one curve can report several. The constructor
  // tests `aborted()` afterwards.
  check_order(order, points->count, knots.sum_multiplicities(), Error::TrimTooFewPoints,
              Error::TrimKnotCount);
  check_param_range(Error::TrimRange);
  points->check_sign_weights(Error::TrimWeight);
  if (order < kPolylineOrder) sink.error(Error::TrimOrderTooLow, kFunction);
  knots.check_max_mult(order, Error::TrimKnotMultiplicity);
  if (order > kMaxTrimOrder) {
    points->rat ? sink.error(Error::TrimRatOrderTooHigh, kFunction)
                : sink.error(Error::TrimOrderTooHigh, "VekNuPTrimCurve::check_input");
  }

  // An order too high for `VekNuSegBez` gives only a warning. The curve falls back to fixed steps,
  // which makes `stays_curved` false, so it is drawn with straight segments. Rational curves have
  // a limit of their own.
  if (approximation_.type == Vek_trim_curve_approx::Adaptive &&
      order > (points->rat ? VekNuSegBez::kMaxRationalOrder : VekNuSegBez::kMaxOrder)) {
    swp::trimWarning(Error::TrimApproxOrder, Recovery::TrimApprox, kFunction);
    approximation_ = defaultApproximation(order);
  }
}

bool VekNuTrimCurve::check_discontinuity(VekNuTrimCurve& next, const Vek_bounds_f2d& domain) {
  constexpr const char* kFunction = "VekNuTrimCurve::check_discontinuity";
  VekNuBasisUniBez& last = pieces.back()->basis;
  VekNuBasisUniBez& first = next.pieces.front()->basis;

  // The end is clamped before the two curves are compared, so the next start follows it into the
  // domain. In a domain from 0 to 1, an end at (1.2, 0.5) moves to (1, 0.5); a next curve that
  // also started at (1.2, 0.5) is now apart, is moved to (1, 0.5) too, and the answer is true.
  const Vek_pt_f2d givenEnd = last.point2d(order - 1);
  const Vek_pt_f2d end = swp::clampInto(domain, givenEnd);
  if (swp::movedNoticeably(givenEnd, end)) {
    swp::trimWarning(Error::TrimOutsideSquare, Recovery::TrimPointClamped, kFunction);
    moveControlPoint(last, order - 1, end);
  }

  if (swp::coincide(end, first.point2d(0))) return false;
  swp::trimWarning(Error::TrimCurvesApart, Recovery::TrimCurvesJoined, kFunction);
  moveControlPoint(first, 0, end);
  return true;
}

bool VekNuTrimCurve::stays_curved() const {
  return order != kPolylineOrder && approximation_.type != Vek_trim_curve_approx::Fixed;
}

std::optional<int> VekNuTrimCurve::num_segments_of(const VekNuSpan& piece) const {
  // A polyline piece is already straight, and a curved piece is kept whole, so either gives one
  // segment.
  if (order == kPolylineOrder || stays_curved()) return 1;
  return approximation_.get_nsteps_static(piece.scale);
}

std::optional<int> VekNuTrimCurve::get_num_segments() const {
  // `Adaptive` is the only type for which a curve can stay curved; another one that is not `Fixed`
  // panics and gives no count.
  if (stays_curved() && approximation_.type != Vek_trim_curve_approx::Adaptive) {
    swp::trimPanic("VekNuTrimCurve::get_num_segments");
    return std::nullopt;
  }
  int total = 0;
  for (const auto& piece : pieces) {
    const std::optional<int> count = num_segments_of(*piece);
    // Compared by subtraction, since the sum itself could overflow. With a total of 2147483640
    // only 7 more fit, so a count of 10 gives no result.
    if (!count || *count > INT_MAX - total) return std::nullopt;
    total += *count;
  }
  return total;
}

void VekNuTrimCurve::gen_segments(std::vector<std::unique_ptr<VekNuSegTrim>>& segments,
                                  const Vek_bounds_f2d& domain) const {
  constexpr const char* kFunction = "VekNuTrimCurve::gen_segments";
  // One buffer serves all calls, so its samples last only until the next `eval`.
  static swp::Scratch<VekNuPtF2dArr> scratch;
  VekNuPtF2dArr& samples = *scratch;

  for (const auto& piece : pieces) {
    if (stays_curved()) {
      if (!isFinite(piece->basis)) return failTrimming(kFunction);
      segments.push_back(std::make_unique<VekNuSegBez>(
          piece->basis, approximation_.get_size_threshold(), edge_flag_, domain));
      continue;
    }
    const int steps = *num_segments_of(*piece);
    piece->basis.eval(steps, samples);
    // The samples include both ends, so 10 steps use 11 of them. Neighbouring segments share a
    // sample and meet exactly. At a sample that is not finite trimming fails, and the segments
    // appended before it stay in the list.
    for (int i = 0; i < steps; ++i) {
      if (!isFinite(samples[i]) || !isFinite(samples[i + 1])) return failTrimming(kFunction);
      segments.push_back(
          std::make_unique<VekNuSegLin>(samples[i], samples[i + 1], edge_flag_, false, domain));
    }
  }
}
