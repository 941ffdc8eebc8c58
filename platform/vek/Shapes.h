// Lists of arcs, circles, rectangles and elliptical arcs, and the records that they hold.
//
// A list's type says which record it holds. Angles are radians, and an arc runs from its start
// toward greater angles. A flag word says whether a filled shape gets its edge. An annotation
// shape is anchored in model coordinates but lies in the plane of the screen, sized in view units.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "vek/Geometry.h"

enum class Vek_shape_type : int32_t { I2d, F2d, D2d, F3d, AnnotF3d, D3d, AnnotD3d };
enum class Vek_ell_type : int32_t { F3d, AnnotF3d, D3d, AnnotD3d };

namespace vek {

enum class Shape { Arc, Circle, Rectangle, EllipticalArc };

template <Shape kShape, class Type>
struct ShapeList {
  uint32_t count = 0;
  Type type{};
  Vek_bbox* bbox = nullptr;
  const void* records = nullptr;

  bool isAnnotation() const { return type == Type::AnnotF3d || type == Type::AnnotD3d; }

  template <class Record>
  const Record& at(size_t index) const {
    return static_cast<const Record*>(records)[index];
  }
};

template <class T>
struct Coordinates2d {
  T x = 0, y = 0;
};

template <class Real>
using Point3d = std::conditional_t<std::is_same_v<Real, float>, Vek_pt_f3d, Vek_pt_d3d>;

// The first of the two types goes with single precision.
template <class Real, class Type>
constexpr Type byPrecision(Type single, Type twice) {
  return std::is_same_v<Real, float> ? single : twice;
}

template <class T>
inline constexpr Vek_shape_type kShapeType2d = std::is_integral_v<T>
                                                   ? Vek_shape_type::I2d
                                                   : byPrecision<T>(Vek_shape_type::F2d,
                                                                    Vek_shape_type::D2d);
template <class Real>
inline constexpr Vek_shape_type kShapeType3d = byPrecision<Real>(Vek_shape_type::F3d,
                                                                 Vek_shape_type::D3d);
template <class Real>
inline constexpr Vek_shape_type kShapeTypeAnnot = byPrecision<Real>(Vek_shape_type::AnnotF3d,
                                                                    Vek_shape_type::AnnotD3d);

}  // namespace vek

using Vek_arc_list = vek::ShapeList<vek::Shape::Arc, Vek_shape_type>;
using Vek_circle_list = vek::ShapeList<vek::Shape::Circle, Vek_shape_type>;
using Vek_rect_list = vek::ShapeList<vek::Shape::Rectangle, Vek_shape_type>;
using Vek_ell_list = vek::ShapeList<vek::Shape::EllipticalArc, Vek_ell_type>;

// In 2D, `T` is int32_t, float or double. An integer radius is unsigned.
template <class T>
struct Vek_circle_2d {
  using List = Vek_circle_list;
  using Radius = std::conditional_t<std::is_integral_v<T>, uint32_t, T>;
  static constexpr auto kType = vek::kShapeType2d<T>;

  vek::Coordinates2d<T> center;
  uint32_t flag = 0;
  Radius radius = 0;
};

template <class T>
struct Vek_arc_2d {
  using List = Vek_arc_list;
  using Angle = std::conditional_t<std::is_integral_v<T>, float, T>;
  static constexpr auto kType = vek::kShapeType2d<T>;

  vek::Coordinates2d<T> center;
  uint32_t flag = 0;
  typename Vek_circle_2d<T>::Radius radius = 0;
  Angle start_angle = 0, stop_angle = 0;
};

template <class T>
struct Vek_rect_2d {
  using List = Vek_rect_list;
  static constexpr auto kType = vek::kShapeType2d<T>;

  T x1 = 0, y1 = 0;
  uint32_t flag = 0;
  T x2 = 0, y2 = 0;
};

// The plane of a 3D shape: `dir` holds the directions of the angles 0 and pi/2.
template <class Real>
struct Vek_shape_plane {
  vek::Point3d<Real> dir[2] = {{1, 0, 0}, {0, 1, 0}};
  vek::Point3d<Real> normal{};
  int32_t dir_normalized = 0;  // non-zero: `dir` is used as it stands
  int32_t normal_valid = 0;    // non-zero: `normal` is the facet normal
};

