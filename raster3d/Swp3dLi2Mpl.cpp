// Polylines in device coordinates, under the current stroke.
//
// A thin line goes to the device as one vector per segment. A wide one is drawn as small faces,
// for which the front side is made plain while the call lasts. Either stops at the first pick hit.
#include <algorithm>
#include <optional>

#include "common/Failure.h"
#include "common/Scopes.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/PolylineWalk.h"
#include "raster3d/WideLine.h"

namespace {

using swp::LineColoring;
using swp::LineSegment;
using swp::Polylines;

// Moves the points themselves, and not past the end of the depth range that they move towards.
void applyZOffset(const VekContext3d& context, std::span<Veki_point_list> lists) {
  const vek::ZOffset mode = context.curStroke.zOffsetMode;
  if (!context.zBufferMode || (mode != vek::ZOffset::Nearer && mode != vek::ZOffset::Farther)) {
    return;
  }
  const float offset = swp::depthOffset(context);
  const auto maxDepth = static_cast<float>(context.device->maxDepth);
  const auto move = [&](float& z) {
    z = mode == vek::ZOffset::Nearer ? std::max(z - offset, 0.0f) : std::min(z + offset, maxDepth);
  };
  for (const Veki_point_list& list : lists) {
    for (uint32_t i = 0; i < list.numPts; ++i) {
      move(list.point<Vek_pt_f3d>(i).z);
    }
    // A cut piece's stretch takes its depths from the ends of the segment it was cut from.
    if (swp::isCutPiece(list)) {
      move(list.pointBefore<Vek_pt_f3d>().z);
      move(list.pointAfter<Vek_pt_f3d>().z);
    }
    for (Veki_edge_cut& edge : list.edgeCuts()) {
      for (float* z : {&edge.from.z, &edge.to.z, &edge.whole.from.z, &edge.whole.to.z}) move(*z);
      Veki_wide_edge_cut& wide = edge.wide;
      for (float* z : {&wide.from.z, &wide.to.z, &wide.wholeFrom.z, &wide.wholeTo.z}) move(*z);
    }
  }
}

Veki_vector_attr_3d vectorAttributes(const Veki_stroke& stroke) {
  Veki_vector_attr_3d attributes;
  attributes.style = stroke.style;
  if (stroke.style != Vek_line_style::Solid) attributes.pattern = stroke.pattern;
  if (stroke.style == Vek_line_style::TwoColor) attributes.altColor = &stroke.color2;
  attributes.blendMethod = stroke.blend.method;
  attributes.blendEquation = stroke.blend.equation;
  if (stroke.blend.equation != vek::BlendEquation::None) {
    attributes.blendMark = Veki_vector_attr_3d::kBlendMark;
    attributes.blendValue = stroke.blendValue;
  }
  return attributes;
}

Vek_pt_i2d pixelOf(const Vek_pt_f3d& p) { return {vek::saturate(p.x), vek::saturate(p.y)}; }

uint64_t chessboardSteps(Vek_pt_i2d from, Vek_pt_i2d to) {
  return static_cast<uint64_t>(
      std::max(std::abs(int64_t{to.x} - from.x), std::abs(int64_t{to.y} - from.y)));
}

// The colours of an edge of a clipped fill at its first and last pixel shown, which lie between
// those of the list's points at the ends of what the clip left of the edge, and at the ends of its
// part as drawn, where those are known (`knowsWholeEdgeColors`): a cut edge takes these, as a cut
// line takes its segment's. Under depth cueing the hollow outline has colours there of its own,
// and the gaps of two-colour edges theirs.
struct EdgeColors {
  EdgeColors(const Veki_point_list& list, const swp::LineSegment& segment,
             const Veki_edge_cut& edge, const Polylines& lines, bool knowsWhole = false)
      : whole(knowsWhole) {
    if (lines.coloring == LineColoring::Flat) return;
    const auto between = [&](vek::Strided<Vek_color> colors, double t) {
      return swp::interpolateColor(colors[segment.from], colors[segment.to], t, edge.rgb);
    };
    if (whole) {
      const bool outline = lines.cued() && !Polylines::takesEdgeColors(list);
      wholeStart = outline ? edge.outlineStartColor : edge.wholeStartColor;
      wholeEnd = outline ? edge.outlineEndColor : edge.wholeEndColor;
      wholeGaps = !outline && list.colors2;
      if (wholeGaps) {
        wholeGapStart = edge.wholeStartGapColor;
        wholeGapEnd = edge.wholeEndGapColor;
      }
    }
    if (edge.hasOwnColors) {
      start = edge.startColor;
      end = edge.endColor;
      return;
    }
    if (list.colors) {
      start = between(list.colors, edge.colorFrom);
      end = between(list.colors, edge.colorTo);
    }
    if (list.colors2) {
      gapStart = between(list.colors2, edge.colorFrom);
      gapEnd = between(list.colors2, edge.colorTo);
      gaps = true;
    }
  }

