// In the formulas w and h are the ellipse's half sizes and l is the line width. The normal at the
// foot point (x, y) has the direction (x h^2, y w^2).
#include "raster2d/WideArcEdges.h"

#include <cmath>
#include <utility>

#include "raster2d/DegreeTrig.h"

namespace swp {
namespace {

// Foot heights run from 0 to the half height, so a negative value cannot be mistaken for a root.
constexpr double kNoRoot = -1.0;
constexpr double kRootTolerance = 0.0000001;

Veki_face_line lineThroughPoints(PlanePoint a, PlanePoint b) {
  // A horizontal face would divide by zero here, so it yields a line with `valid` unset, which
  // callers must test before evaluating it. Through (10, 2) and (13, 4) the slope is 1.5 and the
  // intercept 7.
  if (a.y == b.y) return {};
  const double slope = (a.x - b.x) / (a.y - b.y);
  return {slope, a.x - a.y * slope, true};
}

double evalLine(double y, const Veki_face_line& line) { return line.slope * y + line.intercept; }

}  // namespace

// The search for the foot height at which an edge reaches a given height: bisection on the cached
// grid, then between its points, then secant steps.
class WideArcEdges::RootSearch {
 public:
  // The search holds the arc's own grid for this edge, so the heights it finds there serve later
  // searches too.
  RootSearch(WideArcEdges& edges, Edge edge, double target)
      : edges_(edges),
        grid_(edge == Edge::Outer ? edges.accel_.outerGrid : edges.accel_.innerGrid),
        edge_(edge),
        target_(target) {}

  // Expects lowest <= highest. The ends are tested first because a root there may show no change
  // of sign. Otherwise a root is found only if the samples taken by bracket() lie on both sides of
  // the target.
  double within(double lowest, double highest) {
    low_ = sample(lowest, cellOf(lowest));
    high_ = sample(highest, cellOf(highest));
    if (std::abs(low_.residual) <= kRootTolerance) return lowest;
    if (std::abs(high_.residual) <= kRootTolerance) return highest;
    if (!bracket() || !bisect()) return kNoRoot;
    return refine(lowest, highest);
  }

 private:
  static constexpr int kCells = Veki_arc_accel::Grid::kCells;
  static constexpr int kMaxSteps = 64;

  // The residual is the edge's height less the target. The cell matters only until bisect() is
  // done; refine() ignores it.
  struct Sample {
    double y = 0, residual = 0;
    int cell = 0;
  };

  static bool sameSide(const Sample& a, const Sample& b) {
    return (a.residual > 0) == (b.residual > 0);
  }

  // The grid has 513 points, so the top of the ellipse, cell 512, is still a valid index.
  int cellOf(double y) const {
    return std::clamp(vek::saturate(y / edges_.def_.halfHeight * kCells), 0, kCells);
  }

  Sample sample(double y, int cell = 0) const {
    return {y, edges_.edgeAtEllipseY(edge_, y).y - target_, cell};
  }

  // Stores the height and not the residual, so that an entry holds for any target. It also
  // outlives a change of sweep, since an edge depends only on the half sizes and the line width.
  // With a half height of 100, cell 128 stands for foot height 25.
  Sample gridSample(int cell) {
    const double y = cell / double{kCells} * edges_.def_.halfHeight;
    const auto index = static_cast<size_t>(cell);
    if (!grid_.known[index]) {
      grid_.height[index] = edges_.edgeAtEllipseY(edge_, y).y;
      grid_.known[index] = true;
    }
    return {y, grid_.height[index] - target_, cell};
  }

  // Narrows the range to the grid points inside it, or to the stub before or after them.
  bool bracket() {
    if (low_.cell == high_.cell) return !sameSide(low_, high_);
    const Sample first = gridSample(low_.cell + 1), last = gridSample(high_.cell);
    // An exact hit becomes both ends of the range, which bisect() and refine() then pass through
    // unchanged. It needs its own case because sameSide() counts zero with the negative residuals.
    if (first.residual == 0 || last.residual == 0) {
      low_ = high_ = first.residual == 0 ? first : last;
    } else if (!sameSide(first, last)) {
      low_ = first;
      high_ = last;
    } else if (!sameSide(low_, first)) {
      high_ = first;
    } else if (!sameSide(last, high_)) {
      low_ = last;
    } else {
      return false;
    }
    return true;
  }

