// Solid wide polylines: a rectangle for each segment, then the joins and caps around them.
//
// A segment's span list holds its rectangle, what finishes its start and, for the last segment,
// what finishes the line. A list that knows where its pixels lay before their rounding is drawn
// through those points.
#include "raster2d/WideLine.h"

#include <algorithm>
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
  const auto length = static_cast<double>(to.x - from.x);
  return facesOf(from, to, {0, -half}, -half * length, std::abs(length) >= half);
}

SegmentFaces verticalFaces(Vek_pt_i2d from, Vek_pt_i2d to, double half) {
  const auto length = static_cast<double>(to.y - from.y);
  return facesOf(from, to, {half, 0}, half * length, std::abs(length) >= half);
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
  return facesOf(from, to, corner, k, length >= halfWidth);
}

bool runsBackward(Vek_pt_i2d from, Vek_pt_i2d to) {
  return to.y < from.y || (to.y == from.y && to.x < from.x);
}

// The fillers above take segments that run downward, or else rightward.
[[gnu::always_inline]] inline SegmentFaces wideSegmentSpans(const SpanSink& sink, Vek_pt_i2d from,
                                                            Vek_pt_i2d to, Projection projects,
                                                            const LineShape& shape) {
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
    faces = facesOf(from, to, {scale * dy, -scale * dx}, half * length, length >= half);
  }
  if (reversed) std::swap(faces.start, faces.end);
  return faces;
}

template <class Point>
PlanePoint planeAt(const Point& point) {
  return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

// A segment between points that need not be whole pixels. Its sides keep the segment's direction
// to one part in 65536, and its geometry is relative to the pixel nearest its start.
SegmentFaces exactSegmentSpans(const SpanSink& sink, PlanePoint from, PlanePoint to,
                               Projection projects, const LineShape& shape) {
  constexpr double kDirectionSteps = 65536;
  const auto pixelNear = [](PlanePoint p) {
    return Vek_pt_i2d{vek::saturate(std::round(p.x)), vek::saturate(std::round(p.y))};
  };
  const Vek_pt_i2d origin = pixelNear(from), end = pixelNear(to);
  const PlanePoint step = to - from;
  const double steps = kDirectionSteps / std::max(std::abs(step.x), std::abs(step.y));
  const int64_t dx = vek::saturate<int64_t>(std::round(step.x * steps));
  const int64_t dy = vek::saturate<int64_t>(std::round(step.y * steps));
  const double scale = shape.halfWidth() / std::hypot(dx, dy);
  const Veki_poly_vertex corner{scale * dy, -scale * dx}, along{scale * dx, scale * dy};
  const Veki_poly_vertex first = from - planeAt(origin) - (projects.start ? along : PlanePoint{});
  const Veki_poly_vertex last = to - planeAt(origin) + (projects.end ? along : PlanePoint{});

  ConvexPolygon band{{first + corner, last + corner, last - corner, first - corner}, {}};
  // The ends pass through `first` and `last` themselves, not through corners found by rounding:
  // their products with whole directions are exact, so a join or the next segment through the same
  // point has the very same line, and a pixel centre on it goes to the piece on one side of it.
  band.slopes = {sideThrough(band.vertices[0], dx, dy), sideThrough(last, -dy, dx),
                 sideThrough(band.vertices[2], -dx, -dy), sideThrough(first, dy, -dx)};
  fillConvexPolygon(sink, band, origin);

  const double k = corner.x * static_cast<double>(dy) - corner.y * static_cast<double>(dx);
  const double half = shape.halfWidth();
  const bool spansRadius = step.x * step.x + step.y * step.y >= half * half;
  return {{corner.x, corner.y, dx, dy, origin.x, origin.y, k, from - planeAt(origin), spansRadius},
          {-corner.x, -corner.y, -dx, -dy, end.x, end.y, k, to - planeAt(end), spansRadius}};
}

// Whether a segment between device points, or what finishes its ends, may reach beyond the clip
// rectangle where the box of their pixels does not: they lie within a pixel of those.
[[gnu::noinline]] bool mayLeave(const SpanSink& sink, const Polyline& line,
                                const WideSegment& segment, const LineShape& shape) {
  const PlanePoint from = planeAt(line.deviceFrom(segment.index));
  const PlanePoint to = planeAt(line.deviceTo(segment.index));
  const double reach = shape.halfWidth() + 1;
  const auto [left, right] = std::minmax(from.x, to.x);
  const auto [top, bottom] = std::minmax(from.y, to.y);
  const Vek_bounds_i2d& clip = sink.clip;
  return left - reach < clip.xmin || right + reach > clip.xmax || top - reach < clip.ymin ||
         bottom + reach > clip.ymax;
}

// A line without length is its two caps: a square, or a whole disc, which a face without length
// does not cut.
void drawDot(const SpanSink& sink, Vek_pt_i2d point, const LineShape& shape) {
  const bool square = shape.cap == Vek_line_cap::Projecting;
  const SegmentFaces faces = wideSegmentSpans(sink, point, point, {square, square}, shape);
  if (shape.cap == Vek_line_cap::Round) emitRoundSpans(sink, &faces.start, nullptr, shape.width);
}

// A segment from the device points of its ends, when they are apart and known. Out of line, as
// only a few lines take this road.
[[gnu::noinline]] SegmentFaces exactOrWholeSpans(const SpanSink& sink, const Polyline& line,
                                                 const WideSegment& segment, Projection projects,
                                                 const LineShape& shape) {
  const PlanePoint from = planeAt(line.deviceFrom(segment.index));
  const PlanePoint to = planeAt(line.deviceTo(segment.index));
  if (from == to || !std::isfinite(from.x + from.y + to.x + to.y)) {
    return wideSegmentSpans(sink, segment.from, segment.to, projects, shape);
  }
  return exactSegmentSpans(sink, from, to, projects, shape);
}

void drawSegments(Veki_lspan_group& group, const Polyline& line, SegmentWalk& walk,
                  const LineShape& shape) {
  const bool fromDevicePoints = line.hasDevicePoints();
  while (const std::optional<WideSegment> segment = walk.next()) {
    const Projection projects = walk.projectionOf(*segment);
    const SpanSink walked = walk.sinkFor(group, *segment, projects);
    const bool reaches =
        fromDevicePoints && !walked.clips && mayLeave(walked, line, *segment, shape);
    const SpanSink sink = reaches ? walked.clipping() : walked;
    const SegmentFaces faces =
        fromDevicePoints ? exactOrWholeSpans(sink, line, *segment, projects, shape)
                         : wideSegmentSpans(sink, segment->from, segment->to, projects, shape);
    walk.drawStart(sink, *segment, faces);
    walk.drawEnd(sink, *segment, faces);
    walk.remember(*segment, faces);
  }
}

void drawSolid(Veki_lspan_group& group, const Polyline& line, SegmentWalk& walk,
               const LineShape& shape) {
  if (const std::optional<WideSegment> before = walk.segmentBefore()) {
    walk.joinAfter(solidFacesOf(before->from, before->to, shape));
  }
  if (const std::optional<WideSegment> first = walk.loopStart()) {
    walk.closeLoop(solidFacesOf(first->from, first->to, shape));
  }
  drawSegments(group, line, walk, shape);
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
  const swp::Polyline line(*list, stride, closed != 0, {edgeFlagMask, edgeFlagValue});
  swp::SegmentWalk walk(line, shape, singleColor, *viewGroup);
  swp::drawSolid(*group, line, walk, shape);
}
