// Points along an ellipse or an elliptical arc, for outlines that are rotated or must be clipped.
//
// They are made in the ellipse's own frame (origin at the centre, x along the first radius, y up)
// in order of increasing angle, and placed on the device afterwards. Partial arcs, and full turns
// that are thinned hard, are walked quadrant by quadrant; other full turns go by conic pieces.
#include "raster2d/ArcOutline.h"

#include <algorithm>
#include <span>
#include <vector>

#include "common/Failure.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/ConicPieces.h"
#include "raster2d/DegreeTrig.h"

namespace {

using swp::clampToInt32;
using Point = Vek_pt_flag_i2d;
using Points = std::vector<Point>;

constexpr int32_t kQuadrantDegrees = 90;
constexpr int32_t kTurnDegrees = 360;
constexpr double kDegreesPerRadian = 57.295779513;
constexpr double kLeastRotation = 1e-30;
constexpr uint32_t kFirstWalkedStep = 20;  // from this step on a full turn is walked too

// The error terms of larger radii would not fit 64 bits.
constexpr int32_t kMaxSteppedRadius = 1 << 20;

double wholeDegrees(float radians) {
  const double degrees = radians * kDegreesPerRadian;
  return std::trunc(degrees + (degrees > 0 ? 0.5 : -0.5));
}

// Into [0, 360]. Only 360 itself stays 360.
int32_t withinOneTurn(double degrees) {
  if (degrees != kTurnDegrees) degrees -= kTurnDegrees * std::floor(degrees / kTurnDegrees);
  return std::clamp(vek::saturate(degrees), 0, kTurnDegrees);
}

Vek_pt_i2d pointAt(Vek_pt_i2d radii, double radians) {
  return {vek::saturate(std::round(radii.x * std::cos(radians))),
          vek::saturate(std::round(radii.y * std::sin(radians)))};
}

// Steps along the first quadrant from (0, b) toward (a, 0), always to the neighbour with the
// smallest error b^2 x^2 + a^2 y^2 - a^2 b^2.
class QuadrantWalker {
 public:
  explicit QuadrantWalker(Vek_pt_i2d radii)
      : at{0, radii.y},
        a2_(int64_t{radii.x} * radii.x),
        b2_(int64_t{radii.y} * radii.y),
        xChange_(b2_),
        yChange_(a2_ * (1 - 2 * radii.y)) {}

  void move() {
    const int64_t afterX = error_ + xChange_, afterY = error_ + yChange_;
    const int64_t afterBoth = afterX + yChange_;
    const bool onlyX = afterX < 0 || (afterBoth <= 0 && afterX < -afterBoth);
    const bool onlyY = !onlyX && afterBoth > 0 && (afterY > 0 || afterBoth >= -afterY);
    if (!onlyY) {
      ++at.x;
      error_ += xChange_;
      xChange_ += 2 * b2_;
    }
    if (!onlyX) {
      --at.y;
      error_ += yChange_;
      yChange_ += 2 * a2_;
    }
  }

  Vek_pt_i2d at;

 private:
  int64_t a2_, b2_;
  int64_t error_ = 0, xChange_, yChange_;
};

// The part of an arc in one quadrant. Its ends are mirrored into the first quadrant.
struct QuadrantRun {
  int32_t xSign = 1, ySign = 1;
  Vek_pt_i2d start, end;  // the start is the end nearer the y axis
  bool startEndsArc = false;

