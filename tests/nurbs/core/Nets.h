// Nets for the tests of the numeric core, their exact values in double precision, and an error sink
// that remembers what it was told.
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/ScopeExit.h"
#include "nurbs/core/Isqrt.h"
#include "nurbs/core/NuBasisBiBez.h"
#include "nurbs/driver/NuGlobal.h"
#include "tests/support/Allocations.h"
#include "vek/Vector.h"

namespace test {

// Is the tessellator's error object while it lives, and prepares what opening it would.
class RecordingSink : public VekNuError {
 public:
  RecordingSink() { VekIsqrt::init_inv_sqrt_table(15, 16); }

  void error(Vek_nu_error_enum code, const char* function, const char*, const char*, const char*,
             const char*) override {
    error_handler(code);
    record(function);
  }
  void recover(Vek_nu_warning_enum warning) override { recover_handler(warning); }
  void panic(Vek_nu_panic_enum code, const char* function, const char*, const char*, const char*,
             const char*) override {
    panic_handler(code);
    record(function);
  }

  std::vector<std::string> raisedBy;

 private:
  void record(const char* function) {
    const UnwatchedAllocations unwatched;
    raisedBy.emplace_back(function);
  }

  swp::ScopedValue<VekNuError*> installed_{VekNuGlobal::error, this};
};

template <class Basis = VekNuBasisUniBez>
Basis curveOf(const std::vector<std::vector<float>>& points, Vek_nu_rat rat = false) {
  Basis curve;
  curve.set_dim(static_cast<int>(points[0].size()), rat, static_cast<int>(points.size()));
  for (int i = 0; i < curve.count; ++i) std::ranges::copy(points[i], curve.coords(i));
  return curve;
}

inline std::vector<float> floatsOf(const VekNuPointArr& net) {
  std::vector<float> floats;
  for (int i = 0; i < net.count; ++i)
    floats.insert(floats.end(), net.coords(i), net.coords(i) + net.dim);
  return floats;
}

class Dice {
 public:
  explicit Dice(unsigned seed) : engine_(seed) {}

  float real(float low, float high) { return std::uniform_real_distribution(low, high)(engine_); }
  int whole(int low, int high) { return std::uniform_int_distribution(low, high)(engine_); }
  Vek_pt_f3d vector() { return {real(-1, 1), real(-1, 1), real(-1, 1)}; }

  // Points place(i, j), with weights from 0.5 to 2 when rational.
  template <class Basis, class Place>
  Basis net(int nu, int nv, Vek_nu_rat rat, Place place) {
    Basis net;
    net.set_dim(rat ? 4 : 3, rat, nu, nv);
    for (int i = 0; i < net.count; ++i) {
      const float w = rat ? real(0.5f, 2) : 1;
      const Vek_pt_f3d p = place(i / nv, i % nv) * w;
      net.set_point(i, VekNuPoint(p.x, p.y, p.z, w));
    }
    return net;
  }
  template <class Basis = VekNuBasisBiBez>
  Basis net(int nu, int nv, Vek_nu_rat rat) {
    return net<Basis>(nu, nv, rat, [this](int, int) { return vector(); });
  }

 private:
  std::mt19937 engine_;
};

// Derivative number `times` of the Bernstein polynomials of one order, at t.
inline std::vector<double> bernstein(int order, double t, int times = 0) {
  if (order <= times) return std::vector<double>(order);
  std::vector<double> values{1};
  for (int degree = 1; degree < order; ++degree) {
    const bool differentiate = degree >= order - times;
    values.push_back(0);
    for (int i = degree; i >= 0; --i) {
      const double before = i ? values[i - 1] : 0;
      values[i] = differentiate ? degree * (before - values[i]) : t * before + (1 - t) * values[i];
    }
  }
  return values;
}

// A partial derivative of the Cartesian Bezier net, `du` times in u and `dv` times in v, by
// Leibniz's rule on X = W S. Up to the second order.
inline Vek_pt_d3d exact(const VekNuBasis& net, double u, double v = 0, int du = 0, int dv = 0) {
  const auto sums = [&](int a, int b) {
    const std::vector<double> bu = bernstein(net.dim1, u, a), bv = bernstein(net.dim2, v, b);
    double x[4] = {}, w = 0;
    for (int i = 0; i < net.count; ++i) {
      const double share = bu[i / net.dim2] * bv[i % net.dim2];
      for (int k = 0; k < net.dim - net.rat; ++k) x[k] += share * net.coords(i)[k];
      w += share * net.weight(i);
    }
    return std::pair{Vek_pt_d3d{x[0], x[1], x[2]}, w};
  };
  Vek_pt_d3d result = sums(du, dv).first;
  if (!net.rat) return result;
  for (int a = 0; a <= du; ++a) {
    for (int b = 0; b <= dv; ++b) {
      if (a + b == 0) continue;
      const int ways = (a == 1 && du == 2) || (b == 1 && dv == 2) ? 2 : 1;
      result = result - exact(net, u, v, du - a, dv - b) * (ways * sums(a, b).second);
    }
  }
  return result * (1 / sums(0, 0).second);
}

inline double apart(Vek_pt_d3d a, Vek_pt_d3d b) { return vek::length(a - b); }
inline double apart(Vek_pt_f3d a, Vek_pt_d3d b) { return apart(vek::toDouble(a), b); }
inline double apart(Vek_pt_f2d a, Vek_pt_d3d b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace test
