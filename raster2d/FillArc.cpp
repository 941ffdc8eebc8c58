// The rows of an ellipse come from one walk down its upper half, mirrored. A slice is those rows
// cut by two straight edges, which are stepped alongside.
//
// A pixel on a straight edge belongs to exactly one side, so a slice and its complement tile the
// ellipse.
#include "raster2d/FillArc.h"

#include <cmath>

#include "common/Scopes.h"
#include "raster2d/DegreeTrig.h"
#include "raster2d/RowStepper.h"
#include "raster2d/SpanBatch.h"

namespace {

using namespace swp;

// The error terms of a larger ellipse that is no circle outgrow 32 bits.
constexpr int32_t kMaxIntegerSize = 800;

// The larger component of a straight edge's slope.
constexpr double kSlopeScale = 32768;

// The column of an edge that cuts nothing.
constexpr int64_t kFarAway = int64_t{1} << 32;

enum class Half { Top, Bottom };
enum class End { Left, Right };

struct Veki_cut_edge {
  int64_t x = 0;
  int32_t wholeStep = 0, unitStep = 0;
  int32_t err = 0, errReset = 0;
  int32_t errStep = -1;  // as it stands, the edge never moves

  void step() {
    x -= wholeStep;
    err -= errStep;
    if (err <= 0) {
      x -= unitStep;
      err += errReset;
    }
  }
};

// In the top half edge 1 limits a row's right end and edge 2 its left; in the bottom half the
// reverse. Rows count away from the centre row.
struct Veki_arc_cut {
  Veki_cut_edge edge1, edge2;
  int32_t topFirst = 0, topLast = 0, bottomFirst = 0, bottomLast = 0;
  bool edge1Top = false, edge2Top = false;
  bool splitTop = false, splitBottom = false;  // the middle of the half is left out
};

struct Slope {
  int32_t dx = 0, dy = 0;
};

// The boundary is (2x - w)^2 h^2 + (2y - h)^2 w^2 = w^2 h^2 in box coordinates. A circle's common
// factor is divided out.
template <class Number>
RowStepper<Number> initEllipseRows(const Veki_arc& arc) {
  RowStepper<Number> rows;
  rows.row = arc.height >> 1;
  rows.oddHeight = arc.height & 1;
  rows.evenWidth = 1 - (arc.width & 1);
  rows.originX = arc.x + (arc.width >> 1) + (arc.width & 1);
  rows.originY = arc.y + rows.row;

  const bool isCircle = arc.width == arc.height;
  const Number w = isCircle ? 1 : arc.width, h = isCircle ? 1 : arc.height;
  rows.rowStepDelta = 8 * w * w;
  rows.colStepDelta = 8 * h * h;
  rows.rowStep = rows.row * rows.rowStepDelta - (rows.oddHeight ? 0 : rows.rowStepDelta / 2);
  if (rows.evenWidth) {
    ++rows.row;
    rows.rowStep += rows.rowStepDelta;
    rows.colStep = -rows.colStepDelta / 2;
    rows.err = rows.colStep - rows.rowStep;
  } else {
    rows.err = -rows.colStepDelta / 8;
  }
  return rows;
}

Veki_row_stepper initEllipseRowsI(const Veki_arc& arc) { return initEllipseRows<int32_t>(arc); }
Veki_row_stepper_d initEllipseRowsD(const Veki_arc& arc) { return initEllipseRows<double>(arc); }

// Relative to the centre, y up.
PlanePoint endPoint(const Veki_arc& arc, int32_t angle) {
  const PlanePoint half = halfSizeOf(arc);
  return {cosDegrees(toDegrees(angle)) * half.x, sinDegrees(toDegrees(angle)) * half.y};
}

Slope slopeOf(PlanePoint direction) {
  const double scale = std::max(std::abs(direction.x), std::abs(direction.y));
  const auto scaled = [scale](double d) {
    const int32_t size = vek::saturate(std::floor(std::abs(d) * kSlopeScale / scale + 0.5));
    return d < 0 ? -size : size;
  };
  return {scaled(direction.x), scaled(direction.y)};
}

// Only a radius that is horizontal gets dy = 0, for such an edge cuts nothing.
Slope angleToEdgeSlope(const Veki_arc& arc, int32_t angle) {
  Slope slope = slopeOf(endPoint(arc, angle));
  if (slope.dy == 0 && angle % kHalfTurn != 0) slope.dy = angle < kHalfTurn ? 1 : -1;
  return slope;
}

// The line x dy = k + row dx, with dy > 0, one row before the first that the walk visits.
Veki_cut_edge placeCutEdge(const Veki_arc& arc, Slope slope, int64_t k, Half half, End end) {
  const bool top = half == Half::Top;
  int32_t row = (arc.height >> 1) + 1 - (arc.width & 1);
  if (!top) row = -row - (arc.height & 1);

  const int64_t t = k + int64_t{row} * slope.dx;
  const int64_t x = lastColumnBefore(t, slope.dy);
  auto err = static_cast<int32_t>(t - x * slope.dy);
  if (top ? slope.dx < 0 : slope.dx > 0) err = slope.dy - err + 1;

  const int32_t sense = top ? 1 : -1;
  return {.x = x + (end == End::Left) + arc.x + (arc.width >> 1),
          .wholeStep = sense * (slope.dx / slope.dy),
          .unitStep = slope.dx > 0 ? sense : -sense,
          .err = err,
          .errReset = slope.dy,
          .errStep = std::abs(slope.dx) % slope.dy};
}

Veki_cut_edge initRadialEdge(const Veki_arc& arc, int32_t angle, Half half, End end) {
  const bool oddWidth = arc.width & 1, oddHeight = arc.height & 1;
  auto [dx, dy] = angleToEdgeSlope(arc, angle);
  if (dy == 0) return {.x = end == End::Left ? -kFarAway : kFarAway};
  if (dx == 0) return {.x = arc.x + (arc.width >> 1) + oddWidth - (end == End::Right)};
  if (dy < 0) {
    dx = -dx;
    dy = -dy;
  }
  return placeCutEdge(arc, {2 * dx, 2 * dy}, (oddHeight ? dx : 0) + (oddWidth ? dy : 0), half, end);
}

// Makes both edges from a function of the half that an edge lies in and the end that it limits.
template <class MakeEdge>
void setEdges(Veki_arc_cut& cut, MakeEdge first, MakeEdge second) {
  cut.edge1 = cut.edge1Top ? first(Half::Top, End::Right) : first(Half::Bottom, End::Left);
  cut.edge2 = cut.edge2Top ? second(Half::Top, End::Left) : second(Half::Bottom, End::Right);
}

void initPieCut(const Veki_arc& arc, int32_t a1, int32_t a2, Veki_arc_cut& cut) {
  const int32_t pastCentre = cut.bottomFirst, never = arc.height;
  cut.edge1Top = a1 < kHalfTurn;
  cut.edge2Top = a2 <= kHalfTurn;
  if (a2 == 0 || a1 == kHalfTurn) {
    cut.topFirst = (a2 != 0 ? cut.edge2Top : cut.edge1Top) ? pastCentre : never;
    cut.bottomFirst = 0;
  } else if (a1 == 0 || a2 == kHalfTurn) {
    cut.topFirst = pastCentre;
    cut.bottomFirst = (a1 != 0 ? cut.edge1Top : cut.edge2Top) ? never : 0;
  } else if (cut.edge1Top == cut.edge2Top) {
    if (a2 < a1) {
      (cut.edge1Top ? cut.splitTop : cut.splitBottom) = true;
    } else {
      cut.topFirst = cut.edge1Top ? pastCentre : never;
      cut.bottomFirst = cut.edge1Top ? never : 0;
    }
  }
  const auto radius = [&arc](int32_t angle) {
    return [&arc, angle](Half half, End end) { return initRadialEdge(arc, angle, half, end); };
  };
  setEdges(cut, radius(a1), radius(a2));
}

// A horizontal chord at height y only limits the rows.
void initLevelChordCut(const Veki_arc& arc, double y, bool keepsAbove, Veki_arc_cut& cut) {
  const int32_t never = arc.height;
  const int32_t row = vek::saturate(std::floor(y)) + keepsAbove;
  const int32_t bottomRow = -row - (arc.height & 1);
  if (keepsAbove && row >= 0) {
    cut.topFirst = row;
    cut.bottomFirst = never;
  } else if (keepsAbove) {
    cut.bottomLast = bottomRow;
  } else if (row >= 0) {
    cut.topLast = row;
  } else {
    cut.topFirst = never;
    cut.bottomFirst = bottomRow;
  }
  cut.edge1 = cut.edge2 = {.x = kFarAway};
  cut.edge1Top = true;
}

void initChordCut(const Veki_arc& arc, int32_t a1, int32_t a2, Veki_arc_cut& cut) {
  const PlanePoint start = endPoint(arc, a1), end = endPoint(arc, a2), along = end - start;
  const PlanePoint toPixels{0.5 * (arc.width & 1), -0.5 * (arc.height & 1)};
  // A chord and its complement must find the same line, whichever end they begin at.
  const PlanePoint middle = ((start + toPixels) + (end + toPixels)) * 0.5;
  const bool falls = along.y < 0;
  const Slope slope = slopeOf(falls ? -along : along);
  if (slope.dy == 0) return initLevelChordCut(arc, middle.y, along.x < 0, cut);

  cut.edge1Top = falls;
  cut.edge2Top = !falls;
  if (slope.dx == 0) {
    cut.edge1 = cut.edge2 = {.x = ceilToPixel(middle.x) - falls + arc.x + (arc.width >> 1)};
    return;
  }
  const auto k = vek::saturate<int64_t>(std::ceil(middle.x * slope.dy - middle.y * slope.dx));
  const auto chord = [&](Half half, End limit) { return placeCutEdge(arc, slope, k, half, limit); };
  setEdges(cut, chord, chord);
}

Veki_arc_cut initArcCut(const Veki_arc& arc, Vek_arc_fill_style fillStyle) {
  const int32_t a1 = counterClockwiseStart(arc), a2 = normalizeAngle(a1 + std::abs(arc.angle2));
  Veki_arc_cut cut;
  cut.topLast = arc.height >> 1;
  cut.bottomFirst = 1 - (arc.height & 1);
  cut.bottomLast = cut.topLast - 1;
  (fillStyle == Vek_arc_fill_style::Pie ? initPieCut : initChordCut)(arc, a1, a2, cut);
  return cut;
}

// A span on its way out, kept to the clip rectangle where the ellipse's box crosses it.
template <bool kClipped>
void put(SpanBatch& batch, const Vek_bounds_i2d& clip, int32_t x, int32_t y, int32_t length) {
  if constexpr (kClipped) {
    batch.putClipped(x, y, length, clip);
  } else {
    batch.put(x, y, length);
  }
}

template <bool kClipped, class Stepper>
void spanFullEllipse(Stepper rows, SpanBatch& batch, const Vek_bounds_i2d& clip) {
  while (rows.row > 0) {
    const int32_t width = rows.step();
    batch.reserve(2);
    put<kClipped>(batch, clip, rows.left(), rows.upperY(), width);
    // The lone pixel at the very bottom lies on the boundary.
    if (rows.lowerY() != rows.upperY() && (width > 1 || !rows.endsOnBoundary())) {
      put<kClipped>(batch, clip, rows.left(), rows.lowerY(), width);
    }
  }
}

// One row of a slice, which the edges cut to [from, to]; when split, to everything but (to, from).
template <bool kClipped>
void spanCutRow(int32_t y, int32_t left, int32_t width, int64_t from, int64_t to, bool split,
                SpanBatch& batch, const Vek_bounds_i2d& clip) {
  const auto run = [&](int64_t first, int64_t last) {
    first = std::max<int64_t>(first, left);
    last = std::min<int64_t>(last, left + width - 1);
    if (last < first) return;
    put<kClipped>(batch, clip, static_cast<int32_t>(first), y,
                  static_cast<int32_t>(last - first + 1));
  };
  batch.reserve(2);
  if (split) run(-kFarAway, to);
  run(from, split ? kFarAway : to);
}

template <bool kClipped, class Stepper>
void spanArcCut(Stepper rows, Veki_arc_cut cut, SpanBatch& batch, const Vek_bounds_i2d& clip) {
  while (rows.row > 0) {
    const int32_t width = rows.step();
    cut.edge1.step();
    cut.edge2.step();
    if (cut.topFirst <= rows.row && rows.row <= cut.topLast) {
      spanCutRow<kClipped>(rows.upperY(), rows.left(), width,
                           cut.edge2Top ? cut.edge2.x : -kFarAway,
                           cut.edge1Top ? cut.edge1.x : kFarAway, cut.splitTop, batch, clip);
    }
    if (cut.bottomFirst <= rows.row && rows.row <= cut.bottomLast) {
      spanCutRow<kClipped>(rows.lowerY(), rows.left(), width,
                           cut.edge1Top ? -kFarAway : cut.edge1.x,
                           cut.edge2Top ? kFarAway : cut.edge2.x, cut.splitBottom, batch, clip);
    }
  }
}

bool fitsIntegers(const Veki_arc& arc) {
  return arc.width == arc.height || std::max(arc.width, arc.height) <= kMaxIntegerSize;
}

// Each road out of line, as the loops are tight.
template <bool kClipped>
[[gnu::noinline]] void spanFullEllipseI(const Veki_arc& arc, Vek_arc_fill_style, SpanBatch& batch,
                                        const Vek_bounds_i2d& clip) {
  spanFullEllipse<kClipped>(initEllipseRowsI(arc), batch, clip);
}

template <bool kClipped>
[[gnu::noinline]] void spanFullEllipseD(const Veki_arc& arc, Vek_arc_fill_style, SpanBatch& batch,
                                        const Vek_bounds_i2d& clip) {
  spanFullEllipse<kClipped>(initEllipseRowsD(arc), batch, clip);
}

template <bool kClipped>
[[gnu::noinline]] void spanArcCutI(const Veki_arc& arc, Vek_arc_fill_style fillStyle,
                                   SpanBatch& batch, const Vek_bounds_i2d& clip) {
  spanArcCut<kClipped>(initEllipseRowsI(arc), initArcCut(arc, fillStyle), batch, clip);
}

template <bool kClipped>
[[gnu::noinline]] void spanArcCutD(const Veki_arc& arc, Vek_arc_fill_style fillStyle,
                                   SpanBatch& batch, const Vek_bounds_i2d& clip) {
  spanArcCut<kClipped>(initEllipseRowsD(arc), initArcCut(arc, fillStyle), batch, clip);
}

using SpanRoad = void (*)(const Veki_arc&, Vek_arc_fill_style, SpanBatch&, const Vek_bounds_i2d&);

template <bool kClipped>
SpanRoad roadOf(const Veki_arc& arc) {
  if (isWholeEllipse(arc)) {
    return fitsIntegers(arc) ? spanFullEllipseI<kClipped> : spanFullEllipseD<kClipped>;
  }
  return fitsIntegers(arc) ? spanArcCutI<kClipped> : spanArcCutD<kClipped>;
}

// Whether every pixel of the box, its right and bottom edges included, lies in `clip`.
bool boxLiesWithin(const Veki_arc& arc, const Vek_bounds_i2d& clip) {
  return arc.x >= clip.xmin && arc.y >= clip.ymin && int64_t{arc.x} + arc.width <= clip.xmax &&
         int64_t{arc.y} + arc.height <= clip.ymax;
}

bool hasArea(const Veki_arc& arc) {
  return arc.angle2 != 0 && !isFlat(arc) && !(arc.width == 1 && (arc.height & 1));
}

}  // namespace

void polyFillArc(int numArcs, Veki_arc* arcs, Vek_arc_fill_style fillStyle,
                 Veki_span_list_2d* spanList, VekDpCtx2d* dpCtx, const Vek_color* colour,
                 int tableSelector, VekViewGrp2dItf* viewGroup) {
  const VekOpTable2d& table = dpCtx->table(tableSelector);
  const Vek_bounds_i2d clip =
      viewGroup ? pixelBounds(viewGroup->getDcClipBounds(), kMaxArcSize) : Vek_bounds_i2d{};
  for (int i = 0; i < numArcs; ++i) {
    const Veki_arc& arc = arcs[i];
    if (!hasArea(arc) || !isScannable(arc)) continue;

    const Bracket bracket(table, li3KindSpans2d);
    SpanBatch batch(*spanList, table, colour);
    if (!viewGroup || boxLiesWithin(arc, clip)) [[likely]] {
      roadOf<false>(arc)(arc, fillStyle, batch, clip);
    } else {
      roadOf<true>(arc)(arc, fillStyle, batch, clip);
    }
  }
}
