// Solid wide polylines: a rectangle for each segment, then the joins and caps around them.
//
// A segment's span list holds its rectangle, what finishes its start and, for the last segment,
// what finishes the line.
#include "raster2d/WideLine.h"

#include <cmath>
#include <utility>

#include "raster2d/SegmentWalk.h"

namespace swp {
namespace {

void fillRectangle(const SpanSink& sink, RowRange rows, Columns columns) {
  const RowRange visible = sink.visible(rows);
  if (!visible.empty()) sink.appendRows(visible, [columns] { return columns; });
}

SegmentFaces horizontalFaces(Vek_pt_i2d from, Vek_pt_i2d to, double half) {
  return facesOf(from, to, {0, -half}, -half * static_cast<double>(to.x - from.x));
}

SegmentFaces verticalFaces(Vek_pt_i2d from, Vek_pt_i2d to, double half) {
  return facesOf(from, to, {half, 0}, half * static_cast<double>(to.y - from.y));
}

// Along the axes a projecting end grows by whole pixels.
SegmentFaces horizontalSpans(const SpanSink& sink, Vek_pt_i2d from, Vek_pt_i2d to,
                             Projection projects, int64_t width) {
  const int64_t half = width / 2;
  fillRectangle(sink, {from.y - half, from.y - half + width},
                {from.x - half * projects.start, to.x - 1 + half * projects.end});
  return horizontalFaces(from, to, 0.5 * static_cast<double>(width));
}

SegmentFaces verticalSpans(const SpanSink& sink, Vek_pt_i2d from, Vek_pt_i2d to,
                           Projection projects, int64_t width) {
  const int64_t half = width / 2;
  fillRectangle(sink, {from.y - half * projects.start, to.y + half * projects.end},
                {from.x - half, from.x - half + width - 1});
  return verticalFaces(from, to, 0.5 * static_cast<double>(width));
}

// The rectangle stands on a corner. Its top end and its leading side meet in the highest corner;
// its trailing side and its bottom end meet in the lowest one.
SegmentFaces obliqueSpans(const SpanSink& sink, Vek_pt_i2d from, Vek_pt_i2d to, Projection projects,
                          double halfWidth) {
  const int64_t dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  const double scale = halfWidth / length, k = halfWidth * length;
  const Veki_poly_vertex corner{scale * dy, -scale * dx}, along{scale * dx, scale * dy};
  const Veki_poly_vertex back = projects.start ? along : Veki_poly_vertex{};
  const Veki_poly_vertex ahead = projects.end ? along : Veki_poly_vertex{};

  const bool rightward = dx > 0;
  const Side leading = rightward ? Side::Right : Side::Left;
  const Side trailing = rightward ? Side::Left : Side::Right;
  const Veki_poly_vertex upper = rightward ? corner : -corner;
  const double leadingK = rightward ? k : -k;
  const auto endThrough = [&](Veki_poly_vertex point, bool projecting) {
    return Veki_poly_slope{-dy, dx, projecting ? point.x * dx + point.y * dy : 0};
  };

  std::array<Veki_poly_edge, 2> lead, trail;
  const int64_t top = makeEdgeStepper(upper.y - back.y, endThrough(upper - back, projects.start),
                                      from, trailing, trail[0]);
  const int64_t trailingRow =
      makeEdgeStepper(-upper.y - back.y, {dx, dy, -leadingK}, from, trailing, trail[1]);
  makeEdgeStepper(upper.y - back.y, {dx, dy, leadingK}, from, leading, lead[0]);
  const int64_t bottomEndRow = makeEdgeStepper(
      upper.y + ahead.y, endThrough(upper + ahead, projects.end), to, leading, lead[1]);
  const int64_t bottom = ceilToInt(-upper.y + ahead.y) + to.y;

  trail[0].height = trailingRow - top;
  trail[1].height = bottom - trailingRow;
  lead[0].height = bottomEndRow - top;
  lead[1].height = bottom - bottomEndRow;
  emitEdgePairSpans(sink, top, rightward ? trail : lead, rightward ? lead : trail);
  return facesOf(from, to, corner, k);
}

bool runsBackward(Vek_pt_i2d from, Vek_pt_i2d to) {
  return to.y < from.y || (to.y == from.y && to.x < from.x);
}

// The fillers above take segments that run downward, or else rightward.
SegmentFaces wideSegmentSpans(const SpanSink& sink, Vek_pt_i2d from, Vek_pt_i2d to,
                              Projection projects, const LineShape& shape) {
  const bool reversed = runsBackward(from, to);
  if (reversed) {
    std::swap(from, to);
    std::swap(projects.start, projects.end);
  }
  SegmentFaces faces = from.y == to.y   ? horizontalSpans(sink, from, to, projects, shape.width)
                       : from.x == to.x ? verticalSpans(sink, from, to, projects, shape.width)
                                        : obliqueSpans(sink, from, to, projects, shape.halfWidth());
  if (reversed) std::swap(faces.start, faces.end);
  return faces;
}

// The faces that the fillers above leave, without drawing.
SegmentFaces solidFacesOf(Vek_pt_i2d from, Vek_pt_i2d to, const LineShape& shape) {
  const bool reversed = runsBackward(from, to);
  if (reversed) std::swap(from, to);
  const double half = shape.halfWidth();
  SegmentFaces faces;
  if (from.y == to.y) {
    faces = horizontalFaces(from, to, half);
  } else if (from.x == to.x) {
    faces = verticalFaces(from, to, half);
  } else {
    const int64_t dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy), scale = half / length;
    faces = facesOf(from, to, {scale * dy, -scale * dx}, half * length);
  }
  if (reversed) std::swap(faces.start, faces.end);
  return faces;
}

// A line without length is its two caps, facing left and right.
void drawDot(const SpanSink& sink, Vek_pt_i2d point, const LineShape& shape) {
  const bool square = shape.cap == Vek_line_cap::Projecting;
  SegmentFaces faces = wideSegmentSpans(sink, point, point, {square, square}, shape);
  if (shape.cap != Vek_line_cap::Round) return;
  faces.end.dx = -1;
  emitRoundSpans(sink, &faces.start, nullptr, shape.width);
  emitRoundSpans(sink, nullptr, &faces.end, shape.width);
}

void drawSolid(Veki_lspan_group& group, SegmentWalk& walk, const LineShape& shape) {
  if (const std::optional<WideSegment> before = walk.segmentBefore()) {
    walk.joinAfter(solidFacesOf(before->from, before->to, shape));
  }
  while (const std::optional<WideSegment> segment = walk.next()) {
    const Projection projects = walk.projectionOf(*segment);
    const SpanSink sink = walk.sinkFor(group, *segment, projects);
    const SegmentFaces faces = wideSegmentSpans(sink, segment->from, segment->to, projects, shape);
    walk.drawStart(sink, *segment, faces);
    walk.drawEnd(sink, *segment, faces);
    walk.remember(*segment, faces);
  }
  if (const std::optional<WideSegment> dot = walk.dot()) {
    drawDot(walk.sinkFor(group, *dot, {}).clipping(), dot->to, shape);
  }
}

}  // namespace
}  // namespace swp

void VekiWideLine(Veki_lspan_group* group, Veki_point_list* list, unsigned long stride,
                  unsigned long width, Vek_line_cap cap, Vek_line_join join, float miterLimit,
                  int closed, int singleColor, unsigned long edgeFlagMask,
                  unsigned long edgeFlagValue, VekViewGrp2dItf* viewGroup) {
  const swp::LineShape shape(width, cap, join, miterLimit);
  swp::SegmentWalk walk({*list, stride, closed != 0, {edgeFlagMask, edgeFlagValue}}, shape,
                        singleColor, *viewGroup);
  swp::drawSolid(*group, walk, shape);
}
