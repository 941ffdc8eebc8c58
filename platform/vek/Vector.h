// Arithmetic on 3D vectors, each operation in the precision of its operands.
#pragma once

#include <cmath>
#include <concepts>

#include "vek/Geometry.h"

namespace vek {

template <class V>
concept Vector3 = std::same_as<V, Vek_pt_f3d> || std::same_as<V, Vek_pt_d3d>;

}  // namespace vek

template <vek::Vector3 V>
constexpr V operator+(V a, V b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <vek::Vector3 V>
constexpr V operator-(V a, V b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <vek::Vector3 V>
constexpr V operator-(V a) {
  return {-a.x, -a.y, -a.z};
}

// The factor's type is not deduced, so a double given for a float vector is converted to float
// before the multiplication.
template <vek::Vector3 V>
constexpr V operator*(V a, decltype(V::x) factor) {
  return {a.x * factor, a.y * factor, a.z * factor};
}

namespace vek {

template <Vector3 V>
constexpr auto dot(V a, V b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <Vector3 V>
constexpr V cross(V a, V b) {
  // Right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and swapping the operands flips the
  // sign.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <Vector3 V>
auto length(V a) {
  // In float, components near 1e-23 square to zero, which makes the length 0.
  return std::sqrt(dot(a, a));
}

// A vector without a length stays as it is.
template <Vector3 V>
V normalized(V a) {
  const auto size = length(a);
  // The comparison is also false for a NaN length.
  return size > 0 ? a * (1 / size) : a;
}

constexpr Vek_pt_d3d toDouble(Vek_pt_f3d a) { return {a.x, a.y, a.z}; }

constexpr Vek_pt_f3d toFloat(Vek_pt_d3d a) {
  return {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
}

}  // namespace vek
