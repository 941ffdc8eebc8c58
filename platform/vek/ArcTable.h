// How 3D arcs of every kind are divided: the step count of a list, and the angles of each arc.
//
// All arcs of a list share one table of the unit circle. An arc runs toward greater angles from its
// exact start, through the table's angles, to its exact stop; equal angles mean a full turn.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <optional>
#include <vector>

#include "vek/Curves.h"
#include "vek/Saturate.h"

namespace vek {

inline constexpr double kTurn = 2 * std::numbers::pi;

// The length of an array of `groups` times `each` elements. One whose size in bytes does not fit in
// 32 bits is a failed allocation, on every machine alike.
template <class T>
size_t arrayLength(uint32_t groups, uint64_t each) {
  if (groups > 0 && each > UINT32_MAX / sizeof(T) / groups) throw std::bad_alloc();
  return static_cast<size_t>(groups * each);
}

// Where a limit on the chords is measured.
enum class ApproxSpace { Model, Vdc, Pixels };

// None for the types that set no such limit.
constexpr std::optional<ApproxSpace> spaceOf(Vek_curve_approx type) {
  using enum Vek_curve_approx;
  if (type == LengthModel || type == DeviationModel) return ApproxSpace::Model;
  if (type == LengthVdc || type == DeviationVdc) return ApproxSpace::Vdc;
  if (type == LengthPixels || type == DeviationPixels) return ApproxSpace::Pixels;
  return std::nullopt;
}

// The step count under the context's approximation, at least 2. `measure(space)` gives it for the
// types that limit the chords.
template <class Measure>
uint32_t stepCount(const VekContext& context, Measure measure) {
  using enum Vek_curve_approx;
  const Vek_curve_approx type = context.curveApproxType;
  const uint32_t least = context.curveMinSteps, most = context.curveMaxSteps;

  uint32_t count = least;
  if (const std::optional<ApproxSpace> space = spaceOf(type)) {
    count = measure(*space);
  } else if (type == FixedCount) {
    // A negative count wraps, and so asks for the maximum.
    const auto asked = static_cast<uint32_t>(saturate(context.curveApproxValue));
    count = asked < least ? least : std::min(asked, most);
  } else if (type == RelativeModel || type == RelativeVdc || type == RelativePixels) {
    const uint32_t range = most > least ? most - least : 0;
    const float quality = std::clamp(context.curveApproxValue, 0.0f, 1.0f);
    count += std::min(saturate<uint32_t>(static_cast<float>(range) * quality), range);
  }
  return std::max(count, 2u);
}

// The angles of one arc. `start` lies in the first turn and `stop` at most a turn after it; a stop
// that is not greater than the start is reached by passing through angle 0.
template <class Real>
class ArcAngles {
 public:
  // None when an angle is not finite.
  static std::optional<ArcAngles> of(Real start, Real stop) {
    if (!std::isfinite(start) || !std::isfinite(stop)) return std::nullopt;
    return ArcAngles(start, stop);
  }

  Real start, stop;

 private:
  static constexpr double kSlack = 1e-4;  // an extent this much over a turn is still a full turn
  static constexpr double kManyTurns = 64 * kTurn;

  static void turn(Real& angle, double by) { angle = static_cast<Real>(angle + by); }

  ArcAngles(Real from, Real to) : start(from), stop(to) {
    if (std::max(std::abs(start), std::abs(stop)) > kManyTurns) dropManyTurns();
    while (stop - start > kTurn + kSlack) turn(stop, -kTurn);
    while (start - stop > kTurn + kSlack) turn(stop, kTurn);
    while (start < 0) turnBoth(kTurn);
    while (start > kTurn) turnBoth(-kTurn);
    if (stop - start > kTurn) stop = static_cast<Real>(start + kTurn);
    if (stop < -kSlack) turn(stop, kTurn);
  }

  void turnBoth(double by) {
    turn(start, by);
    turn(stop, by);
  }

  // The extent is reduced as a whole and keeps one of its turns, so that a full circle stays one.
  // Half of it cannot overflow.
  void dropManyTurns() {
    constexpr double kHalfTurn = kTurn / 2;
    double half = stop / 2.0 - start / 2.0;
    if (std::abs(half) > kTurn) half = std::fmod(half, kHalfTurn) + std::copysign(kHalfTurn, half);
    const double from = std::fmod(start, kTurn);
    start = static_cast<Real>(from);
    stop = static_cast<Real>(from + 2 * half);
  }
};

// One turn held twice in a row, so that every arc is one run of entries. Where the copies meet,
// entries n - 1 and n are the same point.
class ArcTable {
 public:
  // Throws std::bad_alloc.
  explicit ArcTable(uint32_t steps)
      : steps_(steps),
        step_(static_cast<float>(kTurn / (steps - 1))),
        table_(arrayLength<float>(4, steps)) {
    VekiUtCalcDoubleCircle(table_.data(), static_cast<long>(steps), step_);
  }

  // Of one arc: a turn of entries and the repeated one, both ends, and the centre of a pie.
  static uint64_t mostPoints(uint32_t steps) { return uint64_t{steps} + 4; }

  // Calls `visit(cosine, sine)` for each point of the arc: with doubles at its two ends, and with
  // floats in between.
  template <class Real, class Visit>
  void trace(const ArcAngles<Real>& arc, Visit visit) const {
    const float *cosines = table_.data(), *sines = cosines + 2 * steps_;
    const auto [first, last] = entriesWithin(arc);
    visit(std::cos(double{arc.start}), std::sin(double{arc.start}));
    for (int64_t k = first; k <= last; ++k) visit(cosines[k], sines[k]);
    visit(std::cos(double{arc.stop}), std::sin(double{arc.stop}));
  }

 private:
  struct Entries {
    int64_t first, last;
  };

  // Those after the start and not after the stop.
  template <class Real>
  Entries entriesWithin(const ArcAngles<Real>& arc) const {
    const int64_t first = saturate<int64_t>(arc.start / step_) + 1;
    int64_t last = saturate<int64_t>(arc.stop / step_);
    if (arc.stop <= arc.start) {
      last += steps_;
    } else if (last >= steps_) {
      ++last;  // for the repeated entry
    }
    // With millions of steps, the quotients are off by more than one.
    return {first, std::min({last, first + steps_, 2 * steps_ - 1})};
  }

  int64_t steps_;
  float step_;
  std::vector<float> table_;
};

}  // namespace vek
