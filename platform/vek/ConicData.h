// The carrier in which 2D arcs and circles travel: the application's list, and one level that
// describes them as ellipses in device coordinates.
//
// The level holds views only, and what an operation hands on is valid for that call alone.
#pragma once

#include <cstdint>

#include "vek/Geometry.h"
#include "vek/Shapes.h"
#include "vek/Strided.h"

// One element of an application's list in single precision, whatever its type.
struct Veki_conic_element {
  Vek_pt_flag_f2d center;
  float radius = 0;
  float startAngle = 0, endAngle = 0;  // 0 for a circle
};

// Angles are radians. A rotation turns the x radius toward the device's y axis, and so clockwise on
// the screen; the start and end angles run counter-clockwise.
struct Veki_conic_level {
  uint32_t count = 0;
  vek::Strided<Vek_pt_flag_f2d> centers;
  vek::Strided<uint32_t> xRadii, yRadii;  // of one stride
  vek::Strided<float> rotations;
  vek::Strided<float> startAngles, endAngles;  // arcs only, like the points
  vek::Strided<Vek_pt_f2d> startPoints, endPoints;
  bool withinClip = false;  // every element's whole ellipse lies in the clip rectangle
};

class VekConicData2d {
 public:
  enum class Kind { Circles, Arcs };

  VekConicData2d() = default;
  explicit VekConicData2d(const Vek_circle_list& list) : VekConicData2d(Kind::Circles, list) {}
  explicit VekConicData2d(const Vek_arc_list& list) : VekConicData2d(Kind::Arcs, list) {}

  Veki_conic_element apiElement(size_t index) const {
    if (apiType == Vek_shape_type::I2d) return elementOf<int32_t>(index);
    return apiType == Vek_shape_type::F2d ? elementOf<float>(index) : elementOf<double>(index);
  }

  // Opens the level, empty.
  Veki_conic_level* newLevel() { return &(level_ = {}); }
  Veki_conic_level* getCurrentLevelData() { return &level_; }

  Kind kind = Kind::Circles;
  uint32_t apiCount = 0;  // 0 for a list that is not 2D
  Vek_shape_type apiType = Vek_shape_type::F2d;
  const Vek_bbox* apiBbox = nullptr;

 private:
  template <class List>
  VekConicData2d(Kind listKind, const List& list)
      : kind(listKind),
        apiCount(is2d(list.type) ? list.count : 0),
        apiType(list.type),
        apiBbox(list.bbox),
        apiRecords_(list.records) {}

  static bool is2d(Vek_shape_type type) {
    return type >= Vek_shape_type::I2d && type <= Vek_shape_type::D2d;
  }

  template <class Record>
  static Veki_conic_element circleOf(const Record& record) {
    return {{static_cast<float>(record.center.x), static_cast<float>(record.center.y), record.flag},
            static_cast<float>(record.radius)};
  }

  template <class T>
  Veki_conic_element elementOf(size_t index) const {
    if (kind == Kind::Circles) {
      return circleOf(static_cast<const Vek_circle_2d<T>*>(apiRecords_)[index]);
    }
    const auto& arc = static_cast<const Vek_arc_2d<T>*>(apiRecords_)[index];
    Veki_conic_element element = circleOf(arc);
    element.startAngle = static_cast<float>(arc.start_angle);
    element.endAngle = static_cast<float>(arc.stop_angle);
    return element;
  }

  const void* apiRecords_ = nullptr;
  Veki_conic_level level_;
};
