// Ellipses and arcs as plain geometry, to hold drawn ones against.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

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

// centre + u cos t + v sin t, for t from `from` up to `to`.
struct ExactArc {
  Xy centre, u, v;
  double from = 0, to = 2 * kPi;

  Xy at(double t) const { return centre + u * std::cos(t) + v * std::sin(t); }
  Xy tangent(double t) const {
    const Xy d = v * std::cos(t) - u * std::sin(t);
    return d * (1 / d.length());
  }

  // The t of the point nearest to p: every dip among some samples is searched to its bottom.
  double nearest(Xy p) const {
    constexpr int kSamples = 24;
    const auto distance = [&](double t) { return (at(t) - p).length(); };
    const auto sample = [&](int i) {
      return from + (to - from) * std::clamp(i, 0, kSamples) / kSamples;
    };
    double best = from, before = distance(from), here = before;
    for (int i = 0; i <= kSamples; ++i) {
      const double after = distance(sample(i + 1));
      if (here <= before && here <= after) {
        double low = sample(i - 1), high = sample(i + 1);
        while (high - low > 1e-5) {
          const double t = (low + high) / 2;
          (dot(at(t) - p, v * std::cos(t) - u * std::sin(t)) > 0 ? high : low) = t;
        }
        if (distance(low) < distance(best)) best = low;
      }
      before = here;
      here = after;
    }
    return best;
  }

  double distanceTo(Xy p) const { return (at(nearest(p)) - p).length(); }
};

}  // namespace test
