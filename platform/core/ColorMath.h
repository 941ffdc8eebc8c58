// Arithmetic on RGB colours, component by component and without clamping.
#pragma once

#include "vek/Geometry.h"

inline Vek_color operator+(Vek_color a, Vek_color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Vek_color operator*(Vek_color a, Vek_color b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Vek_color operator*(Vek_color a, float k) { return {a.r * k, a.g * k, a.b * k}; }

namespace vek {

inline Vek_color mix(const Vek_color& from, const Vek_color& to, float t) {
  return {from.r + t * (to.r - from.r), from.g + t * (to.g - from.g), from.b + t * (to.b - from.b)};
}

}  // namespace vek
