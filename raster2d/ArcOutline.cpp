// Points along an ellipse or an elliptical arc, for outlines that are rotated or must be clipped.
//
// They are made in the ellipse's own frame (origin at the centre, x along the first radius, y up)
// in order of increasing angle, and placed on the device afterwards. Partial arcs, and full turns
// that are thinned hard, are walked quadrant by quadrant; other full turns go by conic pieces. A
// placed point never repeats the one before it or goes back; those of a rotated outline are
// rounded to the nearest pixel, and kept a few pixels apart with ends aimed along the tangents.
// Beside those pixels go the points on the ellipse, and its exact ends, that a wide line follows.
#include "raster2d/ArcOutline.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/Failure.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/ConicPieces.h"
#include "raster2d/DegreeTrig.h"

namespace {

using swp::clampToInt32;
using swp::PlanePoint;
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

bool isRotated(float rotation) { return std::abs(rotation) >= kLeastRotation; }

// The pixel of a centre: a rotated outline's points are rounded to the nearest one.
Vek_pt_i2d centerPixel(const Vek_pt_flag_f2d& center, float rotation) {
  if (!isRotated(rotation)) return {vek::saturate(center.x), vek::saturate(center.y)};
  return {vek::saturate(std::round(center.x)), vek::saturate(std::round(center.y))};
}

// The ellipse that the points were made on, and the factor that brings it back to size: a thinned
// walk goes round a smaller one. The ends of a partial arc are there too, before their rounding.
struct Frame {
  Vek_pt_i2d radii;
  float scale = 1;
  std::optional<std::pair<PlanePoint, PlanePoint>> ends;
};

// From the ellipse's frame to the device, whose y grows downward.
class Placement {
 public:
  Placement(Vek_pt_i2d radii, const Vek_pt_flag_f2d& center, float rotation, float scale)
      : center_(center),
        rotated_(::isRotated(rotation)),
        scale_(scale),
        c_(rotated_ ? std::cos(-rotation) * scale : scale),
        n_(rotated_ ? std::sin(-rotation) * scale : 0),
        a2_(double(radii.x) * radii.x),
        b2_(double(radii.y) * radii.y) {}

  bool isRotated() const { return rotated_; }

  // A rotated point goes to the nearest pixel.
  PlanePoint deviceAt(PlanePoint p) const {
    const PlanePoint offset = turned(p.x, p.y);
    return {center_.x + offset.x, center_.y + offset.y};
  }
  Vek_pt_i2d pixelOf(PlanePoint p) const {
    const PlanePoint at = deviceAt(p);
    return {vek::saturate(std::round(at.x)), vek::saturate(std::round(at.y))};
  }
  Vek_pt_i2d pixelOf(const Point& p) const {
    using vek::saturate;
    if (rotated_) return pixelOf(PlanePoint{double(p.x), double(p.y)});
    if (scale_ != 1) {
      const auto x = static_cast<float>(p.x), y = static_cast<float>(p.y);
      return {saturate(scale_ * x + center_.x), saturate(center_.y - scale_ * y)};
    }
    return {clampToInt32(int64_t{saturate(center_.x)} + p.x),
            clampToInt32(int64_t{saturate(center_.y)} - p.y)};
  }

  // The direction of increasing angle at a point of the frame, (-a^2 y, b^2 x) there, on the
  // device.
  PlanePoint forwardAt(PlanePoint p) const { return turned(-a2_ * p.y, b2_ * p.x); }

  // About how far a pixel lies from the ellipse: the value of x^2 / a^2 + y^2 / b^2 - 1 over the
  // length of its gradient, at the pixel taken back into the frame.
  double distanceTo(Vek_pt_i2d pixel) const {
    const auto [x, y] = frameAt(pixel);
    const double gx = x / a2_, gy = y / b2_;
    return std::abs(x * gx + y * gy - 1) / (2 * std::hypot(gx, gy)) * scale_;
  }

  // The point of the ellipse where the ray from its centre through a pixel meets it, as seen on
  // the ellipse's own circle, on the device.
  PlanePoint onEllipseNear(Vek_pt_i2d pixel) const {
    const auto [x, y] = frameAt(pixel);
    const double a = std::sqrt(a2_), b = std::sqrt(b2_);
    const double angle = std::atan2(y * a, x * b);
    return deviceAt({a * std::cos(angle), b * std::sin(angle)});
  }

  // The parameter t of the point (a cos t, b sin t) where the ray from the centre through a
  // device point meets the ellipse, and the device point of a parameter.
  double parameterNear(Vek_pt_f2d device) const {
    const auto [x, y] = frameAt(PlanePoint{device.x, device.y});
    return std::atan2(y * std::sqrt(a2_), x * std::sqrt(b2_));
  }
  PlanePoint frameAtParameter(double t) const {
    return {std::sqrt(a2_) * std::cos(t), std::sqrt(b2_) * std::sin(t)};
  }
  PlanePoint deviceAtParameter(double t) const { return deviceAt(frameAtParameter(t)); }

  // The least radius of curvature, b^2 / a for a >= b, on the device.
  double tightestRadius() const {
    return std::min(a2_, b2_) / std::sqrt(std::max(a2_, b2_)) * scale_;
  }

