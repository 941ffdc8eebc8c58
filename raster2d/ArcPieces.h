// A batch of arcs as the pieces to draw, with the caps and joins between them.
//
// A solid arc is one piece, and a dashed one a piece for each dash. An arc that begins where the
// one before it ends is joined to it; every other free end of a piece gets a cap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "raster2d/WideArc.h"

namespace swp {

// Indexes the faces of a piece.
enum PieceEnd : size_t { kPieceStart, kPieceEnd };

// What the closing lines of one partial arc need.
struct ArcClosure {
  Veki_arc arc;
  int64_t startAngle = 0, endAngle = 0;
  uint32_t dashIndex = 0, dashUsed = 0;  // where the pattern stands at the arc's end
};

}  // namespace swp

struct Veki_arc_piece {
  Veki_arc arc;
  bool render = false;             // draw the caps and joins that are due after this piece
  size_t joinEnd = 0, capEnd = 0;  // how many of the phase's are due by then
  bool selfJoin = false;           // a whole ellipse closes on itself here
  swp::ArcFaces faces{};           // known once the piece is drawn
  std::optional<swp::ArcClosure> closure{};  // on the last piece of a partial arc
};

struct Veki_arc_cap {
  size_t pieceIndex = 0;
  swp::PieceEnd end = swp::kPieceStart;
};

// The end of piece 0 meets the start of piece 1.
struct Veki_arc_join {
  size_t pieceIndex0 = 0, pieceIndex1 = 0;
  size_t phase0 = 0, phase1 = 0;
};

struct Veki_arc_phase {
  std::vector<Veki_arc_piece> pieces;
  std::vector<Veki_arc_cap> caps;
  std::vector<Veki_arc_join> joins;
};

namespace swp {

struct ArcPieces {
  static constexpr size_t kDashPhase = 0, kGapPhase = 1;

  std::array<Veki_arc_phase, 2> phases;  // gaps have pieces only with two colours
  std::vector<ArcClosure> bareClosures;  // of the arcs that lie wholly in a gap
};

// A dashed style needs a dash of at least one pixel. Without memory for a cap or a join it is left
// out; for a piece, std::bad_alloc is thrown. `breaks`, empty or one for each arc, tells after
// which arcs the chain breaks whether or not the next arc starts where they end.
ArcPieces computeArcPieces(std::span<const Veki_arc> arcs, Vek_line_style lineStyle,
                           int32_t dashOffset, std::span<const float> dashes,
                           std::span<const uint8_t> breaks = {});

}  // namespace swp