  Vek_pt_i2d mirrored(Vek_pt_i2d p) const { return {xSign * p.x, ySign * p.y}; }
};

void walkEllipseQuadrant(Vek_pt_i2d radii, const QuadrantRun& run, uint32_t flag, Points& points) {
  const auto emit = [&](Vek_pt_i2d p, uint32_t word) {
    const auto [x, y] = run.mirrored(p);
    points.push_back({x, y, word});
  };
  const uint32_t walkedFlag = run.xSign > 0 ? uint32_t{flag != 0} : flag;

  // The y axis point is left out while the walk has a neighbour of it to offer.
  const bool startsAtTop = run.start == Vek_pt_i2d{0, radii.y} && run.end.y < radii.y;
  if (run.startEndsArc && !startsAtTop && run.start != run.end) emit(run.start, walkedFlag);
  for (QuadrantWalker walker(radii); walker.at.y > run.end.y;) {
    walker.move();
    const Vek_pt_i2d at = walker.at;
    if (at.y <= run.start.y && at.x >= run.start.x && at != run.start) emit(at, walkedFlag);
  }
  emit(run.end, flag);
}

void reversePoints(std::span<Point> points) { std::ranges::reverse(points); }

struct ArcEnd {
  int32_t degrees = 0;  // from 0 to 360
  Vek_pt_i2d point;
};

// Quadrants count from 0 here. An end on an axis closes the quadrant before it.
void walkArc(Vek_pt_i2d radii, ArcEnd start, ArcEnd end, uint32_t flag, Points& points) {
  const int32_t first = start.degrees / kQuadrantDegrees;
  const int32_t last = (end.degrees - 1) / kQuadrantDegrees + (end.degrees < start.degrees ? 4 : 0);
  for (int32_t quadrant = first; quadrant <= last; ++quadrant) {
    QuadrantRun run{.xSign = (quadrant + 1) % 4 < 2 ? 1 : -1,
                    .ySign = quadrant % 4 < 2 ? 1 : -1,
                    .start = {0, radii.y},
                    .end = {radii.x, 0}};
    const bool walkedBackward = quadrant % 2 == 0;
    if (quadrant == first) (walkedBackward ? run.end : run.start) = run.mirrored(start.point);
    if (quadrant == last) (walkedBackward ? run.start : run.end) = run.mirrored(end.point);
    run.startEndsArc = quadrant == (walkedBackward ? last : first);

    const size_t begin = points.size();
    walkEllipseQuadrant(radii, run, flag, points);
    if (walkedBackward) reversePoints(std::span(points).subspan(begin));
  }
}

// From the ellipse's frame to the device, whose y grows downward.
void placePoints(Points& points, const Vek_pt_flag_f2d& center, float rotation, float scale) {
  using vek::saturate;
  const bool rotated = std::abs(rotation) >= kLeastRotation;
  const float c = rotated ? std::cos(-rotation) * scale : scale;
  const float n = rotated ? std::sin(-rotation) * scale : 0;
  for (Point& point : points) {
    const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
    if (!rotated && scale != 1) {
      point.x = saturate(scale * x + center.x);
      point.y = saturate(center.y - scale * y);
    } else {
      point.x = clampToInt32(int64_t{saturate(center.x)} + saturate(x * c - y * n));
      point.y = clampToInt32(int64_t{saturate(center.y)} - saturate(x * n + y * c));
    }
  }
}

// Makes the points in the ellipse's frame. A thinned walk goes round a smaller ellipse; the result
// is the factor that brings it back to size.
float generateArc(Vek_pt_i2d radii, float startAngle, float endAngle, uint32_t step, uint32_t flag,
                  Points& points) {
  const double from = wholeDegrees(startAngle), to = wholeDegrees(endAngle);
  if (from == to || !std::isfinite(to - from) || std::min(radii.x, radii.y) < 0) return 1;
  const bool fullTurn = std::abs(to - from) >= kTurnDegrees;
  const bool byPieces = fullTurn && step < kFirstWalkedStep;

  float scale = 1;
  if (!byPieces && step > 1 && static_cast<uint32_t>(radii.x) >= step) {
    const auto divisor = static_cast<int32_t>(step);
    const int32_t thinnedX = radii.x / divisor;  // the walk needs whole radii
    scale = static_cast<float>(radii.x) / static_cast<float>(thinnedX);
    // The scale exceeds the step, by an error that a longer second radius would magnify.
    radii = {thinnedX,
             radii.y <= radii.x ? radii.y / divisor : vek::saturate(radii.y / scale + 0.5)};
  }
  if (std::max(radii.x, radii.y) > kMaxSteppedRadius) return 1;

  if (byPieces) {
    swp::genFullEllipse(radii.x, radii.y, 0, step, flag, points);
  } else if (fullTurn) {
    walkArc(radii, {0, {radii.x, 0}}, {kTurnDegrees, {radii.x, 0}}, flag, points);
  } else {
    walkArc(radii, {withinOneTurn(from) % kTurnDegrees, pointAt(radii, startAngle)},
            {withinOneTurn(to), pointAt(radii, endAngle)}, flag, points);
  }
  return scale;
}

// An arc just short of a turn may have ends that round to a full one, which begins at angle 0
// whatever the arc does. The end that is nearer its next degree is drawn in to there.
void keepPartial(swp::ArcOutline& arc) {
  constexpr double kPastHalfDegree = 0.501;
  const double from = wholeDegrees(arc.startAngle), to = wholeDegrees(arc.endAngle);
  if (to - from != kTurnDegrees) return;
  const auto start = static_cast<float>((from + kPastHalfDegree) / kDegreesPerRadian);
  const auto end = static_cast<float>((to - kPastHalfDegree) / kDegreesPerRadian);
  if (start - arc.startAngle < arc.endAngle - end) {
    arc.startAngle = start;
  } else {
    arc.endAngle = end;
  }
}

}  // namespace

