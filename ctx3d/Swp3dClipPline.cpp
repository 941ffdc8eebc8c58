// Parametric clipping of one segment of a 3D polyline to the device box.
//
// What any view shows of a segment is its part in front of the eye, between the depth planes and
// within a far reach of the device's origin: the segment "as drawn", whose ends do not depend on
// the view's sides. A view cuts that part as the device would light it whole. A thin line's
// visible part is the stretch of the line between the pixels of its ends whose pixels lie in the
// view, found in exact integer arithmetic, and the piece names that line so that the device
// follows it. A wide line is cut far enough beyond the sides that its caps there are out of sight,
// and its dashes are laid out along the segment as drawn. Either way a cut piece carries the
// pattern's phase exactly as the whole segment has it where the piece begins.
#include <algorithm>
#include <numbers>

#include "common/Dashes.h"
#include "common/PixelLine.h"
#include "ctx3d/Swp3dClip.h"
#include "ctx3d/Swp3dTransform.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/Li2Rules.h"
#include "raster3d/PolylineWalk.h"
#include "vek/Vector.h"

namespace {

// A stretch of a segment, in fractions of the way from its start to its end.
struct Stretch {
  swp::EdgeFraction enter{0, 1}, leave{1, 0};

  bool cutsStart() const { return enter.t > 0; }
  bool cutsEnd() const { return leave.rest > 0; }
};

// The ends of a segment in homogeneous device coordinates, in double precision, and where the
// transform puts each on the device.
struct Ends {
  swp::ExactPoint exactFrom, exactTo;
  Vek_pt_f3d deviceFrom, deviceTo;
};

// How far from the device's origin the ends of a thin line's segment as drawn may lie. Its pixels
// then fit 32 bits with room to step.
constexpr double kThinReach = 1 << 30;

// The same for a wide line, whose dashes are laid out along the segment as drawn in single
// precision, to an eighth of a pixel out there.
constexpr double kWideReach = 1 << 20;

// `negate` changes the sign of all four homogeneous coordinates, which leaves the device point.
Ends endsOf(VekViewGrp3dItf& view, const Veki_point_list& segment, bool negate) {
  const vek::Matrix& toDevice = view.getDvmTrans()->matrix();
  const swp::Projector projector(view);
  const auto exactly = [&](size_t index) {
    return swp::loadExactPoint(segment.ptType, segment.coords, index, &toDevice, negate);
  };
  const auto deviceOf = [&](size_t index, const swp::ExactPoint& exact) {
    const swp::ClipPoint clip = segment.ptType.hasW()
                                    ? projector.toClip(segment.point<Vek_pt_f3h>(index))
                                    : projector.toClip(segment.point<Vek_pt_f3d>(index));
    return swp::steadyDevicePoint(projector.toDevice(clip), exact);
  };
  const swp::ExactPoint from = exactly(0), to = exactly(1);
  return {from, to, deviceOf(0, from), deviceOf(1, to)};
}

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

std::optional<Stretch> within(const Stretch& a, const Stretch& b) {
  const Stretch both{std::max(a.enter, b.enter), std::min(a.leave, b.leave)};
  if (!(both.enter < both.leave)) return std::nullopt;
  return both;
}

// An end that is kept lies where the transform puts the segment's own end, to the last bit.
std::optional<Vek_pt_f3d> devicePointAt(const swp::ClipBox& box, const Ends& ends,
                                        swp::EdgeFraction place) {
  if (place.t == 0 || place.rest == 0) {
    const Vek_pt_f3d& end = place.t == 0 ? ends.deviceFrom : ends.deviceTo;
    return swp::isFinite(end) ? std::optional(end) : std::nullopt;
  }
  return box.settle(swp::divideByW(swp::interpolate(ends.exactFrom, ends.exactTo, place)));
}

Vek_color colorAt(const Vek_color& from, const Vek_color& to, double t, bool rgb) {
  return t == 0 ? from : t == 1 ? to : swp::interpolateColor(from, to, t, rgb);
}

// The box of the device's origin out to `reach` in x and y, with the view's depth planes.
swp::ClipBox farBox(const swp::ClipBox& view, double reach) {
  swp::ClipBox box = view;
  box.clipPlaneMask |= swp::kSidesXY;
  for (swp::BoxSide side; side.index < swp::kBoxSides; ++side.index) {
    if (!(swp::kSidesXY & side.bit())) continue;
    box.clipBounds[side.index] = static_cast<float>(side.index % 2 ? reach : -reach);
  }
  return box;
}

}  // namespace

