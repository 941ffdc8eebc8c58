// Ellipses and arcs as plain geometry, to hold drawn ones against.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>

#include "vek/Attributes.h"

namespace test {

inline constexpr double kPi = std::numbers::pi;

struct Xy {
  double x = 0, y = 0;

  friend Xy operator+(Xy a, Xy b) { return {a.x + b.x, a.y + b.y}; }
  friend Xy operator-(Xy a, Xy b) { return {a.x - b.x, a.y - b.y}; }
  friend Xy operator*(Xy a, double s) { return {a.x * s, a.y * s}; }
  friend double dot(Xy a, Xy b) { return a.x * b.x + a.y * b.y; }
  friend std::ostream& operator<<(std::ostream& out, Xy p) { return out << p.x << ", " << p.y; }
  double length() const { return std::sqrt(x * x + y * y); }
};

template <class Point>
Xy xy(const Point& point) {
  return {double(point.x), double(point.y)};
}

inline double distanceToSegment(Xy p, Xy a, Xy b) {
  const double squared = dot(b - a, b - a);
  const double t = squared == 0 ? 0 : std::clamp(dot(p - a, b - a) / squared, 0.0, 1.0);
  return (p - a - (b - a) * t).length();
}

// centre + u cos t + v sin t, for t from `from` up to `to`.
struct ExactArc {
  Xy centre, u, v;
  double from = 0, to = 2 * kPi;

  Xy at(double t) const { return centre + u * std::cos(t) + v * std::sin(t); }
  Xy tangent(double t) const {
    const Xy d = v * std::cos(t) - u * std::sin(t);
    return d * (1 / d.length());
  }

  // The t of the point nearest to p. The curve is cut into stretches at its vertices, where the
  // distance can dip twice in a short way, and each stretch is searched for its dip, unless even
  // its nearest possible point, half its greatest length from its middle, is no nearer than the
  // best found so far.
  double nearest(Xy p) const {
    constexpr double kStretch = kPi / 8;
    const auto distance = [&](double t) { return (at(t) - p).length(); };
    // Whether the curve moves away from p at t, along its derivative v cos t - u sin t.
    const auto recedes = [&](double t) {
      const double c = std::cos(t), s = std::sin(t);
      return dot(centre + u * c + v * s - p, v * c - u * s) > 0;
    };
    const double vertex = std::atan2(2 * dot(u, v), dot(u, u) - dot(v, v)) / 2;
    const double first = vertex + kStretch * std::floor((from - vertex) / kStretch);
    const double halfLength = (u.length() + v.length()) * kStretch / 2;
    const auto stretchesFrom = [&](auto visit) {
      for (double end = first; end < to;) {
        const double low = std::max(end, from), high = std::min(end += kStretch, to);
        visit(low, high);
      }
    };
    double best = from, bestDistance = distance(from);
    stretchesFrom([&](double low, double high) {
      const double middle = (low + high) / 2, reached = distance(middle);
      if (reached < bestDistance) best = middle, bestDistance = reached;
    });
    stretchesFrom([&](double low, double high) {
      if (distance((low + high) / 2) - halfLength >= bestDistance) return;
      while (high - low > 1e-6) {
        const double middle = (low + high) / 2;
        (recedes(middle) ? high : low) = middle;
      }
      if (const double reached = distance(high); reached < bestDistance) {
        best = high, bestDistance = reached;
      }
    });
    return best;
  }

  double distanceTo(Xy p) const { return (at(nearest(p)) - p).length(); }
};

// How far p lies inside the band of this width along the arc, with round caps. Far points are not
// searched for. Nor are points well clear of the ring between the ellipse's least and greatest
// distance from its centre: for them the depth is at most what that ring allows, and that bound,
// below every tolerance a test uses, stands in for it.
struct BandPoint {
  double depth = 0;
  std::optional<double> nearest;  // the t of the arc's nearest point, where it was searched for
};

inline BandPoint roundBandPoint(const ExactArc& arc, double width, Xy p) {
  const Xy d = p - arc.centre;
  const double reach = width / 2 + 1, a = arc.u.length() + arc.v.length();
  if (std::abs(d.x) > a + reach || std::abs(d.y) > a + reach) return {-1, {}};
  // The singular values of the map (cos t, sin t) -> u cos t + v sin t.
  const double squares = dot(arc.u, arc.u) + dot(arc.v, arc.v);
  const double cross = arc.u.x * arc.v.y - arc.u.y * arc.v.x;
  const double spread = std::sqrt(std::max(0.0, squares * squares - 4 * cross * cross));
  const double least = std::sqrt((squares - spread) / 2), most = std::sqrt((squares + spread) / 2);
  const double clear = std::max(least - d.length(), d.length() - most);
  if (clear > width / 2 + 2) return {width / 2 - clear, {}};
  const double t = arc.nearest(p);
  return {width / 2 - (arc.at(t) - p).length(), t};
}

inline double roundBandDepth(const ExactArc& arc, double width, Xy p) {
  return roundBandPoint(arc, width, p).depth;
}

// The same with butt ends, for a band that does not fold.
inline double bandDepth(const ExactArc& arc, double width, Xy p) {
  const BandPoint band = roundBandPoint(arc, width, p);
  if (band.depth < -0.5) return band.depth;
  const double t = band.nearest ? *band.nearest : arc.nearest(p);
  const double fromStart = dot(p - arc.at(arc.from), arc.tangent(arc.from));
  const double fromEnd = dot(arc.at(arc.to) - p, arc.tangent(arc.to));
  return std::min({band.depth, t - arc.from < 0.5 ? fromStart : band.depth,
                   arc.to - t < 0.5 ? fromEnd : band.depth});
}

// How far p lies inside the stroke of this width along the arc, with the given caps. A projecting
// cap is the square that carries the band on along the tangent for half the width; inside it, the
// depth counts from the butt end too, which only ever makes it less.
inline double strokeDepth(const ExactArc& arc, double width, Vek_line_cap cap, Xy p) {
  if (cap == Vek_line_cap::Round) return roundBandDepth(arc, width, p);
  const double depth = bandDepth(arc, width, p);
  if (cap != Vek_line_cap::Projecting) return depth;
  const double half = width / 2;
  const auto squareDepth = [&](Xy end, Xy outward) {
    const Xy across{-outward.y, outward.x};
    const double along = dot(p - end, outward);
    return std::min({half - std::abs(dot(p - end, across)), half - along, along});
  };
  return std::max({depth, squareDepth(arc.at(arc.from), arc.tangent(arc.from) * -1),
                   squareDepth(arc.at(arc.to), arc.tangent(arc.to))});
}

}  // namespace test
