// One device-space point list seen as segments.
//
// Segment k runs from point k to the next, and the closing segment of a closed list back to point
// 0. A segment takes its colour and its flag word from the point at which it ends.
#pragma once

#include <cstdint>

#include "vek/PrimData.h"

namespace swp {

// A segment shows when its flag word, masked, has this value.
struct EdgeFlagTest {
  unsigned long mask = 0, value = 0;
};

class Polyline {
 public:
  Polyline(const Veki_point_list& list, size_t stride, bool closed, EdgeFlagTest test = {})
      : points_(list.coords.data(), stride),
        colors_(list.colors),
        flags_(list.ptType.hasFlag() ? list.flags : decltype(list.flags){}),
        test_(test),
        numPoints_(list.numPts),
        closed_(closed),
        before_(list.joinsBefore && !closed ? &list.pointBefore<Vek_pt_i2d>() : nullptr),
        joinsAfter_(list.joinsAfter && !closed),
        loopStart_(closed ? Veki_point_list::LoopStart::None : list.closesLoop),
        devicePoints_(isPiece() ? decltype(list.devicePoints){} : list.devicePoints) {}

  bool closed() const { return closed_; }

  // A piece of a longer line: the point before its first one, if that segment is to be joined (the
  // first point itself when the line comes from a gap), and whether the line goes on after the last
  // point.
  const Vek_pt_i2d* before() const { return before_; }
  bool goesOn() const { return joinsAfter_; }
  bool isPiece() const { return before_ || joinsAfter_; }

  // Of a piece that ends where its line began: the end of the line's first segment, which starts
  // at the last point, and whether the pattern started that segment inside a dash. Null otherwise.
  const Vek_pt_i2d* loopAfter() const {
    return loopStart_ == Veki_point_list::LoopStart::None ? nullptr : &points_[numPoints_];
  }
  bool loopStartsInDash() const { return loopStart_ == Veki_point_list::LoopStart::InDash; }
  uint32_t numSegments() const { return numPoints_ < 2 ? 0 : numPoints_ - !closed_; }

  // The point at which a segment ends, and so the segment that follows it.
  uint32_t after(uint32_t segment) const { return segment + 1 == numPoints_ ? 0 : segment + 1; }

  const Vek_pt_i2d& from(uint32_t segment) const { return points_[segment]; }
  const Vek_pt_i2d& to(uint32_t segment) const { return points_[after(segment)]; }
  const Vek_color* colorOf(uint32_t segment) const { return (colors_ + after(segment)).data(); }
  bool isHidden(uint32_t segment) const {
    return flags_ && (flags_[after(segment)] & test_.mask) != test_.value;
  }

  // Where the ends of a segment lay before they were rounded to pixels, if the list knows. A piece
  // of a longer line is drawn from its pixels, as the pieces it joins are.
  bool hasDevicePoints() const { return static_cast<bool>(devicePoints_); }
  const Vek_pt_f2d& deviceFrom(uint32_t segment) const { return devicePoints_[segment]; }
  const Vek_pt_f2d& deviceTo(uint32_t segment) const { return devicePoints_[after(segment)]; }

 private:
  vek::Strided<const Vek_pt_i2d> points_;
  vek::Strided<const Vek_color> colors_;
  vek::Strided<const uint32_t> flags_;
  EdgeFlagTest test_;
  uint32_t numPoints_ = 0;
  bool closed_ = false;
  const Vek_pt_i2d* before_ = nullptr;
  bool joinsAfter_ = false;
  Veki_point_list::LoopStart loopStart_ = Veki_point_list::LoopStart::None;
  vek::Strided<const Vek_pt_f2d> devicePoints_;
};

}  // namespace swp
