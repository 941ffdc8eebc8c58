// The arithmetic of dash patterns that clippers and rasterizers must agree on, in 2D and 3D.
//
// Every length of a pattern counts in whole pixels, truncated. Centred patterns measure a segment
// in the chessboard metric, as thin lines are stepped, so that a clipped piece shows the dashes
// that the whole segment would.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "vek/Attributes.h"
#include "vek/Geometry.h"
#include "vek/Saturate.h"

namespace swp {

// Negative lengths count as 0.
inline uint32_t wholePixels(float length) { return vek::saturate<uint32_t>(length); }

inline bool isCentered(const VekLinePattern* pattern) {
  return pattern && pattern->style != Vek_lpat_style::Running;
}

// The whole pixels of all dashes and gaps together.
inline uint64_t dashSum(const float* dashes, int32_t numDashes) {
  uint64_t sum = 0;
  for (int32_t i = 0; dashes && i < numDashes; ++i) sum += wholePixels(dashes[i]);
  return sum;
}

// Whether there is anything to walk along. A line under any other pattern is drawn solid.
inline bool hasDashes(const VekLinePattern* pattern) {
  return pattern && wholePixels(pattern->length) > 0 &&
         dashSum(pattern->dashes, pattern->numDashes) > 0;
}

// A dash, and the pixels of it that are used up.
struct DashPosition {
  uint32_t index = 0, offset = 0;
};

// Where an offset into the pattern falls. One on a boundary is the end of the earlier dash.
inline DashPosition dashPositionAt(const float* dashes, int32_t numDashes, uint32_t offset) {
  const uint64_t sum = dashSum(dashes, numDashes);
  if (sum == 0) return {};
  DashPosition position{0, offset > sum ? static_cast<uint32_t>(offset % sum) : offset};
  while (position.offset > wholePixels(dashes[position.index])) {
    position.offset -= wholePixels(dashes[position.index++]);
  }
  return position;
}

// The same, except that an offset on a boundary is the start of the later dash.
inline DashPosition dashPositionAfter(const float* dashes, int32_t numDashes, uint32_t offset) {
  DashPosition position = dashPositionAt(dashes, numDashes, offset);
  if (numDashes > 0 && dashes && position.offset == wholePixels(dashes[position.index])) {
    position = {static_cast<uint32_t>((position.index + 1) % numDashes), 0};
  }
  return position;
}

inline uint64_t chessboardDistance(Vek_pt_i2d a, Vek_pt_i2d b) {
  return static_cast<uint64_t>(
      std::max(std::abs(int64_t{b.x} - a.x), std::abs(int64_t{b.y} - a.y)));
}

// The offset `distance` pixels further along a pattern of `period` pixels.
inline uint32_t advancePhase(uint32_t offset, uint64_t distance, uint32_t period) {
  return period == 0 ? 0 : static_cast<uint32_t>((offset + distance) % period);
}

// How far a running pattern moves along a 3D device segment as the rasterizer walks it: a thin
// line by the steps between the pixels of its ends, a wide one by its length in whole pixels.
inline uint64_t patternRun3d(const Vek_pt_f3d& from, const Vek_pt_f3d& to, bool wide) {
  if (!wide) {
    // The pixels are the ends rounded down, as the line steps between them.
    const auto pixel = [](float c) { return vek::saturate(std::floor(c)); };
    return chessboardDistance({pixel(from.x), pixel(from.y)}, {pixel(to.x), pixel(to.y)});
  }
  const auto snapped = [](float difference) {
    constexpr double kLeastDifference = 0.001;
    return std::abs(difference) < kLeastDifference ? 0 : difference;
  };
  const float dx = snapped(to.x - from.x), dy = snapped(to.y - from.y);
  return vek::saturate<uint32_t>(std::sqrt(dx * dx + dy * dy));
}

// The offset at the start of a segment of `length` pixels that puts the middle of the first dash,
// or of the first gap, on the segment's midpoint.
inline uint32_t centeredPhase(const float* dashes, int32_t numDashes, Vek_lpat_bal_dash balance,
                              uint32_t period, uint64_t length) {
  if (period == 0 || numDashes <= 0 || !dashes) return 0;
  const int64_t dash = wholePixels(dashes[0]);
  const int64_t gap = wholePixels(dashes[1 % numDashes]);
  const int64_t middle = balance == Vek_lpat_bal_dash::FirstDash ? dash / 2 : dash + gap / 2;
  const auto halfLength = static_cast<float>(static_cast<double>(length) * 0.5);
  const int64_t phase = middle - static_cast<int64_t>(std::fmod(double{halfLength}, period));
  return static_cast<uint32_t>(phase < 0 ? phase + period : phase);
}

inline uint32_t centeredPhase(const VekLinePattern& pattern, Vek_pt_i2d from, Vek_pt_i2d to) {
  return centeredPhase(pattern.dashes, pattern.numDashes, pattern.balDash,
                       wholePixels(pattern.length), chessboardDistance(from, to));
}

}  // namespace swp
