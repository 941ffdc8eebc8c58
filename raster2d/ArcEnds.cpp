// Every cap and join is a small convex polygon with double-precision corners; round ones follow
// their circle about a pixel at a time. Angles are degrees, counter-clockwise on the screen.
#include "raster2d/ArcEnds.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "common/Failure.h"
#include "raster2d/DegreeTrig.h"

namespace swp {
namespace {

// A sharper turn than this is bevelled, whatever the stroke's miter limit.
constexpr double kMaxMiterDegrees = 169.0;

using Polygon = std::span<const PlanePoint>;

// Where a polygon's own origin lies on the device.
struct Placement {
  Vek_pt_i2d origin;
  PlanePoint offset;
};

// ---- Convex polygons

struct YBounds {
  size_t top = 0;  // the first corner of smallest y
  int32_t ymin = 0, ymax = 0;
};

YBounds floatPolygonYBounds(Polygon polygon, double yOffset) {
  const auto [top, bottom] = std::ranges::minmax_element(polygon, {}, &PlanePoint::y);
  return {static_cast<size_t>(top - polygon.begin()), ceilToPixel(top->y + yOffset),
          ceilToPixel(bottom->y + yOffset - 1.0)};
}

// One of the two chains of edges that lead down from a polygon's top corner.
struct Chain {
  Polygon polygon;
  PlanePoint offset;
  size_t next = 0;  // the lower end of the current edge
  bool forward = true;
  double x = 0, slope = 0;

  double bottom() const { return polygon[next].y + offset.y; }

  void enterNextEdge(int32_t y) {
    const PlanePoint from = polygon[next];
    const size_t last = polygon.size() - 1;
    next = forward ? (next == last ? 0 : next + 1) : (next == 0 ? last : next - 1);
    const PlanePoint edge = polygon[next] - from;
    if (edge.y == 0) return;
    slope = edge.x / edge.y;
    x = from.x + offset.x + slope * std::max(y - (from.y + offset.y), 0.0);
  }
};

void fillFloatPolygon(Polygon polygon, const Placement& place, const ArcPen& pen) {
  if (polygon.size() < 3) return;
  const auto [top, ymin, ymax] = floatPolygonYBounds(polygon, place.offset.y);
  const int32_t lastRow = std::min(ymax, pen.clip.ymax - place.origin.y);

  // How often each corner has been left behind; both chains leave the top one.
  static std::vector<int32_t> marks;
  marks.assign(polygon.size(), 0);
  marks[top] = -1;

  SpanBatch batch = pen.batch();
  Chain left{polygon, place.offset, top, true}, right{polygon, place.offset, top, false};
  for (int32_t y = ymin; y <= lastRow;) {
    const auto hasReached = [&](const Chain& chain) {
      return chain.bottom() - y <= kArcEpsilon && marks[chain.next] != 1;
    };
    if (hasReached(left)) {
      ++marks[left.next];
      left.enterNextEdge(y);
    }
    if (y > right.bottom() || hasReached(right)) {
      ++marks[right.next];
      right.enterNextEdge(y);
    }

    const double rowsLeft = std::min(left.bottom(), right.bottom()) - y;
    if (rowsLeft < kArcEpsilon) {
      if (marks[left.next] != 0 && marks[right.next] != 0) break;
      continue;
    }
    for (int32_t rows = std::max(vek::saturate(rowsLeft), 1); rows > 0; --rows, ++y) {
      const int32_t a = ceilToPixel(left.x), b = ceilToPixel(right.x);
      batch.addClipped(std::min(a, b) + place.origin.x, y + place.origin.y, std::abs(b - a),
                       pen.clip);
      left.x += left.slope;
      right.x += right.slope;
    }
  }
}

// ---- Round parts

struct Veki_float_arc {
  double x = 0, y = 0, width = 0, height = 0;
  double angle1 = 0, angle2 = 0;
};

// Whether the path from a by b to c turns back in x or in y.
bool turnsBack(PlanePoint a, PlanePoint b, PlanePoint c) {
  return (a.y > b.y ? c.y > b.y : b.y > c.y) || (a.x > b.x ? c.x > b.x : b.x > c.x);
}

// Appends points along an arc, by the recurrence p[i + 1] = 2 cos(step) p[i] - p[i - 1]. Of those
// that share a pixel row (or column, on a tall arc) only the first and the one at a turn are kept.
void arcPolygonPoints(const Veki_float_arc& arc, std::vector<PlanePoint>& points) {
  const PlanePoint half{arc.width * 0.5, arc.height * 0.5};
  const double radius = std::max(half.x, half.y), start = -arc.angle1, extent = -arc.angle2;
  if (radius <= 0) return;
  const double onePixel = asinDegrees(1.0 / std::max(radius, 1.0));
  const int32_t steps = vek::saturate(std::abs(extent / onePixel)) + 1;
  const double step = extent / steps, twiceCosine = 2.0 * cosDegrees(step);

  const PlanePoint centre = half + PlanePoint{arc.x, arc.y};
  const auto radial = [half](double degrees) {
    return PlanePoint{half.x * cosDegrees(degrees), half.y * sinDegrees(degrees)};
  };
  const auto lane = [half](PlanePoint p) {
    const double across = half.x >= half.y ? p.y : p.x;
    return vek::saturate(across + (across > 0 ? 0.5 : -0.5));
  };
  PlanePoint older = radial(start), newer = radial(start + step);
  points.push_back(centre + older);
  points.push_back(centre + newer);
  for (int32_t i = 2; i <= steps; ++i) {
    const PlanePoint next = newer * twiceCosine - older, point = centre + next;
    if (i >= steps - 1 || lane(point) != lane(points.back())) {
      if (turnsBack(points.end()[-2], points.back(), point)) points.push_back(centre + newer);
      points.push_back(point);
    }
    older = newer;
    newer = next;
  }
  points.back() = std::abs(extent) >= 360 ? points.front() : centre + radial(start + extent);
}

double directionOf(PlanePoint v) { return -atan2Degrees(v.y, v.x); }

// Fills some corners followed by the part of the pen's circle that begins at `corner`.
void fillRounded(std::initializer_list<PlanePoint> corners, PlanePoint centre, PlanePoint corner,
                 double extent, const Placement& place, const ArcPen& pen) {
  static std::vector<PlanePoint> points;
  points.assign(corners);
  const double d = pen.width();
  arcPolygonPoints(
      {centre.x - d * 0.5, centre.y - d * 0.5, d, d, directionOf(corner - centre), extent}, points);
  fillFloatPolygon(points, place, pen);
}

// ---- Caps

void roundArcCap(const Veki_arc_face& face, const Placement& place, const ArcPen& pen) {
  const double extent =
      directionOf(face.ccwCorner - face.centre) - directionOf(face.cwCorner - face.centre);
  fillRounded({}, face.centre, face.cwCorner, extent < 0 ? extent + 360.0 : extent, place, pen);
}

void projectingArcCap(const Veki_arc_face& face, const Placement& place, const ArcPen& pen) {
  const auto& [corner, centre, other] = face;
  const auto turned = [](PlanePoint v) { return PlanePoint{-v.y, v.x}; };
  fillFloatPolygon(std::array{other, corner, corner + turned(centre - corner),
                              other + turned(other - centre), other},
                   place, pen);
}

// ---- Joins

// In (-180, 180].
double angleBetweenPoints(PlanePoint centre, PlanePoint first, PlanePoint second) {
  const auto direction = [centre](PlanePoint p) {
    return atan2Degrees(-(p.y - centre.y), p.x - centre.x);
  };
  const double angle = direction(second) - direction(first);
  return angle <= -180 ? angle + 360 : angle > 180 ? angle - 360 : angle;
}

// The face relative to another origin than its arc's centre.
Veki_arc_face translateArcFace(ArcEnd end, const Placement& to) {
  const PlanePoint whole{double(to.origin.x - end.arc.x), double(to.origin.y - end.arc.y)};
  const PlanePoint shift = whole + (to.offset - halfSizeOf(end.arc));
  return {end.face.cwCorner - shift, end.face.centre - shift, end.face.ccwCorner - shift};
}

// The gap on the outside of a turn, counter-clockwise from `corner` to `other`.
struct Wedge {
  PlanePoint corner, centre, other;
  double angle = 0;

