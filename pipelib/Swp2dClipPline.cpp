// Clips one segment of a 2D polyline to the clip rectangle.
//
// An end that is outside slides along the segment onto the rectangle, first in x and then in y. The
// ends keep their colours. For a wide line the rectangle grows by half the width: its spans are
// clipped later, and it is not cut short here.
#include <algorithm>

#include "common/Dashes.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"

namespace {

using namespace vek::clip_plane;

struct Position {
  double x = 0, y = 0;

  Vek_pt_f2d rounded() const { return {static_cast<float>(x), static_cast<float>(y)}; }
};

// The line through a point with a direction.
struct Line {
  Position through;
  double dx = 0, dy = 0;
};

Vek_bounds_f2d workingBounds(const Vek_bounds_d2d& clip, float width) {
  constexpr float kThinnestWideLine = 2;
  const double reach = width >= kThinnestWideLine ? vek::saturate(width * 0.5) : 0;
  return {static_cast<float>(clip.xmin - reach), static_cast<float>(clip.xmax + reach),
          static_cast<float>(clip.ymin - reach), static_cast<float>(clip.ymax + reach)};
}

double magnitude(Position p) { return std::max(std::abs(p.x), std::abs(p.y)); }

// The segment's line, as each of its ends is to slide along it.
std::array<Line, 2> linesOf(Position from, Position to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  if (swp::isFarAway(from.rounded()) || swp::isFarAway(to.rounded())) {
    const Line exact{magnitude(from) <= magnitude(to) ? from : to, dx, dy};
    return {exact, exact};
  }
  const float roundedDx = static_cast<float>(dx), roundedDy = static_cast<float>(dy);
  return {{{from, roundedDx, roundedDy}, {to, roundedDx, roundedDy}}};
}

// The result is still outside when the line misses the rectangle.
Position slideOnto(const Vek_bounds_f2d& bounds, Position end, const Line& line) {
  if (const uint32_t beyond = swp::outcodeOf(end, bounds) & (kXmin | kXmax)) {
    end.x = beyond == kXmin ? bounds.xmin : bounds.xmax;
    end.y = line.through.y + (end.x - line.through.x) / line.dx * line.dy;
  }
  if (const uint32_t beyond = swp::outcodeOf(end, bounds) & (kYmin | kYmax)) {
    end.y = beyond == kYmin ? bounds.ymin : bounds.ymax;
    end.x = line.through.x + (end.y - line.through.y) / line.dy * line.dx;
  }
  return end;
}

// Not-a-number goes to the lower bound.
Vek_pt_f2d clampedTo(const Vek_bounds_f2d& bounds, Vek_pt_f2d point) {
  return {std::min(std::max(bounds.xmin, point.x), bounds.xmax),
          std::min(std::max(bounds.ymin, point.y), bounds.ymax)};
}

// The phase that the whole segment's centred pattern has where its visible part begins.
uint32_t phaseAt(Vek_pt_f2d entry, Vek_pt_f2d from, Vek_pt_f2d to, bool moved,
                 const VekLinePattern& pattern) {
  const uint32_t phase = swp::centeredPhase(pattern, swp::pixelOf(from), swp::pixelOf(to));
  if (!moved || pattern.numDashes <= 0) return phase;
  const Vek_pt_i2d hidden{vek::saturate(double{entry.x} - from.x),
                          vek::saturate(double{entry.y} - from.y)};
  return swp::advancePhase(phase, swp::chessboardDistance({}, hidden),
                           swp::wholePixels(pattern.length));
}

}  // namespace

void VekSwpCtx2dDef::clipPline(const Veki_point_list* segment, Veki_point_list* out, bool centered,
                               const VekLinePattern* pattern, float width) {
  const swp::DeviceMap map(*viewGroup);
  Vek_pt_f2d from, to;
  swp::withPointRecord(segment->ptType, [&]<class Point>(Point) {
    from = map.toDeviceForLine(segment->point<Point>(0));
    to = map.toDeviceForLine(segment->point<Point>(1));
  });

  out->numPts = 0;
  const Vek_bounds_f2d bounds = workingBounds(viewGroup->getDcClipBounds(), width);
  const uint32_t firstOutcode = swp::outcodeOf(from, bounds);
  if (!swp::isFinite(from) || !swp::isFinite(to) || (firstOutcode & swp::outcodeOf(to, bounds)))
    return;

  const Position start{from.x, from.y}, end{to.x, to.y};
  const std::array<Line, 2> lines = linesOf(start, end);
  const Position entry = slideOnto(bounds, start, lines[0]);
  if (swp::outcodeOf(entry, bounds) != 0 || !swp::isFinite(entry.rounded())) return;

  out->numPts = 2;
  out->point<Vek_pt_i2d>(0) = swp::pixelOf(entry.rounded());
  out->point<Vek_pt_i2d>(1) =
      swp::pixelOf(clampedTo(bounds, slideOnto(bounds, end, lines[1]).rounded()));
  if (segment->ptType.hasColor()) {
    out->colors[0] = segment->colors[0];
    out->colors[1] = segment->colors[1];
  }
  if (centered) out->dashOffset = phaseAt(entry.rounded(), from, to, firstOutcode != 0, *pattern);
}
