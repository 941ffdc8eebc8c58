// The vertices in which a surface leaves the tessellator.
//
// One is position, [colour], [normal], flag word, [u, v]: the normal when the context is lit, the
// colour when there is a colour spline, and otherwise the surface parameters when it is textured.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "nurbs/driver/Nurbs.h"
#include "nurbs/patch/NuOutPoint.h"

namespace swp {

inline constexpr uint32_t kNumSurfaceParameters = 2;
inline constexpr size_t kSurfaceBufferBytes = 30000;

constexpr size_t nurbsPtTypeSize(Vek_pt_type type) {
  return vek::PointLayout(type, kNumSurfaceParameters).size;
}

// A count that no list could hold fails like any other allocation.
inline size_t bytesOfPoints(Vek_pt_type type, uint64_t count) {
  if (count > std::numeric_limits<int32_t>::max() / nurbsPtTypeSize(type)) throw std::bad_alloc();
  return static_cast<size_t>(count) * nurbsPtTypeSize(type);
}

inline Vek_pt_list outputList(Vek_pt_type type, size_t count, void* points) {
  return {type, nullptr, static_cast<uint32_t>(count), type.hasData() ? kNumSurfaceParameters : 0,
          points};
}

// The flag bits of the two edges that a vertex closes: "near" to the vertex before it, and "far".
// A hidden edge gets no bit at all, so it is not drawn as an edge but still outlines a hollow face.
constexpr uint32_t edgeBits(Vek_nu_edge_flag near, Vek_nu_edge_flag far) {
  using namespace vek::vertex_flag;
  using enum Vek_nu_edge_flag;
  return (near == None ? kInternal : 0) | (near == Visible ? kEdge : 0) |
         (far == None ? kFarInternal : 0) | (far == Visible ? kFarEdge : 0);
}

}  // namespace swp

// What the triangle and the mesh output share. The entry object sets it before every display.
class VekSwpNurbsSurfOutput {
 public:
  static Vek_pt_type vertex_layout() {
    return Vek_pt_flag_f3d::kType.with(Vek_pt_type::kNormal, light_on)
        .with(Vek_pt_type::kColor, color_spline != nullptr)
        .with(Vek_pt_type::kData, texture_on && !color_spline);
  }

  static bool light_on;
  static bool texture_on;
  static const Vek_surf_color_spline* color_spline;

 protected:
  // `parameters` is read only by layouts with a colour or with data, and the context maps the
  // parameters whenever it has a colour spline or textures, so such a layout always has them.
  static void pack(Vek_pt_type layout, const VekNuOutPoint& point, const Vek_pt_f2d* parameters,
                   uint32_t flags, std::byte* out) {
    assert(parameters || !(layout.hasColor() || layout.hasData()));
    const auto put = [&out](const auto& component) {
      std::memcpy(out, &component, sizeof component);
      out += sizeof component;
    };
    put(point.point);
    if (layout.hasColor()) put(VekSwpNurbs::evalSurfColor(*color_spline, *parameters));
    if (layout.hasNormal()) put(point.normal);
    put(flags);
    if (layout.hasData()) put(*parameters);
  }
};