  bool bisect() {
    // A 25th of the starting difference in height, but at least 0.1: residuals of -3 and 7 give
    // 0.4. That is close enough for secant steps to take over.
    const double tolerance = std::max(std::abs((high_.residual - low_.residual) / 25.0), 0.1);
    for (int step = 0; std::abs(high_.residual) > tolerance; ++step) {
      if (low_.y == high_.y || low_.residual == high_.residual || step == kMaxSteps) return false;
      // Halves by cached grid points while one lies strictly between the ends, then by height. The
      // new sample takes the low cell, so the search does not go back to the grid.
      const Sample middle = high_.cell > low_.cell + 1
                                ? gridSample((low_.cell + high_.cell) / 2)
                                : sample((low_.y + high_.y) / 2.0, low_.cell);
      (sameSide(middle, low_) ? low_ : high_) = middle;
    }
    return true;
  }

  // Each step replaces the worse of the two samples.
  double refine(double lowest, double highest) {
    const auto lowIsWorse = [&] { return std::abs(low_.residual) > std::abs(high_.residual); };
    for (int step = 0; std::abs(high_.residual) > kRootTolerance; ++step) {
      // Equal residuals would divide by zero below. Here and at the step limit the better sample
      // is the answer, so this stage never reports kNoRoot.
      if (low_.residual == high_.residual || step == kMaxSteps) {
        return lowIsWorse() ? high_.y : low_.y;
      }
      const double y =
          high_.y - high_.residual * (high_.y - low_.y) / (high_.residual - low_.residual);
      // The two samples need no longer enclose the root, so a secant step can overshoot the
      // searched range; the clamp keeps it on the allowed part of the ellipse.
      const Sample next = sample(std::clamp(y, lowest, highest));
      if (next.residual == 0) return next.y;
      (lowIsWorse() ? low_ : high_) = next;
    }
    return high_.y;
  }

