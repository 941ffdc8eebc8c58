// The arcs are taken in order from the first one of a chain on, wrapping round, so that a chain
// which runs over the end of the batch stays one. The dash pattern starts afresh with each chain.
#include "raster2d/ArcPieces.h"

#include "common/Failure.h"
#include "raster2d/ArcDashes.h"
#include "raster2d/DegreeTrig.h"

namespace swp {
namespace {

constexpr size_t kDashPhase = ArcPieces::kDashPhase;

PlanePoint pointOnArc(const Veki_arc& arc, int64_t angle) {
  const PlanePoint half = halfSizeOf(arc);
  return {arc.x + half.x * (1.0 + cosDegrees(toDegrees(angle))),
          arc.y + half.y * (1.0 - sinDegrees(toDegrees(angle)))};
}

bool endsAtStartOf(const Veki_arc& arc, const Veki_arc& next) {
  return !isWholeEllipse(arc) &&
         nearlyEqual(pointOnArc(arc, endAngleOf(arc)), pointOnArc(next, next.angle1));
}

class PieceBuilder {
 public:
  PieceBuilder(Vek_line_style style, int32_t dashOffset, std::span<const float> dashes,
               std::span<const uint8_t> breaks)
      : breaks_(breaks),
        dashed_(style != Vek_line_style::Solid),
        twoColors_(style == Vek_line_style::TwoColor),
        startDash_(dashed_
                       ? DashCursor::after(dashes, static_cast<uint32_t>(std::max(dashOffset, 0)))
                       : DashCursor()),
        dash_(startDash_) {}

  ArcPieces build(std::span<const Veki_arc> arcs) && {
    const size_t first = beginChain(arcs);
    for (size_t done = 1; done <= arcs.size(); ++done) {
      const size_t index = (first + done - 1) % arcs.size();
      const Veki_arc& arc = arcs[index];
      const Veki_arc& next = arcs[(first + done) % arcs.size()];
      const bool joined = arcs.size() > 1 && !isWholeEllipse(next) && continues(arcs, index, next);
      finishArc(dashed_ ? addDashedArc(arc) : addWholeArc(arc), joined, done == arcs.size());
    }
    for (Veki_arc_phase& phase : result_.phases) {
      if (phase.pieces.empty()) continue;
      phase.pieces.back().render = true;
      markDue(phase);
    }
    return std::move(result_);
  }

 private:
  struct AddedArc {
    Veki_arc_piece* lastPiece = nullptr;  // null when the arc lies wholly in a gap
    size_t lastPhase = kDashPhase;        // in which the arc ends, drawn or not
  };

  size_t currentPhase() const { return dash_.isFlipped() ? ArcPieces::kGapPhase : kDashPhase; }
  bool draws(size_t phase) const { return phase == kDashPhase || twoColors_; }
  size_t numPieces(size_t phase) const { return result_.phases[phase].pieces.size(); }

  // Makes the phase's caps and joins so far due after its last piece.
  static void markDue(Veki_arc_phase& phase) {
    phase.pieces.back().capEnd = phase.caps.size();
    phase.pieces.back().joinEnd = phase.joins.size();
  }

  Veki_arc_piece& appendArcPiece(size_t phase, const Veki_arc& arc, bool selfJoin) {
    result_.phases[phase].pieces.push_back({.arc = arc, .selfJoin = selfJoin});
    markDue(result_.phases[phase]);
    return result_.phases[phase].pieces.back();
  }

  void appendArcCap(size_t phase, Veki_arc_cap cap) {
    whileMemoryLasts([&] { result_.phases[phase].caps.push_back(cap); });
  }

  void appendArcJoin(size_t phase, Veki_arc_join join) {
    whileMemoryLasts([&] { result_.phases[phase].joins.push_back(join); });
  }

  // Whether the arc at `index` runs on into `next`: the chain does not break there.
  bool continues(std::span<const Veki_arc> arcs, size_t index, const Veki_arc& next) const {
    return (breaks_.empty() || !breaks_[index]) && endsAtStartOf(arcs[index], next);
  }

