// Scan conversion of the small convex polygons that wide lines are made of.
//
// A side is the line x·dy − y·dx = k with whole dx and dy, so only its set-up needs real numbers.
// Pixel centres lie on whole coordinates. One on a left or top side is covered and one on a right
// or bottom side is not, so pieces that share a side neither overlap nor leave a gap.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "raster2d/Plane.h"
#include "raster2d/SpanSink.h"

// Relative to a whole-numbered origin.
using Veki_poly_vertex = swp::PlanePoint;

// The directed line x·dy − y·dx = k.
struct Veki_poly_slope {
  int64_t dx = 0, dy = 0;
  double k = 0;

  Veki_poly_slope operator-() const { return {-dx, -dy, -k}; }
};

// One side, stepped down the scanlines. Per row x moves by stepx + signdx · dx / dy.
struct Veki_poly_edge {
  int64_t height = 0;  // rows for which it is still active
  int64_t x = 0;       // the outermost covered pixel of the current row
  int64_t stepx = 0;
  int64_t signdx = 0;
  int64_t e = 0;  // the fraction of x, in (−dy, 0]
  int64_t dy = 1, dx = 0;

  // Without a branch, which no predictor could learn: if (e > 0) x += signdx, e −= dy.
  void step() {
    e += dx;
    const int64_t carry = -int64_t{e > 0};
    x += stepx + (signdx & carry);
    e -= dy & carry;
  }

  // Many steps at once.
  void skip(int64_t rows) {
    if (rows == 0) return;
    e += rows * dx;
    const int64_t carries = (e + dy - 1) / dy;
    x += rows * stepx + carries * signdx;
    e -= carries * dy;
  }
};

namespace swp {

// While ends and vertices stay within kFarthestPoint of the origin, and lines are no wider than
// this, every product of the set-up and the stepping fits 64 bits.
inline constexpr uint32_t kWidestLine = 1 << 24;

enum class Side { Right, Left };

// Sets up `edge`, but for its height, on the first row at or below y0, and returns that row.
// The line is not horizontal; it and y0 are relative to `origin`.
int64_t makeEdgeStepper(double y0, Veki_poly_slope line, Vek_pt_i2d origin, Side side,
                        Veki_poly_edge& edge);

// Appends the rows between two chains of edges that both begin on row `top`. It uses them up.
void emitEdgePairSpans(const SpanSink& sink, int64_t top, std::span<Veki_poly_edge> left,
                       std::span<Veki_poly_edge> right);

// A triangle or a convex quadrilateral. Slope i leads from vertex i to the next.
struct ConvexPolygon {
  static constexpr int kMostCorners = 4;

  std::array<Veki_poly_vertex, kMostCorners> vertices;
  std::array<Veki_poly_slope, kMostCorners> slopes;
  int count = kMostCorners;
};

void fillConvexPolygon(const SpanSink& sink, const ConvexPolygon& polygon, Vek_pt_i2d origin);

}  // namespace swp
