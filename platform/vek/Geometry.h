// The records in which an application hands over geometry: points, colours, facets and their lists.
//
// A point is packed 32-bit words in a fixed order: coordinates, w, colour, normal, flag word, data
// values. Its type says which are present. All lists of one call have the first list's type; 3D
// points are floats, and no double-precision points reach a pipeline.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "vek/Strided.h"

// Three floats from 0 to 1 on an RGB device; on an index device, an index in the first word.
struct Vek_color {
  float r = 0, g = 0, b = 0;

  static constexpr Vek_color ofIndex(uint32_t index) { return {std::bit_cast<float>(index), 0, 0}; }
  constexpr uint32_t index() const { return std::bit_cast<uint32_t>(r); }
};

struct Vek_pt_type {
  enum Bit : uint32_t {
    kDimension = 0x3,  // holds 2 or 3
    kFloat = 0x4,      // float coordinates; with neither this nor kDouble they are integers
    kDouble = 0x8,
    kNormal = 0x10,
    kColor = 0x20,
    kFlag = 0x80,
    kW = 0x100,
    kData = 0x400,
  };

  uint32_t bits = 0;

  constexpr uint32_t dimension() const { return bits & kDimension; }
  constexpr bool isFloat() const { return bits & kFloat; }
  constexpr bool isDouble() const { return !isFloat() && (bits & kDouble); }
  constexpr bool hasNormal() const { return bits & kNormal; }
  constexpr bool hasColor() const { return bits & kColor; }
  constexpr bool hasFlag() const { return bits & kFlag; }
  constexpr bool hasW() const { return bits & kW; }
  constexpr bool hasData() const { return bits & kData; }

  [[nodiscard]] constexpr Vek_pt_type with(uint32_t mask, bool present = true) const {
    return {present ? bits | mask : bits & ~mask};
  }
  [[nodiscard]] constexpr Vek_pt_type without(uint32_t mask) const { return with(mask, false); }
  constexpr bool operator==(const Vek_pt_type&) const = default;
};

namespace vek {

// The bits of a point's flag word. In a polyline or polygon they govern the segment that ends at
// the point. In a strip, star or triangle list the "far" bits govern the other edge that the point
// adds: the one back to the first corner of its triangle.
namespace vertex_flag {
inline constexpr uint32_t kEdge = 0x1;  // drawn as an edge
inline constexpr uint32_t kFarEdge = 0x2;
inline constexpr uint32_t kInternal = 0x20;  // made by cutting: no part of a hollow outline
inline constexpr uint32_t kFarInternal = 0x40;

// How a vertex of a flagged triangle list continues the triangles before it.
inline constexpr uint32_t kClassMask = 0xc;
inline constexpr uint32_t kRestart = 0x0;
inline constexpr uint32_t kStrip = 0x4;
inline constexpr uint32_t kStar = 0x8;
inline constexpr uint32_t kReversed = 0x10;  // the run that starts here winds the other way
}  // namespace vertex_flag

// What the caller of a multi simple polygon promises about every polygon.
namespace polygon_flag {
inline constexpr uint32_t kTriangles = 1;
inline constexpr uint32_t kQuadrilaterals = 2;
inline constexpr uint32_t kConvex = 8;
}  // namespace polygon_flag

// The flags of a triangle list. They reach a level's flags, where the kind reads as two bits.
namespace triangle_flag {
inline constexpr uint32_t kKindMask = 0x3;
inline constexpr uint32_t kIndependent = 0;
inline constexpr uint32_t kStrip = 1;
inline constexpr uint32_t kStar = 2;
inline constexpr uint32_t kFlagged = 3;   // each vertex's class says how it continues
inline constexpr uint32_t kAllEdges = 4;  // outlines ignore the flag words
inline constexpr uint32_t kOrientationMask = 0x700;
inline constexpr uint32_t kOrientationByContext = 0x100;
inline constexpr uint32_t kOrientationForward = 0x200;
inline constexpr uint32_t kOrientationReversed = 0x400;
}  // namespace triangle_flag

}  // namespace vek

struct Vek_pt_i2d {
  static constexpr Vek_pt_type kType{0x2};
  int32_t x = 0, y = 0;
  bool operator==(const Vek_pt_i2d&) const = default;
};

// A straight line between two pixels, of which a stretch may be drawn.
struct Veki_line_2d {
  Vek_pt_i2d from, to;
  bool operator==(const Veki_line_2d&) const = default;
};

struct Vek_pt_i2h {
  static constexpr Vek_pt_type kType{0x102};
  int32_t x = 0, y = 0, w = 1;
};