  // Where the vector takes the list's colours at both ends. Those of the whole edge go with the
  // segment it is cut from, `cut`.
  void applyTo(Veki_vector_3d& vector, Veki_cut_3d* cut = nullptr) const {
    if (vector.color0) {
      vector.color0 = &start, vector.color1 = &end;
      if (whole && cut) cut->color0 = &wholeStart, cut->color1 = &wholeEnd;
    }
    if (vector.altColor0 && gaps) {
      vector.altColor0 = &gapStart, vector.altColor1 = &gapEnd;
      if (wholeGaps && cut) cut->altColor0 = &wholeGapStart, cut->altColor1 = &wholeGapEnd;
    }
  }

  // The one colour of the edge where each segment has one: that at the end of its part as drawn,
  // else at its last pixel shown.
  const Vek_color* endOfSegment(const Veki_point_list& list) const {
    if (whole) return &wholeEnd;
    return list.colors ? &end : nullptr;
  }

  // The same for the gaps.
  const Vek_color* gapEndOfSegment() const { return wholeGaps ? &wholeGapEnd : &gapEnd; }

  Vek_color start, end, gapStart, gapEnd, wholeStart, wholeEnd, wholeGapStart, wholeGapEnd;
  bool gaps = false;       // the list's second colours are found likewise
  bool wholeGaps = false;  // and the gaps' colours at the ends of the edge's drawn part
  const bool whole;        // the colours at the ends of the edge's drawn part are known
};

class ThinLines {
 public:
  ThinLines(const VekSwpCtx3dDef& pipeline, const Polylines& lines, int tableSelector)
      : lines_(lines),
        table_(pipeline.dpCtx->table(tableSelector)),
        attributes_(vectorAttributes(lines.stroke)),
        bracketing_(bracketingOf(lines)),
        picking_(pipeline.ctx->pickMode) {
    pipeline.dpCtx->opTableAttr.li3SetVectorAttr(&attributes_);
  }

  // Returns whether there was a pick hit.
  bool draw() {
    const auto bracket = bracketFor(Bracketing::Call);
    return std::ranges::any_of(lines_.lists, [this](Veki_point_list& list) {
      return swp::hasSegments(list) && drawList(list);
    });
  }

 private:
  // What one bracket encloses. The colour of the gaps can only be changed outside it.
  enum class Bracketing { Call, List, Segment };

  static Bracketing bracketingOf(const Polylines& lines) {
    if (lines.stroke.style == Vek_line_style::Solid || lines.coloring != LineColoring::PerSegment) {
      return Bracketing::Call;
    }
    return lines.cuedGapColors ? Bracketing::Segment : Bracketing::List;
  }

  std::optional<swp::Bracket> bracketFor(Bracketing extent) const {
    if (extent != bracketing_) return std::nullopt;
    return std::optional<swp::Bracket>(std::in_place, table_, li3KindVectors3d);
  }

