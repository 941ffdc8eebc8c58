// The arithmetic under every basis: points of a size known at compile time, and strided runs of
// them.
//
// Arrays hold points of one to four floats. A loop picks its size once, through withDimension, and
// then runs on Coords<N> with every per-float loop unrolled.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "nurbs/core/NuTypes.h"
#include "vek/Vector.h"

namespace swp {

template <int N>
struct Coords {
  float c[N] = {};

  static Coords load(const float* from) {
    return generate([&](int k) { return from[k]; });
  }
  void store(float* to) const {
    for (int k = 0; k < N; ++k) to[k] = c[k];
  }

  friend Coords operator+(const Coords& a, const Coords& b) {
    return generate([&](int k) { return a.c[k] + b.c[k]; });
  }
  friend Coords operator-(const Coords& a, const Coords& b) {
    return generate([&](int k) { return a.c[k] - b.c[k]; });
  }
  friend Coords operator*(const Coords& a, float s) {
    return generate([&](int k) { return a.c[k] * s; });
  }

  // Built as one aggregate, not zeroed first and then filled, so that the floats go straight to
  // registers.
  template <class Element>
  static Coords generate(Element element) {
    return [&]<int... k>(std::integer_sequence<int, k...>) { return Coords{{element(k)...}}; }
    (std::make_integer_sequence<int, N>());
  }
};

// Calls work(n) with n a compile-time constant equal to `dim`, which is 1 to 4. Always inline: the
// switch is a few instructions, and where it stays out of line each call spills the caller's work.
template <class Work>
[[gnu::always_inline]] inline decltype(auto) withDimension(int dim, Work&& work) {
  switch (dim) {
    case 1: return work(std::integral_constant<int, 1>());
    case 2: return work(std::integral_constant<int, 2>());
    case 3: return work(std::integral_constant<int, 3>());
    default: return work(std::integral_constant<int, 4>());
  }
}

// `count` points, `stride` floats apart: a whole array, or one row or column of a net.
template <class Float>
struct PointRunOf {
  Float* first = nullptr;
  int stride = 0;
  int count = 0;

  Float* operator[](int index) const { return first + ptrdiff_t{index} * stride; }
  template <int N>
  Coords<N> load(int index) const {
    return Coords<N>::load((*this)[index]);
  }
  operator PointRunOf<const float>() const { return {first, stride, count}; }
};

using PointRun = PointRunOf<float>;
using ConstPointRun = PointRunOf<const float>;

// A zero weight is reported but still drawn, so it divides as a tiny one.
inline float nonZeroDivisor(float divisor) { return divisor == 0 ? 1e-30f : divisor; }

// The Cartesian form of a point, as a Vek_pt_f2d or Vek_pt_f3d. Missing coordinates are 0.
template <class Point, int N>
Point cartesian(const Coords<N>& point, Vek_nu_rat rat) {
  float xyz[4] = {};
  if (rat) {
    (point * (1 / nonZeroDivisor(point.c[N - 1]))).store(xyz);
    xyz[N - 1] = 0;
  } else {
    point.store(xyz);
  }
  if constexpr (std::is_same_v<Point, Vek_pt_f2d>) {
    return {xyz[0], xyz[1]};
  } else {
    return {xyz[0], xyz[1], xyz[2]};
  }
}

// The squared length of the Cartesian form.
template <int N>
float distance2(const Coords<N>& point, Vek_nu_rat rat) {
  float sum = 0;
  for (int k = 0; k < N - 1; ++k) sum += point.c[k] * point.c[k];
  const float last2 = point.c[N - 1] * point.c[N - 1];
  return rat ? sum / nonZeroDivisor(last2) : sum + last2;
}

// Of the first three floats of two points.
inline Coords<3> crossOf(const float* a, const float* b) {
  const Vek_pt_f3d n = vek::cross(Vek_pt_f3d{a[0], a[1], a[2]}, Vek_pt_f3d{b[0], b[1], b[2]});
  return {{n.x, n.y, n.z}};
}

// Copies `width` floats of every point, from its float `offset` on.
inline void copyFloats(ConstPointRun from, int offset, PointRun to, int toOffset, int width) {
  withDimension(width, [&](auto n) {
    for (int i = 0; i < to.count; ++i) Coords<n>::load(from[i] + offset).store(to[i] + toOffset);
  });
}

}  // namespace swp
