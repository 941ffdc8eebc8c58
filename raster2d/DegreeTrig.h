// Trigonometry in degrees that is exact on the axes, so that the ends, faces and dash lengths of
// arcs at quarter turns do not carry the rounding of pi / 180.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace swp {

// Which of the four axis directions an angle is, counted from the positive x axis. Negative whole
// turns are left to the library functions.
inline std::optional<size_t> axisOfDegrees(double degrees) {
  const double quarters = degrees / 90.0;
  if (std::floor(quarters) != quarters || std::isinf(quarters)) return std::nullopt;
  const double rest = std::fmod(quarters, 4.0);
  if (quarters < 0 && rest == 0) return std::nullopt;
  return static_cast<size_t>(rest < 0 ? rest + 4 : rest);
}

inline double cosDegrees(double degrees) {
  constexpr std::array kOnAxis{1.0, 0.0, -1.0, 0.0};
  const auto axis = axisOfDegrees(degrees);
  return axis ? kOnAxis[*axis] : std::cos(degrees * std::numbers::pi / 180.0);
}

inline double sinDegrees(double degrees) {
  constexpr std::array kOnAxis{0.0, 1.0, 0.0, -1.0};
  const auto axis = axisOfDegrees(degrees);
  return axis ? kOnAxis[*axis] : std::sin(degrees * std::numbers::pi / 180.0);
}

inline double asinDegrees(double sine) {
  if (sine == 0.0) return 0.0;
  if (std::abs(sine) == 1.0) return 90.0 * sine;
  return std::asin(sine) * (180.0 / std::numbers::pi);
}

// Exact on the diagonals too. The two with dy < 0 come out as 225 and 315; everything else lies in
// (-180, 180].
inline double atan2Degrees(double dy, double dx) {
  if (dy == 0) return dx >= 0 ? 0.0 : 180.0;
  if (dx == 0) return dy > 0 ? 90.0 : -90.0;
  if (std::abs(dy) == std::abs(dx)) {
    if (dy > 0) return dx > 0 ? 45.0 : 135.0;
    return dx > 0 ? 315.0 : 225.0;
  }
  return std::atan2(dy, dx) * (180.0 / std::numbers::pi);
}

}  // namespace swp
