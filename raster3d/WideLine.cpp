// The pieces of a wide line: a quadrilateral for each segment or dash, with caps and joins.
//
// Every piece is convex, and goes as a triangle fan through the triangle-list entry, so it is
// shaded and depth-tested like any front face. Pieces overlap. With (ux, uy) the direction of a
// segment, its left side lies towards (-uy, ux).
#include "raster3d/WideLine.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/Scopes.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/SpanOutput.h"
#include "raster3d/SpansInView.h"
#include "vek/Vector.h"

namespace {

using Corner = Vek_pt_color_flag_f3d;
using Pipeline = VekSwpCtx3dDef;

// The corners of a segment's or a dash's quadrilateral.
enum Quad { kStartLeft, kStartRight, kEndRight, kEndLeft, kQuadCorners };

// The last segment drawn, for the miter or bevel that joins the next one to it.
struct WideJoinState {
  bool degenerate = true;
  float dx = 0, dy = 0;
  Corner endRight, endLeft;
} previousSegment;

float lengthOf(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

// A segment as a band of the stroke's width. One without a length points along x.
struct Band {
  Band(const Veki_vector_3d& vector, float width)
      : start(*vector.pt0),
        end(*vector.pt1),
        dx(snapped(end.x - start.x)),
        dy(snapped(end.y - start.y)),
        length(lengthOf(dx, dy)),
        degenerate(!(length > 0)),
        ux(degenerate ? 1 : dx / length),
        uy(degenerate ? 0 : dy / length),
        halfWidth(width * 0.5f),
        ox(halfWidth * uy),
        oy(halfWidth * ux) {}

  static float snapped(float difference) {
    constexpr double kLeastDifference = 0.001;
    return std::abs(difference) < kLeastDifference ? 0 : difference;
  }

  Vek_pt_f3d start, end;
  float dx, dy, length;
  bool degenerate;
  float ux, uy;
  float halfWidth;
  float ox, oy;  // the right side lies at (ox, -oy) from the centre line

  // How far along the segment the point across from (x, y) lies, in pixels.
  double distanceTo(double x, double y) const {
    return degenerate ? 0 : ((x - start.x) * dx + (y - start.y) * dy) / length;
  }
  double distanceTo(const Vek_pt_f3d& p) const { return distanceTo(p.x, p.y); }

  // The point of the centre line `distance` pixels along.
  Vek_pt_d3d at(double distance) const {
    const double share = degenerate ? 0 : distance / length;
    const auto along = [share](float from, float to) { return from + (double{to} - from) * share; };
    return {along(start.x, end.x), along(start.y, end.y), along(start.z, end.z)};
  }
};

bool sameSpot(const Vek_pt_f3d& a, const Vek_pt_f3d& b) { return a.x == b.x && a.y == b.y; }

// A piece that the view cut out of a longer segment. It is drawn as that segment, in its colours,
// of which the view keeps what lies in it, so that it lights the segment's pixels and leaves its
// colours and depths; where the view cut it, out of sight, it has neither cap nor join. Under
// colours by vertex whose values at the segment's ends are not known, it is drawn as itself.
struct SegmentPiece {
  SegmentPiece(const Veki_vector_3d& vector, const swp::RunPlace& place, bool perVertexColors)
      : colored(vector), drawn(vector) {
    if (!place.wholeFrom) return;
    if (perVertexColors) {
      if (!place.wholeColor0) return;
      colored.color0 = place.wholeColor0;
      colored.color1 = place.wholeColor1;
      if (vector.altColor0 && place.wholeAltColor0) {
        colored.altColor0 = place.wholeAltColor0;
        colored.altColor1 = place.wholeAltColor1;
      }
    }
    drawn = colored;
    drawn.pt0 = place.wholeFrom;
    drawn.pt1 = place.wholeTo;
    cutsStart = !sameSpot(*vector.pt0, *place.wholeFrom);
    cutsEnd = !sameSpot(*vector.pt1, *place.wholeTo);
  }

  Veki_vector_3d colored;  // the piece itself, in the colours of the segment that it is drawn as
  Veki_vector_3d drawn;
  bool cutsStart = false, cutsEnd = false;
};

template <class Real>
void moveTo(Corner& corner, Real x, Real y, Real z) {
  corner.x = static_cast<float>(x);
  corner.y = static_cast<float>(y);
  corner.z = static_cast<float>(z);
}

// Puts two corners on either side of a point of the centre line.
template <class Point>
void placeAcross(Corner& left, Corner& right, const Point& centre, float ox, float oy) {
  moveTo(left, centre.x - ox, centre.y + oy, centre.z);
  moveTo(right, centre.x + ox, centre.y - oy, centre.z);
}

Corner shifted(Corner corner, float dx, float dy) {
  corner.x += dx;
  corner.y += dy;
  return corner;
}

// The colour of the dashes or of the gaps along one segment: one colour, or a blend of two.
struct Ink {
  Ink(const Vek_color* flat, const Vek_color* first, const Vek_color* last)
      : atStart(flat ? flat : first), atEnd(flat ? flat : last), shaded(!flat) {}

  // The colour `distance` along a segment of `length`. An index is rounded.
  Vek_color at(double distance, float length, bool rgb) const {
    const Vek_color &from = *atStart, &to = *atEnd;
    const auto along = [&](double first, float difference) {
      return first + distance * (difference / length);
    };
    if (rgb) {
      return swp::rgbColor(along(from.r, to.r - from.r), along(from.g, to.g - from.g),
                           along(from.b, to.b - from.b));
    }
    const double index = along(from.index(), static_cast<float>(swp::indexDifference(to, from)));
    return Vek_color::ofIndex(vek::saturate<uint32_t>(index + swp::kIndexRounding));
  }

  const Vek_color* atStart;
  const Vek_color* atEnd;
  bool shaded;
};

// The inks of a patterned segment. Only two-colour dashes have one for the gaps.
class DashInks {
 public:
  DashInks(const Veki_stroke& stroke, const Veki_vector_3d& vector, bool perVertexColors,
           const Vek_color* color, const Vek_color* color2)
      : dash_(color || perVertexColors ? color : &stroke.color, vector.color0, vector.color1),
        gap_(color2 || perVertexColors ? color2 : &stroke.color2, vector.altColor0,
             vector.altColor1),
        drawsGaps_(stroke.style == Vek_line_style::TwoColor) {}

  const Ink* of(const swp::DashPhase& phase) const {
    return phase.inDash() ? &dash_ : drawsGaps_ ? &gap_ : nullptr;
  }

 private:
  Ink dash_, gap_;
  bool drawsGaps_;
};

void paintFlat(VekContext3d* context, const Vek_color& color) {
  vek_object_set(context, vekSurfFrontIllumAttr, vek::Illumination::None);
  vek_object_set(context, vekSurfFrontColorAttr, color);
}

// Below LI-1 this illumination means no more than that the corners' colours are interpolated.
void paintShaded(VekContext3d* context) {
  vek_object_set(context, vekSurfFrontIllumAttr, vek::Illumination::PerVertex);
}

// One segment with its quadrilateral, its caps and its join.
class WideSegment : public Band {
 public:
  WideSegment(Pipeline& pipeline, const Veki_vector_3d& vector, bool perVertexColors,
              int tableSelector)
      : Band(vector, pipeline.ctx->curStroke.width),
        pipeline_(pipeline),
        stroke_(pipeline.ctx->curStroke),
        quad_(pipeline.wideQuadPts),
        shading_(nullptr, perVertexColors ? vector.color0 : nullptr,
                 perVertexColors ? vector.color1 : nullptr),
        tableSelector_(tableSelector) {
    placeAcross(quad_[kStartLeft], quad_[kStartRight], start, ox, oy);
    placeAcross(quad_[kEndLeft], quad_[kEndRight], end, ox, oy);
    if (!perVertexColors) return;
    quad_[kStartLeft].color = quad_[kStartRight].color = *vector.color0;
    quad_[kEndLeft].color = quad_[kEndRight].color = *vector.color1;
  }

  // A round join is the same half disc as a round start cap.
  void drawJoin() const {
    if (degenerate) return;
    if (stroke_.join == Vek_line_join::Round) {
      pipeline_.capJoinRound(&start, halfWidth, -uy, -ux, tableSelector_);
    } else if (joinsAtCorners() && !previousSegment.degenerate) {
      pipeline_.joinBevelMiter(&start, dy, dx, stroke_.join == Vek_line_join::Bevel,
                               tableSelector_);
    }
  }

  void drawStartCap() const { drawCap(start, quad_[kStartLeft], quad_[kStartRight], -1); }
  void drawEndCap() const { drawCap(end, quad_[kEndLeft], quad_[kEndRight], 1); }
  void drawQuad() const { pipeline_.drawWideSegment(pipeline_.wideQuadList, tableSelector_); }

  // The quadrilateral in stretches of at most kStretch pixels at places fixed along the segment,
  // those that overlap the part from `partFrom` to `partTo` pixels along it and lie across from
  // the view: a piece of a long segment draws only those that the view may show, as the segment
  // drawn whole draws them.
  // Under colours by vertex the ends of a stretch take the colours there.
  void drawBand(double partFrom, double partTo) {
    constexpr double kStretch = 256;
    if (!(length > kStretch) || !std::isfinite(length)) return drawQuad();
    const Vek_bounds_d3d view = pipeline_.viewGroup->getDcClipBounds();
    double nearest = INFINITY, furthest = -INFINITY;
    for (const double x : {view.xmin - 1, view.xmax + 1}) {
      for (const double y : {view.ymin - 1, view.ymax + 1}) {
        nearest = std::min(nearest, distanceTo(x, y));
        furthest = std::max(furthest, distanceTo(x, y));
      }
    }
    partFrom = std::max(partFrom, nearest);
    partTo = std::min(partTo, furthest);
    const std::array<Corner, kQuadCorners> whole{quad_[0], quad_[1], quad_[2], quad_[3]};
    const double stretches = std::ceil(length / kStretch);
    const double first = std::clamp(std::floor(partFrom / kStretch), 0.0, stretches);
    const double last = std::clamp(std::ceil(partTo / kStretch), first, stretches);
    for (double k = first; k < last; ++k) {
      if (k > 0) placeStretchEnd(quad_[kStartLeft], quad_[kStartRight], k * kStretch);
      if (k + 1 < stretches) {
        placeStretchEnd(quad_[kEndLeft], quad_[kEndRight], (k + 1) * kStretch);
      } else {
        quad_[kEndLeft] = whole[kEndLeft];
        quad_[kEndRight] = whole[kEndRight];
      }
      drawQuad();
    }
    std::ranges::copy(whole, quad_.begin());
  }

  void rememberForJoin() const {
    if (joinsAtCorners()) previousSegment = {degenerate, dx, dy, quad_[kEndRight], quad_[kEndLeft]};
  }

 private:
  bool joinsAtCorners() const {
    return stroke_.join == Vek_line_join::Miter || stroke_.join == Vek_line_join::Bevel;
  }

  void placeStretchEnd(Corner& left, Corner& right, double distance) const {
    placeAcross(left, right, at(distance), ox, oy);
    if (shading_.atStart) {
      left.color = right.color = shading_.at(distance, length, pipeline_.ctx->device->isRgb());
    }
  }

  // `sense` is 1 forwards and -1 backwards.
  void drawCap(const Vek_pt_f3d& centre, const Corner& left, const Corner& right,
               float sense) const {
    if (stroke_.cap == Vek_line_cap::Round) {
      pipeline_.capJoinRound(&centre, halfWidth, sense * uy, sense * ux, tableSelector_);
    } else if (stroke_.cap == Vek_line_cap::Projecting) {
      pipeline_.capSquare(left, right, sense * ox, sense * oy, tableSelector_);
    }
  }

  Pipeline& pipeline_;
  const Veki_stroke& stroke_;
  std::span<Corner> quad_;
  Ink shading_;  // the colours by vertex, if any
  int tableSelector_;
};

// Negative lengths count as 0, so that a walk never goes back.
float elementLength(const VekLinePattern& pattern, int32_t index) {
  return std::max(0.0f, pattern.dashes[index]);
}

// How many entries of the quarter-circle table one side of a round piece spans: the whole quarter
// for widths up to 3, and half as many each time the width doubles.
size_t arcStep(float width) {
  constexpr uint32_t kCoarsest = 2, kFinest = 16;
  const uint32_t whole = vek::saturate<uint32_t>(std::min(width, float{kFinest}));
  const uint32_t rounded = whole + (width - static_cast<float>(whole) > 0.5f);
  return kFinest / std::bit_floor(std::clamp(rounded, kCoarsest, kFinest));
}

// Where the dashes of a segment lie: the point t units along is origin + step t, and a unit is the
// segment's length over its length in whole pixels, so that they fit it. The visible part of a
// longer segment runs from `first` to `last` units along that one, whose pattern starts at 0; a
// segment given whole runs from 0 to its whole pixels. Depths are the segment's; colours go from
// one end of the part to the other.
struct DashLayout {
  DashLayout(const Veki_vector_3d& vector, const swp::RunPlace& place) {
    const Vek_pt_f3d& start = place.wholeFrom ? *place.wholeFrom : *vector.pt0;
    const Vek_pt_f3d& end = place.wholeTo ? *place.wholeTo : *vector.pt1;
    const Vek_pt_f3d d = end - start;
    units = std::trunc(lengthOf(d.x, d.y));
    origin = vek::toDouble(start);
    step = {double{d.x / units}, double{d.y / units}, double{d.z / units}};
    last = units;
    if (!place.wholeFrom) return;
    // The units along the whole segment at which a point of it lies.
    const auto unitsTo = [&](const Vek_pt_f3d& p, const Vek_pt_f3d& wholeEnd, double ifThere) {
      if (p.x == wholeEnd.x && p.y == wholeEnd.y) return ifThere;
      const Vek_pt_d3d along = vek::toDouble(d), offset = vek::toDouble(p) - origin;
      return units * (along.x * offset.x + along.y * offset.y) /
             (along.x * along.x + along.y * along.y);
    };
    first = unitsTo(*vector.pt0, start, 0);
    last = unitsTo(*vector.pt1, end, units);
  }

  bool isDrawable() const {
    return units > 0 && swp::isOnPixelGrid(origin) && swp::isOnPixelGrid(origin + step * units);
  }

  Vek_pt_d3d at(double t) const { return origin + step * t; }

  float units = 0;
  Vek_pt_d3d origin, step;
  double first = 0, last = 0;
};

bool isInside(const Veki_point_list& piece, const Vek_bounds_d3d& box) {
  for (uint32_t i = 0; i < piece.numPts; ++i) {
    const auto& p = piece.point<Vek_pt_f3d>(i);
    if (!(p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax)) return false;
  }
  return true;
}

Vek_bounds_d3d widened(Vek_bounds_d3d box, double by) {
  box.xmin -= by;
  box.xmax += by;
  box.ymin -= by;
  box.ymax += by;
  return box;
}

// Whether every corner lies beyond one side, as the dashes of a line's part out of sight do.
bool isBeyondASide(const Veki_point_list& piece, const Vek_bounds_d3d& box) {
  bool left = true, right = true, above = true, below = true;
  for (uint32_t i = 0; i < piece.numPts; ++i) {
    const auto& p = piece.point<Vek_pt_f3d>(i);
    left = left && p.x < box.xmin;
    right = right && p.x > box.xmax;
    above = above && p.y < box.ymin;
    below = below && p.y > box.ymax;
  }
  return left || right || above || below;
}

}  // namespace

namespace swp {

bool DashPhase::canWalk(const VekLinePattern* pattern) {
  if (!pattern || !pattern->dashes) return false;
  float sum = 0;
  for (int32_t i = 0; i < pattern->numDashes; ++i) sum += elementLength(*pattern, i);
  return sum >= 1;
}

// An offset of a period or more lies as far into a later period, so that a line's first segment
// ends where the pattern stands at the start of the next, and a piece cut out of it starts where
// the pattern stands there.
DashPhase::DashPhase(const VekLinePattern& pattern, uint32_t offset) : pattern_(pattern) {
  startElement(0);
  if (pattern.length == 0) return;
  float period = 0;
  for (int32_t i = 0; i < pattern.numDashes; ++i) period += elementLength(pattern, i);
  if (!(period > 0)) return;
  const auto into = static_cast<float>(std::fmod(static_cast<double>(offset), double{period}));
  float end = 0;
  for (int32_t i = 0; i < pattern.numDashes; ++i) {
    end += elementLength(pattern, i);
    if (end > into) {
      index_ = i;
      remaining_ = end - into;
      return;
    }
  }
}

// At the limit, an element with less than a pixel left counts as finished.
double DashPhase::walk(double position, double limit) {
  const double end = position + remaining_;
  remaining_ = static_cast<float>(end - limit);
  if (remaining_ < 1) startElement((index_ + 1) % pattern_.numDashes);
  return std::min(end, limit);
}

double DashPhase::pass(double position, double limit) {
  const double end = position + remaining_;
  if (end > limit) {
    remaining_ = static_cast<float>(end - limit);
    return limit;
  }
  startElement((index_ + 1) % pattern_.numDashes);
  return end;
}

void DashPhase::startElement(int32_t index) {
  index_ = index;
  remaining_ = elementLength(pattern_, index);
}

}  // namespace swp

// Without colours by vertex, the front colour is the caller's to set. Caps are pieces of their own,
// so that the quadrilateral is the segment's wherever the view cuts it.
void VekSwpCtx3dDef::wideSolidVector(const Veki_vector_3d& vector, swp::RunPlace place,
                                     bool perVertexColors, int tableSelector) {
  const SegmentPiece piece(vector, place, perVertexColors);
  WideSegment segment(*this, piece.drawn, perVertexColors, tableSelector);
  const Vek_line_cap cap = ctx->curStroke.cap;
  const bool endCap = place.last && !piece.cutsEnd &&
                      (cap == Vek_line_cap::Round || cap == Vek_line_cap::Projecting);

  if (perVertexColors) paintFlat(ctx, *piece.drawn.color0);
  if (!piece.cutsStart) place.joined ? segment.drawJoin() : segment.drawStartCap();

  if (perVertexColors) paintShaded(ctx);
  if (!segment.degenerate) {
    segment.drawBand(segment.distanceTo(*vector.pt0) - 1, segment.distanceTo(*vector.pt1) + 1);
  } else if (perVertexColors && endCap) {
    segment.drawQuad();
  }

  if (endCap) {
    if (perVertexColors) paintFlat(ctx, *piece.drawn.color1);
    segment.drawEndCap();
  }
  if (!place.last) segment.rememberForJoin();
}

// A cap or join takes the colour of the element that it touches, and is left out with it.
uint32_t VekSwpCtx3dDef::widePatternVector(const Veki_vector_3d& vector, swp::RunPlace place,
                                           bool perVertexColors, const Vek_color* color,
                                           const Vek_color* color2, swp::DashPhase& phase,
                                           int tableSelector) {
  const SegmentPiece piece(vector, place, perVertexColors);
  const WideSegment segment(*this, piece.drawn, perVertexColors, tableSelector);
  const DashInks inks(ctx->curStroke, piece.colored, perVertexColors, color, color2);
  const auto pixels = vek::saturate<uint32_t>(segment.length);

  // The element at the start of the visible part of a longer segment.
  swp::DashPhase atStart = phase;
  if (place.wholeFrom) {
    const DashLayout layout(vector, place);
    if (layout.isDrawable()) {
      for (double to = 0; to < layout.first;) to = atStart.pass(to, layout.first);
    } else {
      place.wholeFrom = place.wholeTo = nullptr;
    }
  }
  if (const Ink* ink = inks.of(atStart); ink && !piece.cutsStart) {
    paintFlat(ctx, *ink->atStart);
    place.joined ? segment.drawJoin() : segment.drawStartCap();
  }
  if (pixels > 0) {
    drawWidePattern(place.wholeFrom ? piece.colored : vector, place, perVertexColors, color, color2,
                    phase, segment.ox, segment.oy, tableSelector);
  }
  if (const Ink* ink = inks.of(phase); ink && place.last && !piece.cutsEnd) {
    paintFlat(ctx, *ink->atEnd);
    segment.drawEndCap();
  }
  segment.rememberForJoin();
  return pixels;
}

// The segment counts as a whole number of pixels, so its dashes are stretched a little to fit.
void VekSwpCtx3dDef::drawWidePattern(const Veki_vector_3d& vector, swp::RunPlace place,
                                     bool perVertexColors, const Vek_color* color,
                                     const Vek_color* color2, swp::DashPhase& phase, float ox,
                                     float oy, int tableSelector) {
  if (!swp::isOnPixelGrid(*vector.pt0) || !swp::isOnPixelGrid(*vector.pt1)) return;
  const DashLayout layout(vector, place);
  // Colours go along the segment that the part is drawn as, or else along the part.
  const bool alongPart = place.wholeFrom && perVertexColors && !place.wholeColor0;
  const double colorsFrom = alongPart ? layout.first : 0;
  const auto length = static_cast<float>(alongPart ? layout.last - layout.first : layout.units);
  const DashInks inks(ctx->curStroke, vector, perVertexColors, color, color2);

  const auto placeEnd = [&](Corner& left, Corner& right, double distance, const Ink& ink) {
    placeAcross(left, right, layout.at(distance), ox, oy);
    if (ink.shaded) {
      left.color = right.color = ink.at(distance - colorsFrom, length, ctx->device->isRgb());
    }
  };
  // Along a longer segment the walk starts at its start, as it does there, and what comes before
  // the visible part is passed over. The elements that the part's ends cut are drawn whole, as
  // they are there.
  wideCapJoinList.numPts = kQuadCorners;
  for (double to = 0; to < layout.last;) {
    const Ink* ink = inks.of(phase);
    const double whole = std::min(phase.endFrom(to), double{layout.units});
    const double from = std::exchange(to, phase.walk(to, layout.last));
    if (!ink || (place.wholeFrom && whole <= layout.first)) continue;
    placeEnd(wideCapJoinPts[kStartLeft], wideCapJoinPts[kStartRight], from, *ink);
    placeEnd(wideCapJoinPts[kEndLeft], wideCapJoinPts[kEndRight], place.wholeFrom ? whole : to,
             *ink);
    ink->shaded ? paintShaded(ctx) : paintFlat(ctx, *ink->atStart);
    drawWideSegment(wideCapJoinList, tableSelector);
  }
}

// Fills the wedge on the outer side of the turn at `joint`. With c the cosine of the inner angle, a
// miter's tip lies 1 / sqrt((1 - c) / 2) half widths from the joint.
void VekSwpCtx3dDef::joinBevelMiter(const Vek_pt_f3d* joint, float dy, float dx, bool bevel,
                                    int tableSelector) {
  constexpr double kParallel = 0.0001;
  constexpr double kHairpin = 0.9999;

  const WideJoinState& previous = previousSegment;
  const float cross = dx * previous.dy - dy * previous.dx;
  if (std::abs(cross) < kParallel) return;

  const Corner before = wideCapJoinPts[0] = cross > 0 ? previous.endLeft : previous.endRight;
  const Corner after = wideCapJoinPts[2] = wideQuadPts[cross > 0 ? kStartLeft : kStartRight];
  moveTo(wideCapJoinPts[1], joint->x, joint->y, joint->z);
  wideCapJoinList.numPts = 3;

  const double c = -(previous.dx * dx + previous.dy * dy) /
                   (lengthOf(previous.dx, previous.dy) * lengthOf(dx, dy));
  if (!bevel && c < kHairpin && 1 / std::sqrt((1 - c) * 0.5) <= ctx->curStroke.miterLimit) {
    const auto tip = [c](double p, double a, double b) {
      return p + ((a - p) + (b - p)) / (1 - c);
    };
    moveTo<double>(wideCapJoinPts[wideCapJoinList.numPts++], tip(joint->x, before.x, after.x),
                   tip(joint->y, before.y, after.y), joint->z);
  }
  drawWideSegment(wideCapJoinList, tableSelector);
}

// A half disc that bulges towards (dirX, dirY), as two fans that each run from a side to the tip.
void VekSwpCtx3dDef::capJoinRound(const Vek_pt_f3d* centre, float radius, float dirY, float dirX,
                                  int tableSelector) {
  constexpr size_t kQuarter = std::size(qtrCircleTable) - 1;
  const size_t step = arcStep(ctx->curStroke.width);

  for (const float side : {1.0f, -1.0f}) {
    uint32_t count = 0;
    moveTo(wideCapJoinPts[count++], centre->x, centre->y, centre->z);
    for (size_t j = 0; j <= kQuarter; j += step) {
      const float across = side * qtrCircleTable[kQuarter - j], ahead = qtrCircleTable[j];
      moveTo(wideCapJoinPts[count++], centre->x + radius * (dirY * across + dirX * ahead),
             centre->y - radius * (dirX * across - dirY * ahead), centre->z);
    }
    wideCapJoinList.numPts = count;
    drawWideSegment(wideCapJoinList, tableSelector);
  }
}

void VekSwpCtx3dDef::capSquare(const Vek_pt_color_flag_f3d& a, const Vek_pt_color_flag_f3d& b,
                               float offY, float offX, int tableSelector) {
  std::ranges::copy(std::array{a, b, shifted(b, offX, offY), shifted(a, offX, offY)},
                    std::begin(wideCapJoinPts));
  wideCapJoinList.numPts = kQuadCorners;
  drawWideSegment(wideCapJoinList, tableSelector);
}

// The centre line has been clipped already, so only the sides of the view can cut a piece. A
// piece near the view is scan-converted whole, and the view keeps what its spans light there. One
// that reaches further out is first clipped, so that no time goes on rows far out of sight: at the
// outer sides of the view's edge pixels, half a pixel beyond their centres, which a fill then
// covers.
void VekSwpCtx3dDef::drawWideSegment(Veki_point_list& piece, int tableSelector) {
  constexpr double kHalfPixel = 0.5;
  constexpr double kNear = 4096;
  const Vek_bounds_d3d view = viewGroup->getDcClipBounds();
  const Vek_bounds_d3d box = widened(view, kHalfPixel);
  if (isBeyondASide(piece, box)) return;
  const swp::SpansInView spans(dpCtx->opTable, view, ctx->device->isRgb());
  Veki_point_list* drawn = &piece;
  if (!isInside(piece, widened(view, kNear))) {
    const swp::AttrScope planes(ctx, vekViewClipPlanesAttr);
    planes.set(planes.saved() & vek::clip_plane::kSides);
    clipPolygon(&piece, &wideClipList, wideClipPts, false, false, swp::ClipReach::PixelOuterSides);
    if (wideClipList.numPts < 3) return;
    drawn = &wideClipList;
  }
  primData.getCurrentLevelData()->ptLists = drawn;
  dpCtx->table(tableSelector).li2TriangleList(&primData, 0);
}
