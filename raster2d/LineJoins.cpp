// Miter, bevel and round joins, and round caps.
//
// A miter or a bevel is a convex polygon between the two faces' outer corners. A round join or cap
// is a disc about the end point, cut off along the faces so that it hardly overlaps the segments;
// along the face of a segment shorter than the radius it is not cut, as it reaches past that
// segment's other end.
#include "raster2d/LineJoins.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

#include "vek/Saturate.h"

namespace swp {
namespace {

// Its sign says on which side the outer corners lie; it is 0 for parallel segments.
int64_t turnBetween(const Veki_line_face& left, const Veki_line_face& right) {
  return left.dy * right.dx - left.dx * right.dy;
}

void useOtherCorner(Veki_line_face& face) {
  face.xa = -face.xa;
  face.ya = -face.ya;
}

void reverse(Veki_line_face& face) {
  useOtherCorner(face);
  face.dx = -face.dx;
  face.dy = -face.dy;
}

// Where the sides through the two corners meet.
Veki_poly_vertex miterTip(const Veki_line_face& l, const Veki_line_face& r, int64_t turn) {
  const double y = (l.dy * (r.xa * r.dy - r.ya * r.dx) - r.dy * (l.xa * l.dy - l.ya * l.dx)) / turn;
  const Veki_line_face& sloped = l.dy != 0 ? l : r;
  return {sloped.xa + (y - sloped.ya) * sloped.dx / sloped.dy, y};
}

bool exceedsMiterLimit(Veki_poly_vertex tip, const LineShape& shape) {
  const auto width = static_cast<float>(shape.width);
  const float longestSquared = shape.miterLimit * shape.miterLimit * width * width;
  const double reachSquared = tip.x * tip.x + tip.y * tip.y;
  return 4 * reachSquared > longestSquared || reachSquared > 1.0 * kFarthestPoint * kFarthestPoint;
}

// The line from one corner to the other, its direction rounded to 16 bits.
Veki_poly_slope bevelSlope(Veki_poly_vertex from, Veki_poly_vertex to) {
  constexpr double kScale = 65536;
  const Veki_poly_vertex along = to - from;
  const double size = std::max(std::abs(along.x), std::abs(along.y));
  const int32_t dx = vek::saturate(along.x * kScale / size);
  const int32_t dy = vek::saturate(along.y * kScale / size);
  return {dx, dy, from.x * dy - from.y * dx};
}

// A face's line as a boundary of the disc.
struct DiscCut {
  // A lone sloped cut is a join's only one, beside a segment too short to cover the rows above it,
  // which stay the disc's.
  enum class Kind { Absent, Horizontal, Sloped, LoneSloped };

  Kind kind = Kind::Absent;
  Side side = Side::Right;  // a horizontal left edge is the disc's top, a right one its bottom
  int64_t row = 0;          // where it begins
  Veki_poly_edge edge;

  // Whether the kept part of the disc begins no higher than the cut does.
  bool limitsTop() const {
    if (kind == Kind::Sloped) return (edge.signdx < 0) == (side == Side::Left);
    return kind == Kind::Horizontal && side == Side::Left;
  }
  bool limitsBottom() const { return kind == Kind::Horizontal && side == Side::Right; }

  // Prepares for rows from `visible` on. A cut that begins above the disc's first row has no part.
  void begin(int64_t first, int64_t visible) {
    if (kind < Kind::Sloped || row < first) {
      row = std::numeric_limits<int64_t>::max();
    } else if (row < visible) {
      edge.skip(visible - row);
    }
  }

