// A ring is symmetric about its horizontal axis and the same wherever it is drawn, so it is kept as
// a span set: the one or two runs of each row of its upper half, relative to the centre column.
// The span sets that were used last are cached for the life of the process.
#include "raster2d/WideEllipse.h"

#include <array>
#include <cmath>
#include <vector>

#include "common/Failure.h"
#include "common/Scopes.h"
#include "raster2d/RowStepper.h"

namespace swp {
namespace {

struct Veki_arc_span_row {
  int32_t leftX = 0, leftWidth = 0;
  int32_t rightX = 0, rightWidth = 0;  // 0 in a row with one run
};

// The rows run from the top of the ring to its middle, in the order of the fields.
struct Veki_arc_span_set {
  std::vector<Veki_arc_span_row> spans;
  bool topPixel = false;  // the very top meets a pixel's centre; the very bottom gets none
  int32_t singleRows = 0;
  int32_t doubleRows = 0;
  bool bottomRow = false;  // the middle row, which is its own mirror image
  int32_t halfRows = 0;
  bool hole = false;  // the very bottom of the hole meets a pixel's centre, which is drawn
};

struct RingSize {
  int32_t lineWidth = 0, width = 0, height = 0;
  bool operator==(const RingSize&) const = default;
};

// ---- Circles

// One edge of a circular ring. Where its centre lies depends on the circle, not on the edge.
Veki_row_stepper circleEdgeRows(int32_t diameter, int32_t oddCircle) {
  const bool oddEdge = diameter & 1;
  Veki_row_stepper rows;
  rows.row = diameter >> 1;
  rows.evenWidth = 1 - oddCircle;
  rows.rowStep = 8 * rows.row;
  rows.rowStepDelta = rows.colStepDelta = 8;
  if (oddCircle) {
    rows.err = oddEdge ? -1 : -4 * rows.row - 2;
  } else {
    ++rows.row;
    rows.rowStep += 4;
    rows.colStep = -4;
    rows.err = oddEdge ? -4 * rows.row - 3 : -8 * rows.row;
  }
  return rows;
}

void computeCircleSpanSet(RingSize size, Veki_arc_span_set& set) {
  const int32_t odd = size.height & 1;
  const bool hasHole = size.width > size.lineWidth;
  Veki_row_stepper outer = circleEdgeRows(size.width + size.lineWidth, odd);
  Veki_row_stepper inner = circleEdgeRows(size.width - size.lineWidth, odd);
  const int32_t rowsAboveHole = hasHole ? size.lineWidth : outer.row;
  set.hole = hasHole && set.topPixel;
  set.singleRows = rowsAboveHole - set.topPixel;
  set.doubleRows = outer.row - rowsAboveHole;

  for (int32_t index = 0; outer.row > 0; ++index) {
    const int32_t width = outer.step(), left = odd - outer.col;
    if (index < rowsAboveHole) {
      set.spans.push_back({left, width});
    } else {
      const int32_t gap = inner.step(), gapLeft = odd - inner.col, right = gapLeft + gap;
      set.spans.push_back({left, gapLeft - left, right, left + width - right});
    }
  }
  if (set.bottomRow) --(set.doubleRows > 0 ? set.doubleRows : set.singleRows);
}

// ---- Ellipses

// The edges of the ring round an ellipse with half sizes w and h, at distance r from it.
//
// The heights y of the foot points of scanline K are the roots of a quartic. A root Z of its
// resolvent cubic splits it into the quadratics y^2 - (K -+ A) y + (Z +- T).
class EllipseRing {
 public:
  struct Crossing {
    double inx = 0;  // not above 0 where the row has no hole
    double outx = 0;
  };

  explicit EllipseRing(RingSize size)
      : w(size.width * 0.5), h(size.height * 0.5), r(size.lineWidth * 0.5) {
    const double Hs = h * h, WH = w * w - Hs, wr = w * r;
    Vk = wr * Hs / (WH + WH);
    Nk = (Hs * Hs - wr * wr) / WH;
    Fk = Hs * Hs / WH;
  }

