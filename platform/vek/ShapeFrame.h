// The plane of a 3D shape as it is drawn, and the model points of an ellipse in that plane.
//
// Directions and normals are single precision whatever the record's; positions and sizes keep the
// record's precision until a point is stored.
#pragma once

#include <cmath>
#include <optional>

#include "vek/ArcTable.h"
#include "vek/Shapes.h"
#include "vek/Vector.h"

namespace vek {

template <class Real, Vector3 V>
constexpr Point3d<Real> inPrecision(V v) {
  return {static_cast<Real>(v.x), static_cast<Real>(v.y), static_cast<Real>(v.z)};
}

template <Vector3 V>
constexpr Vek_pt_flag_f3d flagged(V point, uint32_t flag) {
  const Vek_pt_f3d stored = inPrecision<float>(point);
  return {stored.x, stored.y, stored.z, flag};
}

template <class Real>
struct ShapeFrame {
  Point3d<Real> u, v;  // the directions of the angles 0 and pi/2
  Vek_pt_f3d normal;   // of the facet; it need not be of unit length
};

// Scales a direction to unit length, and returns the length that it had.
inline float makeUnit(Vek_pt_f3d& direction) {
  const float square = dot(direction, direction);
  const float size =
      std::isnormal(square) ? std::sqrt(square) : static_cast<float>(length(toDouble(direction)));
  direction = {direction.x / size, direction.y / size, direction.z / size};
  return size;
}

// Calls `complain(index)` for each direction that is too short to be trusted, and gives no frame
// when one cannot be normalised at all.
template <class Real, class Complain>
std::optional<ShapeFrame<Real>> frameOf(const Vek_shape_plane<Real>& plane, Complain complain) {
  constexpr double kShortest = 1e-4;
  Vek_pt_f3d dir[] = {inPrecision<float>(plane.dir[0]), inPrecision<float>(plane.dir[1])};
  bool spansPlane = true;
  for (size_t i = 0; i < std::size(dir) && !plane.dir_normalized; ++i) {
    const float size = makeUnit(dir[i]);
    if (size < kShortest || !std::isfinite(size)) complain(i);
    if (size == 0 || !std::isfinite(size)) spansPlane = false;
  }
  if (!spansPlane) return std::nullopt;
  return ShapeFrame<Real>{
      inPrecision<Real>(dir[0]), inPrecision<Real>(dir[1]),
      plane.normal_valid ? inPrecision<float>(plane.normal) : cross(dir[0], dir[1])};
}

// The points center + radius (u cos t + v sin t).
template <class Real>
struct ModelEllipse {
  Point3d<Real> center, u, v;
  Real radius = 1;

  Point3d<Real> at(Real cosine, Real sine) const {
    return center + (u * cosine + v * sine) * radius;
  }

  // Calls `emit(point)` for each point of an arc. Every segment of an open arc is drawn, whatever
  // its flag word; a pie starts at the centre, and a chord closes by itself.
  template <class Emit>
  void trace(const ArcTable& table, const ArcAngles<Real>& angles, Vek_arc_fill_style fill,
             uint32_t flag, Emit emit) const {
    if (fill == Vek_arc_fill_style::Open) flag = vertex_flag::kEdge;
    if (fill == Vek_arc_fill_style::Pie) emit(flagged(center, flag));
    table.trace(angles, [&](auto cosine, auto sine) {
      emit(flagged(at(static_cast<Real>(cosine), static_cast<Real>(sine)), flag));
    });
  }
};

// `Round` is the record of a circle or of a circular arc.
template <class Round, class Real>
ModelEllipse<Real> ellipseOf(const Round& round, const ShapeFrame<Real>& frame) {
  return {round.center, frame.u, frame.v, round.radius};
}

template <class Real>
ModelEllipse<Real> ellipseOf(const Vek_ell_3d<Real>& arc, const ShapeFrame<Real>& frame) {
  const Real cosine = std::cos(arc.rotation), sine = std::sin(arc.rotation);
  return {arc.center, (frame.u * cosine + frame.v * sine) * arc.a,
          (frame.v * cosine - frame.u * sine) * arc.b};
}

}  // namespace vek
