// Dashed wide polylines: the pattern is walked along each segment's true length, and every dash
// piece is a rectangle of its own.
//
// Even dashes go to one span group and odd ones to another, or nowhere. Ends of dashes inside the
// line are always butt; a cap or a join belongs to the dash that it touches.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "raster2d/DashCursor.h"
#include "raster2d/SegmentWalk.h"
#include "raster2d/WideLine.h"

namespace swp {
namespace {

using Tip = WideSegment::Tip;

struct DashSinks {
  SpanSink even;
  std::optional<SpanSink> odd;

  const SpanSink* at(const DashCursor& cursor) const {
    return cursor.isEven() ? &even : odd ? &*odd : nullptr;
  }
};

// The rectangle of one dash piece as it moves along a segment. Its geometry is relative to the
// pixels of the segment's ends, from which the ends themselves may lie off by a fraction.
class DashPiece {
 public:
  DashPiece(Vek_pt_i2d from, Vek_pt_i2d to, double halfWidth, bool projectsStart)
      : DashPiece({from, {}}, {to, {}}, to.x - from.x, to.y - from.y,
                  std::hypot(to.x - from.x, to.y - from.y), halfWidth, projectsStart) {}

  // Between points that need not be whole pixels, in the direction between them to one part in
  // 65536.
  static DashPiece between(PlanePoint from, PlanePoint to, double halfWidth, bool projectsStart) {
    constexpr double kDirectionSteps = 65536;
    const PlanePoint step = to - from;
    const double steps = kDirectionSteps / std::max(std::abs(step.x), std::abs(step.y));
    return DashPiece(nearestPixel(from), nearestPixel(to),
                     vek::saturate<int64_t>(std::round(step.x * steps)),
                     vek::saturate<int64_t>(std::round(step.y * steps)), std::hypot(step.x, step.y),
                     halfWidth, projectsStart);
  }

  double length() const { return length_; }
  SegmentFaces faces() const {
    const bool spansRadius = length_ * direction_ >= sideK_;  // sideK_ is half the width times that
    return {{corner_.x, corner_.y, dx_, dy_, from_.pixel.x, from_.pixel.y, sideK_, from_.offset,
             spansRadius},
            {-corner_.x, -corner_.y, -dx_, -dy_, to_.pixel.x, to_.pixel.y, sideK_, to_.offset,
             spansRadius}};
  }

  // How far along the segment a pixel lies.
  double distanceOf(int32_t x, int32_t y) const {
    const PlanePoint offset{static_cast<double>(x - from_.pixel.x) - from_.offset.x,
                            static_cast<double>(y - from_.pixel.y) - from_.offset.y};
    return along(offset) / direction_;
  }

  // Draws the segment on to `distance` from its start, if there is a sink, and goes on from there.
  // Each dash end is placed from its own distance, which is a whole number of pixels, so that it
  // does not depend on how the walk got there.
  void drawTo(const SpanSink* sink, double distance) {
    auto& vertices = shape_.vertices;
    const Veki_poly_vertex front =
        from_.offset + Veki_poly_vertex{distance * static_cast<double>(dx_) / direction_,
                                        distance * static_cast<double>(dy_) / direction_};
    vertices[kRight] = corner_ + front;
    vertices[kBottom] = front - corner_;
    // The end side is x·dx + y·dy = distance · |(dx, dy)|, from the segment's start.
    shape_.slopes[kRight].k = distance * direction_ + along(from_.offset);
    if (sink && vertices[kTop] != vertices[kRight]) fillConvexPolygon(*sink, shape_, from_.pixel);

    vertices[kTop] = vertices[kRight];
    vertices[kLeft] = vertices[kBottom];
    shape_.slopes[kLeft].k = -shape_.slopes[kRight].k;
  }

  // The last piece is drawn relative to the end's pixel, so that it meets the end face exactly.
  void drawRest(const SpanSink& sink, bool projectsEnd) {
    const Veki_poly_vertex beyond = to_.offset + (projectsEnd ? ahead_ : Veki_poly_vertex{});
    shift(shape_, {static_cast<double>(from_.pixel.x - to_.pixel.x),
                   static_cast<double>(from_.pixel.y - to_.pixel.y)});
    shape_.vertices[kRight] = corner_ + beyond;
    shape_.vertices[kBottom] = -corner_ + beyond;
    shape_.slopes[kRight].k = projectsEnd ? along(shape_.vertices[kRight]) : along(to_.offset);
    fillConvexPolygon(sink, shape_, to_.pixel);
  }

 private:
  // Corners, and the sides that leave them, as they lie when the segment runs down to the right.
  enum Corner { kTop, kRight, kBottom, kLeft };

