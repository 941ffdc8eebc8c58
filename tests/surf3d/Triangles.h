// Triangles in every form that a context takes them in.
#pragma once

#include <cstring>
#include <vector>

#include "ctx3d/TriangleOrder.h"
#include "tests/surf3d/Faces.h"
#include "vek/Vector.h"

namespace test::triangles {

using faces::areaOf;
using faces::difference;
using faces::Face;
using faces::FaceRecorder;

// The tests fill this by position or by name, so the order of the fields matters. The default
// normal faces the viewer.
struct Vertex {
  Vek_pt_f3d at;
  Vek_color color;
  Vek_pt_f3d normal{0, 0, 1};
  uint32_t flag = 0;
  Vek_pt_f2d uv;
};

// A strip or a star. Only the components that `has` and `facetType` name are sent.
struct Shape {
  swp::TriangleOrder order = swp::TriangleOrder::Strip;
  std::vector<Vertex> vertices;
  std::vector<Vek_color_normal_facet> facets;
  uint32_t has = 0;  // bits of Vek_pt_type
  Vek_facet_type facetType = Vek_facet_type::Color;

  bool isStar() const { return order == swp::TriangleOrder::Star; }
  // Needs at least two vertices, as the unsigned difference would wrap below that. 27 vertices
  // give 25 triangles.
  uint32_t size() const { return static_cast<uint32_t>(vertices.size() - 2); }

  // The first corner first, and wound as the first triangle is.
  std::vector<Vertex> triangle(uint32_t i) const {
    // Neighbouring triangles of a strip wind in opposite directions, so the odd ones have their
    // last two corners swapped. The first corner, which flat shading reads, stays in place.
    auto [a, b, c] = swp::triangleCorners(order, i);
    if (!isStar() && i % 2 == 1) std::swap(b, c);
    return {vertices[a], vertices[b], vertices[c]};
  }

  // Gives each facet its index as a colour, and its true normal.
  Shape& numberFacets() {
    // Starts afresh, so this can be called again after the vertices have changed.
    facets.clear();
    for (uint32_t i = 0; i < size(); ++i) {
      const auto t = triangle(i);
      facets.push_back({{static_cast<float>(i), 0, 0},
                        vek::normalized(vek::cross(t[1].at - t[0].at, t[2].at - t[0].at))});
    }
    return *this;
  }
};

// The application's arrays.
class Packed {
 public:
  // Writes the points and facets as tightly packed words, leaving out the components that the
  // types do not name. The lists only point into the two vectors.
  Packed(const std::vector<Vertex>& vertices, uint32_t has,
         const std::vector<Vek_color_normal_facet>& facetData = {},
         Vek_facet_type facetType = Vek_facet_type::None)
      : points{Vek_pt_f3d::kType.with(has), nullptr, static_cast<uint32_t>(vertices.size()), 2},
        facets{facetType, static_cast<uint32_t>(facetData.size())} {
    const Vek_pt_type type = points.ptType;
    for (const Vertex& v : vertices) {
      // With w present, position and w are both doubled, so the point stays the same after
      // division: 0.45 goes out as 0.9 with w = 2.
      const float w = type.hasW() ? 2 : 1;
      // The order of these calls is the layout of a point in memory: position, w, colour, normal,
      // flag, data.
      add(pointWords, v.at * w, true);
      add(pointWords, w, type.hasW());
      add(pointWords, v.color, type.hasColor());
      add(pointWords, v.normal, type.hasNormal());
      add(pointWords, v.flag, type.hasFlag());
      add(pointWords, v.uv, type.hasData());
    }
    for (const Vek_color_normal_facet& facet : facetData) {
      add(facetWords, facet.color, facets.hasColors());
      add(facetWords, facet.normal, facets.hasNormals());
    }
    // Set only now, since the vectors may move their storage while they grow.
    points.pts = pointWords.data();
    facets.facets = facetWords.data();
  }
  // A move hands over the vectors' storage, so the lists' pointers stay valid. Declaring it also
  // rules out copies, whose lists would point into the source's words.
  Packed(Packed&&) = default;

  std::vector<uint32_t> pointWords, facetWords;
  Vek_pt_list points;
  Vek_facet_list facets;