template <class Real>
struct Vek_circle_3d {
  using List = Vek_circle_list;
  static constexpr auto kType = vek::kShapeType3d<Real>;

  vek::Point3d<Real> center;
  uint32_t flag = 0;
  Vek_shape_plane<Real> plane;
  Real radius = 0;
};

template <class Real>
struct Vek_arc_3d {
  using List = Vek_arc_list;
  static constexpr auto kType = vek::kShapeType3d<Real>;

  vek::Point3d<Real> center;
  uint32_t flag = 0;
  Vek_shape_plane<Real> plane;
  Real radius = 0;
  Real start_angle = 0, stop_angle = 0;
};

template <class Real>
struct Vek_rect_3d {
  using List = Vek_rect_list;
  static constexpr auto kType = vek::kShapeType3d<Real>;

  vek::Point3d<Real> corner;
  uint32_t flag = 0;
  Real width = 0, height = 0;
  Vek_shape_plane<Real> plane;
};

// The semi-axis `a` lies at the angle `rotation`, from which the arc's own angles are measured.
template <class Real>
struct Vek_ell_3d {
  using List = Vek_ell_list;
  static constexpr auto kType = vek::byPrecision<Real>(Vek_ell_type::F3d, Vek_ell_type::D3d);

  vek::Point3d<Real> center;
  uint32_t flag = 0;
  Vek_shape_plane<Real> plane;
  Real a = 0, b = 0, rotation = 0;
  Real start_angle = 0, stop_angle = 0;
};

template <class Real>
struct Vek_circle_annot {
  using List = Vek_circle_list;
  static constexpr auto kType = vek::kShapeTypeAnnot<Real>;

  vek::Point3d<Real> center;
  uint32_t flag = 0;
  Real radius = 0;
};

template <class Real>
struct Vek_arc_annot {
  using List = Vek_arc_list;
  static constexpr auto kType = vek::kShapeTypeAnnot<Real>;

  vek::Point3d<Real> center;
  uint32_t flag = 0;
  Real radius = 0;
  Real start_angle = 0, stop_angle = 0;
};

template <class Real>
struct Vek_rect_annot {
  using List = Vek_rect_list;
  static constexpr auto kType = vek::kShapeTypeAnnot<Real>;

  vek::Point3d<Real> corner;
  uint32_t flag = 0;
  Real width = 0, height = 0;
};

template <class Real>
struct Vek_ell_annot {
  using List = Vek_ell_list;
  static constexpr auto kType =
      vek::byPrecision<Real>(Vek_ell_type::AnnotF3d, Vek_ell_type::AnnotD3d);

  vek::Point3d<Real> center;
  uint32_t flag = 0;
  Real a = 0, b = 0, rotation = 0;
  Real start_angle = 0, stop_angle = 0;
};

using Vek_arc_f3d = Vek_arc_3d<float>;
using Vek_arc_d3d = Vek_arc_3d<double>;
using Vek_circle_f3d = Vek_circle_3d<float>;
using Vek_circle_d3d = Vek_circle_3d<double>;
using Vek_rect_f3d = Vek_rect_3d<float>;
using Vek_rect_d3d = Vek_rect_3d<double>;

namespace vek {

// A list over an array of any of the records above.
template <class Records>
auto shapeList(const Records& records) {
  using Record = std::remove_cvref_t<decltype(*std::data(records))>;
  return typename Record::List{static_cast<uint32_t>(std::size(records)), Record::kType, nullptr,
                               std::data(records)};
}

// Calls `use` with the records of a 3D list as a span. Every type but that of the single-precision
// record is read as double precision.
template <template <class> class Record, class Use>
void withRecords(const typename Record<float>::List& list, Use use) {
  if (list.type == Record<float>::kType) {
    use(std::span(static_cast<const Record<float>*>(list.records), list.count));
  } else {
    use(std::span(static_cast<const Record<double>*>(list.records), list.count));
  }
}

}  // namespace vek