  struct End {
    Vek_pt_i2d pixel;
    Veki_poly_vertex offset;  // from the pixel to the end
  };

  static End nearestPixel(PlanePoint p) {
    const Vek_pt_i2d pixel{vek::saturate(std::round(p.x)), vek::saturate(std::round(p.y))};
    return {pixel, {p.x - pixel.x, p.y - pixel.y}};
  }

  DashPiece(End from, End to, int64_t dx, int64_t dy, double length, double halfWidth,
            bool projectsStart)
      : from_(from), to_(to), dx_(dx), dy_(dy), length_(length) {
    direction_ = std::hypot(dx_, dy_);
    sideK_ = halfWidth * direction_;
    ahead_ = {halfWidth * static_cast<double>(dx_) / direction_,
              halfWidth * static_cast<double>(dy_) / direction_};
    corner_ = {ahead_.y, -ahead_.x};
    // A projecting start reaches back from the first piece, whose length counts from the end.
    const Veki_poly_vertex end = from.offset;
    const Veki_poly_vertex start = end - (projectsStart ? ahead_ : Veki_poly_vertex{});
    shape_.vertices = {start + corner_, end + corner_, end - corner_, start - corner_};
    // The corners lie across the segment from the end, at no distance along it.
    const double across = sideThrough(end, dx_, dy_).k;
    shape_.slopes = {{{dx_, dy_, sideK_ + across},
                      {-dy_, dx_, along(end)},
                      {-dx_, -dy_, sideK_ - across},
                      {dy_, -dx_, -along(start)}}};
  }

  double along(Veki_poly_vertex point) const {
    return point.x * static_cast<double>(dx_) + point.y * static_cast<double>(dy_);
  }

  End from_, to_;
  int64_t dx_ = 0, dy_ = 0;
  double length_ = 0, direction_ = 0;  // of the segment, and of (dx, dy)
  double sideK_ = 0;                   // of the sides along the segment, from its ends
  Veki_poly_vertex ahead_, corner_;    // half the width, along the segment and across it
  ConvexPolygon shape_;
};

// The stretch of a segment that passes the clip rectangle. Long stretches before and after it are
// leapt over in whole periods, so that no segment takes long, however short its dashes.
class VisibleStretch {
 public:
  VisibleStretch(const DashPiece& piece, const Vek_bounds_i2d& clip) : length_(piece.length()) {
    const auto [first, last] = std::minmax(
        {piece.distanceOf(clip.xmin, clip.ymin), piece.distanceOf(clip.xmax, clip.ymin),
         piece.distanceOf(clip.xmin, clip.ymax), piece.distanceOf(clip.xmax, clip.ymax)});
    first_ = std::min(first - kSlack, length_);
    last_ = std::max(last + kSlack, 0.0);  // the first piece may project back into view
  }

  // The leap to be made from `walked` along the segment, or 0.
  double leap(double walked, double period) const {
    const double unseen = walked > last_ ? length_ - walked : first_ - walked;
    return unseen > kShortestLeap ? (std::ceil(unseen / period) - 1) * period : 0;
  }

 private:
  static constexpr double kSlack = 2;
  static constexpr double kShortestLeap = 4096;

  double length_ = 0, first_ = 0, last_ = 0;
};

// Draws the pieces of one segment and moves the cursor past them. Returns the last piece's sink.
const SpanSink* wideDashSegmentSpans(const DashSinks& sinks, DashPiece& piece, DashCursor& cursor,
                                     bool projectsEnd) {
  const VisibleStretch visible(piece, sinks.even.clip);
  const double length = piece.length();
  // Whole pixels from the segment's start, summed exactly.
  double walked = 0;
  while (length - walked > cursor.left()) {
    if (const double leap = visible.leap(walked, cursor.period()); leap > 0) {
      walked += leap;
      piece.drawTo(nullptr, walked);
      continue;
    }
    walked += cursor.left();
    piece.drawTo(sinks.at(cursor), walked);
    cursor.nextDash();
  }
  const SpanSink* last = sinks.at(cursor);
  if (last) piece.drawRest(*last, projectsEnd);
  cursor.consume(length - walked);
  return last;
}

class DashedLine {
 public:
  DashedLine(const Polyline& line, SegmentWalk& walk, const LineShape& shape,
             Veki_lspan_group& even, Veki_lspan_group* odd)
      : line_(line),
        walk_(walk),
        shape_(shape),
        even_(even),
        odd_(odd),
        loopStartsInDash_(walk.loopStartsInDash()) {}

