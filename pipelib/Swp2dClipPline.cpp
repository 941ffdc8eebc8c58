// Clips one segment of a 2D polyline to the clip rectangle.
//
// An end that is outside slides along the segment onto the rectangle, first in x and then in y. The
// ends keep their colours. A wide line's spans are cut to the rectangle later, so it only needs to
// be cut short where an end lies too far away for the rasterizer: an end that is left where it is
// keeps the segment's direction, and with it every pixel that the segment shows.
#include <algorithm>
#include <cmath>

#include "common/Dashes.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/LineBounds.h"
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

// How far from the rectangle a wide line's end may lie and be left where it is.
constexpr double kWideReach = 1 << 16;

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
uint32_t centeredPhaseAt(Vek_pt_f2d entry, Vek_pt_f2d from, Vek_pt_f2d to, bool moved,
                         const VekLinePattern& pattern) {
  const uint32_t phase = swp::centeredPhase(pattern, swp::pixelOf(from), swp::pixelOf(to));
  if (!moved || pattern.numDashes <= 0) return phase;
  const Vek_pt_i2d hidden{vek::saturate(double{entry.x} - from.x),
                          vek::saturate(double{entry.y} - from.y)};
  return swp::advancePhase(phase, swp::chessboardDistance({}, hidden),
                           swp::wholePixels(pattern.length));
}

// A running pattern moves on by the part that is cut off, as the rasterizer would have walked it:
// along the longer axis for a thin line, the true length for a wide one.
uint32_t runningPhaseAt(uint32_t phase, Vek_pt_f2d entry, Vek_pt_f2d from, bool wide,
                        const VekLinePattern& pattern) {
  const double dx = double{entry.x} - from.x, dy = double{entry.y} - from.y;
  const uint64_t hidden = wide
                              ? vek::saturate<uint64_t>(std::floor(std::hypot(dx, dy)))
                              : swp::chessboardDistance({}, {vek::saturate(dx), vek::saturate(dy)});
  return swp::advancePhase(phase, hidden, swp::wholePixels(pattern.length));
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
  const Vek_bounds_d2d& clip = viewGroup->getDcClipBounds();
  Veki_stroke stroke = ctx->curStroke;
  stroke.width = width;
  const Vek_bounds_f2d bounds = swp::lineBounds(clip, stroke);
  if (!swp::isFinite(from) || !swp::isFinite(to) ||
      (swp::outcodeOf(from, bounds) & swp::outcodeOf(to, bounds)))
    return;

  const Position start{from.x, from.y}, end{to.x, to.y};
  const std::array<Line, 2> lines = linesOf(start, end);
  const Position entry = slideOnto(bounds, start, lines[0]);
  if (swp::outcodeOf(entry, bounds) != 0 || !swp::isFinite(entry.rounded())) return;

  const bool wide = swp::isWideLine(width);
  const Vek_bounds_f2d reach = wide ? swp::widened(clip, kWideReach) : bounds;
  const bool moved = swp::outcodeOf(start, reach) != 0;
  const Vek_pt_f2d first =
      wide ? clampedTo(reach, slideOnto(reach, start, lines[0]).rounded()) : entry.rounded();
  out->numPts = 2;
  out->point<Vek_pt_i2d>(0) = swp::pixelOf(first);
  out->point<Vek_pt_i2d>(1) =
      swp::pixelOf(clampedTo(reach, slideOnto(reach, end, lines[1]).rounded()));
  if (segment->ptType.hasColor()) {
    out->colors[0] = segment->colors[0];
    out->colors[1] = segment->colors[1];
  }
  if (centered) {
    out->dashOffset = centeredPhaseAt(first, from, to, moved, *pattern);
  } else if (pattern && out->patternState && moved) {
    out->dashOffset = runningPhaseAt(out->dashOffset, first, from, wide, *pattern);
  }
}
