// An outline is made of bands, with caps and joins on their faces, and of the straight lines that
// close a pie or a chord. These parts are drawn one after another and may overlap.
#include "raster2d/PolyArc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/PixelLine.h"
#include "common/Scopes.h"
#include "raster2d/ArcEnds.h"
#include "raster2d/ArcPieces.h"
#include "raster2d/DegreeTrig.h"
#include "raster2d/Plane.h"
#include "raster2d/WideEllipse.h"
#include "raster2d/WideStroke.h"

namespace {

using namespace swp;

// A line that is several times as wide as the clip rectangle has its edges out of sight, so a wider
// one would look the same and only take longer.
int32_t usefulWidth(unsigned long lineWidth, const Vek_bounds_i2d& clip) {
  constexpr int64_t kAlwaysUseful = 4096;
  const int64_t across = (int64_t{clip.xmax} - clip.xmin) + (int64_t{clip.ymax} - clip.ymin);
  const int64_t limit = std::clamp<int64_t>(4 * across, kAlwaysUseful, kMaxArcSize);
  return static_cast<int32_t>(std::min(lineWidth, static_cast<unsigned long>(limit)));
}

// From the arc's end, through the centre for a pie, to its start.
class ClosingPath {
 public:
  ClosingPath(const ArcClosure& closure, Vek_arc_fill_style fillStyle) {
    const int32_t rx = closure.arc.width / 2, ry = closure.arc.height / 2;
    const Vek_pt_i2d centre{closure.arc.x + rx, closure.arc.y + ry};
    const auto pointAt = [&](int64_t angle) {
      return Vek_pt_i2d{centre.x + static_cast<int32_t>(rx * cosDegrees(toDegrees(angle))),
                        centre.y - static_cast<int32_t>(ry * sinDegrees(toDegrees(angle)))};
    };
    points_[count_++] = pointAt(closure.endAngle);
    if (fillStyle == Vek_arc_fill_style::Pie) points_[count_++] = centre;
    points_[count_++] = pointAt(closure.startAngle);
  }

  std::span<const Vek_pt_i2d> points() const { return {points_.data(), count_}; }

 private:
  std::array<Vek_pt_i2d, 3> points_;
  size_t count_ = 0;
};

struct Outline {
  ArcPen pen;
  const Vek_color* altColor = nullptr;
  Vek_line_style style = Vek_line_style::Solid;
  Vek_line_join join = Vek_line_join::Miter;
  Vek_line_cap cap = Vek_line_cap::Butt;
  float miterLimit = 0;
  int32_t dashOffset = 0;
  std::span<const float> dashes;  // none when solid
  const VekLinePattern* pattern = nullptr;
  Vek_arc_fill_style fillStyle = Vek_arc_fill_style::Open;
  VekViewGrp2dItf& viewGroup;

  // `breaks`, empty or one for each arc: whether an arc left out lay between it and the next.
  void draw(std::span<const Veki_arc> arcs, std::span<const uint8_t> breaks) const {
    if (style == Vek_line_style::Solid) {
      if (pen.lineWidth == 0) return drawThin(arcs);
      if (!arcs.empty() && isRing(arcs[0])) return drawAfterRings(arcs, breaks);
    }
    drawPieces(arcs, breaks);
  }

 private:
  static bool isRing(const Veki_arc& arc) { return isWholeEllipse(arc) && !isFlat(arc); }

  // The leading whole ellipses of a solid batch are drawn as rings. Round the batch, the last arc
  // then runs on into a ring, not into the first arc drawn after them. Out of line, off the road
  // of a batch that starts with an arc.
  [[gnu::noinline]] void drawAfterRings(std::span<const Veki_arc> arcs,
                                        std::span<const uint8_t> breaks) const {
    size_t rings = 0;
    for (; rings < arcs.size() && isRing(arcs[rings]); ++rings) fillWideEllipse(arcs[rings], pen);
    if (rings == arcs.size()) return;
    const std::span<const uint8_t> after = breaks.empty() ? breaks : breaks.subspan(rings);
    std::vector<uint8_t> rest = after.empty() ? std::vector<uint8_t>(arcs.size() - rings)
                                              : std::vector<uint8_t>(after.begin(), after.end());
    rest.back() = 1;
    drawPieces(arcs.subspan(rings), rest);
  }

