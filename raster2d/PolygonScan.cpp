// Scan conversion of a general polygon: any number of contours, which may cross.
//
// Edges wait in a table by their top row and are stepped in an active list sorted by x. Row y is
// covered from ceil(left crossing) up to, not including, ceil(right crossing), and an edge's lowest
// row is left out, so polygons that share an edge neither overlap nor leave a gap.
#include <algorithm>
#include <array>
#include <cassert>
#include <forward_list>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "common/Failure.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/Plane.h"
#include "raster2d/SpanBatch.h"

namespace {

constexpr uint32_t kFewestContourPoints = 3;

// Per row x moves by `step` or, whenever the error term has turned positive, by `stepAlt`.
struct PgonEdge {
  PgonEdge() = default;
  PgonEdge(Vek_pt_i2d upper, Vek_pt_i2d lower, bool runsDown)
      : x(upper.x), lastY(lower.y - 1), downward(runsDown) {
    const int64_t dx = int64_t{lower.x} - upper.x, dy = int64_t{lower.y} - upper.y;
    step = dx / dy;
    stepAlt = dx < 0 ? step - 1 : step + 1;
    incr = 2 * std::abs(dx % dy);
    incrAlt = incr - 2 * dy;
    // Rounding up takes the longer step at the first excess going right, but going left only
    // once a whole pixel has built up.
    err = dx < 0 ? incrAlt + 1 : incr;
  }

  // Without a branch, which no predictor could learn.
  void advance() {
    const int64_t alt = -int64_t{err > 0};
    x += step ^ ((step ^ stepAlt) & alt);
    err += incr ^ ((incr ^ incrAlt) & alt);
  }

  int64_t x = 0, step = 0, stepAlt = 0;
  int64_t err = 0, incr = 0, incrAlt = 0;
  PgonEdge* next = nullptr;  // in its bucket, and later in the active list
  PgonEdge* prev = nullptr;
  PgonEdge* nextWinding = nullptr;
  int32_t lastY = 0;
  bool downward = false;  // the contour runs from its upper end to its lower end
};

// The edges that begin on one row, by increasing x.
struct ScanlineBucket {
  int32_t scanline = 0;
  PgonEdge* edges = nullptr;
  ScanlineBucket* next = nullptr;
};

class EdgeTable {
 public:
  EdgeTable() = default;
  EdgeTable(const EdgeTable&) = delete;
  EdgeTable& operator=(const EdgeTable&) = delete;

  void buildPgonEdgeTable(std::span<const Veki_point_list> contours) {
    size_t numPoints = 0;
    for (const Veki_point_list& contour : contours) {
      if (contour.numPts >= kFewestContourPoints) numPoints += contour.numPts;
    }
    edges_.reserve(numPoints);  // the lists point into it
    for (const Veki_point_list& contour : contours) {
      if (contour.numPts >= kFewestContourPoints) addContour(contour);
    }
  }

  // By increasing row.
  const ScanlineBucket* firstBucket() const { return buckets_; }

 private:
  using Block = std::array<ScanlineBucket, 25>;

  void addContour(const Veki_point_list& contour) {
    const auto points = contour.coords.as<Vek_pt_i2d>();
    Vek_pt_i2d p = points[contour.numPts - 1];
    for (uint32_t i = 0; i < contour.numPts; p = points[i++]) {
      const Vek_pt_i2d q = points[i];
      if (p.y == q.y) continue;
      const bool downward = p.y < q.y;
      const Vek_pt_i2d upper = downward ? p : q, lower = downward ? q : p;
      addPgonEdge(edges_.emplace_back(upper, lower, downward), upper.y);
    }
  }

  void addPgonEdge(PgonEdge& edge, int32_t scanline) {
    PgonEdge** place = &bucketOf(scanline).edges;
    while (*place && (*place)->x < edge.x) place = &(*place)->next;
    edge.next = std::exchange(*place, &edge);
  }

  ScanlineBucket& bucketOf(int32_t scanline) {
    ScanlineBucket** place = &buckets_;
    while (*place && (*place)->scanline < scanline) place = &(*place)->next;
    if (!*place || (*place)->scanline != scanline) {
      if (unused_.empty()) unused_ = moreBlocks_.emplace_front();
      unused_.front() = {scanline, nullptr, *place};
      *place = &unused_.front();
      unused_ = unused_.subspan(1);
    }
    return **place;
  }

  std::vector<PgonEdge> edges_;
  ScanlineBucket* buckets_ = nullptr;
  Block firstBlock_;
  std::forward_list<Block> moreBlocks_;
  std::span<ScanlineBucket> unused_ = firstBlock_;
};

// The edges that cross the current row, by increasing x.
class ActiveEdges {
 public:
  ActiveEdges() { head_.x = std::numeric_limits<int64_t>::min(); }
  ActiveEdges(const ActiveEdges&) = delete;
  ActiveEdges& operator=(const ActiveEdges&) = delete;

