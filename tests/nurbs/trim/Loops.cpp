/*
 * Builds trim loops from splines, samples each into a closed polygon, and measures or draws random
 * loops by those polygons. The Loop constructor fills the outline once, so a loop is changed by
 * building a new one from curves. Area, perimeter, distance and enclosure walk the outline edges
 * through one shared visitor. For random sets, LoopMaker proposes a loop, the simplicity and
 * clearance checks accept or drop it, and a last pass turns the accepted ones by how deeply they
 * are nested.
 */
#include "tests/nurbs/trim/Loops.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <numbers>
#include <ostream>

namespace test {
namespace {

constexpr int kSamplesPerSpan = 48;
constexpr double kClearance = 0.004;

struct Edge {
  Vec3d from, to;
};

// The last corner joins back to the first, so an outline does not repeat its starting point.
Edge edgeOf(const Polygon& polygon, size_t i) {
  return {polygon[i], polygon[(i + 1) % polygon.size()]};
}

template <class Visit>
void forEachEdge(const Loops& loops, Visit visit) {
  for (const Loop& loop : loops) {
    for (size_t i = 0; i < loop.outline.size(); ++i) visit(edgeOf(loop.outline, i));
  }
}

// Positive when c lies left of the line from a to b, negative when right, zero when on it.
double turn(Vec3d a, Vec3d b, Vec3d c) { return cross(b - a, c - a).z; }

// Both tests are strict, so edges that merely touch, share an end or lie along one line do not
// count as crossing.
bool crosses(const Edge& a, const Edge& b) {
  return turn(a.from, a.to, b.from) * turn(a.from, a.to, b.to) < 0 &&
         turn(b.from, b.to, a.from) * turn(b.from, b.to, a.to) < 0;
}

// Boxes more than the clearance apart on either axis settle most pairs cheaply. Otherwise, unless
// the edges cross, their smallest distance is reached at an end of one of them, so four point
// distances suffice.
bool comeClose(const Edge& a, const Edge& b) {
  const auto apart = [&](double Vec3d::*axis) {
    return std::min(a.from.*axis, a.to.*axis) > std::max(b.from.*axis, b.to.*axis) + kClearance ||
           std::min(b.from.*axis, b.to.*axis) > std::max(a.from.*axis, a.to.*axis) + kClearance;
  };
  if (apart(&Vec3d::x) || apart(&Vec3d::y)) return false;
  return crosses(a, b) ||
         std::min({distanceToSegment(a.from, b.from, b.to), distanceToSegment(a.to, b.from, b.to),
                   distanceToSegment(b.from, a.from, a.to),
                   distanceToSegment(b.to, a.from, a.to)}) < kClearance;
}

// Edges may come close only when the way round from one to the other is short.
bool isSimple(const Polygon& outline) {
  // Entry i is the length walked from the first corner to corner i, and the last entry is the
  // whole perimeter.
  std::vector<double> walked{0};
  for (size_t i = 0; i < outline.size(); ++i) {
    const auto [from, to] = edgeOf(outline, i);
    const Vec3d onward = edgeOf(outline, (i + 1) % outline.size()).to - to;
    // Rejects a cusp, where the outline turns back to within about 11 degrees of the way it came.
    // The negated comparison also rejects NaN.
    if (!(dot(unit(to - from), unit(onward)) > -0.98)) return false;
    walked.push_back(walked.back() + length(to - from));
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    for (size_t k = i + 2; k < outline.size(); ++k) {
      // The shorter way round between the edges, forward or through the start. For the first and
      // last edge it is 0, so these neighbours are tested for crossing alone; beyond 0.02 the full
      // clearance applies.
      const double between =
          std::min(walked[k] - walked[i + 1], walked.back() - walked[k + 1] + walked[i]);
      const Edge a = edgeOf(outline, i), b = edgeOf(outline, k);
      if (between > 5 * kClearance ? comeClose(a, b) : crosses(a, b)) return false;
    }
  }
  return walked.back() > 25 * kClearance;
}

bool staysClearOf(const Loops& others, const Polygon& outline) {
  bool clear = true;
  forEachEdge(others, [&](const Edge& edge) {
    for (size_t i = 0; clear && i < outline.size(); ++i)
      clear = !comeClose(edge, edgeOf(outline, i));
  });
  return clear;
}

// Draws from the caller's generator by reference, so the order of the draws decides what a seed
// yields. The helpers read the size and origin that make sets first.
class LoopMaker {
 public:
  LoopMaker(std::mt19937& random, const LoopRecipe& recipe) : random_(random), recipe_(recipe) {}

  // A loop within a random square of the given size. It need not be simple.
  Loop make(double size) {
    size_ = size;
    origin_ = {uniform(0, 1 - size), uniform(0, 1 - size)};
    switch (recipe_.kind) {
      case LoopKind::Polygon: return polygon(untangled(count(3, size > 0.5 ? 12 : 5)));
      case LoopKind::Bezier: return curved(untangled(count(2, 4)));
      case LoopKind::Smooth: return periodic(untangled(count(4, 7)));
      default: return round();
    }
  }