namespace swp {

bool liesBeyondWholePixels(const Vek_pt_f3d& p) {
  // Out to here single precision holds every whole pixel.
  constexpr float kWholePixels = 1 << 24;
  return std::max(std::abs(p.x), std::abs(p.y)) > kWholePixels;
}

Vek_pt_f3d steadyDevicePoint(const Vek_pt_f3d& transformed, const ExactPoint& exact) {
  return liesBeyondWholePixels(transformed) && exact.w > 0 ? divideByW(exact) : transformed;
}

// The corner of a projecting cap lies half the width times the square root of 2 from the end, the
// tip of a miter up to half the width times the miter limit from its joint, and a pixel more keeps
// rounding out of sight. What lies further out than a few views of the largest raster is left out.
double wideReachOf(const Veki_stroke& stroke) {
  constexpr double kMostReach = 65536;
  const double spread = stroke.join == Vek_line_join::Miter
                            ? std::max<double>(std::numbers::sqrt2, stroke.miterLimit)
                            : std::numbers::sqrt2;
  const double reach = std::abs(stroke.width) / 2 * spread + 1;
  return std::isnan(reach) ? 0 : std::min(reach, kMostReach);
}

}  // namespace swp

namespace {

void widenSides(swp::ClipBox& box, double reach) {
  for (swp::BoxSide side; side.index < swp::kBoxSides; ++side.index) {
    if (!(swp::kSidesXY & side.bit())) continue;
    float& bound = box.clipBounds[side.index];
    bound = static_cast<float>(side.index % 2 ? bound + reach : bound - reach);
  }
}

// The segment as any view draws it, and how its own ends stand to that.
struct Drawn {
  Stretch stretch;
  Vek_pt_f3d from, to;
};

std::optional<Drawn> drawnPart(const swp::ClipBox& view, const Ends& ends, double reach) {
  const swp::ClipBox box = farBox(view, reach);
  const std::optional<Stretch> stretch = visibleStretch(box, ends);
  if (!stretch) return std::nullopt;
  const std::optional<Vek_pt_f3d> from = devicePointAt(box, ends, stretch->enter);
  const std::optional<Vek_pt_f3d> to = devicePointAt(box, ends, stretch->leave);
  if (!from || !to) return std::nullopt;
  return Drawn{*stretch, *from, *to};
}

// Where the pattern of a segment is measured from and to: its own ends where they lie in front of
// the eye, else the ends of the part that is drawn.
struct PatternEnds {
  Vek_pt_f3d from, to;
};

PatternEnds patternEndsOf(const Ends& ends, const Drawn& drawn) {
  return {ends.exactFrom.w > 0 ? ends.deviceFrom : drawn.from,
          ends.exactTo.w > 0 ? ends.deviceTo : drawn.to};
}

// A segment from behind the eye comes in from no place of its own: its running pattern is the
// whole line's, which reaches the segment's end in the phase that the segment after it starts
// with.
bool comesFromBehindEye(const Ends& ends) { return !(ends.exactFrom.w > 0) && ends.exactTo.w > 0; }

// The same for a thin line.
Veki_thin_pattern thinPatternOf(const Ends& ends, const PatternEnds& patternEnds) {
  return {patternEnds.from, patternEnds.to,
          swp::patternRun3d(ends.deviceFrom, ends.deviceTo, /*wide=*/false),
          comesFromBehindEye(ends)};
}

// The phase at the pattern's start: a centred pattern's for the whole segment, or the running one
// that the caller brings.
uint32_t phaseAtStart(const VekLinePattern* pattern, bool centered, const PatternEnds& ends,
                      uint32_t running) {
  if (!centered) return running;
  return swp::centeredPhase(*pattern, swp::patternPixelOf(ends.from), swp::patternPixelOf(ends.to));
}

Vek_pt_i2d pixelOf(const Vek_pt_f3d& p) { return swp::patternPixelOf(p); }

// What the view shows of a thin segment as drawn.
struct ThinCut {
  swp::Steps shown;
  Veki_line_2d line;
};

std::optional<ThinCut> shownStretch(const swp::ClipBox& view, const Drawn& drawn) {
  const Veki_line_2d line{pixelOf(drawn.from), pixelOf(drawn.to)};
  const std::array<float, swp::kBoxSides>& b = view.clipBounds;
  const swp::PixelLine pixels(line);
  const swp::Steps shown = pixels.stepsIn({b[0], b[1], b[2], b[3]});
  if (shown.first > shown.last) return std::nullopt;
  return ThinCut{shown, line};
}

// The point of the segment as drawn at a pixel of its line: depth and colour go linearly along
// the longer axis, as a device takes them.
struct LinePoint {
  Vek_pt_f3d point;
  double t = 0;  // of the way along the segment as drawn
};

LinePoint linePointAt(const Drawn& drawn, const swp::PixelLine& pixels, uint64_t step) {
  const Vek_pt_i2d pixel = pixels.pixelAt(step);
  const bool alongX = pixels.stepsAlongX();
  const double start = alongX ? drawn.from.x : drawn.from.y;
  const double extent = (alongX ? drawn.to.x : drawn.to.y) - start;
  const double t =
      extent == 0 ? 0 : std::clamp(((alongX ? pixel.x : pixel.y) - start) / extent, 0.0, 1.0);
  const double z = drawn.from.z + t * (double{drawn.to.z} - drawn.from.z);
  return {{static_cast<float>(pixel.x), static_cast<float>(pixel.y), static_cast<float>(z)}, t};
}

// The ends of the stretch of a thin segment as drawn that the view shows. An end up to a pixel
// beyond a side lights a pixel in the view, which stands for it.
struct ThinEnds {
  LinePoint first, last;
  bool cutsStart = false, cutsEnd = false;