  // `outx` stands in when rounding loses the outer root.
  Crossing crossingAt(double K, double outx) const {
    const auto [Z, innerRoot] = resolvent(K);
    const double A = clampedSqrt((Z + Z) - Nk), T = (Fk - Z) * K / A;
    Crossing row{0, outx};
    const auto take = [&](double y, bool isInner) {
      if (y > h - kArcEpsilon) y = h;
      const double x = w * clampedSqrt(1 - (y / h) * (y / h));
      const double reach = clampedSqrt(r * r - (K - y) * (K - y));
      (isInner ? row.inx : row.outx) = isInner ? x - reach : x + reach;
    };

    bool solved = false;
    if (const double b = K - A, d = b * b - 4.0 * (Z + T); d >= 0) {
      const double y = (b + std::sqrt(d)) / 2.0;
      solved = y >= 0 && y < h + kArcEpsilon;
      if (solved) take(y, innerRoot == Root::OfFirst);
    }
    if (const double b = K + A, d = b * b - 4.0 * (Z - T); d >= 0 || (d < 0 && !solved)) {
      const double greater = (b + clampedSqrt(d)) / 2.0, lesser = (b - clampedSqrt(d)) / 2.0;
      if (greater < h + kArcEpsilon) take(greater, true);
      if (lesser >= 0) take(lesser, innerRoot == Root::LesserOfSecond);
    }
    return row;
  }

  Crossing crossingOnAxis() const {
    const double Hs = h * h;
    if (r >= h) return {0, w + r};
    const bool folded = Nk < 0 && -Nk < Hs;
    return {folded ? w * clampedSqrt(1 + Nk / Hs) - clampedSqrt(r * r + Nk) : w - r, w + r};
  }

 private:
  // Which root, besides the second quadratic's greater one, lies on the inner edge.
  enum class Root { None, LesserOfSecond, OfFirst };

  std::pair<double, Root> resolvent(double K) const {
    const double N = (K * K + Nk) / 6.0, Nc = N * N * N, Vr = Vk * K, t = Nc + Vr * Vr;
    if (Nc + t >= 0) {
      const double d = Vr * std::sqrt(Nc + t);
      return {N + std::cbrt(t + d) + std::cbrt(t - d), Root::None};
    }
    const double sign = (N < 0) == (t < 0) ? -1 : 1;
    const double angle = std::acos(std::clamp(-t / (sign * Nc), -1.0, 1.0));
    const double Z = N - 2.0 * (sign * N) * std::cos(angle / 3.0);
    return {Z, (Z < 0) == (Vr < 0) ? Root::OfFirst : Root::LesserOfSecond};
  }

