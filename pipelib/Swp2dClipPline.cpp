// Clips one segment of a 2D polyline to the clip rectangle.
//
// A thin line shows the pixels that it would light whole: its visible part is the stretch of the
// line between the pixels of its ends that lies in the rectangle, found by the rule by which a
// device lights a line, and the piece names that line so that the device follows it. A wide line's
// spans are cut to the rectangle later, so it only needs to be cut short where an end lies too far
// away for the rasterizer: an end that is left where it is keeps the segment's direction, and with
// it every pixel that the segment shows. A thin line's end that is cut short slides along the
// segment onto the rectangle widened by the thin reach, first in x and then in y; a wide line's is
// cut to a pixel of the segment whose place along it a view panned by whole pixels keeps. The ends
// keep their colours.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "common/Dashes.h"
#include "common/PixelLine.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/LineBounds.h"
#include "pipelib/SwpCtx2dDef.h"

namespace {

using namespace vek::clip_plane;

struct Position {
  double x = 0, y = 0;

  bool operator==(const Position&) const = default;
  Vek_pt_f2d rounded() const { return {static_cast<float>(x), static_cast<float>(y)}; }
};

// The line through a point with a direction.
struct Line {
  Position through;
  double dx = 0, dy = 0;
};

// Where a wide line's end may lie and be left where it is: within this distance of the device
// origin, a box that holds every view and does not move with it, so that a line whose ends lie in
// it shows the same pixels wherever the view lies. The rasterizer's integer arithmetic holds twice
// this, which leaves room for the width, and it leaps over the rows and dashes that do not show.
constexpr double kWideBox = 1 << 28;

// A thin line's end keeps its own pixel while that fits 32 bits, which the pixel walks hold the
// whole line's steps for, so that panning moves no end. Beyond, the end first moves along the
// line to this distance from the rectangle.
constexpr double kThinReach = 1 << 30;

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
template <class T>
Position slideOnto(const Vek_bounds_2d<T>& bounds, Position end, const Line& line) {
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
Position clampedTo(const Vek_bounds_d2d& bounds, Position point) {
  return {std::min(std::max(bounds.xmin, point.x), bounds.xmax),
          std::min(std::max(bounds.ymin, point.y), bounds.ymax)};
}

// What shows of a segment.
struct Cut {
  Vek_pt_i2d first, last;
  std::optional<Veki_line_2d> line;  // a thin segment's, when the rectangle cuts it
  bool moved = false;                // whether its start is cut off
  // How far the pattern, centred or running, has run along what is cut off: the steps of a thin
  // line, the whole pixels of a wide line's length.
  uint64_t run = 0;
};

// The pixel of a thin line's end, or where it does not fit 32 bits, of the end moved along the
// line to within kThinReach of the rectangle; nothing when the line passes beyond that.
std::optional<Vek_pt_i2d> thinEndNear(const Vek_bounds_d2d& clip, Position end, const Line& line) {
  constexpr float kPixelLimit = 1LL << 31;
  const Vek_pt_f2d device = end.rounded();
  if (std::abs(device.x) < kPixelLimit && std::abs(device.y) < kPixelLimit) {
    return swp::pixelBelow(device);
  }
  const Vek_bounds_f2d reach = swp::widened(clip, kThinReach);
  const Position moved = slideOnto(reach, end, line);
  if (swp::outcodeOf(moved, reach) != 0) return std::nullopt;
  return Vek_pt_i2d{vek::saturate(std::round(moved.x)), vek::saturate(std::round(moved.y))};
}

std::optional<Cut> cutThin(const Vek_bounds_d2d& clip, Position start, Position end) {
  const std::array<Line, 2> lines = linesOf(start, end);
  const std::optional<Vek_pt_i2d> from = thinEndNear(clip, start, lines[0]),
                                  to = thinEndNear(clip, end, lines[1]);
  if (!from || !to) return std::nullopt;
  const Veki_line_2d whole{*from, *to};
  const swp::PixelLine pixels(whole);
  const swp::Steps shown = pixels.stepsIn(clip);
  if (shown.first > shown.last) return std::nullopt;

  Cut cut{.first = pixels.pixelAt(shown.first), .last = pixels.pixelAt(shown.last)};
  if (!(Veki_line_2d{cut.first, cut.last} == whole)) cut.line = whole;
  cut.moved = swp::outcodeOf(start, swp::widened(clip, 0)) != 0;
  // From the pixel of the start itself, which lies further out than `whole` begins when that
  // was moved.
  const double hidden = std::max(std::abs(cut.first.x - std::floor(start.x)),
                                 std::abs(cut.first.y - std::floor(start.y)));
  cut.run = vek::saturate<uint64_t>(hidden);
  return cut;
}

// Where a wide line's end beyond the box is cut: a pixel of the segment, and how far it lies from
// the end's own pixel.
struct FarCut {
  Vek_pt_i2d pixel;
  double cutOff = 0;
};

// Beyond the box, an end is cut to the pixel of its segment nearest a whole number of kCutStep
// from its own pixel along the way to the other end: the last such place at least a margin before
// the foot on the line of a point that the view decides, its target. The cut pixel is the end's
// pixel plus an offset that only the segment and that count decide, so two views with the same
// target cut the segment at the same place of it, and the part they draw shows the same pixels.
// An end too far for doubles to hold its pixel exactly slides onto the box instead.
//
// A view that lies within kSteadyView of the device origin counts to the origin itself, so that
// views of any size and place there cut alike. Along the line, every pixel of such a view lies
// within √2·kSteadyView of the origin's foot, so a cut kOriginMargin = 2·kSteadyView or more before
// that foot lies more than 0.58·kSteadyView (3.9e7 px) before the view, beyond the reach of half
// the widest line. The cut lies less than 3·kCutStep before the foot, and a line that shows in
// the view passes within √2·kSteadyView plus half the widest line (less than 1.55·kCutStep) of
// the origin, so the cut lies within 3.4·kCutStep of the origin, inside the box. An end beyond the
// box, behind a view that the line crosses, then lies more than 3.6·kCutStep before the foot, and
// the count is at least one. A view that reaches further counts to its own centre, kCentreMargin
// before it: views of the same centre cut alike.
constexpr double kCutStep = 1 << 26, kSteadyView = 1 << 26;
constexpr double kOriginMargin = 2 * kSteadyView, kCentreMargin = 1 << 26;

struct CutTarget {
  Position point;
  double margin = 0;
};

CutTarget cutTargetOf(const Vek_bounds_d2d& clip) {
  const double reach = std::max({-clip.xmin, clip.xmax, -clip.ymin, clip.ymax});
  if (reach <= kSteadyView) return {{0, 0}, kOriginMargin};
  return {{(clip.xmin + clip.xmax) / 2, (clip.ymin + clip.ymax) / 2}, kCentreMargin};
}

std::optional<FarCut> cutBeyond(const Vek_bounds_d2d& clip, const Vek_bounds_d2d& box, Position end,
                                Position other, const Line& line) {
  if (swp::outcodeOf(end, box) == 0) return std::nullopt;
  constexpr double kWholeDoubles = 1LL << 52;
  const Position from{std::floor(end.x), std::floor(end.y)};
  const double dx = std::floor(other.x) - from.x, dy = std::floor(other.y) - from.y;
  const double length = std::hypot(dx, dy);
  const CutTarget target = cutTargetOf(clip);
  const Position toTarget{target.point.x - from.x, target.point.y - from.y};
  const double steps =
      std::floor(((toTarget.x * dx + toTarget.y * dy) / length - target.margin) / kCutStep);
  if (magnitude(end) < kWholeDoubles && magnitude(other) < kWholeDoubles && steps > 0 &&
      steps * kCutStep < length) {
    const double along = steps * kCutStep / length;
    const double offsetX = std::round(along * dx), offsetY = std::round(along * dy);
    return FarCut{{vek::saturate(from.x + offsetX), vek::saturate(from.y + offsetY)},
                  std::hypot(offsetX, offsetY)};
  }
  const Position met = clampedTo(box, slideOnto(box, end, line));
  return FarCut{{vek::saturate(std::round(met.x)), vek::saturate(std::round(met.y))},
                std::hypot(met.x - end.x, met.y - end.y)};
}

std::optional<Cut> cutWide(const Vek_bounds_d2d& clip, const Vek_bounds_f2d& bounds, Position start,
                           Position end) {
  const std::array<Line, 2> lines = linesOf(start, end);
  // `bounds` hold the ends whose pixels lie within reach. The rasterizer draws the line between
  // those pixels, up to a pixel left of and above the ends, through the places where its inner
  // points fall, so the segment is slid onto the bounds widened by that pixel. A line through a
  // corner of those may land a rounding beyond it, so where it lands is tested with a pixel more.
  const auto widenedBy = [&](float by) {
    return Vek_bounds_f2d{bounds.xmin - by, bounds.xmax + by, bounds.ymin - by, bounds.ymax + by};
  };
  const Position entry = slideOnto(widenedBy(1), start, lines[0]);
  if (swp::outcodeOf(entry, widenedBy(2)) != 0 || !swp::isFinite(entry.rounded())) {
    return std::nullopt;
  }

  const Vek_bounds_d2d box{std::min(clip.xmin, -kWideBox), std::max(clip.xmax, kWideBox),
                           std::min(clip.ymin, -kWideBox), std::max(clip.ymax, kWideBox)};
  const std::optional<FarCut> cutStart = cutBeyond(clip, box, start, end, lines[0]);
  const std::optional<FarCut> cutEnd = cutBeyond(clip, box, end, start, lines[1]);
  Cut cut{.first = cutStart ? cutStart->pixel : swp::pixelBelow(start.rounded()),
          .last = cutEnd ? cutEnd->pixel : swp::pixelBelow(end.rounded()),
          .moved = cutStart.has_value()};
  if (cutStart) cut.run = vek::saturate<uint64_t>(std::floor(cutStart->cutOff));
  return cut;
}

// The phase that the whole segment's centred pattern has where its visible part begins.
uint32_t centeredPhaseAt(const Cut& cut, Vek_pt_f2d from, Vek_pt_f2d to,
                         const VekLinePattern& pattern) {
  const uint32_t phase = swp::centeredPhase(pattern, swp::pixelBelow(from), swp::pixelBelow(to));
  if (!cut.moved || pattern.numDashes <= 0) return phase;
  return swp::advancePhase(phase, cut.run, swp::wholePixels(pattern.length));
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
  out->isCut = false;
  const Vek_bounds_d2d& clip = viewGroup->getDcClipBounds();
  Veki_stroke stroke = ctx->curStroke;
  stroke.width = width;
  const Vek_bounds_f2d bounds = swp::pixelBounds(clip, stroke);
  if (!swp::isFinite(from) || !swp::isFinite(to) ||
      (swp::outcodeOf(from, bounds) & swp::outcodeOf(to, bounds)))
    return;

  const Position start{from.x, from.y}, end{to.x, to.y};
  const std::optional<Cut> cut =
      swp::isWideLine(width) ? cutWide(clip, bounds, start, end) : cutThin(clip, start, end);
  if (!cut) return;
  out->numPts = 2;
  out->point<Vek_pt_i2d>(0) = cut->first;
  out->point<Vek_pt_i2d>(1) = cut->last;
  if (cut->line) {
    out->isCut = true;
    out->point<Vek_pt_i2d>(2) = cut->line->from;
    out->point<Vek_pt_i2d>(3) = cut->line->to;
  }
  if (segment->ptType.hasColor()) {
    out->colors[0] = segment->colors[0];
    out->colors[1] = segment->colors[1];
  }
  if (centered) {
    out->dashOffset = centeredPhaseAt(*cut, from, to, *pattern);
  } else if (pattern && out->patternState && cut->moved) {
    // A running pattern moves on by the part that is cut off, as the rasterizer would walk it.
    out->dashOffset =
        swp::advancePhase(out->dashOffset, cut->run, swp::wholePixels(pattern->length));
  }
}
