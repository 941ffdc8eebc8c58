// The walk along a polyline that thin, wide and dashed lines share: which segments are drawn, how
// they hang together, which colours they take, and where each starts in the dash pattern.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "common/Dashes.h"
#include "raster3d/Li2Rules.h"

namespace swp {

// One drawn segment of a list. A run is a sequence of them without a hidden one in between; it
// never goes on from the closing segment into the first.
struct LineSegment {
  uint32_t from = 0, to = 0;
  bool joined = false;  // its run began earlier
  bool endsRun = false;
  bool ownsEnd = false;  // no drawn segment starts at its end point

  bool followsHiddenSegment() const { return !joined && from != 0; }
};

// How a call's lines are coloured: all in the stroke's colour, each segment in the colour of its
// end point, or from the colour of one end to that of the other.
enum class LineColoring { Flat, PerSegment, Interpolated };

// The colours at the ends of a cut piece's segment, where its list has colours: one stride before
// its first colour and one after its last. Depth cueing leaves the same room around the cued ones,
// and around the cued second colours of two-colour dashes.
inline Vek_color& entryBefore(vek::Strided<Vek_color> colors) {
  return *reinterpret_cast<Vek_color*>(reinterpret_cast<std::byte*>(colors.data()) -
                                       colors.stride());
}
inline Vek_color& colorBefore(const Veki_point_list& piece) { return entryBefore(piece.colors); }
inline Vek_color& colorAfter(const Veki_point_list& piece) { return piece.colors[piece.numPts]; }
inline Vek_color& gapColorBefore(const Veki_point_list& piece) {
  return entryBefore(piece.colors2);
}
inline Vek_color& gapColorAfter(const Veki_point_list& piece) {
  return piece.colors2[piece.numPts];
}

// The polylines of a primitive's current level, under the current stroke.
class Polylines {
 public:
  Polylines(const VekContext3d& context, VekPrimData& primitive)
      : stroke(context.curStroke),
        lists(primitive.getCurrentLevelData()->lists()),
        coloring(coloringOf(context, lists)),
        cuedGapColors(stroke.style == Vek_line_style::TwoColor && context.depthCueMode &&
                      coloring != LineColoring::Flat),
        cued_(context.depthCueMode),
        closed_(primitive.primFlags & VekPrimData::kClosed),
        flagged_(pointTypeOf(lists).hasFlag()) {}

  // Calls draw(segment) for the drawn segments of a list of two points or more, until one returns
  // true. Returns whether one did. The last segment of an open piece that goes on into the next
  // one (`joinsAfter`) does not own its end.
  template <class Draw>
  bool anySegment(const Veki_point_list& list, Draw draw) const {
    if (closed_ && !isOnDevice(list)) return false;
    const uint32_t last = list.numPts - 1;
    // After the last point comes the closing segment, or the first of the piece after this one.
    const auto isDrawn = [&](uint32_t from) {
      if (from == last) return closed_ ? !flagged_ || stroke.draws(list.flags[0]) : list.joinsAfter;
      return !flagged_ || stroke.draws(list.flags[from + 1]);
    };

    bool previous = false, current = isDrawn(0);
    for (uint32_t from = 0; from <= last; ++from) {
      const bool closing = from == last;
      const uint32_t to = closing ? 0 : from + 1;
      const bool next = isDrawn(to);
      if (closing && !closed_) break;
      if (current && draw(LineSegment{from, to, previous, closing || !next, !next})) return true;
      previous = std::exchange(current, next);
    }
    return false;
  }

  // Whether a segment whose end point has `flag` is drawn.
  bool draws(uint32_t flag) const { return !flagged_ || stroke.draws(flag); }

  // The record of a segment, with the colours of both ends where they are interpolated.
  Veki_vector_3d vectorOf(const Veki_point_list& list, const LineSegment& segment) const {
    Veki_vector_3d vector{.pt0 = &list.point<Vek_pt_f3d>(segment.from),
                          .pt1 = &list.point<Vek_pt_f3d>(segment.to),
                          .lastPixel = segment.ownsEnd};
    if (coloring != LineColoring::Interpolated) return vector;
    vector.color0 = colorAt(list, segment.from);
    vector.color1 = colorAt(list, segment.to);
    if (cuedGapColors) {
      vector.altColor0 = gapColorAt(list, segment.from);
      vector.altColor1 = gapColorAt(list, segment.to);
    }
    return vector;
  }

