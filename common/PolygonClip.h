// Sutherland-Hodgman clipping of one contour against the sides of a box, one side after another.
//
// The walk is the same in 2D and 3D, for drawing and for picking. What a vertex is, how far it lies
// from a side and what is made at a crossing are the caller's.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace swp {

// One side of a box. Sides are numbered xmin, xmax, ymin, ymax, zmin, zmax, as are the bits of a
// clip-plane mask.
struct BoxSide {
  unsigned index = 0;

  constexpr unsigned axis() const { return index / 2; }
  constexpr uint32_t bit() const { return 1u << index; }

  // `distance` is a coordinate minus this side's bound. Zero and not-a-number are inside.
  constexpr bool excludes(float distance) const { return index % 2 ? distance > 0 : distance < 0; }
};

inline constexpr unsigned kBoxSides = 6;
inline constexpr uint32_t kSidesXY = 0xf;
inline constexpr uint32_t kSidesXYZ = 0x3f;

// The value a fraction t of the way from a to b, formed in double precision.
inline float interpolate(float a, float b, double t) {
  return static_cast<float>(a + t * (static_cast<double>(b) - a));
}

// The place where a contour's edge passes through a side.
template <class Vertex>
struct Crossing {
  const Vertex& from;
  const Vertex& to;
  float t;  // the fraction of the way from `from` to `to`
  BoxSide side;
  bool enters;
};

// Whether a crossing on the edge from the last vertex back to the first ends the clipped contour
// or begins it. Drawing takes that edge last, picking first.
enum class ClosingEdge { Last, First };

// Replaces `contour` by its part inside the sides whose bits are set in `sides`: by nothing, or by
// at least three vertices. `spare` is working storage.
//
//   distance(vertex, side) -> float     cross(Crossing<Vertex>) -> Vertex
template <ClosingEdge kClosingEdge, class Vertex, class Distance, class Cross>
void clipContour(std::vector<Vertex>& contour, std::vector<Vertex>& spare, uint32_t sides,
                 Distance distance, Cross cross) {
  if (contour.size() < 3) contour.clear();
  for (sides &= kSidesXYZ; sides != 0 && !contour.empty(); sides &= sides - 1) {
    const BoxSide side{static_cast<unsigned>(std::countr_zero(sides))};
    const size_t count = contour.size();
    spare.clear();

    size_t from = kClosingEdge == ClosingEdge::First ? count - 1 : 0;
    float fromDistance = distance(contour[from], side);
    for (size_t edge = 0; edge < count; ++edge) {
      const size_t to = from + 1 < count ? from + 1 : 0;
      const float toDistance = distance(contour[to], side);
      const bool fromOutside = side.excludes(fromDistance);
      const bool toOutside = side.excludes(toDistance);

      if (kClosingEdge == ClosingEdge::Last && !fromOutside) spare.push_back(contour[from]);
      if (fromOutside != toOutside) {
        const float t = fromDistance / (fromDistance - toDistance);
        spare.push_back(cross(Crossing<Vertex>{contour[from], contour[to], t, side, fromOutside}));
      }
      if (kClosingEdge == ClosingEdge::First && !toOutside) spare.push_back(contour[to]);

      from = to;
      fromDistance = toDistance;
    }
    std::swap(contour, spare);
  }
}

}  // namespace swp