  Vek_pt_f3d from(const Drawn& drawn) const { return cutsStart ? first.point : drawn.from; }
  Vek_pt_f3d to(const Drawn& drawn) const { return cutsEnd ? last.point : drawn.to; }
};

ThinEnds thinEndsOf(const swp::ClipBox& view, const Drawn& drawn, const ThinCut& cut) {
  const swp::PixelLine pixels(cut.line);
  const auto outside = [&](const Vek_pt_f3d& p) {
    const std::array<float, swp::kBoxSides>& b = view.clipBounds;
    return !(p.x >= b[0] && p.x <= b[1] && p.y >= b[2] && p.y <= b[3]);
  };
  return {linePointAt(drawn, pixels, cut.shown.first), linePointAt(drawn, pixels, cut.shown.last),
          cut.shown.first > 0 || outside(drawn.from),
          cut.shown.last < pixels.steps() || outside(drawn.to)};
}

// How far a wide segment's pattern has run where its part as drawn starts, when that is not the
// segment's own start but the start lies in front of the eye: the length before it, worked out in
// double precision from the exact ends, with the dashes stretched to fit the whole segment's length
// in whole pixels as it is drawn whole, to the nearest pixel. The part as drawn fits the pattern
// to its own whole pixels, a slightly different stretch, which is made up for where the part
// passes nearest the device's origin, the same place in every view. On a part cut at the far
// reach, the dashes then lie within 0.7 pixels of the whole segment's out to 2^16 pixels from the
// origin (half a pixel of rounding, an eighth where the cut is rounded, a sixteenth of stretch).
// Worked out in single precision, a start some 10^8 pixels away put them several pixels off.
uint64_t wideRunToDrawnStart(const Ends& ends, const Drawn& drawn) {
  if (!drawn.stretch.cutsStart() || !(ends.exactFrom.w > 0)) return 0;
  const auto onDevice = [](const swp::ExactPoint& p) {
    return Vek_pt_d3d{p.x / p.w, p.y / p.w, 0};
  };
  const Vek_pt_d3d start = onDevice(ends.exactFrom);
  const Vek_pt_d3d end = ends.exactTo.w > 0 ? onDevice(ends.exactTo) : vek::toDouble(drawn.to);
  const double length = std::hypot(end.x - start.x, end.y - start.y);
  const double before = std::hypot(drawn.from.x - start.x, drawn.from.y - start.y);
  // The part's length as its dashes are laid out, in single precision.
  const float partX = drawn.to.x - drawn.from.x, partY = drawn.to.y - drawn.from.y;
  const double part = std::sqrt(partX * partX + partY * partY);
  const double toOrigin =
      part > 0 ? std::clamp(-(drawn.from.x * double{partX} + drawn.from.y * double{partY}) / part,
                            0.0, part)
               : 0;
  const double stretch = std::trunc(length) / length;
  const double run = before * stretch + toOrigin * (stretch - std::trunc(part) / part);
  return std::isfinite(run) ? vek::saturate<uint64_t>(std::round(run)) : 0;
}

// The piece of one segment that a view shows, written into `out`.
struct SegmentClip {
  const Veki_point_list& segment;
  Veki_point_list& out;
  const swp::ClipBox& view;
  const Ends& ends;
  const Drawn& drawn;
  PatternEnds patternEnds;
  const uint32_t* startPhase;  // null without a pattern to carry
  uint32_t period = 0;
  bool centered = false;
  bool rgb = true;