  // Whether the ellipse has an inside: a flat one has neither curvature nor a distance to it.
  bool isRound() const { return a2_ > 0 && b2_ > 0; }

  // The radius of curvature of the ellipse through a point of the frame, on the device:
  // |(-a^2 y, b^2 x)|^3 / (a^4 b^4) for the ellipse x^2 / a^2 + y^2 / b^2 = 1.
  double curvatureRadiusNear(Vek_pt_i2d pixel) const { return curvatureRadiusAt(frameAt(pixel)); }
  double curvatureRadiusAt(PlanePoint p) const {
    const double tangent = std::hypot(a2_ * p.y, b2_ * p.x);
    return std::pow(tangent, 3) / (a2_ * a2_ * b2_ * b2_) * scale_;
  }

 private:
  PlanePoint turned(double x, double y) const { return {x * c_ - y * n_, -(x * n_ + y * c_)}; }
  template <class Point>
  PlanePoint frameAt(const Point& device) const {
    const double dx = device.x - double{center_.x}, dy = double{center_.y} - device.y;
    const double norm = double{c_} * c_ + double{n_} * n_;
    return {(dx * c_ + dy * n_) / norm, (dy * c_ - dx * n_) / norm};
  }

  Vek_pt_flag_f2d center_;
  bool rotated_;
  float scale_, c_, n_;
  double a2_, b2_;
};

// From one pixel to another, exactly.
template <class From, class To>
PlanePoint stepBetween(const From& from, const To& to) {
  return {static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y};
}

double dot(PlanePoint a, PlanePoint b) { return a.x * b.x + a.y * b.y; }

double chessboardLength(PlanePoint step) { return std::max(std::abs(step.x), std::abs(step.y)); }

// A wide line through a staircase of pixels shows a spike at each stair, and its butt cap follows
// the last one. So the points of a rotated outline are kept this far apart, and the second and the
// last but one are aimed along the tangents at the ends.
constexpr int32_t kRotatedSpacing = 3;

// Half the width of the wide lines whose butt caps the ends are aimed for.
constexpr double kAimedHalfWidth = 6;

struct AimedEnd {
  Vek_pt_i2d end, next;
};

// The pixel next to the exact end of an arc, and one between half and all of `reach` from it in a
// direction, that give a butt cap nearest to the exact one: a cap across that direction through
// the exact end.
AimedEnd aimedFrom(PlanePoint exactEnd, PlanePoint direction, double reach) {
  constexpr double kNearEnd = 0.8;
  const double length = std::hypot(direction.x, direction.y);
  const PlanePoint unit{direction.x / length, direction.y / length};
  AimedEnd best{{vek::saturate(std::round(exactEnd.x)), vek::saturate(std::round(exactEnd.y))}};
  best.next = best.end;
  double bestMiss = INFINITY;
  for (int32_t i = 0; i < 4; ++i) {
    const Vek_pt_i2d end{vek::saturate(std::floor(exactEnd.x) + i % 2),
                         vek::saturate(std::floor(exactEnd.y) + i / 2)};
    const PlanePoint offset = stepBetween(exactEnd, end);
    if (std::hypot(offset.x, offset.y) > kNearEnd) continue;
    for (double along = std::ceil(reach / 2); along <= reach; along += 0.5) {
      const Vek_pt_i2d next{vek::saturate(std::round(exactEnd.x + unit.x * along)),
                            vek::saturate(std::round(exactEnd.y + unit.y * along))};
      const PlanePoint step = stepBetween(end, next);
      const double stepLength = std::hypot(step.x, step.y);
      if (stepLength == 0) continue;
      // How far the cap's corners move: the end's offset, and the turn of the half width.
      const PlanePoint turn{(unit.y - step.y / stepLength) * kAimedHalfWidth,
                            (step.x / stepLength - unit.x) * kAimedHalfWidth};
      const double miss = std::max(std::hypot(offset.x + turn.x, offset.y + turn.y),
                                   std::hypot(offset.x - turn.x, offset.y - turn.y));
      if (miss < bestMiss) {
        bestMiss = miss;
        best = {end, next};
      }
    }
  }
  return best;
}

// Aims the first point and the one after it, in place of those that lie before that along the
// tangent.
void aimStart(Points& points, PlanePoint exactStart, PlanePoint forward, double reach) {
  const double length = std::hypot(forward.x, forward.y);
  if (!(length > 0) || reach < 2) return;
  const auto [end, next] = aimedFrom(exactStart, forward, reach);
  const double passed = dot(stepBetween(end, next), forward) + length;
  // The points before the aimed one along the tangent go, up to where the ellipse turns back.
  size_t beyond = 1;
  for (double previous = 0; beyond + 1 < points.size(); ++beyond) {
    const double along = dot(stepBetween(end, points[beyond]), forward);
    if (along >= passed || along < previous) break;
    previous = along;
  }
  const uint32_t flag = points[1].flag;
  points.front() = {end.x, end.y, points.front().flag};
  points.erase(points.begin() + 1, points.begin() + static_cast<ptrdiff_t>(beyond));
  points.insert(points.begin() + 1, {next.x, next.y, flag});
}

// The tangent stays within a quarter pixel of the ellipse for sqrt(0.5 r) along it.
double tangentReach(const Placement& placement, PlanePoint frame) {
  return std::sqrt(0.5 * placement.curvatureRadiusAt(frame));
}

void aimEnds(Points& points, const Placement& placement, std::pair<PlanePoint, PlanePoint> ends) {
  const auto [x1, y1] = placement.pixelOf(ends.first);
  const auto [x2, y2] = placement.pixelOf(ends.second);
  points.front() = {x1, y1, points.front().flag};
  points.back() = {x2, y2, points.back().flag};

  // The aimed points of a short arc leave a third of it between them.
  const double third = chessboardLength(stepBetween(points.front(), points.back())) / 3;
  const auto reachAt = [&](PlanePoint frame) {
    return std::min({3.0 * kRotatedSpacing, third, tangentReach(placement, frame)});
  };
  aimStart(points, placement.deviceAt(ends.first), placement.forwardAt(ends.first),
           reachAt(ends.first));
  std::ranges::reverse(points);
  aimStart(points, placement.deviceAt(ends.second), -placement.forwardAt(ends.second),
           reachAt(ends.second));
  std::ranges::reverse(points);
}

// Keeps a point every few pixels, where the ellipse is flat enough, the one nearest the ellipse
// among a few. The ends stay.
void spaceOut(Points& points, const Placement& placement) {
  // A chord of length d keeps within d^2 / 8r of an arc of radius r: a quarter pixel at the
  // spacing, and half a pixel at the longest chord.
  const auto radiusAt = [&](const Point& p) { return placement.curvatureRadiusNear({p.x, p.y}); };
  const auto spacingAt = [&](const Point& p) {
    return std::min<double>(kRotatedSpacing, std::sqrt(2 * radiusAt(p)));
  };
  const auto longestChordAt = [&](const Point& p) { return 2 * std::sqrt(radiusAt(p)); };
  const auto nearness = [&](const Point& p) {
    const double distance = placement.distanceTo({p.x, p.y});
    return std::isnan(distance) ? std::numeric_limits<double>::max() : distance;
  };
  const auto chordLength = [](const Point& a, const Point& b) {
    const PlanePoint step = stepBetween(a, b);
    return std::hypot(step.x, step.y);
  };
  size_t kept = 1;
  for (size_t i = 1; i + 1 < points.size();) {
    const Point& last = points[kept - 1];
    double spacing = spacingAt(last), longest = longestChordAt(last);
    size_t next = i;
    std::optional<double> nearest;
    for (size_t j = i; j + 1 < points.size(); ++j) {
      spacing = std::min(spacing, spacingAt(points[j]));
      longest = std::min(longest, longestChordAt(points[j]));
      const double apart = chessboardLength(stepBetween(last, points[j]));
      if (apart >= 2 * spacing || (j > i && chordLength(last, points[j]) > longest)) break;
      const double distance = nearness(points[j]);
      if (apart >= spacing && (!nearest || distance < *nearest)) {
        nearest = distance;
        next = j;
      }
    }
    points[kept++] = points[next];
    i = next + 1;
  }
  // A point too near the end goes, unless that would leave too long a chord to the end.
  const Point end = points.back();
  const auto leaves = [&](size_t index) {
    return chessboardLength(stepBetween(points[index], end)) < spacingAt(end);
  };
  while (kept > 1 && leaves(kept - 1) &&
         chordLength(points[kept - 2], end) <= longestChordAt(end)) {
    --kept;
  }
  points[kept++] = end;
  points.resize(kept);
}

// On the centres of a grid of kDeviceGrid steps to the pixel, which a float holds exactly up to
// 2^24 / kDeviceGrid pixels: a point's place within its pixel then does not depend on how far from
// the origin the pixel lies, so that an outline panned by whole pixels is panned exactly. No point
// lies on a pixel centre, so no pixel of a joint is decided by which side of a face it lies on.
constexpr double kDeviceGrid = 256;

float onDeviceGrid(double v) {
  return static_cast<float>((std::floor(v * kDeviceGrid) + 0.5) / kDeviceGrid);
}

Vek_pt_f2d singlePrecision(PlanePoint p) { return {onDeviceGrid(p.x), onDeviceGrid(p.y)}; }

// The shortest step of the device grid in the direction of a step between two of its points.
// Grid points on one ray from another lie in one direction; measured by this step they turn from
// a tangent there by exactly as much, where their own steps would tell them apart by rounding
// alone. Which of them a search keeps then does not depend on the tangent's last bits, which
// change with where the arc lies on the device.
PlanePoint gridDirection(PlanePoint step) {
  const auto steps = [](double v) { return vek::saturate<int64_t>(std::round(v * kDeviceGrid)); };
  const int64_t dx = steps(step.x), dy = steps(step.y);
  const int64_t common = std::max<int64_t>(std::gcd(dx, dy), 1);
  return {static_cast<double>(dx / common), static_cast<double>(dy / common)};
}

// Where a wide line through the pixels of a rotated outline is to pass: on the ellipse by each
// pixel, through the exact ends of an arc, and for the ends' neighbours on the tangents there,
// while those keep close to the ellipse, so that the caps stand square to the tangents.
void locateOnDevice(const Points& points, const Placement& placement, const Frame& frame,
                    std::vector<Vek_pt_f2d>& devicePoints) {
  devicePoints.clear();
  for (const Point& p : points) {
    devicePoints.push_back(singlePrecision(placement.onEllipseNear({p.x, p.y})));
  }
  if (!frame.ends) return;
  const auto onTangent = [&](const Point& pixel, PlanePoint end, PlanePoint forward) {
    const PlanePoint exactEnd = placement.deviceAt(end);
    const PlanePoint unit = forward * (1 / std::hypot(forward.x, forward.y));
    // An aimed pixel lies within a pixel of the reach.
    const double along = dot(stepBetween(exactEnd, pixel), unit),
                 reach = tangentReach(placement, end);
    if (along <= 0 || along > reach + 1) return std::optional<Vek_pt_f2d>();
    return std::optional(singlePrecision(exactEnd + unit * std::min(along, reach)));
  };
  const auto [start, end] = *frame.ends;
  const size_t last = points.size() - 1;
  devicePoints.front() = singlePrecision(placement.deviceAt(start));
  devicePoints.back() = singlePrecision(placement.deviceAt(end));
  if (points.size() < 4) return;
  if (const auto p = onTangent(points[1], start, placement.forwardAt(start))) devicePoints[1] = *p;
  if (const auto p = onTangent(points[last - 1], end, -placement.forwardAt(end))) {
    devicePoints[last - 1] = *p;
  }
}

// Near an end of a wide arc, the rectangle of a segment that turns by an angle from the end's
// tangent reaches past the cap, on the inner side of the bend, by the half width times the sine of
// that angle less the segment's distance behind the cap. Such segments are split on the ellipse
// until none reaches further than this, in pixels, or their halves would share a pixel.
constexpr double kCapOverreach = 0.5;
constexpr int32_t kMostCapSplits = 64;  // at each end, more than any width short of folding needs

double cross(PlanePoint a, PlanePoint b) { return a.x * b.y - a.y * b.x; }

PlanePoint planeAt(Vek_pt_f2d p) { return {p.x, p.y}; }

// The parameter midway between those of the ends of the segment that ends at point i.
double middleParameter(const std::vector<Vek_pt_f2d>& devicePoints, const Placement& placement,
                       size_t i) {
  const double from = placement.parameterNear(devicePoints[i - 1]);
  const double to = placement.parameterNear(devicePoints[i]);
  return std::atan2(std::sin(from) + std::sin(to), std::cos(from) + std::cos(to));
}

// Puts a point between the two ends of the segment that ends at point i, on the ellipse midway
// between their parameters, if its pixel is new.
bool splitSegment(Points& points, std::vector<Vek_pt_f2d>& devicePoints, const Placement& placement,
                  size_t i) {
  const PlanePoint at = placement.deviceAtParameter(middleParameter(devicePoints, placement, i));
  const Point pixel{vek::saturate(std::round(at.x)), vek::saturate(std::round(at.y)),
                    points[i].flag};
  const auto samePixel = [&](const Point& p) { return p.x == pixel.x && p.y == pixel.y; };
  if (samePixel(points[i - 1]) || samePixel(points[i]) || !std::isfinite(at.x + at.y)) {
    return false;
  }
  points.insert(points.begin() + static_cast<ptrdiff_t>(i), pixel);
  devicePoints.insert(devicePoints.begin() + static_cast<ptrdiff_t>(i), singlePrecision(at));
  return true;
}

// Moves a point onto the ellipse, along the ray from its centre.
void putOnEllipse(std::vector<Vek_pt_f2d>& devicePoints, const Placement& placement, size_t i) {
  const PlanePoint at = placement.deviceAtParameter(placement.parameterNear(devicePoints[i]));
  if (std::isfinite(at.x + at.y)) devicePoints[i] = singlePrecision(at);
}

// Splits the segments before the last point, which is an exact end with the outward tangent
// `outward` there.
void keepBehindEndCap(Points& points, std::vector<Vek_pt_f2d>& devicePoints,
                      const Placement& placement, PlanePoint outward, double halfWidth) {
  const PlanePoint end = planeAt(devicePoints.back());
  const PlanePoint unit = outward * (1 / std::hypot(outward.x, outward.y));
  const auto beyondCap = [&](size_t i) { return dot(planeAt(devicePoints[i]) - end, unit); };
  const auto overreach = [&](size_t i) {  // of the segment that ends at point i
    const PlanePoint step = planeAt(devicePoints[i]) - planeAt(devicePoints[i - 1]);
    const double sine = std::abs(cross(step, unit)) / std::hypot(step.x, step.y);
    return std::max(beyondCap(i - 1), beyondCap(i)) + halfWidth * sine;
  };
  const auto split = [&](size_t i) { return splitSegment(points, devicePoints, placement, i); };
  // The end's neighbour may lie on the tangent there, outside the ellipse, and the segment before
  // it then turns the more sharply the shorter it is: before that segment is split, the neighbour
  // goes back onto the ellipse, and its segment to the end is looked at again. So it does before
  // its segment to the end is split, which would leave it off the ellipse between points on it.
  const auto last = [&] { return points.size() - 1; };
  bool neighbourOnEllipse = false;
  const auto putNeighbourOnEllipse = [&] {
    putOnEllipse(devicePoints, placement, last() - 1);
    neighbourOnEllipse = true;
  };
  // Segments whose ends both lie further behind than the half width cannot reach the cap. An arc
  // that bends back may come near the cap line again, far along: the half of the arc nearer the
  // other end is that end's.
  const double clear = -(halfWidth + kCapOverreach);
  const size_t middle = last() / 2;  // splits come after it and leave it where it is
  int32_t splits = 0;
  for (size_t i = last(); i > middle;) {
    if (beyondCap(i - 1) < clear && beyondCap(i) < clear) break;
    if (overreach(i) <= kCapOverreach) {
      --i;
    } else if (i + 1 >= last() && !neighbourOnEllipse && last() >= 2) {
      putNeighbourOnEllipse();
      i = last();
    } else if (splits < kMostCapSplits && split(i)) {
      ++splits;
      ++i;  // the nearer half first
    } else {
      --i;
    }
  }
}

// Where half the width h passes the radius of curvature r, the inner side of a wide arc folds:
// the pen's inner ends cross the centre of curvature and run backward, and next to the fold they
// no longer cover what a segment's rectangle covers beyond its own pen positions. A rectangle keeps
// its inner corners square to the segment, h sin θ from where the pen at its end reaches, θ being
// the angle between the segment and the tangent there; near the cusps, where h is about r, that
// stands out by up to half the segment's length. So on an arc that folds anywhere, segments are
// split on the ellipse until h sin θ is no more than kFoldOverreach pixels at both ends, or their
// halves would share a pixel. The ends' neighbours go back onto the ellipse first: off it, on the
// tangent, they would stand out between points on it, and the segments to the ends, split alike,
// keep the caps within as much of square to the tangents.
constexpr double kFoldOverreach = 0.5;

// Two segments that meet at a turn θ keep their rectangles together on the inner side, out to the
// half width h, while their lengths together pass h sin θ. On an ellipse that holds wherever h is
// short of twice the radius of curvature. But the segments of an arc that folds are split to under
// a pixel, and the device grid's rounding of their ends, by up to half a step either way, turns
// such a segment by up to about 1 / (kDeviceGrid L): at half widths of fifty pixels and more, two
// neighbours may then part, and leave dark a sliver that the pen at their joint covers. So a point
// whose segments part, or whose neighbours' do, moves to the place beside it on the grid that
// parts them least, and the points are gone over again while any moved. The exact ends stay.
constexpr int32_t kMostCloseUps = 3;  // passes over the points

[[gnu::cold]] void keepInnerSideClosed(std::vector<Vek_pt_f2d>& devicePoints, double halfWidth) {
  const size_t count = devicePoints.size();
  const auto parting = [&](size_t i) {  // of the rectangles about point i, in pixels
    if (i == 0 || i + 1 >= count) return -std::numeric_limits<double>::infinity();
    const PlanePoint before = planeAt(devicePoints[i]) - planeAt(devicePoints[i - 1]);
    const PlanePoint after = planeAt(devicePoints[i + 1]) - planeAt(devicePoints[i]);
    const double lengths = std::hypot(before.x, before.y) + std::hypot(after.x, after.y);
    const double sine = std::abs(cross(before, after)) /
                        (std::hypot(before.x, before.y) * std::hypot(after.x, after.y));
    return halfWidth * sine - lengths;
  };
  const auto worstAbout = [&](size_t i) {
    return std::max({parting(i - 1), parting(i), parting(i + 1)});
  };
  constexpr float kStep = 1 / float(kDeviceGrid);
  bool moved = true;
  for (int32_t pass = 0; pass < kMostCloseUps && moved; ++pass) {
    moved = false;
    for (size_t i = 1; i + 1 < count; ++i) {
      double worst = worstAbout(i);
      if (!(worst > 0)) continue;
      const Vek_pt_f2d at = devicePoints[i];
      Vek_pt_f2d best = at;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          devicePoints[i] = {at.x + float(dx) * kStep, at.y + float(dy) * kStep};
          if (const double parts = worstAbout(i); parts < worst) {
            worst = parts;
            best = devicePoints[i];
          }
        }
      }
      devicePoints[i] = best;
      moved = moved || best.x != at.x || best.y != at.y;
    }
  }
}

