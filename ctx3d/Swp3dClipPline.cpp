// Parametric clipping of one segment of a 3D polyline to the device box.
//
// The visible part gets the dash phase that the whole segment has where the part begins, so
// clipping moves no dash: worked out here for a centred pattern, moved on from the phase at the
// segment's start that the caller brings for a running one.
#include <algorithm>

#include "common/Dashes.h"
#include "common/FloatMatrix.h"
#include "ctx3d/Swp3dClip.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/Li2Rules.h"

namespace {

// A stretch of a segment, in fractions of the way from its start to its end.
struct Stretch {
  double enter = 0, leave = 1;
};

// A segment that only touches the box has no visible stretch.
std::optional<Stretch> visibleStretch(const swp::ClipBox& box, const Vek_pt_f3h& from,
                                      const Vek_pt_f3h& to) {
  Stretch visible;
  for (swp::BoxSide side; side.index < swp::kBoxSides; ++side.index) {
    if (!(box.clipPlaneMask & side.bit())) continue;
    const float fromDistance = box.distance(from, side), toDistance = box.distance(to, side);
    const bool fromOutside = side.excludes(fromDistance), toOutside = side.excludes(toDistance);
    if (!fromOutside && !toOutside) continue;

    const double t = fromDistance / (double{fromDistance} - toDistance);
    if ((fromOutside && toOutside) || std::isnan(t)) return std::nullopt;
    if (toOutside) {
      visible.leave = std::min(visible.leave, t);
    } else {
      visible.enter = std::max(visible.enter, t);
    }
    if (visible.enter >= visible.leave) return std::nullopt;
  }
  return visible;
}

Vek_pt_f3d devicePointAt(const Vek_pt_f3h& from, const Vek_pt_f3h& to, double t) {
  if (t == 0) return swp::divideByW(from);
  if (t == 1) return swp::divideByW(to);
  const float w = swp::interpolate(from.w, to.w, t);
  const auto divided = [&](double a, double b) {
    return static_cast<float>((a + t * (b - a)) / w);
  };
  return {divided(from.x, to.x), divided(from.y, to.y), divided(from.z, to.z)};
}

Vek_color colorAt(const Vek_color& from, const Vek_color& to, double t, bool rgb) {
  return t == 0 ? from : t == 1 ? to : swp::interpolateColor(from, to, t, rgb);
}

Vek_pt_i2d truncated(float x, float y) { return {vek::saturate(x), vek::saturate(y)}; }

// `from` and `to` are the unclipped ends; `movedStart` is null when the start was inside.
uint32_t dashOffsetOf(const VekLinePattern& pattern, const Vek_pt_f3d& from, const Vek_pt_f3d& to,
                      const Vek_pt_f3d* movedStart) {
  const uint32_t phase =
      swp::centeredPhase(pattern, truncated(from.x, from.y), truncated(to.x, to.y));
  if (!movedStart) return phase;
  const uint64_t skipped =
      swp::chessboardDistance({}, truncated(movedStart->x - from.x, movedStart->y - from.y));
  return swp::advancePhase(phase, skipped, swp::wholePixels(pattern.length));
}

}  // namespace

void VekSwpCtx3dDef::clipPline(const Veki_point_list* segment, Veki_point_list* out, bool negate,
                               bool centered, const VekLinePattern* pattern) {
  const swp::ClipBox box(*viewGroup);
  const std::array<float, 16>& matrix = swp::floatMatrixOf(viewGroup->getDvmTrans());
  const Vek_pt_f3h from = swp::loadClipPoint(segment->ptType, segment->coords, 0, &matrix, negate);
  const Vek_pt_f3h to = swp::loadClipPoint(segment->ptType, segment->coords, 1, &matrix, negate);

  out->numPts = 0;
  const std::optional<Stretch> visible = visibleStretch(box, from, to);
  if (!visible) return;
  const std::optional<Vek_pt_f3d> start = box.settle(devicePointAt(from, to, visible->enter));
  const std::optional<Vek_pt_f3d> end = box.settle(devicePointAt(from, to, visible->leave));
  if (!start || !end) return;

  out->numPts = 2;
  out->point<Vek_pt_f3d>(0) = *start;
  out->point<Vek_pt_f3d>(1) = *end;
  if (segment->ptType.hasColor()) {
    const bool rgb = ctx->device->isRgb();
    out->colors[0] = colorAt(segment->colors[0], segment->colors[1], visible->enter, rgb);
    out->colors[1] = colorAt(segment->colors[0], segment->colors[1], visible->leave, rgb);
  }
  if (centered) {
    out->dashOffset = dashOffsetOf(*pattern, swp::divideByW(from), swp::divideByW(to),
                                   visible->enter > 0 ? &*start : nullptr);
  } else if (pattern && out->patternState && visible->enter > 0) {
    // The running phase that the caller brings for the segment's start moves on by the part that
    // is cut off, as the rasterizer would have walked it.
    const uint64_t hidden =
        swp::patternRun3d(swp::divideByW(from), *start, swp::isWide(*ctx, ctx->curStroke.width));
    out->dashOffset = swp::advancePhase(out->dashOffset, hidden, swp::wholePixels(pattern->length));
  }
}
