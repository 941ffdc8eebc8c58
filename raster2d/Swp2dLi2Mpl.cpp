// Device-space polylines, drawn with the current stroke.
//
// Lines thinner than two pixels go to the device as vectors, each with its dash offset. Wider ones
// are scan-converted here and go out as one span list for each colour. A line whose pattern has
// nothing to walk along is solid.
#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/Scopes.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/Plane.h"
#include "raster2d/Polyline.h"
#include "raster2d/WideStroke.h"

namespace {

using swp::Polyline;

// The lists of one call, and how they are drawn. The first list's layout holds for all.
struct PolylineCall {
  PolylineCall(VekPrimData& primitive, const Veki_stroke& current)
      : lists(primitive.getCurrentLevelData()->lists()),
        stroke(current),
        stride(lists.front().coords.stride()),
        closed(primitive.primFlags & VekPrimData::kClosed),
        singleColor(stroke.colorSelector == vek::StrokeColor::Context ||
                    !lists.front().ptType.hasColor()) {
    if (isDashed() && !swp::hasDashes(stroke.pattern)) stroke.style = Vek_line_style::Solid;
  }

  bool isDashed() const { return stroke.style != Vek_line_style::Solid; }
  swp::EdgeFlagTest edgeFlags() const { return {stroke.edgeFlagMask, stroke.edgeFlagValue}; }