bool followFolds(Points& points, std::vector<Vek_pt_f2d>& devicePoints, const Placement& placement,
                 double halfWidth) {
  if (halfWidth <= placement.tightestRadius() - kFoldOverreach || points.size() < 3) return false;
  putOnEllipse(devicePoints, placement, 1);
  putOnEllipse(devicePoints, placement, points.size() - 2);
  const auto turnedBy = [&](PlanePoint step, size_t i) {  // the sine of θ at point i
    const PlanePoint forward =
        placement.forwardAt(placement.frameAtParameter(placement.parameterNear(devicePoints[i])));
    return std::abs(cross(step, forward)) /
           (std::hypot(step.x, step.y) * std::hypot(forward.x, forward.y));
  };
  const auto standsOut = [&](size_t i) {
    const PlanePoint step = planeAt(devicePoints[i]) - planeAt(devicePoints[i - 1]);
    return halfWidth * std::max(turnedBy(step, i - 1), turnedBy(step, i)) > kFoldOverreach;
  };
  // Every split puts a new pixel between two others, so this bound is never met on a real arc.
  size_t splitsLeft = 16 * points.size();
  for (size_t i = 1; i < points.size();) {
    if (splitsLeft > 0 && standsOut(i) && splitSegment(points, devicePoints, placement, i)) {
      --splitsLeft;  // the nearer half first
    } else {
      ++i;
    }
  }
  keepInnerSideClosed(devicePoints, halfWidth);
  return true;
}

