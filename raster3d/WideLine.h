// What the walk along a wide polyline tells each of its segments: its place in its run, and its
// place in the dash pattern.
#pragma once

#include <cstdint>

#include "vek/Attributes.h"
#include "vek/Geometry.h"

namespace swp {

struct RunPlace {
  bool joined = false;  // to the segment before it; otherwise it starts with a cap
  bool last = false;    // it ends with a cap
  // For the visible part of a longer segment, that segment's ends: its dashes are laid out along
  // all of it, from the phase at its start, so they lie where they lie on the whole segment.
  const Vek_pt_f3d* wholeFrom = nullptr;
  const Vek_pt_f3d* wholeTo = nullptr;
  // Under colours by vertex, the colours at that segment's ends, when they are known: the part is
  // then coloured as that segment is; its gaps likewise, where their colours are blended.
  const Vek_color* wholeColor0 = nullptr;
  const Vek_color* wholeColor1 = nullptr;
  const Vek_color* wholeAltColor0 = nullptr;
  const Vek_color* wholeAltColor1 = nullptr;
};

// An element of a pattern, and how much of it is still to come. The index alone says what it is: a
// dash when even and a gap when odd.
class DashPhase {
 public:
  // Whether the elements add up to a pixel. Under any other pattern a wide line is solid.
  static bool canWalk(const VekLinePattern* pattern);

  // `offset` pixels into the pattern, or at its start when it is shorter than that.
  DashPhase(const VekLinePattern& pattern, uint32_t offset);

  bool inDash() const { return index_ % 2 == 0; }

  // Where the element ends, from `position` on.
  double endFrom(double position) const { return position + remaining_; }

  // Goes from `position` to the end of the element or to `limit`, and returns where that is.
  double walk(double position, double limit);

  // The same, except that at the limit an element keeps what is left of it, however little: for
  // passing over the part of a segment that is out of sight.
  double pass(double position, double limit);

 private:
  void startElement(int32_t index);

  const VekLinePattern& pattern_;
  int32_t index_ = 0;
  float remaining_ = 0;
};

}  // namespace swp