  void takeColors(const Stretch& stretch) const {
    if (!segment.ptType.hasColor()) return;
    out.colors[0] = colorAt(segment.colors[0], segment.colors[1], stretch.enter.t, rgb);
    out.colors[1] = colorAt(segment.colors[0], segment.colors[1], stretch.leave.t, rgb);
  }

  // With colours, the colours at the ends of the segment as drawn go beside its ends.
  void nameSegment() const {
    out.cutFromSegment = true;
    out.pointBefore<Vek_pt_f3d>() = drawn.from;
    out.pointAfter<Vek_pt_f3d>() = drawn.to;
    if (!segment.ptType.hasColor()) return;
    swp::colorBefore(out) =
        colorAt(segment.colors[0], segment.colors[1], drawn.stretch.enter.t, rgb);
    swp::colorAfter(out) =
        colorAt(segment.colors[0], segment.colors[1], drawn.stretch.leave.t, rgb);
  }

  // The stretch of the thin line whose pixels lie in the view.
  void cutThin() const {
    const std::optional<ThinCut> cut = shownStretch(view, drawn);
    if (!cut) return;
    const ThinEnds shown = thinEndsOf(view, drawn, *cut);
    const auto& [first, last, cutsStart, cutsEnd] = shown;
    out.numPts = 2;
    out.point<Vek_pt_f3d>(0) = shown.from(drawn);
    out.point<Vek_pt_f3d>(1) = shown.to(drawn);
    if (cutsStart || cutsEnd) nameSegment();
    takeColors(drawn.stretch);
    if (segment.ptType.hasColor()) {
      const Vek_color atFrom = out.colors[0], atTo = out.colors[1];
      out.colors[0] = colorAt(atFrom, atTo, cutsStart ? first.t : 0, rgb);
      out.colors[1] = colorAt(atFrom, atTo, cutsEnd ? last.t : 1, rgb);
    }
    // The pattern runs on along the pixel line of the segment as drawn to the first pixel shown.
    if (startPhase) {
      out.dashOffset = swp::advancePhase(phaseOnLine(*cut), cut->shown.first, period);
    }
  }