  bool drawList(Veki_point_list& list) {
    const auto listBracket = bracketFor(Bracketing::List);
    swp::DashTracker dashes(lines_.stroke, list);
    if (!list.edgeCuts().empty()) return drawEdgeCuts(list, dashes);
    // A piece that the view cut out of a segment lights that segment's pixels, and takes the
    // colour of that segment's end where it has one colour.
    const bool isCut = swp::isCutPiece(list);
    const bool knowsWhole = isCut && lines_.knowsWholeColors(list);
    const bool knowsWholeGaps = knowsWhole && lines_.cuedGapColors && list.colors2;
    const Veki_cut_3d cut = isCut
                                ? Veki_cut_3d{swp::lineOfCut(list),
                                              list.pointBefore<Vek_pt_f3d>(),
                                              list.pointAfter<Vek_pt_f3d>(),
                                              knowsWhole ? &swp::colorBefore(list) : nullptr,
                                              knowsWhole ? &swp::colorAfter(list) : nullptr,
                                              knowsWholeGaps ? &swp::gapColorBefore(list) : nullptr,
                                              knowsWholeGaps ? &swp::gapColorAfter(list) : nullptr}
                                : Veki_cut_3d{};
    const Veki_cut_3d* cutFrom = isCut ? &cut : nullptr;
    const Vek_color* wholeEndColor = knowsWhole ? &swp::colorAfter(list) : nullptr;
    const Vek_color* wholeGapEndColor = knowsWholeGaps ? &swp::gapColorAfter(list) : nullptr;
    return lines_.anySegment(list, [&](const LineSegment& segment) {
      Veki_vector_3d vector = lines_.vectorOf(list, segment);
      vector.dashOffset = dashes.offsetAt(segment);
      vector.cutFrom = cutFrom;
      if (bracketing_ == Bracketing::Segment) {
        attributes_.altColor = lines_.gapColorOf(list, segment, wholeGapEndColor);
        table_.li3SetVectorAttr(&attributes_);
      }
      const auto segmentBracket = bracketFor(Bracketing::Segment);
      dashes.advance(
          table_.li3Vector(&vector, lines_.colorOf(list, segment, wholeEndColor), &hit_));
      return picking_ && hit_;
    });
  }

  // The edges of a clipped fill, each as the view shows the whole edge, in the order of the
  // outline, the closing edge last. An edge leaves its last pixel to the next one where that is
  // drawn from the corner between them, and the pattern runs on along the whole edges, the steps
  // that the view hides included, as it does on the outline drawn whole.
  // Out of line, so that the common road through `drawList` stays as lean as without it.
  [[gnu::noinline]] bool drawEdgeCuts(Veki_point_list& list, swp::DashTracker& dashes) {
    const std::span<const Veki_edge_cut> edges = list.edgeCuts();
    const VekLinePattern* pattern =
        lines_.stroke.style == Vek_line_style::Solid ? nullptr : lines_.stroke.pattern;
    const uint32_t period = pattern ? swp::wholePixels(pattern->length) : 0;
    bool previous = false;
    for (size_t k = 0; k < edges.size(); ++k) {
      const size_t i = (k + 1) % edges.size();
      const Veki_edge_cut& edge = edges[i];
      const bool drawnEdge = lines_.draws(edge.flag);
      const swp::LineSegment segment{static_cast<uint32_t>(k), edge.toPoint,
                                     std::exchange(previous, drawnEdge), true, false};
      const uint32_t running = dashes.offsetAt(segment);
      if (drawnEdge && edge.shown && drawEdge(list, edges, i, segment, running, period))
        return true;
      if (drawnEdge) dashes.advance(static_cast<uint32_t>(edge.pattern.run % std::max(period, 1u)));
    }
    return false;
  }

