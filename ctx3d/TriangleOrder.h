// Which points of a strip, a star or a list of independent triangles make up each triangle.
#pragma once

#include <array>
#include <cstdint>

#include "vek/Geometry.h"

namespace swp {

enum class TriangleOrder { Strip, Star, Independent };

using TriangleCorners = std::array<uint32_t, 3>;

constexpr TriangleOrder triangleOrder(uint32_t levelFlags) {
  if (levelFlags & vek::triangle_flag::kStrip) return TriangleOrder::Strip;
  return levelFlags & vek::triangle_flag::kStar ? TriangleOrder::Star : TriangleOrder::Independent;
}

constexpr uint32_t triangleCount(TriangleOrder order, uint32_t numPts) {
  if (order == TriangleOrder::Independent) return numPts / 3;
  return numPts < 3 ? 0 : numPts - 2;
}

constexpr TriangleCorners triangleCorners(TriangleOrder order, uint32_t triangle) {
  const uint32_t start = order == TriangleOrder::Independent ? 3 * triangle : triangle;
  return {order == TriangleOrder::Star ? 0 : start, start + 1, start + 2};
}

}  // namespace swp
