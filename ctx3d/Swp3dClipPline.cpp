// Parametric clipping of one segment of a 3D polyline to the device box.
//
// The visible part gets the dash phase that the whole segment has where the part begins, so
// clipping moves no dash: worked out here for a centred pattern, moved on from the phase at the
// segment's start that the caller brings for a running one. A wide line is cut far enough beyond
// the sides that its caps there are out of sight, so that the view shows of it what it shows of
// the whole line; the wide-line pieces are cut at the sides themselves.
#include <algorithm>
#include <numbers>

#include "common/Dashes.h"
#include "common/FloatMatrix.h"
#include "ctx3d/Swp3dClip.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/Li2Rules.h"
#include "raster3d/PolylineWalk.h"

namespace {

// A stretch of a segment, in fractions of the way from its start to its end.
struct Stretch {
  swp::EdgeFraction enter{0, 1}, leave{1, 0};
};

// The ends of a segment, in single and in double precision.
struct Ends {
  Vek_pt_f3h from, to;
  swp::ExactPoint exactFrom, exactTo;
};

// A segment that only touches the box has no visible stretch.
std::optional<Stretch> visibleStretch(const swp::ClipBox& box, const Ends& ends) {
  Stretch visible;
  for (swp::BoxSide side; side.index < swp::kBoxSides; ++side.index) {
    if (!(box.clipPlaneMask & side.bit())) continue;
    const double fromDistance = box.distance(ends.exactFrom, side);
    const double toDistance = box.distance(ends.exactTo, side);
    // Rounded to single precision, a distance keeps its sign or becomes 0, which is inside.
    const bool fromOutside = side.excludes(static_cast<float>(fromDistance));
    const bool toOutside = side.excludes(static_cast<float>(toDistance));
    if (!fromOutside && !toOutside) continue;

    const double t = fromDistance / (fromDistance - toDistance);
    if ((fromOutside && toOutside) || std::isnan(t)) return std::nullopt;
    const swp::EdgeFraction place = box.crossingAt(ends.exactFrom, ends.exactTo, side, t);
    if (toOutside) {
      visible.leave = std::min(visible.leave, place);
    } else {
      visible.enter = std::max(visible.enter, place);
    }
    if (!(visible.enter < visible.leave)) return std::nullopt;
  }
  return visible;
}

Vek_pt_f3d devicePointAt(const Ends& ends, swp::EdgeFraction place) {
  if (place.t == 0) return swp::divideByW(ends.from);
  if (place.rest == 0) return swp::divideByW(ends.to);
  return swp::divideByW(swp::interpolate(ends.exactFrom, ends.exactTo, place));
}

Vek_color colorAt(const Vek_color& from, const Vek_color& to, double t, bool rgb) {
  return t == 0 ? from : t == 1 ? to : swp::interpolateColor(from, to, t, rgb);
}

Vek_pt_i2d truncated(float x, float y) { return {vek::saturate(x), vek::saturate(y)}; }

// How far beyond the sides a wide line's centre line may pass and its edges still be seen: the
// corner of a projecting cap lies half the width times the square root of 2 from the end, the tip
// of a miter up to half the width times the miter limit from its joint, and a pixel more keeps
// rounding out of sight. What lies further out than a few views of the largest raster is left out.
double reachOf(const Veki_stroke& stroke) {
  constexpr double kMostReach = 65536;
  const double spread = stroke.join == Vek_line_join::Miter
                            ? std::max<double>(std::numbers::sqrt2, stroke.miterLimit)
                            : std::numbers::sqrt2;
  const double reach = std::abs(stroke.width) / 2 * spread + 1;
  return std::isnan(reach) ? 0 : std::min(reach, kMostReach);
}

void widenSides(swp::ClipBox& box, double reach) {
  for (swp::BoxSide side; side.index < swp::kBoxSides; ++side.index) {
    if (!(swp::kSidesXY & side.bit())) continue;
    float& bound = box.clipBounds[side.index];
    bound = static_cast<float>(side.index % 2 ? bound + reach : bound - reach);
  }
}

// Whether the pattern of a cut segment can be laid out along the whole of it: both ends lie in
// front of the eye, near enough that single precision holds them to a small part of a pixel.
bool canLayOutWhole(const swp::ClipBox& box, const Ends& ends) {
  constexpr double kNearEnough = 65536;
  const auto isNear = [&](const swp::ExactPoint& p) {
    if (!(p.w > 0)) return false;
    const Vek_pt_f3d device = swp::divideByW(p);
    const std::array<float, swp::kBoxSides>& b = box.clipBounds;
    return device.x > b[0] - kNearEnough && device.x < b[1] + kNearEnough &&
           device.y > b[2] - kNearEnough && device.y < b[3] + kNearEnough;
  };
  return isNear(ends.exactFrom) && isNear(ends.exactTo);
}

// `from` and `to` are the unclipped ends; `movedStart` is null when the start was inside.
uint32_t dashOffsetOf(const VekLinePattern& pattern, const Vek_pt_f3d& from, const Vek_pt_f3d& to,
                      const Vek_pt_f3d* movedStart) {
  const uint32_t phase =
      swp::centeredPhase(pattern, swp::patternPixelOf(from), swp::patternPixelOf(to));
  if (!movedStart) return phase;
  const uint64_t skipped =
      swp::chessboardDistance({}, truncated(movedStart->x - from.x, movedStart->y - from.y));
  return swp::advancePhase(phase, skipped, swp::wholePixels(pattern.length));
}

}  // namespace

