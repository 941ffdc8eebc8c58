// The vocabulary that the 3D surface primitives and the 3D rasterizer share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vek/Attributes.h"
#include "vek/PrimData.h"

// Where the colour of a triangle or polygon comes from.
enum class Veki_swp_color_selector : int32_t {
  Surface,    // the colour of the side
  Facet,      // the level's facets
  OnePoint,   // one of its points, for the whole of it
  PerVertex,  // all of its points, interpolated
};

// A run of a strip or star whose triangles show the same side.
struct Veki_swp_tri_info {
  Veki_point_list ptList;
  Veki_facet_list facets;
  const Veki_surf_attr_3d* side = nullptr;
};

// Consecutive triangles of a batch that are handed on together.
struct Veki_swp_dist_info {
  uint32_t first = 0;
  uint32_t count = 0;
  const Veki_surf_attr_3d* side = nullptr;
};

namespace swp {

enum class NormalSource : int32_t { Facet = 1, OnePoint, PerVertex };

inline bool hasInterior(const Veki_surf_face_attr& face) {
  return face.interiorStyle != vek::InteriorStyle::Hollow &&
         face.interiorStyle != vek::InteriorStyle::Empty;
}

// Three-point lists for the outlines of triangles, and room for their components.
struct TriangleLists {
  static constexpr size_t kUsualCount = 501;  // more than a batch of a strip has

  explicit TriangleLists(size_t count)
      : lists(count),
        coords(3 * count),
        colors(3 * count),
        colors2(3 * count),
        edgeColors(3 * count),
        flags(3 * count) {}

  std::vector<Veki_point_list> lists;
  std::vector<Vek_pt_f3d> coords;
  std::vector<Vek_color> colors, colors2, edgeColors;
  std::vector<uint32_t> flags;
};

// The lists that one conversion to outlines holds until they are given back.
struct TriangleListLoan {
  bool lent = false;                       // they are the context's own
  std::unique_ptr<TriangleLists> further;  // or were made because those were in use or too few
};

}  // namespace swp