void VekSwpCtx2dDef::createEllipticalArc(Vek_pt_flag_f2d* center, int xRadius, int yRadius,
                                         float rotation, float startAngle, float endAngle,
                                         Veki_point_list* out, unsigned long step) {
  arcPoints.clear();
  const bool made = swp::whileMemoryLasts([&] {
    const float scale =
        generateArc({xRadius, yRadius}, startAngle, endAngle,
                    std::max(static_cast<uint32_t>(step), 1u), center->flag, arcPoints);
    placePoints(arcPoints, *center, rotation, scale);
  });
  if (!made) arcPoints.clear();
  *out = Veki_point_list::of(vek::pointList(arcPoints));
}

Vek_pt_list VekSwpCtx2dDef::traceOutline(swp::ArcOutline arc) {
  const bool open = arc.fillStyle == Vek_arc_fill_style::Open;
  const float extent = arc.endAngle - arc.startAngle;
  const bool whole = swp::isFullTurn(extent) || extent > swp::kTwoPi;
  if (whole) {
    arc.startAngle = 0;
    arc.endAngle = static_cast<float>(swp::kTwoPi);
  } else {
    keepPartial(arc);
  }
  // An open arc has no edge to switch off: the line stroke must find every segment flagged.
  if (open) arc.center.flag = vek::vertex_flag::kEdge;

  Veki_point_list list;
  createEllipticalArc(&arc.center, clampToInt32(arc.xRadius), clampToInt32(arc.yRadius),
                      arc.rotation, arc.startAngle, arc.endAngle, &list, arc.step);
  if (list.numPts > 0) {
    if (open && whole) arcPoints.push_back(arcPoints.front());
    if (arc.fillStyle == Vek_arc_fill_style::Pie && !whole) {
      arcPoints.push_back(
          {vek::saturate(arc.center.x), vek::saturate(arc.center.y), arc.center.flag});
    }
  }
  return vek::pointList(arcPoints);
}

int veki_ellipse_sincos(int xRadius, int yRadius, float startAngle, float endAngle,
                        Veki_point_list* list) {
  const auto raisedTo = [](int64_t floor, int64_t degrees) {
    if (degrees >= floor) return degrees;
    return degrees + (floor - degrees + kTurnDegrees - 1) / kTurnDegrees * kTurnDegrees;
  };
  const int64_t first = raisedTo(0, vek::saturate(wholeDegrees(startAngle)));
  const int64_t last = raisedTo(first, vek::saturate(wholeDegrees(endAngle)));
  for (int64_t degree = first; degree <= last; ++degree) {
    const auto angle = static_cast<double>(degree);
    list->point<Vek_pt_i2d>(static_cast<size_t>(degree - first)) = {
        vek::saturate(xRadius * swp::cosDegrees(angle)),
        vek::saturate(yRadius * swp::sinDegrees(angle))};
  }
  return clampToInt32(last - first + 1);
}