  // Edge `i`, whose running pattern starts in phase `running`.
  bool drawEdge(const Veki_point_list& list, std::span<const Veki_edge_cut> edges, size_t i,
                swp::LineSegment segment, uint32_t running, uint32_t period) {
    const Veki_edge_cut& edge = edges[i];
    const Veki_edge_cut& next = edges[(i + 1) % edges.size()];
    segment.from = edge.fromPoint;
    // An end less than a pixel beyond a side is cut, but its pixel is still the corner's.
    // Where the eye or the depth planes cut the corner off, the next edge starts elsewhere.
    const bool endsAtCorner = edge.keepsEndCorner && next.keepsStartCorner &&
                              (!edge.cutsEnd || pixelOf(edge.to) == edge.whole.line.to);
    const bool nextStartsThere = next.shown && lines_.draws(next.flag) &&
                                 (!next.cutsStart || pixelOf(next.from) == next.whole.line.from);
    segment.ownsEnd = !(endsAtCorner && nextStartsThere);
    const VekLinePattern* pattern = lines_.stroke.pattern;
    const bool centered = period != 0 && swp::isCentered(pattern);
    const uint32_t start =
        centered ? swp::centeredPhase(*pattern, swp::patternPixelOf(edge.pattern.from),
                                      swp::patternPixelOf(edge.pattern.to))
                 : running;
    const uint64_t before = chessboardSteps(edge.whole.line.from, pixelOf(edge.from));
    Veki_vector_3d vector = lines_.vectorOf(list, segment);
    vector.pt0 = &edge.from;
    vector.pt1 = &edge.to;
    vector.dashOffset = swp::advancePhase(
        swp::phaseAtLineStart(edge.pattern, edge.whole.line, start, period, centered), before,
        period);
    Veki_cut_3d whole = edge.whole;
    if (edge.cutsStart || edge.cutsEnd) vector.cutFrom = &whole;
    const EdgeColors colors(list, segment, edge, lines_, lines_.knowsWholeEdgeColors(list));
    colors.applyTo(vector, &whole);
    const Vek_color* color = lines_.colorOf(list, segment, colors.endOfSegment(list));
    if (bracketing_ == Bracketing::Segment) {
      attributes_.altColor =
          colors.gaps ? colors.gapEndOfSegment() : lines_.gapColorOf(list, segment);
      table_.li3SetVectorAttr(&attributes_);
    }
    const auto segmentBracket = bracketFor(Bracketing::Segment);
    table_.li3Vector(&vector, color, &hit_);
    return picking_ && hit_;
  }

  const Polylines& lines_;
  const VekOpTable3d& table_;
  Veki_vector_attr_3d attributes_;
  const Bracketing bracketing_;
  const bool picking_;
  int hit_ = 0;
};

// Has the front side draw plain filled faces, in whatever colour the pieces of a line ask for.
// Their colours are depth-cued already.
class PlainFrontScope {
 public:
  explicit PlainFrontScope(VekContext3d* context)
      : illumination_(context, vekSurfFrontIllumAttr, vek::Illumination::None),
        style_(context, vekSurfFrontStyleAttr, vek::InteriorStyle::Solid),
        distinguish_(context, vekFaceDistinguishAttr, false),
        edges_(context, vekSurfEdgeFlagAttr, false),
        silhouettes_(context, vekSilhouetteEdgeAttr, false),
        colorSource_(context, vekSurfFrontColorSelectorAttr, vek::ColorSource::Face),
        depthCue_(context, vekDepthCueModeAttr, false),
        color_(context, vekSurfFrontColorAttr) {}

 private:
  swp::AttrScope<VekContext3d, vek::Illumination> illumination_;
  swp::AttrScope<VekContext, vek::InteriorStyle> style_;
  swp::AttrScope<VekContext3d, bool> distinguish_;
  swp::AttrScope<VekContext, bool> edges_;
  swp::AttrScope<VekContext3d, bool> silhouettes_;
  swp::AttrScope<VekContext, vek::ColorSource> colorSource_;
  swp::AttrScope<VekContext3d, bool> depthCue_;
  swp::AttrScope<VekContext, Vek_color> color_;
};

class WideLines {
 public:
  WideLines(VekSwpCtx3dDef& pipeline, const Polylines& lines, int tableSelector)
      : pipeline_(pipeline),
        lines_(lines),
        plainFront_(pipeline.ctx),
        dashed_(lines.stroke.style != Vek_line_style::Solid &&
                swp::DashPhase::canWalk(lines.stroke.pattern)),
        shaded_(lines.coloring == LineColoring::Interpolated),
        tableSelector_(tableSelector) {
    const Vek_pt_type pieceType =
        swp::pointTypeOf(lines.lists)
            .without(Vek_pt_type::kFlag | Vek_pt_type::kW | Vek_pt_type::kData);
    pipeline.wideQuadList.ptType = pieceType;
    pipeline.wideCapJoinList.ptType = pieceType;
    pipeline.wideClipList.ptType = pieceType;
    pipeline.primData.primFlags &= ~VekPrimData::kClosed;
    pipeline.triangleHit = false;
  }