  // The phase at the first pixel of a thin segment as drawn. Counted on from there along the
  // line, and not straight from where the pattern is measured to a pixel further on, the steps
  // cannot differ by one where the depth planes cut a line near a diagonal.
  uint32_t phaseOnLine(const ThinCut& cut) const {
    return swp::phaseAtLineStart(thinPatternOf(ends, patternEnds), cut.line, *startPhase, period,
                                 centered);
  }

  // The part within `box`. A wide piece lays its pattern out along the segment as drawn, from the
  // phase at its start; a picked one starts it at its own start.
  void cutAt(const swp::ClipBox& box, bool wide) const {
    const std::optional<Stretch> seen = visibleStretch(box, ends);
    const std::optional<Stretch> visible = seen ? within(*seen, drawn.stretch) : std::nullopt;
    if (!visible) return;
    const std::optional<Vek_pt_f3d> start = devicePointAt(box, ends, visible->enter);
    const std::optional<Vek_pt_f3d> end = devicePointAt(box, ends, visible->leave);
    if (!start || !end) return;

    out.numPts = 2;
    out.point<Vek_pt_f3d>(0) = *start;
    out.point<Vek_pt_f3d>(1) = *end;
    takeColors(*visible);
    const bool whole = visible->enter.t == drawn.stretch.enter.t &&
                       visible->leave.rest == drawn.stretch.leave.rest;
    if (wide && !whole) nameSegment();
    if (!startPhase) return;
    if (!wide) {
      const uint64_t hidden =
          visible->cutsStart() ? swp::patternRun3d(patternEnds.from, *start, /*wide=*/false) : 0;
      out.dashOffset = swp::advancePhase(*startPhase, hidden, period);
      return;
    }
    out.dashOffset = widePhase();
  }

  // The phase at the start of a wide segment as drawn, which its pieces lay their dashes out from.
  uint32_t widePhase() const {
    return swp::phaseAtPartStart(*startPhase, wideRunToDrawnStart(ends, drawn),
                                 swp::patternRun3d(drawn.from, patternEnds.to, /*wide=*/true),
                                 swp::patternRun3d(ends.deviceFrom, ends.deviceTo, /*wide=*/true),
                                 comesFromBehindEye(ends), period, centered);
  }
};

}  // namespace