  int count(int least, int most) {
    return least + static_cast<int>(random_() % (most - least + 1));
  }
  double uniform(double low, double high) { return low + (high - low) * (random_() / 0x1p32); }

 private:
  double place(double value) {
    // With a lattice of 8, 0.3 becomes round(2.4) / 8 = 0.25 before the jitter moves it. The clamp
    // comes last, so jitter cannot push a point out of the unit square.
    if (recipe_.lattice) value = std::round(value * recipe_.lattice) / recipe_.lattice;
    return std::clamp(value + uniform(-recipe_.jitter, recipe_.jitter), 0.0, 1.0);
  }
  Vec3d place(Vec3d point) { return {place(point.x), place(point.y)}; }

  Polygon untangled(int corners) {
    Polygon points;
    while (std::ssize(points) < corners) {
      const Vec3d point = place(origin_ + Vec3d{uniform(0, size_), uniform(0, size_)});
      const auto repeats = [&](Vec3d other) { return length(other - point) < kClearance; };
      // A point too near an earlier one lowers the target instead of being redrawn, so the loop
      // ends even on a coarse lattice, perhaps with fewer corners than asked.
      std::ranges::any_of(points, repeats) ? void(--corners) : points.push_back(point);
    }
    for (int pass = 0; pass < corners; ++pass) {
      for (int i = 0; i < corners; ++i) {
        for (int k = i + 2; k < corners; ++k) {
          if (!crosses(edgeOf(points, i), edgeOf(points, k))) continue;
          // Reversing the corners between two crossing edges uncrosses them: if 0-1 crosses 2-3,
          // the order 0 1 2 3 becomes 0 2 1 3. This can create new crossings, hence the repeated
          // passes; their number is capped, so some may remain for isSimple to reject.
          std::reverse(points.begin() + i + 1, points.begin() + k + 1);
        }
      }
    }
    return points;
  }

  Loop curved(const Polygon& corners) {
    std::vector<SplineCurve> curves;
    for (size_t i = 0; i < corners.size(); ++i) {
      const auto [from, to] = edgeOf(corners, i);
      const int order = count(2, 6);
      const bool rational = count(0, 3) == 0;
      SplineCurve curve{clampedBasis(order, order), {{from}}};
      for (int k = 1; k < order - 1; ++k) {
        const Vec3d stray = Vec3d{uniform(-0.4, 0.4), uniform(-0.4, 0.4)} * size_;
        curve.points.push_back({place(from + (to - from) * (k / (order - 1.0)) + stray),
                                rational ? uniform(0.4, 2.5) : 1});
      }
      // The ends are the corners themselves, neither strayed nor placed again, so that
      // neighbouring curves meet exactly.
      curve.points.push_back({to});
      curves.push_back(curve);
    }
    return Loop(curves);
  }

  static Loop periodic(const Polygon& corners) {
    SplineCurve curve{uniformBasis(4, static_cast<int>(corners.size()) + 3), {}};
    // The first three corners are repeated at the end to close the cubic smoothly: 5 corners give
    // 8 control points.
    for (size_t i = 0; i < corners.size() + 3; ++i)
      curve.points.push_back({corners[i % corners.size()]});
    return Loop({curve});
  }

  // Half of the circles have their joints away from their extremes.
  Loop round() {
    const Vec3d center = place(origin_ + Vec3d{size_, size_} * 0.5);
    // Limits the radius so that the circle stays in the unit square. A centre rounded onto the
    // border leaves no room, and isSimple rejects the resulting point.
    const double room = std::min({center.x, center.y, 1 - center.x, 1 - center.y});
    SplineCurve curve = circleCurve({}, std::min(place(size_ / 2), room));
    const double angle = count(0, 1) * uniform(0, 2 * std::numbers::pi);
    for (ControlPoint& point : curve.points) {
      const Vec3d p = point.position;
      point.position = center + p * std::cos(angle) + Vec3d{-p.y, p.x} * std::sin(angle);
    }
    return Loop({curve});
  }