  // Returns whether there was a pick hit. Out of line, so that the thin lines' road through
  // `li2MultiPolyline` stays as lean as without it.
  [[gnu::noinline]] bool draw() {
    return std::ranges::any_of(lines_.lists, [this](Veki_point_list& list) {
      return swp::hasSegments(list) && drawList(list);
    });
  }

 private:
  bool drawList(Veki_point_list& list) {
    swp::DashTracker dashes(lines_.stroke, list);
    if (!list.edgeCuts().empty()) return drawEdgeCuts(list, dashes);
    return lines_.anySegment(list, [&](const LineSegment& segment) {
      const Veki_vector_3d vector = lines_.vectorOf(list, segment);
      // A piece of a longer line goes on from the piece before it and into the one after it.
      const bool continued = segment.from == 0 && list.joinsBefore;
      const bool goesOn = segment.to + 1 == list.numPts && segment.to != 0 && list.joinsAfter;
      swp::RunPlace place{segment.joined || continued, segment.endsRun && !goesOn};
      if (swp::isCutPiece(list)) {
        place.wholeFrom = &list.pointBefore<Vek_pt_f3d>();
        place.wholeTo = &list.pointAfter<Vek_pt_f3d>();
        if (lines_.knowsWholeColors(list)) {
          place.wholeColor0 = &swp::colorBefore(list);
          place.wholeColor1 = &swp::colorAfter(list);
          if (lines_.cuedGapColors && list.colors2) {
            place.wholeAltColor0 = &swp::gapColorBefore(list);
            place.wholeAltColor1 = &swp::gapColorAfter(list);
          }
        }
      }
      const Vek_color* color = lines_.colorOf(list, segment, place.wholeColor1);
      const Vek_color* gapColor = lines_.gapColorOf(list, segment, place.wholeAltColor1);
      const uint32_t offset = dashed_ ? dashes.offsetAt(segment) : 0;
      dashes.advance(drawSegment(vector, place, color, gapColor, offset));
      return isHit();
    });
  }

  // The edges of a clipped fill, each as a piece of its whole part as drawn, in the order of the
  // outline, the closing edge last. Two edges are joined only where both keep their common corner,
  // and the pattern runs on along the whole edges, the pixels that the view hides included, as it
  // does on the outline drawn whole.
  // Out of line, so that the common road through `drawList` stays as lean as without it.
  [[gnu::noinline]] bool drawEdgeCuts(Veki_point_list& list, swp::DashTracker& dashes) {
    const std::span<const Veki_edge_cut> edges = list.edgeCuts();
    const VekLinePattern* pattern = lines_.stroke.pattern;
    const bool centered = dashed_ && swp::isCentered(pattern);
    // Where the eye or the depth planes cut a corner off, the clip's side between the two edges'
    // drawn parts is none of the fill's edges: the outline ends at the one and starts afresh at
    // the other, as at any side that is not drawn.
    const auto goesOn = [&](const Veki_edge_cut& from, const Veki_edge_cut& to) {
      return lines_.draws(from.flag) && lines_.draws(to.flag) && from.wide.keepsEndCorner &&
             to.wide.keepsStartCorner;
    };
    bool previousKeepsEnd = false;
    for (size_t k = 0; k < edges.size(); ++k) {
      const size_t i = (k + 1) % edges.size();
      const Veki_edge_cut& edge = edges[i];
      const Veki_wide_edge_cut& wide = edge.wide;
      const bool drawn = lines_.draws(edge.flag);
      const bool closing = k + 1 == edges.size();
      const bool joined = k != 0 && goesOn(edges[k], edge);
      const bool keepsCorner =
          std::exchange(previousKeepsEnd, drawn && wide.shown && !wide.cutsEnd) && !wide.cutsStart;
      if (!drawn) continue;
      const LineSegment segment{edge.fromPoint, edge.toPoint, joined,
                                closing || !goesOn(edge, edges[(i + 1) % edges.size()])};
      // After an edge that is not drawn the running pattern starts afresh, as along the outline.
      const uint32_t offset =
          !dashed_   ? 0
          : centered ? swp::centeredPhase(*pattern, swp::patternPixelOf(wide.patternFrom),
                                          swp::patternPixelOf(wide.patternTo))
                     : dashes.offsetAt({static_cast<uint32_t>(k), 0, joined});
      if (wide.shown && drawEdge(list, edge, segment, joined && keepsCorner, offset)) return true;
      dashes.advance(static_cast<uint32_t>(wide.run));
    }
    return false;
  }