  // The arcs as pieces, caps and joins.
  [[gnu::always_inline]] void drawPieces(std::span<const Veki_arc> arcs,
                                         std::span<const uint8_t> breaks) const {
    if (arcs.empty()) return;
    ArcPieces pieces = computeArcPieces(arcs, style, dashOffset, dashes, breaks);
    drawPhase(pieces, ArcPieces::kGapPhase);
    drawPhase(pieces, ArcPieces::kDashPhase);
    for (const ArcClosure& closure : pieces.bareClosures) close(closure);
  }

  bool closes() const {
    return fillStyle == Vek_arc_fill_style::Pie || fillStyle == Vek_arc_fill_style::Chord;
  }

  // A closing line is a vector; where the clip rectangle cuts it, the stretch inside goes as a
  // piece of the whole line, with the pixels and dashes that the whole one has there.
  uint32_t sendVector(const Vek_pt_i2d& from, const Vek_pt_i2d& to, uint32_t offset = 0) const {
    if (isInside(from) && isInside(to)) {
      const Veki_vector_2d vector{&from, &to, false, offset};
      return pen.table.li3Vector(&vector, pen.color);
    }
    return sendCutVector({from, to}, offset);
  }

  bool isInside(Vek_pt_i2d p) const {
    return p.x >= pen.clip.xmin && p.x <= pen.clip.xmax && p.y >= pen.clip.ymin &&
           p.y <= pen.clip.ymax;
  }

  [[gnu::noinline]] uint32_t sendCutVector(const Veki_line_2d& line, uint32_t offset) const {
    const PixelLine pixels(line);
    const Vek_bounds_d2d clip{double(pen.clip.xmin), double(pen.clip.xmax), double(pen.clip.ymin),
                              double(pen.clip.ymax)};
    // Its end pixel belongs to the next line.
    const Steps in = pixels.stepsIn(clip);
    const uint64_t last = std::min(in.last, pixels.steps() - 1);
    if (pixels.steps() > 0 && in.first <= last) {
      const Vek_pt_i2d from = pixels.pixelAt(in.first), to = pixels.pixelAt(last);
      const Veki_vector_2d vector{&from, &to, true, offset + static_cast<uint32_t>(in.first),
                                  &line};
      pen.table.li3Vector(&vector, pen.color);
    }
    return static_cast<uint32_t>(pixels.steps());
  }

  void drawThin(std::span<const Veki_arc> arcs) const {
    for (const Veki_arc& arc : arcs) {
      drawArcSegment(arc, pen);
      if (isWholeEllipse(arc) || !closes()) continue;

      const ClosingPath path({arc, arc.angle1, endAngleOf(arc)}, fillStyle);
      const auto points = path.points();
      const Veki_vector_attr_2d solid;
      pen.table.li3SetVectorAttr(&solid);
      const Bracket bracket(pen.table, li3KindVectors2d);
      if (fillStyle == Vek_arc_fill_style::Pie) {
        sendVector(points[2], points[1]);
        sendVector(points[1], points[0]);
      } else {
        sendVector(points[0], points[1]);
      }
    }
  }

  void drawPhase(ArcPieces& all, size_t phaseIndex) const {
    Veki_arc_phase& phase = all.phases[phaseIndex];
    ArcPen phasePen = pen;
    if (phaseIndex == ArcPieces::kGapPhase) phasePen.color = altColor;
    const auto endOf = [&all](size_t inPhase, size_t index, PieceEnd end) {
      const Veki_arc_piece& piece = all.phases[inPhase].pieces[index];
      return ArcEnd{piece.arc, piece.faces[end]};
    };

    size_t capsDrawn = 0, joinsDrawn = 0;
    for (Veki_arc_piece& piece : phase.pieces) {
      piece.faces = drawArcSegment(piece.arc, phasePen);
      if (piece.closure) close(*piece.closure);
      if (!piece.render) continue;

      // An ellipse that closes on itself needs no cap where it began.
      if (piece.selfJoin && capsDrawn < piece.capEnd) ++capsDrawn;
      for (; capsDrawn < piece.capEnd; ++capsDrawn) {
        const Veki_arc_cap& due = phase.caps[capsDrawn];
        capArcEnd(endOf(phaseIndex, due.pieceIndex, due.end), cap, phasePen);
      }
      for (; joinsDrawn < piece.joinEnd; ++joinsDrawn) {
        const Veki_arc_join& due = phase.joins[joinsDrawn];
        joinArcEnds(endOf(due.phase0, due.pieceIndex0, kPieceEnd),
                    endOf(due.phase1, due.pieceIndex1, kPieceStart), join, phasePen);
      }
    }
  }

