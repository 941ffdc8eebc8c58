// An arc is folded into the first quadrant. A run of folded angles that the same quadrants cover is
// a sweep: it is scanned once, and each row is mirrored into all of them.
//
// A pixel is drawn when its centre lies in the band, or on its left or top boundary.
#include "raster2d/WideArc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "common/Scopes.h"
#include "raster2d/DegreeTrig.h"
#include "raster2d/WideArcEdges.h"

namespace swp {
namespace {

// Counter-clockwise from the positive x axis.
enum QuadrantBit : uint32_t { kUpperRight = 1, kUpperLeft = 2, kLowerLeft = 4, kLowerRight = 8 };

// Folded angles from a0 to a1, and the quadrants that they stand for.
struct Sweep {
  int32_t a0 = 0, a1 = 0;
  uint32_t mask = 0;
};

// Quadrants count on past 3 when an arc passes a full turn. In the odd ones folding reverses the
// direction, so their angles are measured from the far axis.
int32_t foldAngle(int32_t angle, int32_t quadrant) {
  const int32_t within = std::clamp(angle - quadrant * kQuarterTurn, 0, kQuarterTurn);
  return quadrant % 2 == 0 ? within : kQuarterTurn - within;
}

// The parts of an arc in each quadrant that it visits, from which its sweeps are taken in order.
class Bands {
 public:
  Bands(int32_t a0, int32_t a1, int32_t firstQuadrant, int32_t lastQuadrant) {
    for (int32_t quadrant = firstQuadrant; quadrant <= lastQuadrant; ++quadrant) {
      const int32_t from = foldAngle(a0, quadrant), to = foldAngle(a1, quadrant);
      bands_[count_++] = {std::min(from, to), std::max(from, to), 1u << quadrant % 4};
    }
  }

  // Without quadrants when the bands are used up.
  Sweep takeSweep() {
    const std::span bands(bands_.data(), count_);
    Sweep sweep{std::ranges::min(bands, {}, &Sweep::a0).a0, kQuarterTurn};
    if (sweep.a0 == kQuarterTurn) return sweep;
    for (const Sweep& band : bands) {
      if (band.a0 == sweep.a0) sweep.mask |= band.mask;
      sweep.a1 = std::min(sweep.a1, band.a0 == sweep.a0 ? band.a1 : band.a0);
    }
    for (Sweep& band : bands) {
      if (band.a0 == sweep.a0) band.a0 = band.a1 == sweep.a1 ? kQuarterTurn : sweep.a1;
    }
    return sweep;
  }

 private:
  std::array<Sweep, 5> bands_;  // an arc may return to the quadrant in which it began
  size_t count_ = 0;
};

class SweepScanner {
 public:
  SweepScanner(const Veki_arc& arc, WideArcEdges& edges, const ArcPen& pen)
      : edges_(edges),
        pen_(pen),
        batch_(pen.batch(SpanBatch::Brackets::EachBatch)),
        origin_{arc.x, arc.y},
        centre_(halfSizeOf(arc)) {}

  void scanArcQuadrant(const Sweep& sweep) {
    edges_.computeArcBounds(toDegrees(sweep.a0), toDegrees(sweep.a1));
    const Veki_arc_bounds& bounds = edges_.bounds();
    const double lowest = std::min(bounds.inner.min, bounds.outer.min);
    const double highest = std::max(bounds.inner.max, bounds.outer.max);

    // Rows lie at half heights when the ellipse's own height is odd.
    const double fraction = centre_.y - std::floor(centre_.y);
    const double first = std::ceil(lowest - fraction) + fraction;
    const double last = std::floor(highest - fraction) + fraction;
    // Only the rows whose upper or lower image the clip rectangle may show are visited, in order,
    // so that a large ellipse costs what is in sight.
    std::array<std::pair<double, double>, 2> shown = {rowsShown(-1), rowsShown(1)};
    if (shown[1].first < shown[0].first) std::swap(shown[0], shown[1]);
    if (shown[1].first <= shown[0].second + 1) {
      shown[0].second = std::max(shown[0].second, shown[1].second);
      shown[1] = {1, 0};
    }
    for (const auto& [from, to] : shown) {
      const double end = std::min(last, to);
      for (double y = from > first ? first + std::ceil(from - first) : first; y <= end; y += 1.0) {
        // Mirrored upward, the lowest bound is a bottom boundary.
        if (selectRow(y, y == lowest ? sweep.mask & (kLowerLeft | kLowerRight) : sweep.mask)) {
          arcRowSpans(y);
        }
      }
    }
    if (sweep.a1 == kQuarterTurn && (sweep.mask & kUpperRight)) addTopPixel();
  }

