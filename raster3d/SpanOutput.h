// What the triangle and polygon scan converters share: the pixel grid, the fixed-point forms in
// which depths and indices travel, and the batch in which spans reach the device.
//
// Pixel (X, Y) is covered when top < Y <= bottom and left < X <= right, so faces that share an edge
// neither overlap nor leave a gap.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/Scopes.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "vek/Saturate.h"

namespace swp {

// Whether a vertex can be scan-converted at all. Not-a-number cannot.
template <class Point>
[[gnu::always_inline]] inline bool isOnPixelGrid(const Point& point) {
  constexpr float kGridLimit = 0x1p31f;
  return std::abs(point.x) < kGridLimit && std::abs(point.y) < kGridLimit;
}

// The same test for single-precision corners, made on their bits, both coordinates of every corner
// at once: a magnitude below 2^31's bits, raised by what takes 2^31's bits to the sign bit, stays
// clear of the sign bit, while 2^31 and beyond, infinities and not-a-number reach it. The halves
// of the 64-bit word carry into nothing. Plain form: isOnPixelGrid(a) && isOnPixelGrid(b) && ...
template <class... Point>
[[gnu::always_inline]] inline bool areOnPixelGrid(const Point&... corners) {
  constexpr uint64_t kMagnitude = 0x7fff'ffff'7fff'ffff;
  constexpr uint64_t kSign = ~kMagnitude;
  constexpr uint64_t kLimitBits = std::bit_cast<uint32_t>(0x1p31f);
  constexpr uint64_t kRaise = (kSign >> 32) - kLimitBits;
  const auto raised = [](const auto& corner) {
    using Corner = std::remove_cvref_t<decltype(corner)>;
    static_assert(std::is_same_v<decltype(Corner::x), float> &&
                  offsetof(Corner, y) == offsetof(Corner, x) + sizeof(float));
    uint64_t xy = 0;  // in either order, which is all one here
    std::memcpy(&xy, &corner.x, sizeof xy);
    return (xy & kMagnitude) + (kRaise | kRaise << 32);
  };
  return ((raised(corners) | ...) & kSign) == 0;
}

// The floor of a coordinate on the grid, or of an edge's x, which rounding may take a little beyond
// it. std::floor would be a library call on machines without a rounding instruction.
template <std::floating_point Real>
[[gnu::always_inline]] inline int64_t pixelFloor(Real coordinate) {
  const auto truncated = static_cast<int64_t>(coordinate);
  return truncated - (coordinate < static_cast<Real>(truncated));
}

// A side of a face, from its upper corner to its lower one. Its x on a row is worked out afresh
// from the lower corner, x = lower x + (row - lower y) dx / dy with the division last, rather than
// stepped down from the upper corner. So sides that meet at a corner meet there exactly, faces
// that share a side find it at the same x on every row whichever road draws them, and where corners
// lie on pixel centres or their halves, a side that passes through a pixel centre is found exactly
// there. dx and dy are the corners' differences in double precision. Rounded to single precision
// they would turn a side about its lower corner by up to half a float step: enough, next to its
// upper corner, to carry it across a pixel centre and past a side that meets it there, so that the
// faces beyond both sides would take that pixel.
//
// The floor of x is the floor of the side's true crossing of the row, the column left of which the
// side passes: where rounding leaves x within 2^-17 of a whole number, the exact sign of the
// crossing less that number decides on which side of it x lies.
class FillEdge {
 public:
  FillEdge() = default;
  template <class Point>
  [[gnu::always_inline]] FillEdge(const Point& upper, const Point& lower)
      : lowerX_(lower.x),
        lowerY_(lower.y),
        dx_(double{upper.x} - lower.x),
        dy_(double{upper.y} - lower.y),
        upperX_(upper.x),
        upperY_(upper.y) {
    static_assert(std::is_same_v<decltype(Point::x), float>, "the exact test takes float corners");
  }

  // Adding 1.5 * 2^36 to a number of magnitude below 2^35 rounds it to a multiple of 2^-16, and the
  // sum's bits hold it times 2^16, plus those of 1.5 * 2^36, whose low 16 bits are 0. For one x, or
  // for two abreast.
  static constexpr int kFractionBits = 16;
  static constexpr double kFixedShift = 0x1.8p36;
  static constexpr int64_t kFixedShiftColumns =
      std::bit_cast<int64_t>(kFixedShift) >> kFractionBits;