struct Vek_pt_f2d {
  static constexpr Vek_pt_type kType{0x6};
  float x = 0, y = 0;
};

struct Vek_pt_f2h {
  static constexpr Vek_pt_type kType{0x106};
  float x = 0, y = 0, w = 1;
};

struct Vek_pt_f3d {
  static constexpr Vek_pt_type kType{0x7};
  float x = 0, y = 0, z = 0;
};

// The segment that a 3D vector was cut from: the line between its ends' pixels, and its ends,
// whose depths the stretch takes as the whole segment has them. Where the colours at those ends
// are given, the stretch also takes the colours that the whole segment has at its pixels, in place
// of going from the vector's own first colour to its own last; the second colours likewise, at
// the gaps of two-colour dashes whose colours are blended.
struct Veki_cut_3d {
  Veki_line_2d line;
  Vek_pt_f3d from, to;
  const Vek_color* color0 = nullptr;
  const Vek_color* color1 = nullptr;
  const Vek_color* altColor0 = nullptr;
  const Vek_color* altColor1 = nullptr;
};

struct Vek_pt_f3h {
  static constexpr Vek_pt_type kType{0x107};
  float x = 0, y = 0, z = 0, w = 1;
};

struct Vek_pt_d3d {
  double x = 0, y = 0, z = 0;
};

struct Vek_pt_flag_i2d {
  static constexpr Vek_pt_type kType = Vek_pt_i2d::kType.with(Vek_pt_type::kFlag);
  int32_t x = 0, y = 0;
  uint32_t flag = 0;
};

struct Vek_pt_color_i2d {
  static constexpr Vek_pt_type kType = Vek_pt_i2d::kType.with(Vek_pt_type::kColor);
  int32_t x = 0, y = 0;
  Vek_color color;
};

struct Vek_pt_flag_f2d {
  static constexpr Vek_pt_type kType = Vek_pt_f2d::kType.with(Vek_pt_type::kFlag);
  float x = 0, y = 0;
  uint32_t flag = 0;
};

struct Vek_pt_color_f2d {
  static constexpr Vek_pt_type kType = Vek_pt_f2d::kType.with(Vek_pt_type::kColor);
  float x = 0, y = 0;
  Vek_color color;
};

struct Vek_pt_flag_f3d {
  static constexpr Vek_pt_type kType = Vek_pt_f3d::kType.with(Vek_pt_type::kFlag);
  float x = 0, y = 0, z = 0;
  uint32_t flag = 0;
};

struct Vek_pt_color_f3d {
  static constexpr Vek_pt_type kType = Vek_pt_f3d::kType.with(Vek_pt_type::kColor);
  float x = 0, y = 0, z = 0;
  Vek_color color;
};

struct Vek_pt_color_flag_f3d {
  static constexpr Vek_pt_type kType = Vek_pt_color_f3d::kType.with(Vek_pt_type::kFlag);
  float x = 0, y = 0, z = 0;
  Vek_color color;
  uint32_t flag = 0;
};

struct Vek_pt_normal_f3d {
  static constexpr Vek_pt_type kType = Vek_pt_f3d::kType.with(Vek_pt_type::kNormal);
  float x = 0, y = 0, z = 0;
  Vek_pt_f3d normal;
};

struct Vek_bounds_f1d {
  float bmin = 0, bmax = 0;
};

// Both ends are included, in all bounds.
template <class T>
struct Vek_bounds_2d {
  T xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

template <class T>
struct Vek_bounds_3d {
  T xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
};

using Vek_bounds_i2d = Vek_bounds_2d<int32_t>;
using Vek_bounds_f2d = Vek_bounds_2d<float>;
using Vek_bounds_d2d = Vek_bounds_2d<double>;
using Vek_bounds_f3d = Vek_bounds_3d<float>;
using Vek_bounds_d3d = Vek_bounds_3d<double>;

// A box around a primitive in model coordinates, or the outcome of a test already made on one.
struct Vek_bbox {
  enum class Type : int32_t { Box = 0, Status = 3 };
  enum Status : uint32_t {
    kOutsideView = 0x2,
    kTooSmall = 0x4,  // below the context's size threshold
    kInsideModelClip = 0x8,
    kOutsideModelClip = 0x10,
  };

