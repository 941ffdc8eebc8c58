// The flag words of strips and stars: silhouettes, and the edges of a triangle that is taken out.
//
// Each point from the third on adds a near edge, to the point before it, and a far edge, to the
// first corner of its triangle. Point 1 has only a near edge.
#pragma once

#include <array>
#include <cstdint>

#include "ctx3d/TriangleOrder.h"
#include "vek/PrimData.h"

namespace swp {

// The bits of a point's far edge, in the place of those of a near edge.
constexpr uint32_t farEdgeOf(uint32_t flagWord) {
  return (flagWord & (vek::vertex_flag::kFarEdge | vek::vertex_flag::kFarInternal)) >> 1;
}

// Flags every edge whose ends face the viewer while the third corner of its triangle does not.
// `facing` has an entry for each point.
template <TriangleOrder kOrder>
void markSilhouetteEdges(const Veki_point_list& list, const int* facing) {
  using vek::vertex_flag::kEdge;
  using vek::vertex_flag::kFarEdge;
  for (uint32_t i = 0; i < triangleCount(kOrder, list.numPts); ++i) {
    const auto [a, b, c] = triangleCorners(kOrder, i);
    if (facing[a] + facing[b] + facing[c] != 2) continue;
    if (facing[c]) {
      list.flags[c] |= facing[a] ? kFarEdge : kEdge;
    } else {
      list.flags[b] |= kOrder == TriangleOrder::Star && i > 0 ? kFarEdge : kEdge;
    }
  }
}

inline void markTstripSilhouetteEdges(const Veki_point_list& strip, const int* facing) {
  markSilhouetteEdges<TriangleOrder::Strip>(strip, facing);
}

inline void markTstarSilhouetteEdges(const Veki_point_list& star, const int* facing) {
  markSilhouetteEdges<TriangleOrder::Star>(star, facing);
}

// The words with which a strip or star of one triangle keeps its edges as a closed polygon. LI-2
// heeds the list's flag for all edges only in triangles, so for a polygon the words must say it.
inline std::array<uint32_t, 3> polygonFlagsOf(const Veki_point_list& triangle, uint32_t listFlags) {
  using vek::vertex_flag::kEdge;
  if (listFlags & vek::triangle_flag::kAllEdges) return {kEdge, kEdge, kEdge};
  const uint32_t last = triangle.flags[2];
  return {farEdgeOf(last), triangle.flags[1], last & ~vek::vertex_flag::kFarEdge};
}

}  // namespace swp
