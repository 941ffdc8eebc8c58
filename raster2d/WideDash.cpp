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

// The rectangle of one dash piece as it moves along a segment.
class DashPiece {
 public:
  DashPiece(Vek_pt_i2d from, Vek_pt_i2d to, double halfWidth, bool projectsStart)
      : from_(from), to_(to), dx_(to.x - from.x), dy_(to.y - from.y) {
    length_ = std::hypot(dx_, dy_);
    ahead_ = {halfWidth * dx_ / length_, halfWidth * dy_ / length_};
    corner_ = {ahead_.y, -ahead_.x};
    const double k = halfWidth * length_;
    shape_.vertices = {corner_, corner_, -corner_, -corner_};
    shape_.slopes = {{{dx_, dy_, k}, {-dy_, dx_, 0}, {-dx_, -dy_, k}, {dy_, -dx_, 0}}};
    if (projectsStart) {
      moveStart(-ahead_);
      shape_.slopes[kLeft].k = along(ahead_);
    }
  }

  double length() const { return length_; }
  SegmentFaces faces() const { return facesOf(from_, to_, corner_, shape_.slopes[kTop].k); }

  // How far along the segment a pixel lies.
  double distanceOf(int32_t x, int32_t y) const {
    return along({static_cast<double>(x - from_.x), static_cast<double>(y - from_.y)}) / length_;
  }

  // Draws the segment on to `distance` from its start, if there is a sink, and goes on from there.
  // Each dash end is placed from its own distance, which is a whole number of pixels, so that it
  // does not depend on how the walk got there.
  void drawTo(const SpanSink* sink, double distance) {
    auto& vertices = shape_.vertices;
    const Veki_poly_vertex front{distance * dx_ / length_, distance * dy_ / length_};
    vertices[kRight] = corner_ + front;
    vertices[kBottom] = front - corner_;
    // The end side is x·dx + y·dy = distance · length.
    shape_.slopes[kRight].k = distance * length_;
    if (sink && vertices[kTop] != vertices[kRight]) fillConvexPolygon(*sink, shape_, from_);

    vertices[kTop] = vertices[kRight];
    vertices[kLeft] = vertices[kBottom];
    shape_.slopes[kLeft].k = -shape_.slopes[kRight].k;
  }

  // The last piece is drawn relative to the end point, so that it meets the end face exactly.
  void drawRest(const SpanSink& sink, bool projectsEnd) {
    const Veki_poly_vertex beyond = projectsEnd ? ahead_ : Veki_poly_vertex{};
    moveStart({static_cast<double>(-dx_), static_cast<double>(-dy_)});
    shape_.slopes[kLeft].k += static_cast<double>(dx_ * dx_ + dy_ * dy_);
    shape_.vertices[kRight] = corner_ + beyond;
    shape_.vertices[kBottom] = -corner_ + beyond;
    shape_.slopes[kRight].k = projectsEnd ? along(shape_.vertices[kRight]) : 0;
    fillConvexPolygon(sink, shape_, to_);
  }

 private:
  // Corners, and the sides that leave them, as they lie when the segment runs down to the right.
  enum Corner { kTop, kRight, kBottom, kLeft };

  double along(Veki_poly_vertex point) const { return point.x * dx_ + point.y * dy_; }

  void moveStart(Veki_poly_vertex by) {
    shape_.vertices[kTop] = shape_.vertices[kTop] + by;
    shape_.vertices[kLeft] = shape_.vertices[kLeft] + by;
  }

  Vek_pt_i2d from_, to_;
  int64_t dx_ = 0, dy_ = 0;
  double length_ = 0;
  Veki_poly_vertex ahead_, corner_;  // half the width, along the segment and across it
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
  DashedLine(SegmentWalk& walk, const LineShape& shape, Veki_lspan_group& even,
             Veki_lspan_group* odd)
      : walk_(walk),
        shape_(shape),
        even_(even),
        odd_(odd),
        loopStartsInDash_(walk.loopStartsInDash()) {}

  void drawSegment(WideSegment segment, DashCursor& cursor) {
    if (segment.start == Tip::Loop) loopStartsInDash_ = cursor.isEven();
    const Projection projects = settleEnd(segment);
    const DashSinks sinks = sinksFor(segment, projects);
    DashPiece piece(segment.from, segment.to, shape_.halfWidth(), projects.start);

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

  DashSinks sinksFor(const WideSegment& segment, Projection projects) const {
    DashSinks sinks{walk_.sinkFor(even_, segment, projects), std::nullopt};
    if (odd_) sinks.odd.emplace(walk_.sinkFor(*odd_, segment, projects)).value = nullptr;
    return sinks;
  }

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
  SegmentWalk walk({*list, stride, closed != 0, {edgeFlagMask, edgeFlagValue}}, shape, singleColor,
                   *viewGroup);
  if (const std::optional<WideSegment> before = walk.segmentBefore()) {
    walk.joinAfter(DashPiece(before->from, before->to, shape.halfWidth(), false).faces());
  }
  if (const std::optional<WideSegment> first = walk.loopStart()) {
    walk.closeLoop(DashPiece(first->from, first->to, shape.halfWidth(), false).faces());
  }
  DashedLine line(walk, shape, *group, oddGroup);
  DashCursor cursor({dashes, static_cast<size_t>(numDashes)},
                    {static_cast<uint32_t>(dashIndex), static_cast<uint32_t>(dashOffset)});

  while (const std::optional<WideSegment> segment = walk.next()) {
    if (patternStyle != Vek_lpat_style::Running && segment->index > 0) {
      const uint32_t phase = centeredPhase(dashes, numDashes, balDash, patternLength,
                                           chessboardDistance(segment->from, segment->to));
      cursor.moveTo(dashPositionAt(dashes, numDashes, phase));
    }
    line.drawSegment(*segment, cursor);
  }
}