  void drawSegment(WideSegment segment, DashCursor& cursor) {
    if (segment.start == Tip::Loop) loopStartsInDash_ = cursor.isEven();
    const Projection projects = settleEnd(segment);
    const std::optional<DashPiece> exact =
        line_.hasDevicePoints() ? exactPiece(segment, projects) : std::nullopt;
    const DashSinks sinks = sinksFor(segment, projects, exact.has_value());
    DashPiece piece =
        exact ? *exact : DashPiece(segment.from, segment.to, shape_.halfWidth(), projects.start);

    const SpanSink* first = sinks.at(cursor);
    const SpanSink* last = wideDashSegmentSpans(sinks, piece, cursor, projects.end);
    const SegmentFaces faces = piece.faces();
    if (first) walk_.drawStart(*first, segment, faces);
    if (last) walk_.drawEnd(last->clipping(), segment, faces);
    walk_.remember(segment, faces);
  }

 private:
  // A loop that starts in a gap ends like an open line, except that two colours still join.
  Projection settleEnd(WideSegment& segment) const {
    WideSegment opened = segment;
    if (segment.end == Tip::Loop && !loopStartsInDash_) opened.end = Tip::Open;
    if (!odd_) segment = opened;
    return walk_.projectionOf(opened);
  }

  // A segment between the device points of its ends, which the line knows, when they are apart.
  // Out of line, as only a few lines take this road.
  [[gnu::noinline]] std::optional<DashPiece> exactPiece(const WideSegment& segment,
                                                        Projection projects) const {
    const Vek_pt_f2d from = line_.deviceFrom(segment.index), to = line_.deviceTo(segment.index);
    const PlanePoint start{from.x, from.y}, end{to.x, to.y};
    if (start == end || !std::isfinite(start.x + start.y + end.x + end.y)) return std::nullopt;
    return DashPiece::between(start, end, shape_.halfWidth(), projects.start);
  }

  // Device points lie within a pixel of the pixels whose box the walk judges the clipping by.
  DashSinks sinksFor(const WideSegment& segment, Projection projects, bool exact) const {
    const auto sinkIn = [&](Veki_lspan_group& group) {
      const SpanSink sink = walk_.sinkFor(group, segment, projects);
      return exact ? sink.clipping() : sink;
    };
    DashSinks sinks{sinkIn(even_), std::nullopt};
    if (odd_) sinks.odd.emplace(sinkIn(*odd_)).value = nullptr;
    return sinks;
  }

  const Polyline& line_;
  SegmentWalk& walk_;
  const LineShape& shape_;
  Veki_lspan_group& even_;
  Veki_lspan_group* odd_ = nullptr;
  bool loopStartsInDash_ = false;
};

}  // namespace
}  // namespace swp

void VekiWideDash(Veki_lspan_group* group, Veki_point_list* list, unsigned long stride,
                  const float* dashes, int numDashes, unsigned long dashIndex,
                  unsigned long dashOffset, unsigned long width, Vek_line_cap cap,
                  Vek_line_join join, float miterLimit, Veki_lspan_group* oddGroup,
                  Vek_lpat_style patternStyle, Vek_lpat_bal_dash balDash,
                  unsigned long patternLength, int closed, int singleColor,
                  unsigned long edgeFlagMask, unsigned long edgeFlagValue,
                  VekViewGrp2dItf* viewGroup) {
  using namespace swp;
  if (dashSum(dashes, numDashes) == 0) {
    return VekiWideLine(group, list, stride, width, cap, join, miterLimit, closed, singleColor,
                        edgeFlagMask, edgeFlagValue, viewGroup);
  }
  const LineShape shape(width, cap, join, miterLimit);
  const Polyline line(*list, stride, closed != 0, {edgeFlagMask, edgeFlagValue});
  SegmentWalk walk(line, shape, singleColor, *viewGroup);
  if (const std::optional<WideSegment> before = walk.segmentBefore()) {
    walk.joinAfter(DashPiece(before->from, before->to, shape.halfWidth(), false).faces());
  }
  if (const std::optional<WideSegment> first = walk.loopStart()) {
    walk.closeLoop(DashPiece(first->from, first->to, shape.halfWidth(), false).faces());
  }
  DashedLine dashed(line, walk, shape, *group, oddGroup);
  DashCursor cursor({dashes, static_cast<size_t>(numDashes)},
                    {static_cast<uint32_t>(dashIndex), static_cast<uint32_t>(dashOffset)});

  while (const std::optional<WideSegment> segment = walk.next()) {
    if (patternStyle != Vek_lpat_style::Running && segment->index > 0) {
      const uint32_t phase = centeredPhase(dashes, numDashes, balDash, patternLength,
                                           chessboardDistance(segment->from, segment->to));
      cursor.moveTo(dashPositionAt(dashes, numDashes, phase));
    }
    dashed.drawSegment(*segment, cursor);
  }
}
