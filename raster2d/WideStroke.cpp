// Building, merging and handing over the span groups of wide polylines.
#include "raster2d/WideStroke.h"

#include "raster2d/WideLine.h"

namespace swp {
namespace {

// The overlap choice picks the routine: Merged runs VekiSortSpans over the whole group, Repeated
// runs VekiCombineSpans.
SpanArray makeList(Veki_lspan_group& group, Overlaps overlaps) {
  Veki_span_list_2d list;
  (overlaps == Overlaps::Merged ? VekiSortSpans : VekiCombineSpans)(&group, &list);
  return SpanArray(list);
}

void send(const VekOpTable2d& table, const SpanArray& spans, const Vek_color* color) {
  const Veki_span_list_2d list = spans.list();
  table.li3MultiSpan(&list, color);
}

}  // namespace

void WideStroke::add(Veki_point_list list, DashPosition start) {
  const size_t stride = list.coords.stride();
  // VekiWideLine builds its own Polyline from the same stride and closed flag, so both must agree
  // here: the set added below needs one span list for each segment that will be drawn into it.
  const uint32_t numSegments = Polyline(list, stride, pen_.closed).numSegments();
  mainGroup_.addSet(numSegments);
  if (hasTwoColors()) gapGroup_.addSet(numSegments);

  const auto [mask, value] = pen_.edgeFlags;
  if (pen_.style == Vek_line_style::Solid) {
    VekiWideLine(&mainGroup_, &list, stride, pen_.width, pen_.cap, pen_.join, pen_.miterLimit,
                 pen_.closed, pen_.singleColor, mask, value, &viewGroup_);
  } else {
    const VekLinePattern& pattern = pen_.dashes;
    // With a null odd group the odd dashes are not drawn, which leaves the gaps of a one-colour
    // pattern open.
    VekiWideDash(&mainGroup_, &list, stride, pattern.dashes, pattern.numDashes, start.index,
                 start.offset, pen_.width, pen_.cap, pen_.join, pen_.miterLimit,
                 hasTwoColors() ? &gapGroup_ : nullptr, pattern.style, pattern.balDash,
                 wholePixels(pattern.length), pen_.closed, pen_.singleColor, mask, value,
                 &viewGroup_);
  }
}

void WideStroke::finish(Overlaps overlaps) {
  // Without two colours no set was ever added to this group, and handOver does not send its list.
  gapSpans_ = makeList(gapGroup_, overlaps);
  mainSpans_ = makeList(mainGroup_, overlaps);
}

void WideStroke::handOver(const VekOpTable2d& table, const Vek_color* color,
                          const Vek_color* altColor) const {
  if (hasTwoColors()) send(table, gapSpans_, altColor);
  // A null colour goes with spans that each refer to a point's colour.
  send(table, mainSpans_, pen_.singleColor ? color : nullptr);
}

}  // namespace swp