 private:
  // The heights y whose row centre_.y + side * y, the lower image for side 1 and the upper for
  // -1, may lie in the clip rectangle, a row more on either end.
  std::pair<double, double> rowsShown(double side) const {
    const double top = pen_.clip.ymin - origin_.y - centre_.y - 1;
    const double bottom = pen_.clip.ymax - origin_.y - centre_.y + 1;
    return side > 0 ? std::pair{top, bottom} : std::pair{-bottom, -top};
  }

  // Says whether any of the row's mirror images is visible.
  bool selectRow(double y, uint32_t mask) {
    upperRow_ = ceilToPixel(centre_.y - y) + origin_.y;
    lowerRow_ = ceilToPixel(centre_.y + y) + origin_.y;
    if (!pen_.shows(upperRow_)) mask &= ~(kUpperRight | kUpperLeft);
    if (!pen_.shows(lowerRow_)) mask &= ~(kLowerLeft | kLowerRight);
    quadrantMask_ = mask;
    return mask != 0;
  }

  void arcRowSpans(double y) {
    const auto inner = edges_.innerSide(y), outer = edges_.outerSide(y);
    if (inner.first <= outer.first && outer.first < inner.second && inner.second <= outer.second) {
      emitQuadrantSpans(inner.first, outer.first);
      emitQuadrantSpans(inner.second, outer.second);
    } else {
      emitQuadrantSpans(inner.first, outer.second);
    }
  }

  // The very top of the band has no width, but is a top boundary when it meets a pixel's centre.
  void addTopPixel() {
    const double halfLine = edges_.def().lineWidth * 0.5;
    if (centre_.x != std::floor(centre_.x) || halfLine != std::floor(halfLine)) return;
    if (selectRow(centre_.y + halfLine, kUpperRight)) emitQuadrantSpans(0.0, 1.0);
  }

  void emitQuadrantSpans(double left, double right) {
    const auto column = [&](double x) { return ceilToPixel(x + centre_.x) + origin_.x; };
    const int32_t east = column(left), eastLength = column(right) - east;
    const int32_t west = column(-right), westLength = column(-left) - west;
    if (quadrantMask_ & kUpperRight) batch_.addClipped(east, upperRow_, eastLength, pen_.clip);
    if (quadrantMask_ & kUpperLeft) batch_.addClipped(west, upperRow_, westLength, pen_.clip);
    if (quadrantMask_ & kLowerLeft) batch_.addClipped(west, lowerRow_, westLength, pen_.clip);
    if (quadrantMask_ & kLowerRight) batch_.addClipped(east, lowerRow_, eastLength, pen_.clip);
  }

