// One ellipse or elliptical arc on its way to becoming points, in device coordinates.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "common/Dashes.h"
#include "raster2d/DeviceArc.h"
#include "raster2d/Plane.h"
#include "vek/PrimData.h"

// Writes the point of the ellipse at every whole degree from the start angle to the end angle, both
// in radians, relative to the centre. The list must have room. Returns the number of points.
int veki_ellipse_sincos(int xRadius, int yRadius, float startAngle, float endAngle,
                        Veki_point_list* list);

namespace swp {

inline constexpr double kTwoPi = 2 * std::numbers::pi;

// The angles of a whole turn are a little more or less than 2 pi apart in single precision.
inline bool isFullTurn(float extent) { return std::abs(extent - kTwoPi) < kAxisTolerance; }

// How many pixels lie between the points of an outline whose radii, as a vector, have this length.
// It keeps every outline to a few thousand points.
inline uint32_t outlineStep(double radiiLength) {
  constexpr uint32_t kMaxPoints = 5000;
  return vek::saturate<uint32_t>(5.0 * radiiLength) / kMaxPoints + 1;
}

// Half the width of the wide line that draws an open arc with this stroke, or 0 for a thin one.
inline double wideHalfWidth(const Veki_stroke& stroke, Vek_arc_fill_style fillStyle) {
  const uint32_t width = wholePixels(stroke.width);
  const bool wide = fillStyle == Vek_arc_fill_style::Open && width >= kThinnestWideLine;
  return wide ? 0.5 * width : 0;
}

struct ArcOutline {
  Vek_pt_flag_f2d center;
  uint32_t xRadius = 0, yRadius = 0;
  float rotation = 0;
  float startAngle = 0, endAngle = static_cast<float>(kTwoPi);  // in the ellipse's own frame
  Vek_arc_fill_style fillStyle = Vek_arc_fill_style::Chord;
  uint32_t step = 1;
};

}  // namespace swp
