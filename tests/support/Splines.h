// B-spline curves and surfaces straight from their definition, in double precision.
//
// This is what the tessellator's output is judged against, so it shares nothing with it: no Bézier
// pieces, no knot insertion, only the Cox-de Boor sum. Parameters are raw knot values.
#pragma once

#include <cmath>
#include <iosfwd>
#include <random>
#include <vector>

namespace test {

struct Vec3d {
  double x = 0;
  double y = 0;
  double z = 0;

  friend Vec3d operator+(Vec3d a, Vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3d operator-(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3d operator*(Vec3d a, double s) { return {a.x * s, a.y * s, a.z * s}; }
  friend auto operator<=>(const Vec3d&, const Vec3d&) = default;
};

inline double dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3d cross(Vec3d a, Vec3d b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3d a) { return std::sqrt(dot(a, a)); }
inline Vec3d unit(Vec3d a) { return a * (1 / length(a)); }
double distanceToSegment(Vec3d point, Vec3d a, Vec3d b);
std::ostream& operator<<(std::ostream& out, Vec3d v);

// The position is Euclidean, not multiplied by the weight.
struct ControlPoint {
  Vec3d position;
  double weight = 1;
};

// At a knot where a spline jumps: the value reached from below, or the one it goes on with.
enum class Limit { FromBelow, FromAbove };

// The order and knots of a curve, or of one direction of a surface.
struct SplineBasis {
  int order = 0;
  std::vector<float> knots;

  int size() const { return static_cast<int>(knots.size()) - order; }  // control points
  double start() const { return knots[order - 1]; }
  double end() const { return knots[size()]; }

  // The tessellator's parameters run from 0 at the second knot to 1 at the second-to-last.
  double fromNormalized(double t) const;

  // All `size()` basis functions, or their first derivatives, at t.
  std::vector<double> values(double t, Limit limit = Limit::FromAbove) const;
  std::vector<double> slopes(double t, Limit limit = Limit::FromAbove) const;
};

SplineBasis clampedBasis(int order, int numPoints);  // knots 0, ..., 0, 1, 2, ..., n, ..., n
SplineBasis uniformBasis(int order, int numPoints);  // knots 0, 1, 2, ...

// Uneven knots, clamped or not at each end, with inner multiplicities up to `maxMultiplicity`.
SplineBasis randomBasis(std::mt19937& random, int order, int numSpans, int maxMultiplicity);

struct SplineCurve {
  SplineBasis basis;
  std::vector<ControlPoint> points;

  Vec3d at(double t, Limit limit = Limit::FromAbove) const;
};

struct SplineSurface {
  SplineBasis u;
  SplineBasis v;
  std::vector<ControlPoint> points;  // row after row, u varying fastest

  Vec3d at(double s, double t) const;
  Vec3d normalAt(double s, double t) const;  // Su × Sv, of unit length
};

// Points in [-1, 1]³; with `rational`, weights in [0.5, 2].
std::vector<ControlPoint> randomPoints(std::mt19937& random, int count, bool rational);

// The rational quadratic circle of nine points in the plane z = center.z: counter-clockwise from
// its rightmost point, with knots 0 to 4.
SplineCurve circleCurve(Vec3d center, double radius);

// The closed polygon through `corners`, as a curve of order 2.
SplineCurve polygonCurve(const std::vector<Vec3d>& corners);

// The same curve, run through the other way.
SplineCurve reversed(const SplineCurve& curve);

// The surface swept by a profile (x: distance from the z axis, y: height) about the z axis. u goes
// round and v along the profile, so a profile that rises faces outward.
SplineSurface revolve(const SplineCurve& profile);

// The plane (u, v, 0) over any knots.
SplineSurface parameterPlane(const SplineBasis& u, const SplineBasis& v);

// A bicubic wavy sheet over [-0.9, 0.9]², with size × size points and clamped knots from 0.
SplineSurface wavySheet(int size);

}  // namespace test