  const WideArcEdges& edges_;
  Veki_arc_accel::Grid& grid_;
  Edge edge_;
  double target_;
  Sample low_, high_;
};

WideArcEdges::WideArcEdges(PlanePoint halfSize, double lineWidth)
    : def_{halfSize.x, halfSize.y, lineWidth} {
  computeArcAccel();
}

void WideArcEdges::computeArcAccel() {
  accel_.h2 = def_.halfHeight * def_.halfHeight;
  accel_.w2 = def_.halfWidth * def_.halfWidth;
  accel_.h4 = accel_.h2 * accel_.h2;
  accel_.w4 = accel_.w2 * accel_.w2;
  accel_.h2mw2 = accel_.h2 - accel_.w2;
  // Must come last, as it reads h2 and h2mw2.
  accel_.tailY = computeTailY();
}

// The inner edge turns where the ellipse's radius of curvature is l / 2.
double WideArcEdges::computeTailY() const {
  constexpr double kCubeRootOf2 = 1.2599210498948732, kCubeRootOf4 = 1.5874010519681994;
  const double w = def_.halfWidth, h = def_.halfHeight, lw = def_.lineWidth * w;
  // h^2 / w is the radius of curvature at the ellipse's right end: the smallest on a wide ellipse,
  // the largest on a tall one. With w = 200 and h = 100 a tail needs a line width of at least 100;
  // a width of 120 puts its foot at about 20.8. The result may exceed h where the fold would lie
  // beyond the top, so callers compare it with the sweep's range.
  if (w == h || (w > h ? lw < 2 * accel_.h2 : lw > 2 * accel_.h2)) return 0;
  const double lwh = lw * h;
  const double v = (accel_.h2 * kCubeRootOf4 - std::cbrt(lwh * lwh)) / accel_.h2mw2;
  return h / kCubeRootOf2 * clampedSqrt(v);
}

// Moves the foot half the line width along the unit normal, outward or inward by the enumerator's
// value of 1 or -1. On a circle of radius 10 with line width 4, foot (10, 0) gives 12 and 8.
PlanePoint WideArcEdges::edgeAtPoint(Edge edge, PlanePoint foot) const {
  const double sign = static_cast<int>(edge);
  const double twiceLength =
      clampedSqrt(foot.x * foot.x * accel_.h4 + foot.y * foot.y * accel_.w4) * 2.0;
  return {foot.x + sign * (foot.x * accel_.h2 * def_.lineWidth / twiceLength),
          foot.y + sign * (foot.y * accel_.w2 * def_.lineWidth / twiceLength)};
}

PlanePoint WideArcEdges::edgeAtEllipseY(Edge edge, double footY) const {
  const double footX = def_.halfWidth * clampedSqrt((accel_.h2 - footY * footY) / accel_.h2);
  return edgeAtPoint(edge, {footX, footY});
}

WideArcEdges::Normal WideArcEdges::normalAt(double degrees) const {
  const double y = sinDegrees(degrees) * def_.halfHeight;
  // The angle is the ellipse's parameter, not the direction from the centre. At 45 degrees on a
  // circle x reuses y, so that rounding cannot make the two differ.
  const PlanePoint foot{degrees == 45 && isCircle() ? y : cosDegrees(degrees) * def_.halfWidth, y};
  return {edgeAtPoint(Edge::Inner, foot), foot, edgeAtPoint(Edge::Outer, foot)};
}

// Must run before innerSide() or outerSide(), with angle0 <= angle1, since the right end supplies
// the lower limits. The grids stay valid from one sweep to the next.
void WideArcEdges::computeArcBounds(double angle0, double angle1) {
  def_.angle0 = angle0;
  def_.angle1 = angle1;
  const Normal right = normalAt(angle0), left = normalAt(angle1);
  accel_.rightLine = lineThroughPoints(right.inner, right.outer);
  accel_.leftLine = lineThroughPoints(left.inner, left.outer);
  bounds_.right = {right.inner.y, right.outer.y};
  bounds_.left = {left.inner.y, left.outer.y};
  bounds_.ellipse = {right.foot.y, left.foot.y};
  bounds_.outer = {right.outer.y, left.outer.y};

  // The inner edge may reach its extreme height at the tail rather than at an end. A tail outside
  // the sweep is clamped to an end's foot and so adds nothing.
  const double tailFoot = std::min(std::max(accel_.tailY, right.foot.y), left.foot.y);
  const auto [lowest, highest] =
      std::minmax({right.inner.y, left.inner.y, edgeAtEllipseY(Edge::Inner, tailFoot).y});
  bounds_.inner = {lowest, highest};
}

// The foot height between y0 and y1 whose edge point has the height `target`, or kNoRoot.
double WideArcEdges::solveEllipseY(double target, Edge edge, double y0, double y1) {
  return RootSearch(*this, edge, target).within(std::min(y0, y1), std::max(y0, y1));
}

// Stands in for a root that rounding has put just outside the searched range.
double WideArcEdges::nearestFoot(double target, Edge edge,
                                 std::initializer_list<double> feet) const {
  const auto miss = [&](double foot) { return std::abs(edgeAtEllipseY(edge, foot).y - target); };
  return std::min(feet, [&](double a, double b) { return miss(a) < miss(b); });
}

// Suits an edge that meets the scanline once within the sweep: the outer one, or the inner one
// without its tail.
double WideArcEdges::footAtScanY(double y, Edge edge) {
  const auto [lowest, highest] = bounds_.ellipse;
  const double foot = solveEllipseY(y, edge, lowest, highest);
  return foot != kNoRoot ? foot : nearestFoot(y, edge, {lowest, highest});
}

// One foot height on each side of the tail; the same twice where the scanline meets only one.
WideArcEdges::Crossings WideArcEdges::innerFeetAtScanY(double y) {
  if (!bounds_.ellipse.contains(accel_.tailY)) {
    const double foot = footAtScanY(y, Edge::Inner);
    return {foot, foot};
  }
  auto [p, q] = bounds_.ellipse;
  // Chooses which side of the tail is `first`: the feet above it on a wide ellipse, those below it
  // on a tall one. For w = 200, h = 100, line width 120 and a full sweep, scanline 0 has feet of
  // about 38.3 and 0, whose inner x are about 138.6 and 140.
  if (def_.halfHeight <= def_.halfWidth) std::swap(p, q);
  double first = solveEllipseY(y, Edge::Inner, p, accel_.tailY);
  const double second = solveEllipseY(y, Edge::Inner, accel_.tailY, q);
  if (first == kNoRoot) first = second;
  if (first == kNoRoot) first = nearestFoot(y, Edge::Inner, {p, accel_.tailY, q});
  return {first, second == kNoRoot ? first : second};
}

double WideArcEdges::outerXAtScanY(double y) {
  if (isCircle()) {
    const double radius = def_.halfWidth + def_.lineWidth * 0.5;
    return clampedSqrt(radius * radius - y * y);
  }
  // The top of the outer range was computed from the highest foot, so that foot is known without a
  // search.
  const double foot = y == bounds_.outer.max ? bounds_.ellipse.max : footAtScanY(y, Edge::Outer);
  return edgeAtEllipseY(Edge::Outer, foot).x;
}

WideArcEdges::Crossings WideArcEdges::innerXsAtScanY(double y) {
  Crossings xs;
  if (isCircle()) {
    const double radius = def_.halfWidth - def_.lineWidth * 0.5;
    // The radius is negative when half the line width exceeds the circle's radius; the inner edge
    // then lies beyond the centre and x must be negative too. Radius 3 with line width 10 gives -2
    // at y = 0.
    xs.first = xs.second = std::copysign(clampedSqrt(radius * radius - y * y), radius);
  } else {
    const Crossings feet = innerFeetAtScanY(y);
    xs.first = edgeAtEllipseY(Edge::Inner, feet.first).x;
    xs.second = feet.second == feet.first ? xs.first : edgeAtEllipseY(Edge::Inner, feet.second).x;
  }
  // A face counts only at heights it spans, and only if it lies nearer the centre than `first`.
  // The second crossing is then held to at most the face's x: {5, 6} with a face at 4 becomes {4,
  // 4}.
  const auto widenToFace = [&](const Veki_face_line& line, Veki_arc_bounds::Range range) {
    if (!line.valid || !range.contains(y)) return;
    const double x = evalLine(y, line);
    if (x >= xs.first) return;
    xs = {x, std::min(x, xs.second)};
  };
  widenToFace(accel_.leftLine, bounds_.left);
  widenToFace(accel_.rightLine, bounds_.right);
  return xs;
}

// The foot height whose normal touches the envelope of all normals on scanline y. Not for circles.
double WideArcEdges::endFaceEllipseY(double y) const {
  // On a wide ellipse h2mw2 is negative, so a scanline above 0 gives a negative foot height, which
  // endFaceX() rejects as outside the sweep.
  return std::cbrt(accel_.h4 * y / accel_.h2mw2);
}

// The end of a scanline that misses an edge: on the normals' envelope, or else on a face.
double WideArcEdges::endFaceX(double y, Side side) const {
  const bool isLeft = side == Side::Left;
  if (!isCircle()) {
    const double e = endFaceEllipseY(y), h2 = accel_.h2;
    // As e^3 (h^2 - w^2) = h^4 y, this comes to 3 h^2 y (h^2 - e^2), which below the ellipse's top
    // has the sign of y. At y = 0 it fails both tests, which also keeps e = 0 out of the division.
    const double bend = e * e * e * accel_.h2mw2 - h2 * y * (3 * e * e - 2 * h2);
    if (bounds_.ellipse.contains(e) && (isLeft ? bend > 0 : bend < 0)) {
      // The x at which the normal through foot height e crosses the scanline.
      return (h2 * y - e * accel_.h2mw2) * clampedSqrt(h2 - e * e) /
             (def_.halfHeight * def_.halfWidth * e);
    }
  }
  const Veki_face_line& own = isLeft ? accel_.leftLine : accel_.rightLine;
  const Veki_face_line& other = isLeft ? accel_.rightLine : accel_.leftLine;
  if (own.valid && (isLeft ? bounds_.left : bounds_.right).contains(y)) return evalLine(y, own);
  // The other face's line is used even beyond its ends. With neither face usable, the x is that of
  // the inner edge at 0 degrees.
  return other.valid ? evalLine(y, other) : def_.halfWidth - def_.lineWidth * 0.5;
}

WideArcEdges::Crossings WideArcEdges::innerSide(double y) {
  if (bounds_.inner.contains(y)) return innerXsAtScanY(y);
  const double x = endFaceX(y, Side::Left);
  // Above or below the inner edge the band starts at an end face. If the right face also crosses
  // here, it becomes the second crossing: x = 3 and a face at 5 give {3, 5}, while x = 7 gives {5,
  // 5}.
  if (!accel_.rightLine.valid || !bounds_.right.contains(y)) return {x, x};
  const double face = evalLine(y, accel_.rightLine);
  return {std::min(x, face), face};
}

WideArcEdges::Crossings WideArcEdges::outerSide(double y) {
  const bool onEdge = bounds_.outer.contains(y);
  const double x = onEdge ? outerXAtScanY(y) : endFaceX(y, Side::Right);
  // On the outer edge there is a single crossing. Off it, the left face can only move the second
  // one outward.
  if (onEdge || !accel_.leftLine.valid || !bounds_.left.contains(y)) return {x, x};
  return {x, std::max(x, evalLine(y, accel_.leftLine))};
}

}  // namespace swp