 private:
  template <class T>
  static void add(std::vector<uint32_t>& words, const T& value, bool present) {
    // Copies the value's bits unchanged, so floats and flags can share one array. T must be
    // trivially copyable and a whole number of words long.
    if (!present) return;
    uint32_t bits[sizeof(T) / sizeof(uint32_t)];
    std::memcpy(bits, &value, sizeof value);
    for (const uint32_t word : bits) words.push_back(word);
  }
};

// The same triangles as one strip or star, as three points for each triangle, or with flag words
// that say how each point continues.
enum class Form { Own, Independent, Flagged };
inline constexpr Form kForms[] = {Form::Own, Form::Independent, Form::Flagged};

// One call that draws a shape.
struct Call {
  // The facets go along unchanged in all three forms, because each form keeps the triangles in the
  // same order.
  Call(const Shape& shape, Form form = Form::Own)
      : kind(form == Form::Independent ? vek::triangle_flag::kIndependent
             : form == Form::Flagged   ? vek::triangle_flag::kFlagged
             : shape.isStar()          ? vek::triangle_flag::kStar
                                       : vek::triangle_flag::kStrip),
        arrays(verticesOf(shape, form),
               form == Form::Flagged ? shape.has | Vek_pt_type::kFlag : shape.has, shape.facets,
               shape.facetType) {}

  // Leaves the arrays alone, so one Call can be drawn repeatedly and compared.
  void operator()(VekContext3d& ctx) const { ctx.triangleList(kind, arrays.points, arrays.facets); }

  uint32_t kind;
  Packed arrays;

 private:
  static std::vector<Vertex> verticesOf(const Shape& shape, Form form) {
    std::vector<Vertex> vertices;
    if (form == Form::Independent) {
      for (uint32_t i = 0; i < shape.size(); ++i) {
        // Repeats shared corners: 25 triangles become 75 points, wound alike.
        for (const Vertex& corner : shape.triangle(i)) vertices.push_back(corner);
      }
      return vertices;
    }
    vertices = shape.vertices;
    // The first three points begin the piece, so the flags start at the fourth. They are added to
    // any that the test has set, and the Own form skips the loop.
    for (size_t i = 3; form == Form::Flagged && i < vertices.size(); ++i) {
      vertices[i].flag |= shape.isStar() ? vek::vertex_flag::kStar : vek::vertex_flag::kStrip;
    }
    return vertices;
  }
};

// A random walk in a box about `middle`, with random colours and normals.
inline Shape wander(swp::TriangleOrder order, uint32_t points, std::mt19937& random,
                    Vek_pt_f3d middle, float reach, float step) {
  // The braces fix the order of the three draws, which keeps a seed's shape the same everywhere.
  const auto vector = [&](float size) {
    return Vek_pt_f3d{uniform(random, -size, size), uniform(random, -size, size),
                      uniform(random, -size, size)};
  };
  Shape shape{order};
  Vek_pt_f3d offset;
  while (shape.vertices.size() < points) {
    const Vek_pt_f3d next = offset + vector(step);
    // A step that would leave the box is dropped and drawn again from the same place, so no
    // coordinate of the offset exceeds the reach.
    if (std::max({std::abs(next.x), std::abs(next.y), std::abs(next.z)}) > reach) continue;
    offset = next;
    // The uv is taken from the offset, so it equals the model x and y only when `middle` is the
    // origin.
    shape.vertices.push_back(
        {.at = middle + offset,
         .color = {uniform(random, 0, 1), uniform(random, 0, 1), uniform(random, 0, 1)},
         .normal = vek::normalized(vector(1)),
         .uv = {offset.x, offset.y}});
  }
  return shape.numberFacets();
}

// From the upper left, in front of the scene.
inline constexpr Vek_pt_f3d kToLight{-0.36f, 0.48f, 0.8f};
inline constexpr float kAmbient = 0.125f;

// The direction is that in which the light travels, hence the minus sign. The tests' diffuse()
// mirrors these two lights, so change them together.
inline void switchOnLights(VekContext3d& ctx) {
  const vek::Light lights[] = {
      {.color = {kAmbient, kAmbient, kAmbient}},
      {.kind = vek::Light::Kind::Directional, .direction = vek::toDouble(-kToLight)}};
  ctx.setLights(lights);
}

}  // namespace test::triangles