// The pixel of a point put on the ellipse between two neighbouring pixels: its own, or else the
// nearest one around it that is neither of theirs, and that the arc reaches after the first and
// leaves before the second. Null where there is none.
std::optional<Vek_pt_i2d> pixelBetween(PlanePoint at, Vek_pt_i2d before, Vek_pt_i2d after,
                                       PlanePoint forward) {
  const Vek_pt_i2d own{vek::saturate(std::round(at.x)), vek::saturate(std::round(at.y))};
  std::optional<Vek_pt_i2d> best;
  double nearest = INFINITY;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const Vek_pt_i2d pixel{own.x + dx, own.y + dy};
      if (pixel == before || pixel == after || dot(stepBetween(before, pixel), forward) <= 0 ||
          dot(stepBetween(pixel, after), forward) <= 0) {
        continue;
      }
      const PlanePoint offset = stepBetween(at, pixel);
      const double distance = std::hypot(offset.x, offset.y);
      if (distance < nearest) {
        nearest = distance;
        best = pixel;
      }
    }
  }
  return best;
}

// The pixel from pixelBetween for a point put between the last one and the one before.
std::optional<Vek_pt_i2d> pixelBeforeEnd(const Points& points, Vek_pt_f2d device,
                                         PlanePoint forward) {
  const size_t last = points.size() - 1;
  return pixelBetween(planeAt(device), {points[last - 1].x, points[last - 1].y},
                      {points[last].x, points[last].y}, forward);
}