  // The one colour of a segment, or null where it is interpolated. A piece that the view cut out
  // of a segment takes the colour at that segment's end, `wholeEnd`, where that is known.
  const Vek_color* colorOf(const Veki_point_list& list, const LineSegment& segment,
                           const Vek_color* wholeEnd = nullptr) const {
    if (coloring == LineColoring::Flat) return &stroke.color;
    if (coloring != LineColoring::PerSegment) return nullptr;
    return wholeEnd ? wholeEnd : colorAt(list, segment.to);
  }

  // Whether a cut piece's list holds the colours at its segment's ends, `colorBefore` and
  // `colorAfter`: its points have colours, their own or the cued ones.
  bool knowsWholeColors(const Veki_point_list& piece) const {
    return piece.ptType.hasColor() && piece.colors;
  }

  // The same for the edges of a clipped fill. Those at the ends of an edge's drawn part are found
  // from its corners' own colours, and serve while the points keep theirs (neither cued nor lit
  // since the clip). Depth cueing makes them the edge colours cued there, which serve while the
  // lists carry their edge colours (`takesEdgeColors`), and gives the outline its own.
  bool knowsWholeEdgeColors(const Veki_point_list& outline) const {
    if (!knowsWholeColors(outline)) return false;
    if (cued_) {
      return takesEdgeColors(outline) ||
             (!outline.edgeCuts().empty() && outline.edgeCuts().front().outlineCued);
    }
    return !(outline.compFlags & Veki_point_list::kColors);
  }

  // Whether a clipped fill's outline is drawn as its edges, in their cued colours.
  static bool takesEdgeColors(const Veki_point_list& outline) {
    return outline.compFlags & Veki_point_list::kEdgeColors;
  }

  bool cued() const { return cued_; }

  // The same for the gaps of two-colour dashes.
  const Vek_color* gapColorOf(const Veki_point_list& list, const LineSegment& segment,
                              const Vek_color* wholeEnd = nullptr) const {
    if (!cuedGapColors) return &stroke.color2;
    if (coloring != LineColoring::PerSegment) return nullptr;
    return wholeEnd ? wholeEnd : gapColorAt(list, segment.to);
  }

  const Veki_stroke& stroke;
  const std::span<Veki_point_list> lists;
  const LineColoring coloring;
  const bool cuedGapColors;  // the gaps take the points' second colours

 private:
  // Under depth cueing the points' colours are the cued ones, whatever the stroke selects.
  static LineColoring coloringOf(const VekContext3d& context,
                                 std::span<const Veki_point_list> lists) {
    const Veki_stroke& stroke = context.curStroke;
    const bool wanted = context.depthCueMode || stroke.colorSelector != vek::StrokeColor::Context;
    if (!wanted || !hasPointColors(lists)) return LineColoring::Flat;
    const bool smooth = stroke.colorInterp || (context.depthCueMode && context.depthCuePerVertex);
    return smooth ? LineColoring::Interpolated : LineColoring::PerSegment;
  }

  // A face with a point that is not finite comes this far, and is dropped outline and all.
  static bool isOnDevice(const Veki_point_list& outline) {
    for (uint32_t i = 0; i < outline.numPts; ++i) {
      const auto& point = outline.point<Vek_pt_f3d>(i);
      if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    }
    return true;
  }

  const Vek_color* colorAt(const Veki_point_list& list, uint32_t index) const {
    return list.colors ? &list.colors[index] : &stroke.color;
  }
  const Vek_color* gapColorAt(const Veki_point_list& list, uint32_t index) const {
    return list.colors2 ? &list.colors2[index] : &stroke.color2;
  }