  // Edge `edge`, whose pattern starts in phase `offset`, in the colours at the ends of its part as
  // drawn. `segment` names the list's points at the ends of what the clip left of it.
  bool drawEdge(const Veki_point_list& list, const Veki_edge_cut& edge, const LineSegment& segment,
                bool joined, uint32_t offset) {
    const Veki_wide_edge_cut& wide = edge.wide;
    Veki_edge_cut asDrawn = edge;
    asDrawn.colorFrom = wide.colorFrom;
    asDrawn.colorTo = wide.colorTo;
    asDrawn.startColor = wide.startColor;
    asDrawn.endColor = wide.endColor;
    // Uncued, the whole colours are those at the ends of the thin edge's drawn part; depth cueing
    // gives the wide edge's.
    const EdgeColors colors(list, segment, asDrawn, lines_,
                            lines_.cued() && lines_.knowsWholeEdgeColors(list));
    Veki_vector_3d vector = lines_.vectorOf(list, segment);
    vector.pt0 = &wide.from;
    vector.pt1 = &wide.to;
    colors.applyTo(vector);
    swp::RunPlace place{joined, segment.endsRun, &wide.wholeFrom, &wide.wholeTo};
    if (vector.color0) {
      place.wholeColor0 = colors.whole ? &colors.wholeStart : &colors.start;
      place.wholeColor1 = colors.whole ? &colors.wholeEnd : &colors.end;
    }
    if (colors.wholeGaps) {
      place.wholeAltColor0 = &colors.wholeGapStart;
      place.wholeAltColor1 = &colors.wholeGapEnd;
    }
    const bool perSegment = lines_.coloring == LineColoring::PerSegment;
    const Vek_color* color = lines_.colorOf(list, segment, colors.endOfSegment(list));
    const Vek_color* gapColor =
        perSegment && colors.gaps ? colors.gapEndOfSegment() : lines_.gapColorOf(list, segment);
    drawSegment(vector, place, color, gapColor, offset);
    return isHit();
  }

  // One segment or piece, in `color` unless that is null, and its gaps in `gapColor`, from phase
  // `offset` on. Returns the pixels by which its pattern moves on.
  uint32_t drawSegment(const Veki_vector_3d& vector, const swp::RunPlace& place,
                       const Vek_color* color, const Vek_color* gapColor, uint32_t offset) {
    if (dashed_) {
      swp::DashPhase phase(*lines_.stroke.pattern, offset);
      return pipeline_.widePatternVector(vector, place, shaded_, color, gapColor, phase,
                                         tableSelector_);
    }
    if (color) vek_object_set(pipeline_.ctx, vekSurfFrontColorAttr, *color);
    pipeline_.wideSolidVector(vector, place, shaded_, tableSelector_);
    return 0;
  }

  bool isHit() const { return pipeline_.ctx->pickMode && pipeline_.triangleHit; }

  VekSwpCtx3dDef& pipeline_;
  const Polylines& lines_;
  const PlainFrontScope plainFront_;
  const bool dashed_;
  const bool shaded_;
  const int tableSelector_;
};

}  // namespace

void VekSwpCtx3dDef::li2MultiPolyline(VekPrimData* primitive, int tableSelector) {
  const Polylines lines(*ctx, *primitive);
  applyZOffset(*ctx, lines.lists);
  swp::whileMemoryLasts([&] {
    const bool hit = swp::isWide(*ctx, lines.stroke.width)
                         ? WideLines(*this, lines, tableSelector).draw()
                         : ThinLines(*this, lines, tableSelector).draw();
    if (hit) swp::recordDeviceHit(*ctx);
  });
}
