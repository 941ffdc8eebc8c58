// The exact shape of a wide polyline, to hold pixels against: the rectangle of each segment, the
// corner polygon of each miter or bevel join, and discs for round joins and caps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vek/Attributes.h"
#include "vek/Geometry.h"

namespace test {

struct Point {
  double x, y;
};
using Convex = std::vector<Point>;

// How far inside all sides a pixel centre lies. Outside, its magnitude is no more than the
// distance to the shape.
inline double depthIn(const Convex& shape, double x, double y) {
  double least = 1e9, most = -1e9;
  Point p = shape.back();
  for (Point q : shape) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double side = (dx * (y - p.y) - dy * (x - p.x)) / std::sqrt(dx * dx + dy * dy);
    least = std::min(least, side);
    most = std::max(most, side);
    p = q;
  }
  return std::max(least, -most);
}

// Of whole-pixel points or of real ones.
template <class Vertex>
Point direction(Vertex a, Vertex b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length = std::hypot(dx, dy);
  return {dx / length, dy / length};
}

template <class Vertex>
double lengthOf(Vertex a, Vertex b) {
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The part of a segment's band between two distances from its start.
template <class Vertex>
Convex band(Vertex a, Vertex b, double half, double first, double last) {
  const Point d = direction(a, b);
  const auto at = [&](double along, double across) {
    return Point{a.x + along * d.x + across * d.y, a.y + along * d.y - across * d.x};
  };
  return {at(first, half), at(last, half), at(last, -half), at(first, -half)};
}

// The corner at b, on the outer side of the turn from a over b to c.
template <class Vertex>
void addJoin(std::vector<Convex>& shapes, Vertex a, Vertex b, Vertex c, const Veki_stroke& line) {
  const double turn =
      (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
  if (turn == 0) return;
  const Point u = direction(a, b), v = direction(b, c);
  const double out = (turn > 0 ? 0.5 : -0.5) * line.width, onePlusCos = 1 + u.x * v.x + u.y * v.y;
  Convex wedge{{b.x + out * v.y, b.y - out * v.x},
               {1.0 * b.x, 1.0 * b.y},
               {b.x + out * u.y, b.y - out * u.x}};
  if (line.join == Vek_line_join::Miter && std::sqrt(2 / onePlusCos) <= line.miterLimit) {
    wedge.push_back({b.x + out * (u.y + v.y) / onePlusCos, b.y - out * (u.x + v.x) / onePlusCos});
  }
  shapes.push_back(wedge);
}

// A solid wide polyline with whole-pixel points, none repeated. One that ends where it began is
// joined there and has no caps.
class IdealStroke {
 public:
  IdealStroke(const std::vector<Vek_pt_i2d>& path, const Veki_stroke& line)
      : half_(std::trunc(line.width) / 2) {
    const size_t n = path.size();
    const bool loops = n > 2 && path.front() == path.back();
    const bool round = line.cap == Vek_line_cap::Round && !loops;
    const double cap = line.cap == Vek_line_cap::Projecting && !loops ? half_ : 0;
    for (size_t i = 0; i + 1 < n; ++i) {
      const Vek_pt_i2d a = path[i], b = path[i + 1];
      polygons_.push_back(
          band(a, b, half_, i == 0 ? -cap : 0, lengthOf(a, b) + (i + 2 == n) * cap));
      if (i + 2 < n || loops) {
        const Vek_pt_i2d c = i + 2 < n ? path[i + 2] : path[1];
        if (line.join == Vek_line_join::Round) {
          discs_.push_back(b);
        } else {
          addJoin(polygons_, a, b, c, line);
        }
      }
    }
    if (round) {
      discs_.push_back(path.front());
      discs_.push_back(path.back());
    }
    boxAll();
  }

  // How far inside the stroke a point lies; outside, negative and no further than it is, or -1e9
  // more than two pixels away.
  double depth(double x, double y) const {
    double depth = -1e9;
    for (size_t i = 0; i < polygons_.size(); ++i) {
      if (isNear(boxes_[i], x, y)) depth = std::max(depth, depthIn(polygons_[i], x, y));
    }
    for (Vek_pt_i2d centre : discs_) {
      const double dx = x - centre.x, dy = y - centre.y;
      if (std::abs(dx) > half_ + kNear || std::abs(dy) > half_ + kNear) continue;
      depth = std::max(depth, half_ - std::hypot(dx, dy));
    }
    return depth;
  }

 private:
  // Shapes further than this from a point are not looked at.
  static constexpr double kNear = 2;

  struct Box {
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  };

  static bool isNear(const Box& box, double x, double y) {
    return x > box.xmin - kNear && x < box.xmax + kNear && y > box.ymin - kNear &&
           y < box.ymax + kNear;
  }

  void boxAll() {
    for (const Convex& shape : polygons_) {
      Box& box = boxes_.emplace_back();
      for (Point p : shape) {
        box = {std::min(box.xmin, p.x), std::max(box.xmax, p.x), std::min(box.ymin, p.y),
               std::max(box.ymax, p.y)};
      }
    }
  }

  double half_;
  std::vector<Convex> polygons_;
  std::vector<Box> boxes_;
  std::vector<Vek_pt_i2d> discs_;
};

// The exact shape of a wide stroke along a smooth curve, given as points close together with the
// curve's unit tangents there: the union of the pen, a segment as long as the width held square
// across the curve, at every point. Where half the width passes the radius of curvature the pen's
// inner end crosses the centre of curvature and the inner side folds over itself. Between two
// points the pen sweeps the quadrilateral of its two positions, or, where the two cross, the two
// triangles about the crossing. The caps are a square carrying the band on along the tangent for
// half the width, or a disc.
class SweptStroke {
 public:
  SweptStroke(const std::vector<Point>& curve, const std::vector<Point>& tangents, double width,
              Vek_line_cap cap)
      : half_(std::trunc(width) / 2) {
    const auto across = [&](size_t i, double s) {
      return Point{curve[i].x - s * tangents[i].y, curve[i].y + s * tangents[i].x};
    };
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
      const Point a = across(i, half_), b = across(i, -half_);
      const Point c = across(i + 1, half_), d = across(i + 1, -half_);
      // Where the pen's line at i + 1 meets its segment at i, as a fraction from a to b.
      const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - c.x, vy = d.y - c.y;
      const double denominator = ux * vy - uy * vx;
      const double t = denominator == 0 ? -1 : ((c.x - a.x) * vy - (c.y - a.y) * vx) / denominator;
      const double u = denominator == 0 ? -1 : ((c.x - a.x) * uy - (c.y - a.y) * ux) / denominator;
      if (t > 0 && t < 1 && u > 0 && u < 1) {
        const Point x{a.x + t * ux, a.y + t * uy};
        add({a, c, x});
        add({x, d, b});
      } else {
        add({a, c, d, b});
      }
    }
    const auto square = [&](size_t i, double outward) {
      const Point t{tangents[i].x * outward * half_, tangents[i].y * outward * half_};
      const Point a = across(i, half_), b = across(i, -half_);
      add({a, {a.x + t.x, a.y + t.y}, {b.x + t.x, b.y + t.y}, b});
    };
    if (cap == Vek_line_cap::Projecting) {
      square(0, -1);
      square(curve.size() - 1, 1);
    } else if (cap == Vek_line_cap::Round) {
      discs_ = {curve.front(), curve.back()};
    }
  }

  bool holds(Point p) const {
    for (const Point& centre : discs_) {
      if (std::hypot(p.x - centre.x, p.y - centre.y) <= half_) return true;
    }
    for (size_t i : near(p)) {
      if (depthIn(pieces_[i], p.x, p.y) >= 0) return true;
    }
    return false;
  }

  // Whether p and the circle of this radius about it lie in the shape.
  bool holdsAround(Point p, double radius) const {
    constexpr int kAround = 24;
    if (!holds(p)) return false;
    for (int k = 0; k < kAround; ++k) {
      const double angle = 2 * M_PI * k / kAround;
      if (!holds({p.x + radius * std::cos(angle), p.y + radius * std::sin(angle)})) return false;
    }
    return true;
  }

  // Whether p lies more than this distance from the shape.
  bool isFarFrom(Point p, double distance) const {
    for (const Point& centre : discs_) {
      if (std::hypot(p.x - centre.x, p.y - centre.y) <= half_ + distance) return false;
    }
    for (size_t i : near(p)) {
      if (distanceTo(pieces_[i], p) <= distance) return false;
    }
    return true;
  }

 private:
  // Pieces are found by the cells of this size that their boxes, widened by kReach, touch.
  static constexpr double kCell = 4, kReach = 2;

  static double distanceTo(const Convex& shape, Point p) {
    if (depthIn(shape, p.x, p.y) >= 0) return 0;
    double least = 1e9;
    Point a = shape.back();
    for (Point b : shape) {
      const double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
      const double t =
          squared == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0);
      least = std::min(least, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
      a = b;
    }
    return least;
  }

  static int64_t cellKey(int64_t cx, int64_t cy) { return cx * 1000003 + cy; }

  void add(const Convex& shape) {
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (Point p : shape) {
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    for (auto cx = int64_t(std::floor((xmin - kReach) / kCell));
         cx <= int64_t(std::floor((xmax + kReach) / kCell)); ++cx) {
      for (auto cy = int64_t(std::floor((ymin - kReach) / kCell));
           cy <= int64_t(std::floor((ymax + kReach) / kCell)); ++cy) {
        cells_[cellKey(cx, cy)].push_back(pieces_.size());
      }
    }
    pieces_.push_back(shape);
  }

  // The pieces that may lie within kReach of p.
  const std::vector<size_t>& near(Point p) const {
    static const std::vector<size_t> kNone;
    const auto found =
        cells_.find(cellKey(int64_t(std::floor(p.x / kCell)), int64_t(std::floor(p.y / kCell))));
    return found == cells_.end() ? kNone : found->second;
  }

  double half_;
  std::vector<Convex> pieces_;
  std::vector<Point> discs_;
  std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

}  // namespace test