  WideArcEdges& edges_;
  const ArcPen& pen_;
  SpanBatch batch_;
  Vek_pt_i2d origin_;
  PlanePoint centre_;
  uint32_t quadrantMask_ = 0;
  int32_t upperRow_ = 0, lowerRow_ = 0;
};

// From the first quadrant, y up, to a quadrant of the device, y down.
PlanePoint mirrorFacePoint(int32_t quadrant, PlanePoint p) {
  return {(quadrant + 1) % 4 < 2 ? p.x : -p.x, quadrant % 4 < 2 ? -p.y : p.y};
}

// The face at which a counter-clockwise arc begins.
Veki_arc_face startFaceAt(const WideArcEdges& edges, int32_t angle, int32_t quadrant) {
  const auto [inner, foot, outer] = edges.normalAt(toDegrees(foldAngle(angle, quadrant)));
  return {mirrorFacePoint(quadrant, inner), mirrorFacePoint(quadrant, foot),
          mirrorFacePoint(quadrant, outer)};
}

// Counter-clockwise from a0, which is below a full turn, to a1, at most a full turn further.
ArcFaces drawWideArc(const Veki_arc& arc, int32_t a0, int32_t a1, const ArcPen& pen) {
  const int32_t firstQuadrant = a0 / kQuarterTurn;
  const int32_t lastQuadrant = a0 == a1 ? firstQuadrant : (a1 - 1) / kQuarterTurn;
  WideArcEdges edges(halfSizeOf(arc), pen.width());
  SweepScanner scanner(arc, edges, pen);
  Bands bands(a0, a1, firstQuadrant, lastQuadrant);
  for (Sweep sweep; (sweep = bands.takeSweep()).mask != 0;) scanner.scanArcQuadrant(sweep);

  ArcFaces faces{startFaceAt(edges, a0, firstQuadrant), startFaceAt(edges, a1, lastQuadrant)};
  std::swap(faces[1].cwCorner, faces[1].ccwCorner);
  return faces;
}

// What an arc of an ellipse without width or height covers, relative to the centre with y down.
struct FlatPath {
  PlanePoint start, end, min, max;
};

FlatPath traceFlatArc(const Veki_arc& arc) {
  const PlanePoint half = halfSizeOf(arc);
  const auto pointAt = [half](int64_t angle) {
    return PlanePoint{half.x * cosDegrees(-toDegrees(angle)),
                      half.y * sinDegrees(-toDegrees(angle))};
  };
  FlatPath path{pointAt(arc.angle1), pointAt(endAngleOf(arc)), half, -half};
  const auto visit = [&path](PlanePoint p) {
    path.min = {std::min(path.min.x, p.x), std::min(path.min.y, p.y)};
    path.max = {std::max(path.max.x, p.x), std::max(path.max.y, p.y)};
  };
  visit(path.start);
  visit(path.end);
  const int32_t from = counterClockwiseStart(arc), to = from + std::abs(extentOf(arc));
  for (int32_t axis = from - from % kQuarterTurn + kQuarterTurn; axis < to; axis += kQuarterTurn) {
    visit(pointAt(axis));
  }
  return path;
}

// The band of a flat ellipse is a rectangle.
ArcFaces drawZeroSizeArc(const Veki_arc& arc, const ArcPen& pen) {
  const double l = pen.width() * 0.5;
  auto [start, end, min, max] = traceFlatArc(arc);
  const bool upright = arc.height != 0;
  const PlanePoint across = upright ? PlanePoint{l, 0} : PlanePoint{0, l};
  if (min.y != max.y || !upright) {
    min = min - across;
    max = max + across;
  }
  if (min.x != max.x && min.y != max.y) {
    const PlanePoint from = min + halfSizeOf(arc), to = max + halfSizeOf(arc);
    const int32_t left = ceilToPixel(from.x) + arc.x, right = ceilToPixel(to.x) + arc.x;
    const int32_t lastRow = std::min(ceilToPixel(to.y) + arc.y - 1, pen.clip.ymax);
    const Bracket bracket(pen.table, li3KindSpans2d);
    SpanBatch batch = pen.batch();
    for (int32_t y = std::max(ceilToPixel(from.y) + arc.y, pen.clip.ymin); y <= lastRow; ++y) {
      batch.addClipped(left, y, right - left, pen.clip);
    }
  }

  // The corner on the right-hand side of someone who travels from the start to the end.
  const double travel = (end.x - start.x) + (end.y - start.y) < 0 ? -1 : 1;
  const PlanePoint toRight = upright ? PlanePoint{-l * travel, 0} : PlanePoint{0, l * travel};
  return {{{start - toRight, start, start + toRight}, {end + toRight, end, end - toRight}}};
}

}  // namespace

ArcFaces drawArcSegment(const Veki_arc& arc, const ArcPen& pen) {
  if (isFlat(arc)) return drawZeroSizeArc(arc, pen);
  const int32_t start = isWholeEllipse(arc) ? 0 : counterClockwiseStart(arc);
  ArcFaces faces = drawWideArc(arc, start, start + std::abs(extentOf(arc)), pen);
  if (arc.angle2 < 0) std::swap(faces[0], faces[1]);
  return faces;
}

}  // namespace swp