void insertBeforeEnd(Points& points, std::vector<Vek_pt_f2d>& devicePoints, Vek_pt_f2d device,
                     Vek_pt_i2d pixel) {
  const size_t last = points.size() - 1;
  points.insert(points.begin() + static_cast<ptrdiff_t>(last),
                {pixel.x, pixel.y, points[last].flag});
  devicePoints.insert(devicePoints.begin() + static_cast<ptrdiff_t>(last), device);
}

// A cap stands square to the segment it ends, and a segment that turns from the end's tangent by
// an angle φ moves the cap's corners by h φ. On an arc that folds, the segments to the ends are
// split only while their halves have pixels of their own, down to a pixel's step, and such a
// segment, turned by about its length over twice the radius of curvature, may still move them by
// a pixel. So where h sin φ passes kFoldOverreach, a point goes in on the ellipse between the end
// and its neighbour, and again while the bound is not met. Of the places a half, a quarter, ... of
// the way from the end, it takes the one whose segment to the end turns least as drawn: nearer
// the end the turn shrinks with the length, until the device grid's rounding of the two points
// turns a short segment more. Its pixel is the nearest one that keeps the pixels apart and moving
// forward; its device point need not lie in it.
constexpr int32_t kCapPlaces = 6;
constexpr int32_t kMostCapInsertions = 4;  // at each end