  void apply(int64_t y, Columns& columns) {
    if (y < row) return;
    if (side == Side::Left) {
      columns.left = std::max(columns.left, edge.x);
    } else {
      columns.right = std::min(columns.right, edge.x);
    }
    edge.step();
  }
};

using DiscCuts = std::array<DiscCut, 2>;

// The side of the disc on which the face's segment lies.
Side sideOf(const Veki_line_face& face) {
  return face.dx < 0 || (face.dx == 0 && face.dy < 0) ? Side::Left : Side::Right;
}

// The face's line, from y0 below the end point on, where the corner that it keeps lies `cornerY`
// below the end point. `kShifted` faces, of lines drawn through points that are not whole pixels,
// lie off their pixels.
template <bool kShifted>
[[gnu::always_inline]] inline DiscCut cutAlong(const Veki_line_face& face, double cornerY,
                                               double y0) {
  // A height below the end point, measured from its pixel instead. A face on its pixel adds
  // nothing, not even a zero, which the compiler would have to keep.
  const auto belowPixel = [&](double y) {
    if constexpr (kShifted) return y + face.offset.y;
    return y;
  };
  DiscCut cut{DiscCut::Kind::Sloped, sideOf(face), 0, {}};
  if (face.dx == 0 && face.dy != 0) {
    cut.kind = DiscCut::Kind::Horizontal;
    cut.row = ceilToInt(belowPixel(cornerY)) + face.y;
  } else {
    const int64_t dy = face.dx != 0 ? face.dx : 1;  // a dot's face has no direction
    const Veki_poly_vertex offset = kShifted ? face.offset : Veki_poly_vertex{};
    const double k = kShifted ? offset.x * static_cast<double>(dy) + offset.y * face.dy : 0;
    cut.row = makeEdgeStepper(belowPixel(y0), {-face.dy, dy, k}, face.point(), cut.side, cut.edge);
  }
  return cut;
}

// Only the half of the face between the end point and the outer corner cuts a join.
template <bool kShifted>
[[gnu::always_inline]] inline DiscCut roundJoinFaceEdge(const Veki_line_face& face, double outerY) {
  return cutAlong<kShifted>(face, outerY, std::min(outerY, 0.0));
}

// Of a join beside a segment too short to cut along, the one cut along the other face, if that is
// long enough.
template <bool kShifted>
[[gnu::noinline]] DiscCuts shortJoinClipEdges(const Veki_line_face& left, double leftOuterY,
                                              const Veki_line_face& right, double rightOuterY) {
  DiscCuts cuts;
  if (left.spansRadius) cuts[0] = roundJoinFaceEdge<kShifted>(left, leftOuterY);
  if (right.spansRadius) cuts[1] = roundJoinFaceEdge<kShifted>(right, rightOuterY);
  for (DiscCut& cut : cuts) {
    if (cut.kind == DiscCut::Kind::Sloped) cut.kind = DiscCut::Kind::LoneSloped;
  }
  return cuts;
}

// The faces are read in place: of the one that turns away, the outer corner is the other one.
template <bool kShifted>
[[gnu::always_inline]] inline DiscCuts roundJoinClipEdges(const Veki_line_face& left,
                                                          const Veki_line_face& right) {
  const bool leftTurnsAway = turnBetween(left, right) >= 0;
  const double leftOuterY = leftTurnsAway ? -left.ya : left.ya;
  const double rightOuterY = leftTurnsAway ? right.ya : -right.ya;
  if (!(left.spansRadius && right.spansRadius)) [[unlikely]] {
    return shortJoinClipEdges<kShifted>(left, leftOuterY, right, rightOuterY);
  }
  return {roundJoinFaceEdge<kShifted>(left, leftOuterY),
          roundJoinFaceEdge<kShifted>(right, rightOuterY)};
}

// The whole face cuts a cap, from its upper corner on.
template <bool kShifted>
[[gnu::always_inline]] inline DiscCut roundCapClipEdge(const Veki_line_face& face) {
  DiscCut cut = cutAlong<kShifted>(face, face.ya, sideOf(face) == Side::Left ? -face.ya : face.ya);
  if (cut.limitsBottom()) --cut.row;
  return cut;
}

template <bool kShifted>
[[gnu::always_inline]] inline DiscCuts discCuts(const Veki_line_face* left,
                                                const Veki_line_face* right) {
  if (left && right) return roundJoinClipEdges<kShifted>(*left, *right);
  const Veki_line_face& face = left ? *left : *right;
  if (!face.spansRadius) return {};
  return {roundCapClipEdge<kShifted>(face), DiscCut{}};
}

// Whether a face lies off its pixel, tested in one step on the bits: -0 counts as off, which
// changes nothing.
bool isShifted(const Veki_line_face& face) {
  return (std::bit_cast<uint64_t>(face.offset.x) | std::bit_cast<uint64_t>(face.offset.y)) != 0;
}

// How far a disc about a pixel centre reaches to one side, followed from row to row.
//
// The error term is four times r² − x² − y², a whole number. On the right it is one less, which
// leaves out the pixels that lie exactly on the circle.
class DiscReach {
 public:
  // Stands on the row y above the centre.
  DiscReach(int64_t width, int64_t y, Side side) : error_(width * width - 4 * y * y) {
    if (error_ > 0) x_ = static_cast<int64_t>(std::sqrt(static_cast<double>(error_)) / 2);
    error_ -= 4 * x_ * x_ + (side == Side::Right);
  }

  // Goes down to the row y above the centre.
  int64_t descendTo(int64_t y) {
    error_ += growth(y);
    if (y > 0) {
      while (error_ >= growth(x_)) error_ -= growth(x_++);
    } else {
      while (error_ < 0 && x_ >= 0) error_ += growth(--x_);
    }
    return x_;
  }

 private:
  // Four times (n + 1)² − n².
  static int64_t growth(int64_t n) { return 8 * n + 4; }

