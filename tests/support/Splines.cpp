/*
 * Evaluates rational B-splines in double precision straight from their definition, and builds the
 * bases, curves and surfaces to evaluate. A point comes from the basis functions at the parameter,
 * which blend() uses to sum the weighted control points, followed by a division by the summed
 * weight. A Limit chooses the side from which a knot is approached. Surface points are stored with
 * u running fastest, and both blend() and the builders rely on that.
 */
#include "tests/support/Splines.h"

#include <algorithm>
#include <numbers>
#include <ostream>

namespace test {
namespace {

// A zero denominator stands for an empty knot interval, whose term must drop out of the
// recurrence.
double quotient(double numerator, double denominator) {
  return denominator == 0 ? 0 : numerator / denominator;
}

// The non-empty knot interval that holds t. A t outside the valid range gets the nearest one.
int spanOf(const SplineBasis& basis, double t, Limit limit) {
  // Starts with the first non-empty interval and moves on while the next one begins below t, or at
  // t from above. With order 2 and knots 0 0 1 2 2, t = 1 gives interval 2 from above and 1 from
  // below. It is -1 if all are empty, and at() in coxDeBoor() then throws.
  int span = -1;
  for (int i = basis.order - 1; i < basis.size(); ++i) {
    const double low = basis.knots[i];
    if (low == basis.knots[i + 1]) continue;
    if (span < 0 || low < t || (low == t && limit == Limit::FromAbove)) span = i;
  }
  return span;
}

// The basis functions of a given order over the basis's knots.
std::vector<double> coxDeBoor(const SplineBasis& basis, int order, double t, Limit limit) {
  const std::vector<double> knot(basis.knots.begin(), basis.knots.end());
  std::vector<double> n(knot.size() - 1);
  n.at(spanOf(basis, t, limit)) = 1;
  for (int k = 2; k <= order; ++k) {
    for (size_t i = 0; i + 1 < n.size(); ++i) {
      // Ascending order lets this work in place, as n[i + 1] still holds the lower order. For
      // order 2, knots 0 0 1 2 2 and t = 0.25, n goes from 0 1 0 0 to 0.75 0.25 0.
      n[i] = quotient(t - knot[i], knot[i + k - 1] - knot[i]) * n[i] +
             quotient(knot[i + k] - t, knot[i + k] - knot[i + 1]) * n[i + 1];
    }
    n.pop_back();
  }
  return n;
}

struct Homogeneous {
  Vec3d numerator;
  double weight = 0;

