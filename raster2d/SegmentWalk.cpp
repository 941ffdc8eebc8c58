// Which segments of a wide polyline are drawn, and what finishes their ends.
//
// A line joins itself when it is closed or ends where it began. The end of the line belongs to its
// last segment of non-zero length, so repeated points change nothing.
#include "raster2d/SegmentWalk.h"

#include <algorithm>

#include "raster2d/Plane.h"

namespace swp {
namespace {

using Tip = WideSegment::Tip;

// Whether a coordinate lies outside [-kFarthestPoint, kFarthestPoint], with one unsigned
// comparison.
bool isTooFar(int32_t coordinate) {
  constexpr uint32_t kReach = kFarthestPoint;
  return static_cast<uint32_t>(coordinate) + kReach > 2 * kReach;
}

bool isTooFar(Vek_pt_i2d point) { return isTooFar(point.x) || isTooFar(point.y); }

}  // namespace

SegmentWalk::SegmentWalk(const Polyline& line, const LineShape& shape, bool singleColor,
                         VekViewGrp2dItf& viewGroup)
    : line_(line),
      shape_(shape),
      singleColor_(singleColor),
      clip_(pixelBounds(viewGroup.getDcClipBounds(), kFarthestPoint)) {
  if (line.numSegments() == 0) return;
  lastWithLength_ = line.numSegments() - 1;
  // Where the line knows where its points lay, ends in one pixel meet only if they lie together.
  const auto sameDevicePoint = [](const Vek_pt_f2d& a, const Vek_pt_f2d& b) {
    return a.x == b.x && a.y == b.y;
  };
  const bool joinsItself = !line.isPiece() && line.from(0) == line.to(lastWithLength_) &&
                           (!line.hasDevicePoints() ||
                            sameDevicePoint(line.deviceFrom(0), line.deviceTo(lastWithLength_)));
  while (lastWithLength_ > 0 && !hasLength(lastWithLength_)) --lastWithLength_;
  if (line.goesOn()) lineEnds_ = Tip::Join;
  // A segment from a point too far to draw is hidden.
  if (const Vek_pt_i2d* before = line.before();
      before && (*before == line.from(0) || isTooFar(*before))) {
    lineStarts_ = Tip::Gap;
  }
  if (!joinsItself) return;

  uint32_t first = 0;
  while (first < lastWithLength_ && !hasLength(first)) ++first;
  lineEnds_ = isHidden(first) || isHidden(lastWithLength_) ? Tip::Gap : Tip::Loop;
  lineStarts_ = lineEnds_;
}

std::optional<WideSegment> SegmentWalk::segmentBefore() const {
  const Vek_pt_i2d* before = line_.before();
  if (!before || line_.numSegments() == 0 || *before == line_.from(0) || isTooFar(*before))
    return std::nullopt;
  return WideSegment{0, *before, line_.from(0)};
}

void SegmentWalk::joinAfter(const SegmentFaces& before) {
  previousFace_ = before.end;
  lineStarts_ = Tip::Join;
}

std::optional<WideSegment> SegmentWalk::loopStart() const {
  const Vek_pt_i2d* after = line_.loopAfter();
  if (!after || line_.numSegments() == 0) return std::nullopt;
  const Vek_pt_i2d& end = line_.to(line_.numSegments() - 1);
  if (*after == end || isTooFar(*after) || isTooFar(end)) return std::nullopt;
  return WideSegment{0, end, *after};
}

void SegmentWalk::closeLoop(const SegmentFaces& first) {
  firstFace_ = first.start;
  lineEnds_ = Tip::Loop;
}

bool SegmentWalk::isHidden(uint32_t segment) const {
  return line_.isHidden(segment) || isTooFar(line_.from(segment)) || isTooFar(line_.to(segment));
}

std::optional<WideSegment> SegmentWalk::next() {
  Tip start = Tip::Join;
  while (nextIndex_ < line_.numSegments()) {
    const uint32_t index = nextIndex_++;
    WideSegment segment{index, line_.from(index), line_.to(index)};
    if (isHidden(index)) {
      start = Tip::Gap;
    } else if (!hasLength(index)) {
      dot_ = segment;
    } else {
      // A hidden segment inside a piece parts it from the one before the piece.
      segment.start = anyDrawn_ || lineStarts_ == Tip::Join ? start : lineStarts_;
      segment.end = index == lastWithLength_ ? lineEnds_ : Tip::Join;
      anyDrawn_ = true;
      return segment;
    }
  }
  return std::nullopt;
}

Projection SegmentWalk::projectionOf(const WideSegment& segment) const {
  const bool projects = shape_.cap == Vek_line_cap::Projecting;
  return {projects && segment.start == Tip::Open, projects && segment.end == Tip::Open};
}

bool SegmentWalk::mayLeaveClip(const WideSegment& segment) const {
  const double half = shape_.halfWidth();
  const auto [left, right] = std::minmax(segment.from.x, segment.to.x);
  const auto [top, bottom] = std::minmax(segment.from.y, segment.to.y);
  return left - half < clip_.xmin || right + half > clip_.xmax || top - half < clip_.ymin ||
         bottom + half > clip_.ymax;
}

// The corner of an oblique projecting cap lies further out than half the width.
SpanSink SegmentWalk::sinkFor(Veki_lspan_group& group, const WideSegment& segment,
                              Projection projects) const {
  return {group, group.current[segment.index],
          singleColor_ ? nullptr : line_.colorOf(segment.index), clip_,
          projects.start || projects.end || mayLeaveClip(segment)};
}

void SegmentWalk::drawStart(const SpanSink& sink, const WideSegment& segment,
                            const SegmentFaces& faces) const {
  if (segment.start == Tip::Join) {
    joinWideSegments(sink, faces.start, previousFace_, shape_);
  } else if (segment.start == Tip::Open && shape_.cap == Vek_line_cap::Round) {
    emitRoundSpans(sink, &faces.start, nullptr, shape_.width);
  }
}

void SegmentWalk::drawEnd(const SpanSink& sink, const WideSegment& segment,
                          const SegmentFaces& faces) const {
  if (segment.end == Tip::Loop) {
    joinWideSegments(sink, firstFace_, faces.end, shape_);
  } else if (segment.end == Tip::Open && shape_.cap == Vek_line_cap::Round) {
    emitRoundSpans(sink, nullptr, &faces.end, shape_.width);
  }
}

void SegmentWalk::remember(const WideSegment& segment, const SegmentFaces& faces) {
  if (segment.start == Tip::Loop) firstFace_ = faces.start;
  previousFace_ = faces.end;
}

}  // namespace swp