  PgonEdge* first() const { return head_.next; }

  void loadPgonActiveEdges(PgonEdge* incoming) {
    for (PgonEdge* before = &head_; incoming;) {
      while (before->next && before->next->x < incoming->x) before = before->next;
      PgonEdge& edge = *std::exchange(incoming, incoming->next);
      insertAfter(*before, edge);
      before = &edge;
    }
  }

  // Takes an edge on from row y, or out of the list if that was its last. Returns the next one.
  PgonEdge* finish(PgonEdge& edge, int32_t y) {
    if (edge.lastY == y) {
      unlink(edge);
    } else {
      edge.advance();
    }
    return edge.next;
  }

  // Edges change places only where they cross, so insertion sort has next to nothing to do.
  void sortPgonActiveEdges() {
    for (PgonEdge* next = first(); next;) {
      PgonEdge& edge = *std::exchange(next, next->next);
      PgonEdge* before = edge.prev;
      if (before->x <= edge.x) continue;
      while (before->x > edge.x) before = before->prev;
      unlink(edge);
      insertAfter(*before, edge);
    }
  }

  // Chains the edges at which the winding number leaves zero and returns to it, in turn. Returns
  // the first of them.
  PgonEdge* linkPgonWindingEdges() {
    if (std::exchange(changed_, false)) {
      PgonEdge* last = &head_;
      int winding = 0;
      for (PgonEdge* edge = first(); edge; edge = edge->next) {
        const bool wasOutside = winding == 0;
        winding += edge->downward ? 1 : -1;
        if (wasOutside || winding == 0) last = last->nextWinding = edge;
      }
      last->nextWinding = nullptr;
    }
    return head_.nextWinding;
  }

 private:
  void insertAfter(PgonEdge& before, PgonEdge& edge) {
    edge.prev = &before;
    edge.next = std::exchange(before.next, &edge);
    if (edge.next) edge.next->prev = &edge;
    changed_ = true;
  }

  void unlink(PgonEdge& edge) {
    edge.prev->next = edge.next;
    if (edge.next) edge.next->prev = edge.prev;
    changed_ = true;
  }

  PgonEdge head_;         // left of every edge
  bool changed_ = false;  // since the winding chain was made
};

void addSpan(swp::SpanBatch& batch, int32_t y, const PgonEdge& left, const PgonEdge& right) {
  const int32_t length = swp::clampToInt32(right.x - left.x);
  if (length != 0) batch.add(static_cast<int32_t>(left.x), y, length);
}

// Closed contours cross every row an even number of times.
void evenOddRow(ActiveEdges& active, int32_t y, swp::SpanBatch& batch) {
  for (PgonEdge* left = active.first(); left;) {
    PgonEdge& right = *left->next;
    addSpan(batch, y, *left, right);
    active.finish(*left, y);
    left = active.finish(right, y);
  }
}

// Closed contours also bring the winding number back to zero on every row, so the edges at which
// it leaves zero and returns to it pair up.
void windingRow(ActiveEdges& active, int32_t y, swp::SpanBatch& batch) {
  for (PgonEdge* left = active.linkPgonWindingEdges(); left;
       left = left->nextWinding->nextWinding) {
    assert(left->nextWinding);
    addSpan(batch, y, *left, *left->nextWinding);
  }
  for (PgonEdge* edge = active.first(); edge;) edge = active.finish(*edge, y);
}

// Rows between contours, which no edge crosses, are leapt over.
template <auto drawRow>
void scan(const EdgeTable& table, swp::SpanBatch& batch) {
  ActiveEdges active;
  for (const ScanlineBucket* bucket = table.firstBucket(); bucket; bucket = bucket->next) {
    active.loadPgonActiveEdges(bucket->edges);
    const int32_t end = bucket->next ? bucket->next->scanline : std::numeric_limits<int32_t>::max();
    for (int32_t y = bucket->scanline; y < end && active.first(); ++y) {
      drawRow(active, y, batch);
      active.sortPgonActiveEdges();
    }
  }
}

}  // namespace

void VekSwpCtx2dDef::renderGeneralPolygon(unsigned long numContours,
                                          const Veki_point_list* contours, const Vek_color* color,
                                          int tableSelector) {
  EdgeTable table;
  if (!swp::whileMemoryLasts([&] { table.buildPgonEdgeTable({contours, numContours}); })) return;

  swp::SpanBatch batch(spanList, dpCtx->table(tableSelector), color);
  if (ctx->surfFrontAttr.fillRule == vek::FillRule::EvenOdd) {
    scan<evenOddRow>(table, batch);
  } else {
    scan<windingRow>(table, batch);
  }
}