  std::span<Veki_point_list> lists;
  Veki_stroke stroke;
  size_t stride;
  bool closed;
  bool singleColor;
};

// A vector leaves its end pixel to the next one. Only solid lines make up for a hidden successor.
// A piece of a longer line leaves its last pixel to the piece that goes on from there.
bool drawsLastPixel(const Polyline& line, uint32_t segment, bool dashed) {
  if (!line.closed() && segment + 1 == line.numSegments()) return !line.goesOn();
  return !dashed && line.isHidden(line.after(segment));
}

// A clipped piece brings its own phase, which serves one segment only.
uint32_t takeCenteredPhase(Veki_point_list& list, const VekLinePattern& pattern,
                           const Veki_vector_2d& vector) {
  return std::exchange(list.patternState, false)
             ? list.dashOffset
             : swp::centeredPhase(pattern, *vector.from, *vector.to);
}

void drawThinPolyline(const PolylineCall& call, Veki_point_list& list, const VekOpTable2d& table) {
  // Lines in the points' own colours ignore the flag words.
  const bool flagged = call.singleColor && call.lists.front().ptType.hasFlag();
  const Polyline line(list, call.stride, call.closed,
                      flagged ? call.edgeFlags() : swp::EdgeFlagTest{});
  const VekLinePattern* pattern = call.isDashed() ? call.stroke.pattern : nullptr;
  const bool centered = swp::isCentered(pattern);
  const uint32_t period = pattern ? swp::wholePixels(pattern->length) : 0;

  uint32_t phase = pattern ? swp::wholePixels(pattern->offset) : 0;
  if (pattern && !centered && std::exchange(list.patternState, false)) phase = list.dashOffset;
  // A piece that the view cut out of a segment lights that segment's pixels.
  const Veki_line_2d cutFrom = list.isCut ? list.cutFrom() : Veki_line_2d{};
  for (uint32_t segment = 0; segment < line.numSegments(); ++segment) {
    if (line.isHidden(segment)) {
      phase = 0;
      continue;
    }
    Veki_vector_2d vector{&line.from(segment), &line.to(segment),
                          drawsLastPixel(line, segment, call.isDashed()), phase,
                          segment == 0 && list.isCut ? &cutFrom : nullptr};
    if (centered) vector.dashOffset = takeCenteredPhase(list, *pattern, vector);
    const Vek_color* color = call.singleColor ? &call.stroke.color : line.colorOf(segment);
    phase = swp::advancePhase(phase, table.li3Vector(&vector, color), period);
  }
}

void drawThin(const PolylineCall& call, const VekOpTable2d& table) {
  Veki_vector_attr_2d attributes;
  if (call.isDashed()) attributes = {call.stroke.style, call.stroke.pattern, &call.stroke.color2};
  table.li3SetVectorAttr(&attributes);

  const swp::Bracket bracket(table, li3KindVectors2d);
  for (Veki_point_list& list : call.lists) drawThinPolyline(call, list, table);
}

swp::WidePen penOf(const PolylineCall& call) {
  const Veki_stroke& stroke = call.stroke;
  return {.width = swp::wholePixels(stroke.width),
          .style = stroke.style,
          .cap = stroke.cap,
          .join = stroke.join,
          .miterLimit = stroke.miterLimit,
          .dashes = call.isDashed() ? *stroke.pattern : VekLinePattern{},
          .closed = call.closed,
          .singleColor = call.singleColor,
          .edgeFlags = call.edgeFlags()};
}

// A running pattern that a piece of a longer line carries on from an earlier piece is where the
// walk along that line would be: a boundary is the start of the later dash.
swp::DashPosition firstDashOf(const Veki_point_list& list, const VekLinePattern& pattern) {
  if (swp::isCentered(&pattern)) {
    const uint32_t phase =
        list.patternState
            ? list.dashOffset
            : swp::centeredPhase(pattern, list.point<Vek_pt_i2d>(0), list.point<Vek_pt_i2d>(1));
    return swp::dashPositionAt(pattern.dashes, pattern.numDashes, phase);
  }
  if (!list.patternState) {
    return swp::dashPositionAt(pattern.dashes, pattern.numDashes, swp::wholePixels(pattern.offset));
  }
  return swp::dashPositionAfter(pattern.dashes, pattern.numDashes, list.dashOffset);
}

swp::Overlaps overlapsUnder(uint32_t rasterOp) {
  constexpr std::array<uint32_t, 7> kMerging{1, 4, 5, 6, 7, 9, 13};
  return std::ranges::binary_search(kMerging, rasterOp) ? swp::Overlaps::Merged
                                                        : swp::Overlaps::Repeated;
}

// The lists become one stroke: under a merging raster operation, a pixel that several of them
// cover is written once.
void drawStroke(const PolylineCall& call, std::span<Veki_point_list> lists,
                const VekOpTable2d& table, VekViewGrp2dItf& viewGroup, swp::Overlaps overlaps) {
  swp::WideStroke stroke(penOf(call), viewGroup);
  bool anySegment = false;
  for (Veki_point_list list : lists) {
    const bool hasSegment = list.numPts >= 2;
    list.coords = {list.coords.data(), call.stride};
    stroke.add(list, hasSegment && call.isDashed() ? firstDashOf(list, *call.stroke.pattern)
                                                   : swp::DashPosition{});
    anySegment |= hasSegment;
  }
  if (!anySegment) return;
  stroke.finish(overlaps);
  stroke.handOver(table, &call.stroke.color, &call.stroke.color2);
}

// Where overlaps are repeated, the device gets the same spans in the same order whether the lists
// go out together or one by one, so each goes out as soon as it is drawn, and the spans of a long
// line are never all held at once. The gaps of two-colour dashes must all go before the dashes.
void drawWide(const PolylineCall& call, const VekOpTable2d& table, VekViewGrp2dItf& viewGroup,
              uint32_t rasterOp) {
  const Veki_fill_attr_2d solid;
  table.li3SetSpanControl(&solid);
  const swp::Bracket bracket(table, li3KindSpans2d);

  const swp::Overlaps overlaps = overlapsUnder(rasterOp);
  if (overlaps == swp::Overlaps::Merged || call.stroke.style == Vek_line_style::TwoColor) {
    drawStroke(call, call.lists, table, viewGroup, overlaps);
    return;
  }
  for (Veki_point_list& list : call.lists) {
    drawStroke(call, std::span(&list, 1), table, viewGroup, overlaps);
  }
}

}  // namespace

void VekSwpCtx2dDef::li2MultiPolyline(VekPrimData* primitive, int tableSelector) {
  if (primitive->getCurrentLevelData()->numPtLists == 0) return;
  const PolylineCall call(*primitive, ctx->curStroke);
  const VekOpTable2d& table = dpCtx->table(tableSelector);
  if (swp::wholePixels(call.stroke.width) < swp::kThinnestWideLine) {
    drawThin(call, table);
  } else {
    swp::whileMemoryLasts([&] { drawWide(call, table, *viewGroup, ctx->rasterOp); });
  }
}
