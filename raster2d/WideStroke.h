// Wide polylines on their way to the device: drawn into span groups, made into one span list for
// each colour, and handed over in one call each.
#pragma once

#include <cstdint>

#include "common/Dashes.h"
#include "raster2d/Polyline.h"
#include "raster2d/SpanGroup.h"
#include "vek/OpTable.h"
#include "vek/ViewGroup.h"

namespace swp {

struct WidePen {
  unsigned long width = 0;
  Vek_line_style style = Vek_line_style::Solid;
  Vek_line_cap cap = Vek_line_cap::Butt;
  Vek_line_join join = Vek_line_join::Miter;
  float miterLimit = 0;
  VekLinePattern dashes{};  // its offset is not read
  bool closed = false;
  bool singleColor = true;  // otherwise the points have colours
  EdgeFlagTest edgeFlags{};
};

// What becomes of pixels that several pieces of a line cover.
enum class Overlaps { Merged, Repeated };

class WideStroke {
 public:
  WideStroke(const WidePen& pen, VekViewGrp2dItf& viewGroup) : pen_(pen), viewGroup_(viewGroup) {}

  // Draws one polyline, from `start` in the pattern on. Throws std::bad_alloc.
  void add(Veki_point_list list, DashPosition start = {});

  // Ends the drawing, and makes the span lists.
  void finish(Overlaps overlaps);

  // The gaps of two-colour dashes go first. The caller has opened the bracket.
  void handOver(const VekOpTable2d& table, const Vek_color* color, const Vek_color* altColor) const;

 private:
  bool hasTwoColors() const { return pen_.style == Vek_line_style::TwoColor; }

  const WidePen pen_;
  VekViewGrp2dItf& viewGroup_;
  Veki_lspan_group mainGroup_, gapGroup_;
  SpanArray mainSpans_, gapSpans_;
};

}  // namespace swp