  const bool cued_;
  const bool closed_;
  const bool flagged_;
};

inline bool hasSegments(const Veki_point_list& list) { return list.numPts >= 2; }

// The visible part of one segment that the view cut, with that segment's ends around it.
inline bool isCutPiece(const Veki_point_list& list) {
  return list.cutFromSegment && list.numPts == 2;
}

// The pixel whose square holds a device point, by which a thin line steps and a centred pattern
// measures a segment. It is rounded down, not toward zero, so that moving a segment by whole pixels
// moves none of its pixels or dashes, also where one of its ends lies beyond the left or the top
// of the raster.
inline Vek_pt_i2d patternPixelOf(const Vek_pt_f3d& point) {
  return {vek::saturate(std::floor(point.x)), vek::saturate(std::floor(point.y))};
}

// The line between the pixels of a cut piece's segment, as a device steps along it.
inline Veki_line_2d lineOfCut(const Veki_point_list& piece) {
  return {patternPixelOf(piece.pointBefore<Vek_pt_f3d>()),
          patternPixelOf(piece.pointAfter<Vek_pt_f3d>())};
}

// The phase of a segment's pattern at the start of its part as drawn, where `start` is the phase at
// the start of the pattern and the part begins `ahead` steps after that and ends `back` steps
// before the pattern's end. From behind the eye, a running pattern reaches the segment's end `run`
// steps on from `start`, in the phase that the segment after it starts with, and runs back from
// there. Thin and wide segments count their steps each in their own way.
inline uint32_t phaseAtPartStart(uint32_t start, uint64_t ahead, uint64_t back, uint64_t run,
                                 bool fromBehindEye, uint32_t period, bool centered) {
  if (centered || period == 0 || !fromBehindEye) return advancePhase(start, ahead, period);
  return advancePhase(advancePhase(start, run, period), period - back % period, period);
}

// The same for a thin segment at the first pixel of `line`, the pixel line of its part as drawn.
inline uint32_t phaseAtLineStart(const Veki_thin_pattern& pattern, const Veki_line_2d& line,
                                 uint32_t start, uint32_t period, bool centered) {
  const auto stepsTo = [](const Vek_pt_f3d& p, Vek_pt_i2d pixel) {
    return vek::saturate<uint64_t>(std::max(std::abs(pixel.x - std::floor(double{p.x})),
                                            std::abs(pixel.y - std::floor(double{p.y}))));
  };
  const uint64_t back = chessboardDistance(line.from, line.to) + stepsTo(pattern.to, line.to);
  return phaseAtPartStart(start, stepsTo(pattern.from, line.from), back, pattern.run,
                          pattern.fromBehindEye, period, centered);
}

// The place in the dash pattern along one list. Without a pattern it stays 0.
class DashTracker {
 public:
  DashTracker(const Veki_stroke& stroke, Veki_point_list& list)
      : pattern_(stroke.style == Vek_line_style::Solid ? nullptr : stroke.pattern), list_(list) {
    if (!pattern_) return;
    period_ = wholePixels(pattern_->length);
    if (period_ != 0) offset_ = static_cast<uint32_t>(vek::saturate(pattern_->offset));
    // A piece of a longer line goes on where the line's running pattern has got to.
    if (!isCentered(pattern_) && std::exchange(list_.patternState, false)) {
      offset_ = list_.dashOffset;
    }
  }

  // A centred pattern uses up the phase that a clipper has left with the list.
  uint32_t offsetAt(const LineSegment& segment) {
    if (isCentered(pattern_)) {
      if (std::exchange(list_.patternState, false)) return list_.dashOffset;
      return centeredPhase(*pattern_, patternPixelOf(list_.point<Vek_pt_f3d>(segment.from)),
                           patternPixelOf(list_.point<Vek_pt_f3d>(segment.to)));
    }
    if (segment.followsHiddenSegment()) offset_ = 0;
    return offset_;
  }

  void advance(uint32_t pixels) {
    if (period_ != 0) offset_ = (offset_ + pixels) % period_;
  }

 private:
  const VekLinePattern* pattern_;
  Veki_point_list& list_;
  uint32_t period_ = 0;
  uint32_t offset_ = 0;
};

}  // namespace swp
