// What fills the corner between two segments of a wide line, and the round cap at its end.
//
// Both are built on faces: the flat ends that the segments' own rectangles leave.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster2d/ConvexFill.h"
#include "vek/Attributes.h"

// One end of a drawn segment. Its geometry is relative to the end point, which lies `offset` from
// the pixel (x, y) when it is not a whole pixel itself.
struct Veki_line_face {
  double xa = 0, ya = 0;   // from the end point to one corner: half the width, across the segment
  int64_t dx = 0, dy = 0;  // from the end point to the segment's other end, or along that way
  int32_t x = 0, y = 0;    // the end point's pixel
  double k = 0;            // the constant of the segment's side through that corner
  Veki_poly_vertex offset;
  // Whether the segment is at least half the line's width long, and so covers what a round join or
  // cap cut along this face leaves out of its disc.
  bool spansRadius = true;

  Vek_pt_i2d point() const { return {x, y}; }
  Veki_poly_vertex corner() const { return {xa, ya}; }
};

namespace swp {

// The side in the direction (dx, dy) through a vertex.
inline Veki_poly_slope sideThrough(Veki_poly_vertex vertex, int64_t dx, int64_t dy) {
  return {dx, dy, vertex.x * static_cast<double>(dy) - vertex.y * static_cast<double>(dx)};
}

// Moves a polygon, vertices and sides, by `by`.
inline void shift(ConvexPolygon& polygon, Veki_poly_vertex by) {
  for (int i = 0; i < polygon.count; ++i) {
    Veki_poly_slope& side = polygon.slopes[i];
    polygon.vertices[i] = polygon.vertices[i] + by;
    side.k += sideThrough(by, side.dx, side.dy).k;
  }
}

struct SegmentFaces {
  Veki_line_face start, end;
};

// The faces of a segment whose start has the corner `corner`, on the side with the constant k.
inline SegmentFaces facesOf(Vek_pt_i2d from, Vek_pt_i2d to, Veki_poly_vertex corner, double k,
                            bool spansRadius) {
  const int64_t dx = to.x - from.x, dy = to.y - from.y;
  return {{corner.x, corner.y, dx, dy, from.x, from.y, k, {}, spansRadius},
          {-corner.x, -corner.y, -dx, -dy, to.x, to.y, k, {}, spansRadius}};
}

struct LineShape {
  LineShape(unsigned long width, Vek_line_cap cap, Vek_line_join join, float miterLimit)
      : width(std::min<unsigned long>(width, kWidestLine)),
        cap(cap),
        join(join),
        miterLimit(miterLimit) {}

  uint32_t width = 0;  // in pixels
  Vek_line_cap cap = Vek_line_cap::Butt;
  Vek_line_join join = Vek_line_join::Miter;
  float miterLimit = 0;  // the longest miter, in widths

  double halfWidth() const { return width * 0.5; }
};

// `left` is the start face of the later segment, `right` the end face of the earlier one.
void joinWideSegments(const SpanSink& sink, const Veki_line_face& left, const Veki_line_face& right,
                      const LineShape& shape);

// A round join between two faces, or, when one is null, a round cap on the other.
void emitRoundSpans(const SpanSink& sink, const Veki_line_face* left, const Veki_line_face* right,
                    uint32_t width);

}  // namespace swp
