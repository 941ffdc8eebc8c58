// Trim loops in the unit square, seeded random sets of them, and what they enclose.
//
// Everything here is judged on dense polygons sampled from the reference splines, so it shares
// nothing with the trimming code.
#pragma once

#include <iosfwd>
#include <random>
#include <vector>

#include "tests/support/Splines.h"

namespace test {

using Polygon = std::vector<Vec3d>;

struct Loop {
  explicit Loop(std::vector<SplineCurve> joined);

  std::vector<SplineCurve> curves;
  Polygon outline;
};

using Loops = std::vector<Loop>;

Loop polygon(const Polygon& corners);
Loop fullSquare();
Loop circle(Vec3d center, double radius);
// Each list is the control polygon of one Bezier curve.
Loop beziers(const std::vector<Polygon>& pieces);
// One Bezier curve of so many weighted control points.
SplineCurve piece(std::initializer_list<ControlPoint> points);
Loop reversed(const Loop& loop);

double area(const Loops& loops);
double perimeter(const Loops& loops);
bool encloses(const Loops& loops, Vec3d point);
double distanceTo(const Loops& loops, Vec3d point);

// Prints the loops with all their digits.
std::ostream& operator<<(std::ostream& out, const Loops& loops);

enum class LoopKind {
  Polygon,
  Bezier,  // curves of mixed orders, some rational, that meet in corners
  Smooth,  // one periodic cubic spline
  Circle,
};

struct LoopRecipe {
  LoopKind kind = LoopKind::Polygon;
  int lattice = 0;    // points are multiples of 1 / lattice; 0 leaves them free
  double jitter = 0;  // then moved by up to this much
};

// One to four loops that neither touch nor have cusps, each turned so that islands and holes
// alternate.
Loops randomLoops(std::mt19937& random, const LoopRecipe& recipe);

}  // namespace test