  Vec3d point() const { return numerator * (1 / weight); }
};

Homogeneous blend(const std::vector<ControlPoint>& points, const std::vector<double>& alongU,
                  const std::vector<double>& alongV = {1}) {
  Homogeneous sum;
  for (size_t j = 0; j < alongV.size(); ++j) {
    if (alongV[j] == 0) continue;
    for (size_t i = 0; i < alongU.size(); ++i) {
      const ControlPoint& point = points.at(j * alongU.size() + i);
      const double share = alongU[i] * alongV[j] * point.weight;
      sum.numerator = sum.numerator + point.position * share;
      sum.weight += share;
    }
  }
  return sum;
}

// The control values that make a spline equal to its own parameter.
double greville(const SplineBasis& basis, int i) {
  // Averages the order - 1 knots after knot i, so the order must be at least 2. With order 3 and
  // knots 0 0 0 1 2 2 2 the values are 0, 0.5, 1.5 and 2.
  double sum = 0;
  for (int j = 1; j < basis.order; ++j) sum += basis.knots[i + j];
  return sum / (basis.order - 1);
}

}  // namespace

double distanceToSegment(Vec3d point, Vec3d a, Vec3d b) {
  const double t = std::clamp(quotient(dot(point - a, b - a), dot(b - a, b - a)), 0.0, 1.0);
  return length(point - (a + (b - a) * t));
}

std::ostream& operator<<(std::ostream& out, Vec3d v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

// Leaves out only the outermost knots. For uniformBasis(4, 4), 0 and 1 become 1 and 6, although
// spanOf() searches just 3 to 4.
double SplineBasis::fromNormalized(double t) const {
  return std::lerp(double{knots[1]}, double{knots[knots.size() - 2]}, t);
}

std::vector<double> SplineBasis::values(double t, Limit limit) const {
  return coxDeBoor(*this, order, t, limit);
}

std::vector<double> SplineBasis::slopes(double t, Limit limit) const {
  // One order lower yields one function more, which term(i + 1) needs at the last i. The interval
  // is still chosen by the basis's own order, so slopes and values belong to the same piece.
  const std::vector<double> lower = coxDeBoor(*this, order - 1, t, limit);
  const auto term = [&](int i) { return quotient(lower[i], knots[i + order - 1] - knots[i]); };
  std::vector<double> slope(size());
  for (int i = 0; i < size(); ++i) slope[i] = (order - 1) * (term(i) - term(i + 1));
  return slope;
}

SplineBasis uniformBasis(int order, int numPoints) {
  SplineBasis basis{order, {}};
  for (int i = 0; i < numPoints + order; ++i) basis.knots.push_back(static_cast<float>(i));
  return basis;
}

SplineBasis clampedBasis(int order, int numPoints) {
  SplineBasis basis = uniformBasis(order, numPoints);
  const auto first = static_cast<float>(order - 1);
  const auto last = static_cast<float>(numPoints);
  // For order 3 and 4 points, 0 to 6 is clamped to 2 2 2 3 4 4 4 and shifted to 0 0 0 1 2 2 2.
  for (float& knot : basis.knots) knot = std::clamp(knot, first, last) - first;
  return basis;
}

// Gaps of at least 0.5 keep the numSpans intervals between the ends from being empty. Repeated
// inner knots add control points, so take their number from the basis. maxMultiplicity must be at
// least 1.
SplineBasis randomBasis(std::mt19937& random, int order, int numSpans, int maxMultiplicity) {
  std::uniform_real_distribution<float> gap(0.5f, 2);
  SplineBasis basis{order, {}};
  float knot = -gap(random);
  const auto addEnd = [&] {
    const bool clamped = random() % 2 == 0;
    basis.knots.push_back(knot += gap(random));
    for (int i = 1; i < order; ++i) basis.knots.push_back(knot += clamped ? 0 : gap(random));
  };
  addEnd();
  for (int span = 1; span < numSpans; ++span) {
    knot += gap(random);
    basis.knots.insert(basis.knots.end(), 1 + random() % maxMultiplicity, knot);
  }
  addEnd();
  return basis;
}

Vec3d SplineCurve::at(double t, Limit limit) const {
  return blend(points, basis.values(t, limit)).point();
}

Vec3d SplineSurface::at(double s, double t) const {
  return blend(points, u.values(s), v.values(t)).point();
}

Vec3d SplineSurface::normalAt(double s, double t) const {
  const Vec3d point = at(s, t);
  // The quotient rule without its division by the weight, which unit() makes needless. There is no
  // normal where the tangents vanish or are parallel, as at a pole.
  const auto tangent = [&](Homogeneous slope) { return slope.numerator - point * slope.weight; };
  return unit(cross(tangent(blend(points, u.slopes(s), v.values(t))),
                    tangent(blend(points, u.values(s), v.slopes(t)))));
}

std::vector<ControlPoint> randomPoints(std::mt19937& random, int count, bool rational) {
  std::uniform_real_distribution<double> coordinate(-1, 1);
  std::uniform_real_distribution<double> weight(0.5, 2);
  std::vector<ControlPoint> points(count);
  for (ControlPoint& point : points) {
    point.position = {coordinate(random), coordinate(random), coordinate(random)};
    // Weights are drawn between the coordinates, so one seed gives different points for rational
    // and plain splines.
    if (rational) point.weight = weight(random);
  }
  return points;
}

// Four exact quarter arcs, counterclockwise from (radius, 0), each one unit of the parameter long.
// The corners of the square weigh cos 45°, which is what makes the arcs circular.
SplineCurve circleCurve(Vec3d center, double radius) {
  constexpr Vec3d kSquare[] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                               {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  SplineCurve circle{{3, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}}, {}};
  for (Vec3d offset : kSquare) {
    const bool corner = offset.x != 0 && offset.y != 0;
    circle.points.push_back({center + offset * radius, corner ? std::numbers::sqrt2 / 2 : 1});
  }
  return circle;
}

SplineCurve polygonCurve(const std::vector<Vec3d>& corners) {
  // The extra point closes the polygon. A triangle has knots 0 0 1 2 3 3, so side k runs from k to
  // k + 1.
  SplineCurve polygon{clampedBasis(2, static_cast<int>(corners.size()) + 1), {}};
  for (Vec3d corner : corners) polygon.points.push_back({corner});
  polygon.points.push_back({corners.front()});
  return polygon;
}

SplineCurve reversed(const SplineCurve& curve) {
  SplineCurve result = curve;
  std::reverse(result.points.begin(), result.points.end());
  std::reverse(result.basis.knots.begin(), result.basis.knots.end());
  const float mirror = curve.basis.knots.front() + curve.basis.knots.back();
  // Mirroring makes the reversed knots ascend again over the same range: 0 0 1 3 3 becomes 0 0 2 3
  // 3.
  for (float& knot : result.basis.knots) knot = mirror - knot;
  return result;
}

// Turns the profile about the z axis, with its x as radius and its y as height. u goes round and v
// follows the profile; a profile point at x = 0 shrinks its ring to a pole.
SplineSurface revolve(const SplineCurve& profile) {
  SplineSurface surface{circleCurve({}, 1).basis, profile.basis, {}};
  for (const ControlPoint& onProfile : profile.points) {
    const SplineCurve ring = circleCurve({0, 0, onProfile.position.y}, onProfile.position.x);
    for (const ControlPoint& onRing : ring.points) {
      surface.points.push_back({onRing.position, onRing.weight * onProfile.weight});
    }
  }
  return surface;
}

SplineSurface parameterPlane(const SplineBasis& u, const SplineBasis& v) {
  SplineSurface plane{u, v, {}};
  for (int j = 0; j < v.size(); ++j) {
    for (int i = 0; i < u.size(); ++i) plane.points.push_back({{greville(u, i), greville(v, j)}});
  }
  return plane;
}

SplineSurface wavySheet(int size) {
  SplineSurface sheet{clampedBasis(4, size), clampedBasis(4, size), {}};
  // Spreads the control points from -0.9 to 0.9. Order 4 needs a size of at least 4, for which the
  // pitch is 0.6.
  const double pitch = 1.8 / (size - 1);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const double height = 0.15 * std::sin(0.9 * i) * std::cos(0.7 * j);
      sheet.points.push_back({{-0.9 + pitch * i, -0.9 + pitch * j, height}});
    }
  }
  return sheet;
}

}  // namespace test