// Out of the way, as only arcs that fold take this road.
[[gnu::cold]] void shortenEndSegment(Points& points, std::vector<Vek_pt_f2d>& devicePoints,
                                     const Placement& placement, PlanePoint outward,
                                     double halfWidth) {
  const PlanePoint unit = outward * (1 / std::hypot(outward.x, outward.y));
  const PlanePoint end = planeAt(devicePoints.back());
  const double to = placement.parameterNear(devicePoints.back());
  const auto overreachFrom = [&](PlanePoint p) {
    const PlanePoint step = gridDirection(end - p);
    return halfWidth * std::abs(cross(step, unit)) / std::hypot(step.x, step.y);
  };
  for (int32_t insertions = 0; insertions < kMostCapInsertions && points.size() >= 2;
       ++insertions) {
    const size_t last = points.size() - 1;
    double least = overreachFrom(planeAt(devicePoints[last - 1]));
    if (!(least > kFoldOverreach)) return;
    // The parameter's way from the end to its neighbour, the shorter way round.
    double way = placement.parameterNear(devicePoints[last - 1]) - to;
    way -= swp::kTwoPi * std::round(way / swp::kTwoPi);
    std::optional<Vek_pt_f2d> best;
    for (int32_t place = 1; place <= kCapPlaces; ++place) {
      way /= 2;
      const Vek_pt_f2d device = singlePrecision(placement.deviceAtParameter(to + way));
      const double overreach = overreachFrom(planeAt(device));
      if (overreach < least) {
        least = overreach;
        best = device;
      }
    }
    const std::optional<Vek_pt_i2d> pixel =
        best ? pixelBeforeEnd(points, *best, unit) : std::nullopt;
    if (!pixel) return;
    insertBeforeEnd(points, devicePoints, *best, *pixel);
  }
}

