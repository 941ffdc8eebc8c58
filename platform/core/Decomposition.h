// Cuts a flat polygon with holes and islands into triangles between its own vertices.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "vek/Attributes.h"
#include "vek/Geometry.h"

namespace vek {

// A vertex of the polygon, and the bits of the edge that ends at it.
struct PolygonCorner {
  const void* point = nullptr;
  uint32_t edge = 0;
};

// The triangles wind as the first contour does, and their new edges are internal. The points have
// flag words. Contours that cross give triangles that mean nothing, but never more than they
// should.
std::vector<std::array<PolygonCorner, 3>> decompose(std::span<const Vek_pt_list> contours,
                                                    FillRule rule);

}  // namespace vek
