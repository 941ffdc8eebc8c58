// The exact shape of a wide polyline, to hold pixels against: the rectangle of each segment, the
// corner polygon of each miter or bevel join, and discs for round joins and caps.
#pragma once

#include <algorithm>
#include <cmath>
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

}  // namespace test