  std::mt19937& random_;
  LoopRecipe recipe_;
  Vec3d origin_;
  double size_ = 1;
};

}  // namespace

// The curves must join end to start and close up, because each span omits its end point and relies
// on the next span, or the first, to supply it. Spans of order 2 are straight and need one sample.
Loop::Loop(std::vector<SplineCurve> joined) : curves(std::move(joined)) {
  for (const SplineCurve& curve : curves) {
    const SplineBasis& basis = curve.basis;
    const int samples = basis.order == 2 ? 1 : kSamplesPerSpan;
    for (int span = basis.order - 1; span < basis.size(); ++span) {
      const double from = basis.knots[span], to = basis.knots[span + 1];
      if (from == to) continue;
      const auto sample = [&](double k) {
        // k counts in sample steps and may be fractional: 0.01 is 1/4800 of a curved span.
        outline.push_back(curve.at(from + (to - from) * k / samples));
      };
      // Closer together toward a corner, where the curves could otherwise cross unseen.
      const bool curved = samples > 1;
      sample(0);
      if (curved && from == basis.start())
        std::ranges::for_each(std::array{0.01, 0.1, 0.4}, sample);
      for (int k = 1; k < samples; ++k) sample(k);
      if (curved && to == basis.end()) {
        for (const double back : {0.4, 0.1, 0.01}) sample(samples - back);
      }
    }
  }
}

Loop polygon(const Polygon& corners) { return Loop({polygonCurve(corners)}); }
Loop fullSquare() { return polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }
Loop circle(Vec3d center, double radius) { return Loop({circleCurve(center, radius)}); }

Loop beziers(const std::vector<Polygon>& pieces) {
  std::vector<SplineCurve> curves;
  for (const Polygon& piece : pieces) {
    const int order = static_cast<int>(piece.size());
    curves.push_back({clampedBasis(order, order), {}});
    for (const Vec3d& point : piece) curves.back().points.push_back({point});
  }
  return Loop(curves);
}

SplineCurve piece(std::initializer_list<ControlPoint> points) {
  const int order = static_cast<int>(points.size());
  return {clampedBasis(order, order), points};
}

Loop reversed(const Loop& loop) {
  std::vector<SplineCurve> curves;
  // Both the curves and their order are reversed, so they still join end to start.
  for (const SplineCurve& curve : loop.curves) curves.insert(curves.begin(), reversed(curve));
  return Loop(curves);
}

double area(const Loops& loops) {
  double sum = 0;
  // Sums signed triangles from the origin: counterclockwise loops add and clockwise ones subtract,
  // so holes reduce the area of their island.
  forEachEdge(loops, [&](const Edge& edge) { sum += cross(edge.from, edge.to).z / 2; });
  return sum;
}

double perimeter(const Loops& loops) {
  double sum = 0;
  forEachEdge(loops, [&](const Edge& edge) { sum += length(edge.to - edge.from); });
  return sum;
}

bool encloses(const Loops& loops, Vec3d point) {
  bool inside = false;
  forEachEdge(loops, [&](const Edge& edge) {
    const bool rises = edge.to.y > point.y;
    // Counts the edges met by a ray toward larger x, so the result is even-odd and ignores
    // winding. Heights compare as above or not above, so a corner level with the point is not
    // counted twice.
    inside ^= (edge.from.y > point.y) != rises && (turn(edge.from, edge.to, point) > 0) == rises;
  });
  return inside;
}

double distanceTo(const Loops& loops, Vec3d point) {
  // Larger than the diagonal of the unit square; it is also the result for no loops.
  double nearest = 2;
  forEachEdge(loops, [&](const Edge& edge) {
    const auto beyond = [&](double Vec3d::*axis) {
      // A lower bound on the distance along one axis: with the point at 0.9 and an edge from 0.1
      // to 0.2 it is 0.8 - 0.1 = 0.7. Edges that cannot beat the nearest so far are skipped.
      return std::abs(edge.from.*axis - point.*axis) - std::abs(edge.to.*axis - edge.from.*axis);
    };
    if (beyond(&Vec3d::x) > nearest || beyond(&Vec3d::y) > nearest) return;
    nearest = std::min(nearest, distanceToSegment(point, edge.from, edge.to));
  });
  return nearest;
}

std::ostream& operator<<(std::ostream& out, const Loops& loops) {
  out << std::setprecision(9);
  for (const Loop& loop : loops) {
    out << "\nloop";
    for (const SplineCurve& curve : loop.curves) {
      out << "\n  order " << curve.basis.order << ":";
      for (const auto& [point, weight] : curve.points) {
        out << " {" << point.x << ", " << point.y << "}";
        if (weight != 1) out << "*" << weight;
      }
    }
  }
  return out;
}

Loops randomLoops(std::mt19937& random, const LoopRecipe& recipe) {
  LoopMaker maker(random, recipe);
  Loops loops;
  if (maker.count(0, 3) == 0) loops.push_back(fullSquare());
  const size_t wanted = maker.count(1, 3) + loops.size();
  // Attempts are unlimited until there is one loop, then stop at 12 in total, so the set may end
  // up smaller than wanted.
  for (int attempt = 0; loops.empty() || (attempt < 12 && loops.size() < wanted); ++attempt) {
    Loop loop = maker.make(loops.empty() ? maker.uniform(0.7, 1) : maker.uniform(0.1, 0.7));
    if (isSimple(loop.outline) && staysClearOf(loops, loop.outline)) loops.push_back(loop);
  }

  for (Loop& loop : loops) {
    bool isHole = false;
    // The loops keep clear of each other, so one point stands for the whole loop. An odd number of
    // loops around it makes it a hole, which must have negative area. Turning loops during this
    // pass is harmless, since encloses ignores winding.
    for (const Loop& other : loops) isHole ^= &other != &loop && encloses({other}, loop.outline[0]);
    if ((area({loop}) < 0) != isHole) loop = reversed(loop);
  }
  return loops;
}

}  // namespace test