  using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
  using StepLanes = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));

  [[gnu::always_inline]] static int64_t fixedSteps(double x) {
    return std::bit_cast<int64_t>(x + kFixedShift);
  }
  [[gnu::always_inline]] static StepLanes fixedSteps(Lanes x) {
    return std::bit_cast<StepLanes>(x + kFixedShift);
  }

  // Whether x's steps give its floor: not where x lies within 2^-17 of a whole number, as it may
  // lie on either side of it. Elsewhere x lies within [n + 2^-17, n + 1 - 2^-17], n being its
  // steps' column.
  [[gnu::always_inline]] static bool tellsColumn(int64_t steps) {
    return static_cast<uint16_t>(steps) != 0;
  }
  [[gnu::always_inline]] static int64_t columnOf(int64_t steps) {
    return (steps >> kFractionBits) - kFixedShiftColumns;
  }

  // On the side's own rows, below its upper corner and down to its lower one.
  //
  // Of its six roundings, the five before the sum (of the corners' differences, the row's offset,
  // the product and the quotient) change the quotient by at most u = 2^-53 of itself each, and the
  // quotient's magnitude is at most |dx| <= 2 S, the corners lying within S < 2^31 of the origin;
  // the sum rounds by at most u S. So x lies within 11.0002 u S < 2.7e-6 of the true crossing, and
  // where it lies more than 2^-17 from a whole number, its floor is the crossing's.
  [[gnu::always_inline]] double xAt(double row) const {
    const double x = lowerX_ + (row - lowerY_) * dx_ / dy_;
    if (tellsColumn(fixedSteps(x))) [[likely]]
      return x;
    return besideWholeNumber(x, row, {lowerX_, lowerY_, dx_, upperX_, upperY_});
  }

 private:
  // What the exact test takes of a side.
  struct Corners {
    double lowerX = 0, lowerY = 0, dx = 0;
    float upperX = 0, upperY = 0;
  };

  // x moved, where need be, to the side of the whole number next to it on which the true crossing
  // lies, or onto it. A function of its arguments alone.
  [[gnu::noinline, gnu::const]] static double besideWholeNumber(double x, double row, Corners side);

  double lowerX_ = 0, lowerY_ = 0, dx_ = 0, dy_ = 1;
  float upperX_ = 0, upperY_ = 0;  // for the exact test, as dx and dy may have been rounded
};

// The sign of (b - a) x (c - a), (bx - ax)(cy - ay) - (by - ay)(cx - ax), found exactly: 1, 0 or
// -1. For deciding which way a sliver spans where rounded differences cannot tell.
[[gnu::noinline, gnu::const, gnu::cold]] int exactTurn(float ax, float ay, float bx, float by,
                                                       float cx, float cy);

inline void placeSpan(Veki_span_3d& span, int64_t x, int64_t y, int64_t length, int32_t dir) {
  span.length = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
  span.y = static_cast<int32_t>(y);
  span.x = static_cast<int32_t>(x);
  span.dir = dir;
}

// Fixed-point depth units in one unit of depth.
inline constexpr double kDepthUnits = 1 << Veki_span_3d::kDepthFractionBits;

// A depth of the device's range, counted in fixed-point units, is converted with one test; any
// other saturates.
inline int32_t fixedDepthOfUnits(double units) {
  if (std::abs(units) < 0x1p31) [[likely]]
    return static_cast<int32_t>(units);
  return vek::saturate(units);
}

inline int32_t fixedDepth(double depth) { return fixedDepthOfUnits(depth * kDepthUnits); }

inline int32_t fixedDepthStep(double step) {
  return std::isnan(step) ? INT32_MIN : fixedDepth(step);
}

inline Vek_color fixedIndex(double index) {
  const int32_t fixed = vek::saturate(index * (1 << Veki_span_3d::kIndexFractionBits));
  return Vek_color::ofIndex(static_cast<uint32_t>(fixed));
}

inline Vek_color rgbColor(double r, double g, double b) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}

// An interpolated index starts half a step up, so that the device's truncation rounds it.
inline constexpr double kIndexRounding = 0.5;

inline int32_t indexDifference(const Vek_color& a, const Vek_color& b) {
  return static_cast<int32_t>(a.index() - b.index());
}

// The spans of one triangle or polygon, inside their bracket.
class SpanBatch3d {
 public:
  static constexpr uint32_t kCapacity = VekSwpCtx3dDef::kSpanBatch;

  // With a null `color` the spans carry their own.
  SpanBatch3d(const VekOpTable3d& table, const Vek_color* color)
      : table_(table), bracket_(table, li3KindSpans3d), color_(color) {}
  // Inline, as the end of a bracket costs a face with few spans as much as a call.
  [[gnu::always_inline]] ~SpanBatch3d() = default;

  // The next record. One that is not kept may be written all the same, and is given out again.
  Veki_span_3d& addIf(bool keep) {
    Veki_span_3d& span = *next_;
    next_ += keep;
    return span;
  }
  Veki_span_3d& add() { return addIf(true); }
  bool empty() const { return count() == 0; }
  bool full() const { return count() == kCapacity; }

  [[gnu::always_inline]] void send() {
    VekSwpCtx3dDef::spanList.count = count();
    next_ = VekSwpCtx3dDef::span.data();
    // The device is handed a copy of the flag, so that the batch's own address never escapes and
    // its cursor can stay in a register while spans are written.
    int hit = hit_;
    table_.li3MultiSpan(&VekSwpCtx3dDef::spanList, color_, &hit);
    hit_ = hit;
  }

  // Whether the device has reported a pick hit.
  bool hit() const { return hit_ != 0; }

 private:
  uint32_t count() const { return static_cast<uint32_t>(next_ - VekSwpCtx3dDef::span.data()); }

  const VekOpTable3d& table_;
  Bracket bracket_;
  const Vek_color* color_;
  Veki_span_3d* next_ = VekSwpCtx3dDef::span.data();
  int hit_ = 0;
};

}  // namespace swp