  Wedge(PlanePoint from, PlanePoint apex, PlanePoint to)
      : corner(from), centre(apex), other(to), angle(angleBetweenPoints(apex, from, to)) {}

  // Where the tangents at the two corners meet.
  PlanePoint miterTip() const {
    const auto squared = [](PlanePoint v) { return v.x * v.x + v.y * v.y; };
    const double halfBevel2 = squared(corner - other) * 0.25;
    const double toBevel2 = squared(corner - centre) - halfBevel2;
    const PlanePoint middle = (corner + other) * 0.5;
    return middle + (middle - centre) * (halfBevel2 / toBevel2);
  }
};

void fillJoin(const Wedge& wedge, Vek_line_join join, const Placement& place, const ArcPen& pen) {
  const auto& [corner, centre, other, angle] = wedge;
  if (join == Vek_line_join::Round) {
    fillRounded({other, centre, corner}, centre, corner, angle, place, pen);
  } else if (join == Vek_line_join::Miter && std::abs(angle) < kMaxMiterDegrees) {
    fillFloatPolygon(std::array{corner, centre, other, wedge.miterTip(), corner}, place, pen);
  } else {
    fillFloatPolygon(std::array{corner, centre, other, corner}, place, pen);
  }
}

}  // namespace

void capArcEnd(ArcEnd end, Vek_line_cap cap, const ArcPen& pen) {
  const Placement place{{end.arc.x, end.arc.y}, halfSizeOf(end.arc)};
  whileMemoryLasts([&] {
    if (cap == Vek_line_cap::Round) roundArcCap(end.face, place, pen);
    if (cap == Vek_line_cap::Projecting) projectingArcCap(end.face, place, pen);
  });
}

void joinArcEnds(ArcEnd before, ArcEnd after, Vek_line_join join, const ArcPen& pen) {
  const Placement place{{(before.arc.x + after.arc.x) / 2, (before.arc.y + after.arc.y) / 2},
                        (halfSizeOf(before.arc) + halfSizeOf(after.arc)) * 0.5};
  const Veki_arc_face left = translateArcFace(before, place);
  const Veki_arc_face right = translateArcFace(after, place);
  if (right.cwCorner == left.ccwCorner) return;

  Wedge wedge(right.cwCorner, right.centre, left.ccwCorner);
  if (wedge.angle < 0) wedge = Wedge(left.cwCorner, right.centre, right.ccwCorner);
  whileMemoryLasts([&] { fillJoin(wedge, join, place, pen); });
}

}  // namespace swp