namespace swp {

Veki_edge_cut thinEdgeCut(const ClipBox& view, const ExactPoint& from, const ExactPoint& to,
                          const Vek_pt_f3d& deviceFrom, const Vek_pt_f3d& deviceTo) {
  Veki_edge_cut edge;
  const Ends ends{from, to, deviceFrom, deviceTo};
  edge.pattern.run = patternRun3d(deviceFrom, deviceTo, /*wide=*/false);
  const std::optional<Drawn> drawn = drawnPart(view, ends, kThinReach);
  if (!drawn) return edge;
  edge.pattern = thinPatternOf(ends, patternEndsOf(ends, *drawn));
  edge.keepsStartCorner = !drawn->stretch.cutsStart();
  edge.keepsEndCorner = !drawn->stretch.cutsEnd();
  const std::optional<ThinCut> cut = shownStretch(view, *drawn);
  if (!cut) return edge;
  const ThinEnds shown = thinEndsOf(view, *drawn, *cut);
  edge.whole = {cut->line, drawn->from, drawn->to};
  edge.from = shown.from(*drawn);
  edge.to = shown.to(*drawn);
  edge.shown = true;
  edge.cutsStart = shown.cutsStart;
  edge.cutsEnd = shown.cutsEnd;
  // As on a cut thin segment, the colours go linearly between those of the ends as drawn.
  const double enter = drawn->stretch.enter.t, leave = drawn->stretch.leave.t;
  edge.drawnFrom = enter;
  edge.drawnTo = leave;
  edge.colorFrom = enter + (shown.cutsStart ? shown.first.t : 0) * (leave - enter);
  edge.colorTo = enter + (shown.cutsEnd ? shown.last.t : 1) * (leave - enter);
  return edge;
}

// A wide edge lays its pattern out along its part as drawn, as a wide segment does, and the view
// widened by `reach` holds all of it that the view can show.
Veki_wide_edge_cut wideEdgeCut(const ClipBox& view, double reach, const ExactPoint& from,
                               const ExactPoint& to, const Vek_pt_f3d& deviceFrom,
                               const Vek_pt_f3d& deviceTo) {
  Veki_wide_edge_cut edge;
  const Ends ends{from, to, deviceFrom, deviceTo};
  const std::optional<Drawn> drawn = drawnPart(view, ends, kWideReach);
  if (!drawn) return edge;
  const PatternEnds patternEnds = patternEndsOf(ends, *drawn);
  edge.wholeFrom = drawn->from;
  edge.wholeTo = drawn->to;
  edge.patternFrom = patternEnds.from;
  edge.patternTo = patternEnds.to;
  edge.run = patternRun3d(drawn->from, drawn->to, /*wide=*/true);
  edge.colorFrom = drawn->stretch.enter.t;
  edge.colorTo = drawn->stretch.leave.t;
  edge.keepsStartCorner = !drawn->stretch.cutsStart();
  edge.keepsEndCorner = !drawn->stretch.cutsEnd();

  ClipBox box = view;
  widenSides(box, reach);
  const std::optional<Stretch> seen = visibleStretch(box, ends);
  const std::optional<Stretch> visible = seen ? within(*seen, drawn->stretch) : std::nullopt;
  if (!visible) return edge;
  edge.cutsStart = visible->enter.t != drawn->stretch.enter.t;
  edge.cutsEnd = visible->leave.rest != drawn->stretch.leave.rest;
  const std::optional<Vek_pt_f3d> start =
      edge.cutsStart ? devicePointAt(box, ends, visible->enter) : drawn->from;
  const std::optional<Vek_pt_f3d> end =
      edge.cutsEnd ? devicePointAt(box, ends, visible->leave) : drawn->to;
  if (!start || !end) return edge;
  edge.from = *start;
  edge.to = *end;
  edge.shown = true;
  return edge;
}

}  // namespace swp

void VekSwpCtx3dDef::clipPline(const Veki_point_list* segment, Veki_point_list* out, bool negate,
                               bool centered, const VekLinePattern* pattern) {
  const bool wide = swp::isWide(*ctx, ctx->curStroke.width) && !ctx->pickMode;
  const swp::ClipBox view(*viewGroup, swp::ClipReach::PixelCentres);
  const Ends ends = endsOf(*viewGroup, *segment, negate);

  out->numPts = 0;
  out->cutFromSegment = false;
  const std::optional<Drawn> drawn = drawnPart(view, ends, wide ? kWideReach : kThinReach);
  if (!drawn) return;
  const PatternEnds patternEnds = patternEndsOf(ends, *drawn);
  const bool dashed = pattern && (centered || out->patternState);
  const uint32_t startPhase =
      dashed ? phaseAtStart(pattern, centered, patternEnds, out->dashOffset) : 0;
  const SegmentClip clip{*segment,
                         *out,
                         view,
                         ends,
                         *drawn,
                         patternEnds,
                         dashed ? &startPhase : nullptr,
                         pattern ? swp::wholePixels(pattern->length) : 0,
                         centered,
                         ctx->device->isRgb()};
  if (!wide && !ctx->pickMode) return clip.cutThin();
  swp::ClipBox box = view;
  if (wide) widenSides(box, swp::wideReachOf(ctx->curStroke));
  clip.cutAt(box, wide);
}