  // The closing lines carry the dash pattern on from the arc's end.
  void close(const ArcClosure& closure) const {
    if (!closes()) return;
    const ClosingPath path(closure, fillStyle);
    if (pen.lineWidth < kThinnestWideLine) {
      closeWithVectors(path.points(), closure);
    } else {
      closeWithSpans(path.points(), closure);
    }
  }

  void closeWithVectors(std::span<const Vek_pt_i2d> points, const ArcClosure& closure) const {
    const Veki_vector_attr_2d attributes{style, pattern, altColor};
    pen.table.li3SetVectorAttr(&attributes);
    const Bracket bracket(pen.table, li3KindVectors2d);
    const uint32_t period = dashes.empty() ? 0 : wholePixels(pattern->length);
    auto offset = static_cast<uint32_t>(
        dashSum(dashes.data(), static_cast<int32_t>(closure.dashIndex)) + closure.dashUsed);
    for (size_t to = points.size() - 1; to > 0; --to) {
      const uint32_t length = sendVector(points[to - 1], points[to], offset);
      if (length != 0) offset = advancePhase(offset, length, period);
    }
  }

  void closeWithSpans(std::span<const Vek_pt_i2d> points, const ArcClosure& closure) const {
    WideStroke stroke({.width = static_cast<unsigned long>(pen.lineWidth),
                       .style = style,
                       .join = join,
                       .miterLimit = miterLimit,
                       .dashes = VekLinePattern(dashes)},
                      viewGroup);
    stroke.add(Veki_point_list::of(vek::pointList(points)), {closure.dashIndex, closure.dashUsed});
    stroke.finish(Overlaps::Merged);
    const Bracket bracket(pen.table, li3KindSpans2d);
    stroke.handOver(pen.table, pen.color, altColor);
  }
};

}  // namespace

void polyArc(int numArcs, Veki_arc* arcs, unsigned long lineWidth, Vek_line_style lineStyle,
             Vek_line_join join, Vek_line_cap cap, float miterLimit, int dashOffset, int numDashes,
             const float* dashes, VekLinePattern* pattern, Vek_arc_fill_style fillStyle,
             VekDpCtx2d* dpCtx, int tableSelector, Veki_span_list_2d* spanList,
             const Vek_color* colour, const Vek_color* altColour, VekViewGrp2dItf* viewGroup) {
  const std::span<const Veki_arc> batch(arcs, static_cast<size_t>(std::max(numArcs, 0)));

  const bool dashed =
      lineStyle != Vek_line_style::Solid && hasDashes(pattern) && dashSum(dashes, numDashes) > 0;
  const Vek_bounds_i2d clip = pixelBounds(viewGroup->getDcClipBounds(), kMaxArcSize);
  const Outline outline{
      .pen = {*spanList, dpCtx->table(tableSelector), colour, clip, usefulWidth(lineWidth, clip)},
      .altColor = altColour,
      .style = dashed ? lineStyle : Vek_line_style::Solid,
      .join = join,
      .cap = cap,
      .miterLimit = miterLimit,
      .dashOffset = dashOffset,
      .dashes = {dashes, dashed ? static_cast<size_t>(numDashes) : 0},
      .pattern = pattern,
      .fillStyle = fillStyle,
      .viewGroup = *viewGroup};
  whileMemoryLasts([&] {
    // An arc that no raster could show is left out, and the others are drawn as one batch, whose
    // chain breaks where an arc was left out: its neighbours are capped as beside one out of view.
    std::vector<Veki_arc> scannable;
    std::vector<uint8_t> breaks;
    std::span<const Veki_arc> drawn = batch;
    if (!std::ranges::all_of(batch, isScannable)) {
      bool leftOutFirst = false;
      for (const Veki_arc& arc : batch) {
        if (isScannable(arc)) {
          scannable.push_back(arc);
          breaks.push_back(0);
        } else if (breaks.empty()) {
          leftOutFirst = true;
        } else {
          breaks.back() = 1;
        }
      }
      if (leftOutFirst && !breaks.empty()) breaks.back() = 1;
      drawn = scannable;
    }
    outline.draw(drawn, breaks);
  });
}