  // The arc after the last break, whose start is capped; the first when the batch is a closed loop.
  size_t beginChain(std::span<const Veki_arc> arcs) {
    for (size_t i = arcs.size(); i-- > 0;) {
      const size_t next = (i + 1) % arcs.size();
      if (continues(arcs, i, arcs[next])) continue;
      if (draws(currentPhase())) appendArcCap(currentPhase(), {0, kPieceStart});
      return next;
    }
    return 0;
  }

  void recordClosure(const Veki_arc& arc, int64_t startAngle, Veki_arc_piece* lastPiece) {
    if (isWholeEllipse(arc)) return;
    const auto [dashIndex, dashUsed] = dash_.position();
    const ArcClosure closure{arc, startAngle, startAngle + arc.angle2, dashIndex, dashUsed};
    if (lastPiece) {
      lastPiece->closure = closure;
    } else {
      result_.bareClosures.push_back(closure);
    }
  }

  // One piece for all of an arc that is solid or has no extent.
  AddedArc addWholeArc(const Veki_arc& arc) {
    const size_t phase = draws(currentPhase()) ? currentPhase() : kDashPhase;
    Veki_arc_piece& piece = appendArcPiece(phase, arc, isWholeEllipse(arc));
    recordClosure(arc, arc.angle1, &piece);
    return {&piece, phase};
  }

  AddedArc addDashedArc(const Veki_arc& arc) {
    if (arc.angle2 == 0) return addWholeArc(arc);
    const DashLengthMap map = buildDashLengthMap(arc);
    const int32_t start = normalizeAngle(arc.angle1), end = start + extentOf(arc);
    const bool selfJoin = isWholeEllipse(arc) && draws(currentPhase());

    AddedArc added;
    for (int32_t from = start; from != end;) {
      const size_t phase = added.lastPhase = currentPhase();
      const int32_t to = advanceDashAngle(from, end, map, dash_);
      if (draws(phase)) {
        // Dashes in two colours abut.
        if (!twoColors_ && from != start) appendArcCap(phase, {numPieces(phase), kPieceStart});
        if (!twoColors_ && to != end) appendArcCap(phase, {numPieces(phase), kPieceEnd});
        const Veki_arc dash{arc.x, arc.y, arc.width, arc.height, normalizeAngle(from), to - from};
        added.lastPiece = &appendArcPiece(phase, dash, selfJoin && to == end);
      }
      from = to;
    }
    recordClosure(arc, start, added.lastPiece);
    return added;
  }

  // Joins an arc to the next, or caps both. After the last arc the next is the chain's first.
  void finishArc(AddedArc added, bool joined, bool isLast) {
    if (isLast || !joined) dash_ = startDash_;
    const size_t before = added.lastPhase, after = currentPhase();
    const size_t lastIndex = numPieces(before) - 1, nextIndex = isLast ? 0 : numPieces(after);
    if (added.lastPiece) added.lastPiece->render = !joined;

    if (joined && draws(before) && draws(after)) {
      // Gaps are drawn first, so a join between the colours must wait for the dashes.
      appendArcJoin(before == after ? after : kDashPhase, {lastIndex, nextIndex, before, after});
      return;
    }
    if (draws(before) && !added.lastPiece->selfJoin) {
      appendArcCap(before, {lastIndex, kPieceEnd});
      markDue(result_.phases[before]);
    }
    if (draws(after) && (!isLast || joined)) appendArcCap(after, {nextIndex, kPieceStart});
  }

  std::span<const uint8_t> breaks_;
  bool dashed_, twoColors_;
  DashCursor startDash_, dash_;
  ArcPieces result_;
};

}  // namespace

ArcPieces computeArcPieces(std::span<const Veki_arc> arcs, Vek_line_style lineStyle,
                           int32_t dashOffset, std::span<const float> dashes,
                           std::span<const uint8_t> breaks) {
  return PieceBuilder(lineStyle, dashOffset, dashes, breaks).build(arcs);
}

}  // namespace swp