  Type type = Type::Box;
  uint32_t status = 0;
  Vek_bounds_f3d box;  // 2D ignores z
};

struct Vek_pt_list {
  Vek_pt_type ptType;
  Vek_bbox* bbox = nullptr;
  uint32_t numPts = 0;
  uint32_t numDataValues = 0;  // matters only when the type has data values
  void* pts = nullptr;
};

// Several point lists that make up one primitive.
struct Vek_pt_list_list {
  Vek_bbox* bbox = nullptr;
  uint32_t numLists = 0;
  Vek_pt_list* lists = nullptr;
};

enum class Vek_facet_type : uint32_t { None = 0, Color = 1, Normal = 2, ColorNormal = 3 };

// One packed facet: a `Vek_color`, a `Vek_pt_f3d` normal, or a `Vek_color_normal_facet`.
using Vek_facet = void;

struct Vek_color_normal_facet {
  Vek_color color;
  Vek_pt_f3d normal;
};

struct Vek_facet_list {
  Vek_facet_type facetType = Vek_facet_type::None;
  uint32_t numFacets = 0;
  Vek_facet* facets = nullptr;

  bool hasColors() const {
    return facetType == Vek_facet_type::Color || facetType == Vek_facet_type::ColorNormal;
  }
  bool hasNormals() const {
    return facetType == Vek_facet_type::Normal || facetType == Vek_facet_type::ColorNormal;
  }
  size_t facetSize() const {
    return (hasColors() ? sizeof(Vek_color) : 0) + (hasNormals() ? sizeof(Vek_pt_f3d) : 0);
  }
  vek::Strided<Vek_facet> records() const { return {facetSize() ? facets : nullptr, facetSize()}; }
};

// Keeps the side that its normal points to, the plane included.
struct Veki_plane {
  Vek_pt_d3d point;
  Vek_pt_d3d normal;
};

namespace vek {

// Where the components lie in a point of one type, in bytes. An absent one has no size.
struct PointLayout {
  size_t colorOffset = 0, normalOffset = 0, flagOffset = 0, dataOffset = 0, size = 0;

  constexpr PointLayout(Vek_pt_type type, uint32_t numDataValues) {
    const size_t coordinateSize = type.isDouble() ? sizeof(double) : sizeof(float);
    colorOffset = (type.dimension() + type.hasW()) * coordinateSize;
    normalOffset = colorOffset + (type.hasColor() ? sizeof(Vek_color) : 0);
    flagOffset = normalOffset + (type.hasNormal() ? sizeof(Vek_pt_f3d) : 0);
    dataOffset = flagOffset + (type.hasFlag() ? sizeof(uint32_t) : 0);
    size = dataOffset + (type.hasData() ? numDataValues * sizeof(float) : 0);
  }
  constexpr explicit PointLayout(const Vek_pt_list& list)
      : PointLayout(list.ptType, list.numDataValues) {}
};

// Records are read by the layout of their type, so they hold no padding on any machine.
template <class... Points>
constexpr bool kPacked = ((sizeof(Points) == PointLayout(Points::kType, 0).size) && ...);
static_assert(sizeof(Vek_color) == 3 * sizeof(float));
static_assert(kPacked<Vek_pt_i2d, Vek_pt_i2h, Vek_pt_f2d, Vek_pt_f2h, Vek_pt_f3d, Vek_pt_f3h,
                      Vek_pt_flag_i2d, Vek_pt_color_i2d, Vek_pt_flag_f2d, Vek_pt_color_f2d,
                      Vek_pt_flag_f3d, Vek_pt_color_f3d, Vek_pt_color_flag_f3d, Vek_pt_normal_f3d>);

// A list over an array of points whose record names its type as `kType`. Drawing never changes the
// points, whatever the pointer's type says.
template <class Points>
constexpr Vek_pt_list pointList(const Points& points, uint32_t numDataValues = 0) {
  using Point = std::remove_cvref_t<decltype(*std::data(points))>;
  return {Point::kType, nullptr, static_cast<uint32_t>(std::size(points)), numDataValues,
          const_cast<Point*>(std::data(points))};
}

// A list over an array of colours, normals, or both.
template <class Facets>
Vek_facet_list facetList(const Facets& facets) {
  using Facet = std::remove_cvref_t<decltype(*std::data(facets))>;
  constexpr Vek_facet_type kType = std::is_same_v<Facet, Vek_color> ? Vek_facet_type::Color
                                   : std::is_same_v<Facet, Vek_pt_f3d>
                                       ? Vek_facet_type::Normal
                                       : Vek_facet_type::ColorNormal;
  return {kType, static_cast<uint32_t>(std::size(facets)), const_cast<Facet*>(std::data(facets))};
}

}  // namespace vek