// A cap stands square to the segment it ends. A segment on the ellipse turns from the end's
// tangent by about its length over twice the radius of curvature, and one short enough not to is
// turned by the device grid's rounding, so the caps of an arc that folds may still stand turned by
// a hundredth of a radian. Where the two caps of a long arc meet across its gap at a slight angle,
// that moves the tip of the outside between them by pixels. So the segment to the end is broken by
// a point on the exact tangent: of the grid points about a few places on it between the end and
// its neighbour, the one whose direction from the end keeps nearest the tangent's, where the rest
// of the segment reaches no further beyond the cap, and stands out no further from the pen at the
// neighbour, than the whole segment did or than kFoldOverreach, and which pixelBetween gives a
// pixel.
constexpr int32_t kTangentPlaces = 32;
constexpr double kTangentSkew = 0.01;  // in pixels at the half width, too little to mend

[[gnu::cold]] void squareEndCap(Points& points, std::vector<Vek_pt_f2d>& devicePoints,
                                const Placement& placement, PlanePoint outward, double halfWidth) {
  if (points.size() < 3) return;
  const size_t last = points.size() - 1;
  const PlanePoint unit = outward * (1 / std::hypot(outward.x, outward.y));
  const PlanePoint end = planeAt(devicePoints[last]), neighbour = planeAt(devicePoints[last - 1]);
  const PlanePoint forward = placement.forwardAt(
      placement.frameAtParameter(placement.parameterNear(devicePoints[last - 1])));
  const auto turn = [&](PlanePoint step, PlanePoint direction) {  // h sin θ
    return halfWidth * std::abs(cross(step, direction)) /
           (std::hypot(step.x, step.y) * std::hypot(direction.x, direction.y));
  };
  const auto beyondCap = [&](PlanePoint p) { return dot(p - end, unit); };
  const auto reach = [&](PlanePoint from) {  // of the segment from the neighbour
    return std::max(beyondCap(from), beyondCap(neighbour)) + turn(from - neighbour, unit);
  };
  const double skew = turn(gridDirection(end - neighbour), unit);
  const double behind = -beyondCap(neighbour);
  if (!(skew > kTangentSkew) || !(behind > 0)) return;
  const double mostReach = std::max(kFoldOverreach, reach(end));
  const double mostStandOut = std::max(kFoldOverreach, turn(end - neighbour, forward));
  constexpr float kStep = 1 / float(kDeviceGrid);
  std::optional<std::pair<Vek_pt_f2d, Vek_pt_i2d>> best;
  double least = skew;
  for (int32_t place = 1; place <= kTangentPlaces; ++place) {
    const Vek_pt_f2d on = singlePrecision(end - unit * (behind * place / (kTangentPlaces + 1)));
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const Vek_pt_f2d device{on.x + float(dx) * kStep, on.y + float(dy) * kStep};
        const PlanePoint p = planeAt(device);
        // The rest of the segment runs forward, however short.
        if (!(beyondCap(p) < 0 && beyondCap(p) > beyondCap(neighbour))) continue;
        const double capSkew = turn(gridDirection(end - p), unit);
        if (!(capSkew < least) || reach(p) > mostReach ||
            turn(p - neighbour, forward) > mostStandOut) {
          continue;
        }
        if (const std::optional<Vek_pt_i2d> pixel = pixelBeforeEnd(points, device, unit)) {
          least = capSkew;
          best = {device, *pixel};
        }
      }
    }
  }
  if (best) insertBeforeEnd(points, devicePoints, best->first, best->second);
}

// Does a thing at the end of an arc, with the tangent pointing outward there, and then at its
// start.
template <class AtEnd>
void atBothEnds(Points& points, std::vector<Vek_pt_f2d>& devicePoints, const Placement& placement,
                std::pair<PlanePoint, PlanePoint> ends, AtEnd atEnd) {
  atEnd(placement.forwardAt(ends.second));
  std::ranges::reverse(points);
  std::ranges::reverse(devicePoints);
  atEnd(-placement.forwardAt(ends.first));
  std::ranges::reverse(points);
  std::ranges::reverse(devicePoints);
}