void VekSwpCtx3dDef::clipPline(const Veki_point_list* segment, Veki_point_list* out, bool negate,
                               bool centered, const VekLinePattern* pattern) {
  swp::ClipBox box(*viewGroup, swp::ClipReach::PixelCentres);
  if (swp::isWide(*ctx, ctx->curStroke.width) && !ctx->pickMode) {
    widenSides(box, reachOf(ctx->curStroke));
  }
  const std::array<float, 16>& matrix = swp::floatMatrixOf(viewGroup->getDvmTrans());
  const vek::Matrix& exactMatrix = viewGroup->getDvmTrans()->matrix();
  const auto load = [&](size_t index) {
    return swp::loadClipPoint(segment->ptType, segment->coords, index, &matrix, negate);
  };
  const auto loadExactly = [&](size_t index) {
    return swp::loadExactPoint(segment->ptType, segment->coords, index, &exactMatrix, negate);
  };
  const Ends ends{load(0), load(1), loadExactly(0), loadExactly(1)};
  const Vek_pt_f3h &from = ends.from, &to = ends.to;

  out->numPts = 0;
  const std::optional<Stretch> visible = visibleStretch(box, ends);
  if (!visible) return;
  const bool cut = visible->enter.t > 0 || visible->leave.rest > 0;
  // The caller may hold the segment's device ends around the output.
  const bool provided = out->cutFromSegment;
  out->cutFromSegment = provided && cut && canLayOutWhole(box, ends);
  const std::optional<Vek_pt_f3d> start = box.settle(devicePointAt(ends, visible->enter));
  const std::optional<Vek_pt_f3d> end = box.settle(devicePointAt(ends, visible->leave));
  if (!start || !end) return;

  out->numPts = 2;
  out->point<Vek_pt_f3d>(0) = *start;
  out->point<Vek_pt_f3d>(1) = *end;
  // An end that is kept lies where the segment's own end lies, to the last bit.
  if (provided && visible->enter.t == 0) out->point<Vek_pt_f3d>(0) = out->pointBefore<Vek_pt_f3d>();
  if (provided && visible->leave.rest == 0) {
    out->point<Vek_pt_f3d>(1) = out->pointAfter<Vek_pt_f3d>();
  }
  if (segment->ptType.hasColor()) {
    const bool rgb = ctx->device->isRgb();
    out->colors[0] = colorAt(segment->colors[0], segment->colors[1], visible->enter.t, rgb);
    out->colors[1] = colorAt(segment->colors[0], segment->colors[1], visible->leave.t, rgb);
  }
  if (centered) {
    out->dashOffset = dashOffsetOf(*pattern, swp::divideByW(from), swp::divideByW(to),
                                   visible->enter.t > 0 ? &*start : nullptr);
  } else if (pattern && out->patternState && visible->enter.t > 0) {
    // The running phase that the caller brings for the segment's start moves on by the part that
    // is cut off, as the rasterizer would have walked it.
    const uint64_t hidden =
        swp::patternRun3d(swp::divideByW(from), *start, swp::isWide(*ctx, ctx->curStroke.width));
    out->dashOffset = swp::advancePhase(out->dashOffset, hidden, swp::wholePixels(pattern->length));
  }
}
