// The walk along one polyline that solid and dashed wide lines share.
//
// It passes over hidden and zero-length segments, and tells of each drawn one what lies at its two
// ends: an end of the line, a neighbour to be joined, or a gap, which gets neither cap nor join.
#pragma once

#include <cstdint>
#include <optional>

#include "raster2d/LineJoins.h"
#include "raster2d/Polyline.h"
#include "vek/ViewGroup.h"

namespace swp {

struct WideSegment {
  enum class Tip {
    Gap,   // next to a hidden segment
    Open,  // an end of the line
    Join,  // the join is drawn with the later of the two segments
    Loop,  // where the line meets itself; the join is drawn with the last segment
  };

  uint32_t index = 0;
  Vek_pt_i2d from, to;
  Tip start = Tip::Gap, end = Tip::Gap;
};

// Which ends of a segment are lengthened by half the width.
struct Projection {
  bool start = false, end = false;
};

class SegmentWalk {
 public:
  SegmentWalk(const Polyline& line, const LineShape& shape, bool singleColor,
              VekViewGrp2dItf& viewGroup);

  // The next segment to be drawn.
  std::optional<WideSegment> next();

  // After the walk: the last visible zero-length segment, if nothing longer was drawn. A piece of
  // a longer line has no dot of its own.
  std::optional<WideSegment> dot() const {
    return anyDrawn_ || line_.isPiece() ? std::nullopt : dot_;
  }

  // Of a piece of a longer line: the segment before it, which an earlier piece drew and this one
  // joins. Null otherwise.
  std::optional<WideSegment> segmentBefore() const;

  // The faces that the segment before the piece had. Call before the walk.
  void joinAfter(const SegmentFaces& before);

  // Of a piece that ends where its line began: the segment that the line starts with, which this
  // piece joins at its end. Null otherwise.
  std::optional<WideSegment> loopStart() const;

  // The faces of that segment, and whether its pattern started inside a dash. Call before the walk.
  void closeLoop(const SegmentFaces& first);
  bool loopStartsInDash() const { return line_.loopStartsInDash(); }

  Projection projectionOf(const WideSegment& segment) const;

  // Where the spans of a segment go in `group`.
  SpanSink sinkFor(Veki_lspan_group& group, const WideSegment& segment, Projection projects) const;

  // Draws the cap or join at the start of a segment.
  void drawStart(const SpanSink& sink, const WideSegment& segment, const SegmentFaces& faces) const;

  // Draws the cap or the closing join at the end of the last segment.
  void drawEnd(const SpanSink& sink, const WideSegment& segment, const SegmentFaces& faces) const;

  // Keeps the faces of a drawn segment for the joins to come.
  void remember(const WideSegment& segment, const SegmentFaces& faces);

 private:
  bool isHidden(uint32_t segment) const;
  bool hasLength(uint32_t segment) const { return line_.from(segment) != line_.to(segment); }
  bool mayLeaveClip(const WideSegment& segment) const;

  const Polyline line_;
  const LineShape shape_;
  const bool singleColor_;
  const Vek_bounds_i2d clip_;

  uint32_t lastWithLength_ = 0;
  WideSegment::Tip lineStarts_ = WideSegment::Tip::Open, lineEnds_ = WideSegment::Tip::Open;

  uint32_t nextIndex_ = 0;
  bool anyDrawn_ = false;
  std::optional<WideSegment> dot_;
  Veki_line_face firstFace_, previousFace_;
};

}  // namespace swp