// Places the points. Of a rotated ellipse, or one that a wide line follows, it leaves out every
// one that would not move forward along it, as rounding may make one do, or as the first step of a
// walk along the axes may from the rounded end of an arc. A thin line along the axes follows the
// walk's pixels as they are; a wide one would stand its caps square to the walk's first and last
// steps and show the stairs of its pixels on its outer side, so it goes through points on the
// ellipse as a rotated one does.
void placePoints(Points& points, const Frame& frame, const Vek_pt_flag_f2d& center, float rotation,
                 double halfWidth, std::vector<Vek_pt_f2d>& devicePoints) {
  if (points.empty()) return;
  const Placement placement(frame.radii, center, rotation, frame.scale);
  const bool onEllipse = placement.isRotated() || halfWidth > 0;
  size_t kept = 0;
  for (const Point& inFrame : points) {
    const auto [x, y] = placement.pixelOf(inFrame);
    const Point placed{x, y, inFrame.flag};
    if (kept > 0 && onEllipse) {
      const PlanePoint step = stepBetween(points[kept - 1], placed);
      const PlanePoint forward = placement.forwardAt({double(inFrame.x), double(inFrame.y)});
      if (step == PlanePoint{} || dot(step, forward) < 0) continue;
    }
    points[kept++] = placed;
  }
  points.resize(kept);
  if (!onEllipse || !placement.isRound() || kept < 3) return;
  spaceOut(points, placement);
  if (frame.ends) aimEnds(points, placement, *frame.ends);
  locateOnDevice(points, placement, frame, devicePoints);
  if (frame.ends && halfWidth > 0) {
    atBothEnds(points, devicePoints, placement, *frame.ends, [&](PlanePoint outward) {
      keepBehindEndCap(points, devicePoints, placement, outward, halfWidth);
    });
  }
  if (halfWidth > 0 && followFolds(points, devicePoints, placement, halfWidth) && frame.ends) {
    atBothEnds(points, devicePoints, placement, *frame.ends, [&](PlanePoint outward) {
      shortenEndSegment(points, devicePoints, placement, outward, halfWidth);
      squareEndCap(points, devicePoints, placement, outward, halfWidth);
    });
  }
}

// Makes the points in the ellipse's frame.
Frame generateArc(Vek_pt_i2d radii, float startAngle, float endAngle, uint32_t step, uint32_t flag,
                  Points& points) {
  const double from = wholeDegrees(startAngle), to = wholeDegrees(endAngle);
  if (from == to || !std::isfinite(to - from) || std::min(radii.x, radii.y) < 0) return {radii};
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
  if (std::max(radii.x, radii.y) > kMaxSteppedRadius) return {radii};

  if (byPieces) {
    swp::genFullEllipse(radii.x, radii.y, 0, step, flag, points);
  } else if (fullTurn) {
    walkArc(radii, {0, {radii.x, 0}}, {kTurnDegrees, {radii.x, 0}}, flag, points);
  } else {
    walkArc(radii, {withinOneTurn(from) % kTurnDegrees, pointAt(radii, startAngle)},
            {withinOneTurn(to), pointAt(radii, endAngle)}, flag, points);
    const auto exactlyAt = [&](double angle) {
      return PlanePoint{radii.x * std::cos(angle), radii.y * std::sin(angle)};
    };
    return {radii, scale, std::pair{exactlyAt(startAngle), exactlyAt(endAngle)}};
  }
  return {radii, scale};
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

// The placed points of an outline, and beside them those that a wide line of the half width
// follows. Both are left empty when memory runs out.
void makeOutline(const swp::ArcOutline& arc, double halfWidth, Points& points,
                 std::vector<Vek_pt_f2d>& devicePoints) {
  points.clear();
  devicePoints.clear();
  const bool made = swp::whileMemoryLasts([&] {
    const Frame frame =
        generateArc({clampToInt32(arc.xRadius), clampToInt32(arc.yRadius)}, arc.startAngle,
                    arc.endAngle, std::max(arc.step, 1u), arc.center.flag, points);
    placePoints(points, frame, arc.center, arc.rotation, halfWidth, devicePoints);
  });
  if (!made) {
    points.clear();
    devicePoints.clear();
  }
}

}  // namespace

void VekSwpCtx2dDef::createEllipticalArc(Vek_pt_flag_f2d* center, int xRadius, int yRadius,
                                         float rotation, float startAngle, float endAngle,
                                         Veki_point_list* out, unsigned long step) {
  // No ellipse has a negative radius.
  const swp::ArcOutline arc{.center = *center,
                            .xRadius = static_cast<uint32_t>(xRadius),
                            .yRadius = static_cast<uint32_t>(yRadius),
                            .rotation = rotation,
                            .startAngle = startAngle,
                            .endAngle = endAngle,
                            .step = static_cast<uint32_t>(step)};
  arcPoints.clear();
  arcDevicePoints.clear();
  if (xRadius >= 0 && yRadius >= 0) makeOutline(arc, 0, arcPoints, arcDevicePoints);
  *out = Veki_point_list::of(vek::pointList(arcPoints));
}

Vek_pt_list VekSwpCtx2dDef::traceOutline(swp::ArcOutline arc, double halfWidth) {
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

  makeOutline(arc, halfWidth, arcPoints, arcDevicePoints);
  const bool located = !arcDevicePoints.empty();
  if (!arcPoints.empty()) {
    if (open && whole) {
      arcPoints.push_back(arcPoints.front());
      if (located) arcDevicePoints.push_back(arcDevicePoints.front());
    }
    if (arc.fillStyle == Vek_arc_fill_style::Pie && !whole) {
      const auto [x, y] = centerPixel(arc.center, arc.rotation);
      arcPoints.push_back({x, y, arc.center.flag});
      if (located) arcDevicePoints.push_back({arc.center.x, arc.center.y});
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
