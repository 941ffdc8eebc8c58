// From a convex polygon to two chains of integer edge steppers, and from those to spans.
//
// Rows outside the clip rectangle are leapt over, so a piece costs what is visible of it.
#include "raster2d/ConvexFill.h"

#include <algorithm>

namespace swp {
namespace {

// The sides from the topmost vertex down to the bottommost on one flank. The other flank has at
// least one side too, so one less than the corner count is enough room.
struct EdgeChain {
  std::array<Veki_poly_edge, ConvexPolygon::kMostCorners - 1> edges;
  size_t count = 0;
  int64_t top = 0;

  std::span<Veki_poly_edge> used() { return {edges.data(), count}; }
};

struct QuadEdges {
  EdgeChain left, right;
};

// Follows the outline from vertex `top` to vertex `bottom`, forward or backward.
void followSides(const ConvexPolygon& polygon, int top, int bottom, bool forward, Vek_pt_i2d origin,
                 Side side, EdgeChain& chain) {
  const int last = polygon.count - 1;
  int64_t previousRow = 0;
  for (int i = top; i != bottom;) {
    const int next = forward ? (i == last ? 0 : i + 1) : (i == 0 ? last : i - 1);
    // Slope i leads forward from vertex i, so a backward walk takes the slope stored at the vertex
    // it is going to. makeEdgeStepper turns its sign round.
    const Veki_poly_slope& slope = polygon.slopes[forward ? i : next];
    if (slope.dy != 0) {
      const int64_t row =
          makeEdgeStepper(polygon.vertices[i].y, slope, origin, side, chain.edges[chain.count]);
      if (chain.count == 0) {
        chain.top = row;
      } else {
        // A side ends where the next one begins. Vertices at y 0.2, 0.7 and 3.5 start on rows 1, 1
        // and 4, giving heights 0 and 3.
        chain.edges[chain.count - 1].height = row - previousRow;
      }
      previousRow = row;
      ++chain.count;
    }
    i = next;
  }
  const int64_t bottomRow = ceilToInt(polygon.vertices[bottom].y) + origin.y;
  if (chain.count > 0) chain.edges[chain.count - 1].height = bottomRow - previousRow;
}

QuadEdges makeQuadEdges(const ConvexPolygon& polygon, Vek_pt_i2d origin) {
  int top = 0, bottom = 0;
  for (int i = 1; i < polygon.count; ++i) {
    if (polygon.vertices[i].y < polygon.vertices[top].y) top = i;
    // Ties go to the last vertex here but to the first for the top, so even a flat polygon gets
    // two different ends.
    if (polygon.vertices[i].y >= polygon.vertices[bottom].y) bottom = i;
  }
  const Veki_poly_slope& arriving = polygon.slopes[(top == 0 ? polygon.count : top) - 1];
  const Veki_poly_slope& leaving = polygon.slopes[top];
  const bool clockwise = arriving.dy * leaving.dx <= leaving.dy * arriving.dx;

  QuadEdges chains;
  followSides(polygon, top, bottom, clockwise, origin, Side::Right, chains.right);
  followSides(polygon, top, bottom, !clockwise, origin, Side::Left, chains.left);
  return chains;
}

void emitBetween(const SpanSink& sink, RowRange rows, Veki_poly_edge& left, Veki_poly_edge& right) {
  const RowRange visible = sink.visible(rows);
  // With nothing visible the edges still leap over all the rows, because one of them may go on
  // into the next piece.
  const int64_t hidden = (visible.empty() ? rows.end : visible.first) - rows.first;
  left.skip(hidden);
  right.skip(hidden);
  if (visible.empty()) return;

  // The loop steps copies, which can live in registers.
  Veki_poly_edge l = left, r = right;
  sink.appendRows(visible, [&] {
    const Columns row{l.x, r.x};
    l.step();
    r.step();
    return row;
  });
  left = l;
  right = r;
}

}  // namespace

int64_t makeEdgeStepper(double y0, Veki_poly_slope line, Vek_pt_i2d origin, Side side,
                        Veki_poly_edge& edge) {
  const auto [dx, dy, k] = line.dy < 0 ? -line : line;

  // On row y the line is at t / dy.
  const int64_t y = ceilToInt(y0);
  // For a whole column x, x·dy >= k + y·dx holds just when it holds with k rounded up, so the
  // stepping is exact in integers.
  const int64_t t = ceilToInt(k) + y * dx;
  const int64_t x = lastColumnBefore(t, dy);
  const int64_t e = t - x * dy;

  edge.x = x + (side == Side::Left) + origin.x;
  edge.stepx = dx / dy;
  edge.signdx = dx < 0 ? -1 : 1;
  // Both forms lie in (−dy, 0], so step() can use one carry test for either direction. With dx =
  // 1, dy = 2, k = 0 and y = 3, t is 3, x is 1 and e becomes −1.
  edge.e = dx < 0 ? 1 - e : e - dy;
  edge.dy = dy;
  edge.dx = std::abs(dx % dy);
  return y + origin.y;
}

void emitEdgePairSpans(const SpanSink& sink, int64_t top, std::span<Veki_poly_edge> left,
                       std::span<Veki_poly_edge> right) {
  auto l = left.begin(), r = right.begin();
  for (int64_t y = top; l != left.end() && r != right.end();) {
    // Left height 5 against right heights 2 and 3 gives bands of 2 and 3 rows. Edges of no height
    // are passed over.
    const int64_t height = std::min(l->height, r->height);
    if (height > 0) {
      emitBetween(sink, {y, y + height}, *l, *r);
      y += height;
      l->height -= height;
      r->height -= height;
    }
    if (l->height <= 0) ++l;
    if (r->height <= 0) ++r;
  }
}

void fillConvexPolygon(const SpanSink& sink, const ConvexPolygon& polygon, Vek_pt_i2d origin) {
  QuadEdges chains = makeQuadEdges(polygon, origin);
  // Horizontal sides are left out, so both chains start at the top vertex's height and share this
  // row.
  emitEdgePairSpans(sink, chains.right.top, chains.left.used(), chains.right.used());
}

}  // namespace swp