  double w, h, r;
  double Vk = 0, Nk = 0, Fk = 0;
};

Veki_arc_span_row rowOf(EllipseRing::Crossing row, double centre) {
  const int32_t left = ceilToPixel(centre - row.outx), end = ceilToPixel(centre + row.outx);
  if (row.inx <= 0) return {left, end - left};
  const int32_t right = ceilToPixel(centre + row.inx);
  return {left, ceilToPixel(centre - row.inx) - left, right, end - right};
}

void computeEllipseSpanSet(RingSize size, Veki_arc_span_set& set) {
  const EllipseRing ring(size);
  const double centre = 0.5 * (size.width & 1);
  set.singleRows = set.doubleRows = 0;
  if (set.topPixel) set.spans.push_back({0, 1});

  EllipseRing::Crossing row;
  for (double K = size.height * 0.5 + ((size.lineWidth - 1) >> 1); K > 0; K -= 1) {
    row = ring.crossingAt(K, row.outx);
    ++(row.inx <= 0 && set.doubleRows == 0 ? set.singleRows : set.doubleRows);
    set.spans.push_back(rowOf(row, centre));
  }
  if (set.bottomRow) set.spans.push_back(rowOf(ring.crossingOnAxis(), centre));

  // The last single row touches the top of the hole.
  set.hole = set.topPixel && set.singleRows > 0 && size.lineWidth < size.height &&
             int64_t{size.height} * size.lineWidth <= int64_t{size.width} * size.width;
  if (set.hole) {
    Veki_arc_span_row& touching = set.spans[static_cast<size_t>(set.singleRows--)];
    touching = {touching.leftX, -touching.leftX, 1, -touching.leftX};
    ++set.doubleRows;
  }
}

// ---- The cache

// Only making room can fail.
void computeSpanSet(RingSize size, Veki_arc_span_set& set) {
  const int32_t halfRows = (size.height >> 1) + ((size.lineWidth - 1) >> 1);
  if (set.halfRows != halfRows) set = {};
  set.spans.clear();
  set.spans.reserve(static_cast<size_t>(halfRows) + 2);
  set.halfRows = halfRows;
  set.topPixel = size.lineWidth % 2 == 0 && size.width % 2 == 0;
  set.bottomRow = size.height % 2 == 0;
  (size.width == size.height ? computeCircleSpanSet : computeEllipseSpanSet)(size, set);
}

struct Veki_arc_cache_entry {
  uint32_t stamp = 0;  // 0: never used
  RingSize size;
  Veki_arc_span_set spanSet;
};

// A taller ellipse is not cached, so that it cannot pin a large block.
constexpr int32_t kMaxCachedHeight = 1500;

std::array<Veki_arc_cache_entry, 25> cache;
uint32_t useCounter = 0;
Veki_arc_cache_entry* lastHit = cache.data();

Veki_arc_cache_entry& findOrFillEntry(RingSize size) {
  if (lastHit->size == size) return *lastHit;
  const auto hit = std::ranges::find(cache, size, &Veki_arc_cache_entry::size);
  if (hit != cache.end()) return *hit;

  Veki_arc_cache_entry& oldest = *std::ranges::min_element(cache, {}, &Veki_arc_cache_entry::stamp);
  oldest.stamp = 0;
  oldest.size = {};
  computeSpanSet(size, oldest.spanSet);
  oldest.size = size;
  return oldest;
}

const Veki_arc_span_set& lookupWideEllipseSpans(RingSize size, Veki_arc_span_set& uncached) {
  if (size.height > kMaxCachedHeight) {
    computeSpanSet(size, uncached);
    return uncached;
  }
  lastHit = &findOrFillEntry(size);
  lastHit->stamp = ++useCounter;
  return lastHit->spanSet;
}

void drawSpanSet(const Veki_arc_span_set& set, const Veki_arc& arc, const ArcPen& pen) {
  const Bracket bracket(pen.table, li3KindSpans2d);
  SpanBatch batch = pen.batch();
  const int32_t centreX = arc.x + (arc.width >> 1), centreY = arc.y + (arc.height >> 1);
  const auto put = [&](const Veki_arc_span_row& row, int32_t y) {
    batch.putClipped(centreX + row.leftX, y, row.leftWidth, pen.clip);
    batch.putClipped(centreX + row.rightX, y, row.rightWidth, pen.clip);
  };
  auto row = set.spans.begin();
  int32_t upper = centreY - set.halfRows, lower = centreY + (arc.height & 1) + set.halfRows;
  const auto putMirrored = [&](int32_t numRows, uint32_t spansPerRow) {
    for (int32_t i = 0; i < numRows; ++i, ++row) {
      batch.reserve(spansPerRow);
      put(*row, upper++);
      put(*row, lower--);
    }
  };

  constexpr Veki_arc_span_row kCentrePixel{0, 1};
  if (set.topPixel) put(kCentrePixel, upper - 1);
  row += set.topPixel;
  putMirrored(set.singleRows, 2);
  if (set.hole) put(kCentrePixel, lower);
  putMirrored(set.doubleRows, 4);
  if (set.bottomRow) {
    batch.reserve(2);
    put(*row, upper);
  }
}

}  // namespace

void fillWideEllipse(const Veki_arc& arc, const ArcPen& pen) {
  whileMemoryLasts([&] {
    Veki_arc_span_set uncached;
    drawSpanSet(lookupWideEllipseSpans({pen.width(), arc.width, arc.height}, uncached), arc, pen);
  });
}

}  // namespace swp