  int64_t x_ = 0;
  int64_t error_ = 0;
};

// What the cuts leave of the rows of a disc.
[[gnu::always_inline]] inline RowRange cutRows(RowRange rows, const DiscCuts& cuts) {
  std::optional<int64_t> top, bottom;
  for (const DiscCut& cut : cuts) {
    if (cut.limitsTop()) top = std::min(top.value_or(cut.row), cut.row);
    if (cut.limitsBottom()) bottom = cut.row;
  }
  if (top) rows.first = std::max(rows.first, *top);
  // A join keeps the row of its cut. A cap's cut is moved one row up, to the last row it keeps, as
  // the segment's rectangle begins on the row of the face.
  if (bottom) rows.end = std::min(rows.end, *bottom + 1);
  return rows;
}

RowRange rowsOfDisc(int64_t centerRow, int64_t width, const DiscCuts& cuts) {
  return cutRows({centerRow - width / 2, centerRow + (width + 1) / 2}, cuts);
}

void emitDiscSpans(const SpanSink& sink, Vek_pt_i2d center, DiscCuts cuts, uint32_t width) {
  const RowRange rows = rowsOfDisc(center.y, width, cuts);
  const RowRange visible = sink.visible(rows);
  if (visible.empty()) return;

  for (DiscCut& cut : cuts) cut.begin(rows.first, visible.first);
  int64_t y = visible.first;
  DiscReach left(width, center.y - y + 1, Side::Left), right(width, center.y - y + 1, Side::Right);
  sink.appendRows(visible, [&] {
    const int64_t above = center.y - y;
    Columns columns{center.x - left.descendTo(above), center.x + right.descendTo(above)};
    for (DiscCut& cut : cuts) cut.apply(y, columns);
    ++y;
    return columns;
  });
}

// The same about a point that lies `offset` from the pixel, row by row from the circle itself. As
// about a pixel, a pixel centre on its left or upper half is covered and one on the other half not.
void emitShiftedDiscSpans(const SpanSink& sink, Vek_pt_i2d pixel, Veki_poly_vertex offset,
                          DiscCuts cuts, uint32_t width) {
  const double radius = 0.5 * width, cx = pixel.x + offset.x, cy = pixel.y + offset.y;
  const RowRange rows = cutRows({ceilToInt(cy - radius), ceilToInt(cy + radius)}, cuts);
  const RowRange visible = sink.visible(rows);
  if (visible.empty()) return;

  for (DiscCut& cut : cuts) cut.begin(rows.first, visible.first);
  int64_t y = visible.first;
  sink.appendRows(visible, [&] {
    const double across = static_cast<double>(y) - cy;
    const double half = clampedSqrt(radius * radius - across * across);
    Columns columns{ceilToInt(cx - half), ceilToInt(cx + half) - 1};
    for (DiscCut& cut : cuts) cut.apply(y, columns);
    ++y;
    return columns;
  });
}

// Out of line, so that the cuts of shifted faces stay off the road of whole pixels.
[[gnu::noinline]] void emitShiftedRoundSpans(const SpanSink& sink, const Veki_line_face* left,
                                             const Veki_line_face* right, uint32_t width) {
  const Veki_line_face& face = left ? *left : *right;
  emitShiftedDiscSpans(sink, face.point(), face.offset, discCuts<true>(left, right), width);
}

// A miter or a bevel, with one of the faces turned round in a copy, the one that the turn picks.
void joinAngularly(const SpanSink& sink, const Veki_line_face& start, const Veki_line_face& end,
                   const LineShape& shape) {
  const int64_t turn = turnBetween(start, end);
  if (turn == 0) return;
  Veki_line_face turned = turn > 0 ? start : end;
  reverse(turned);
  const Veki_line_face& left = turn > 0 ? turned : start;
  const Veki_line_face& right = turn > 0 ? end : turned;

  ConvexPolygon wedge{{right.corner(), {}, left.corner()},
                      {{{-right.dy, right.dx, 0}, {left.dy, -left.dx, 0}}}};
  const bool miters = shape.join == Vek_line_join::Miter;
  const Veki_poly_vertex tip = miters ? miterTip(left, right, turn) : Veki_poly_vertex{};
  if (miters && !exceedsMiterLimit(tip, shape)) {
    const Veki_poly_slope toTip{left.dx, left.dy, left.k}, fromTip{right.dx, right.dy, right.k};
    wedge.vertices[3] = tip;
    wedge.slopes[2] = turn > 0 ? toTip : -toTip;
    wedge.slopes[3] = turn > 0 ? fromTip : -fromTip;
  } else {
    wedge.slopes[2] = bevelSlope(left.corner(), right.corner());
    wedge.count = 3;
  }
  if (isShifted(left)) shift(wedge, left.offset);
  // A miter can reach far beyond the box that was tested for its segment.
  fillConvexPolygon(miters ? sink.clipping() : sink, wedge, left.point());
}

}  // namespace

void joinWideSegments(const SpanSink& sink, const Veki_line_face& left, const Veki_line_face& right,
                      const LineShape& shape) {
  if (shape.join == Vek_line_join::Round) return emitRoundSpans(sink, &left, &right, shape.width);
  joinAngularly(sink, left, right, shape);
}

void emitRoundSpans(const SpanSink& sink, const Veki_line_face* left, const Veki_line_face* right,
                    uint32_t width) {
  const Veki_line_face& face = left ? *left : *right;
  if (isShifted(face)) return emitShiftedRoundSpans(sink, left, right, width);
  emitDiscSpans(sink, face.point(), discCuts<false>(left, right), width);
}

}  // namespace swp
