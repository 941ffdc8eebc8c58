// The triangles of a strip, star or list one by one, and strips put together from them again.
#pragma once

#include <array>
#include <cstdint>

#include "vek/OwnedLists.h"
#include "vek/PrimData.h"

namespace vek {

// The bits of one edge are kEdge and kInternal, whichever of a flag word's two edges it is.
namespace edge_bits {
inline constexpr uint32_t kMask = vertex_flag::kEdge | vertex_flag::kInternal;
constexpr uint32_t near(uint32_t flagWord) { return flagWord & kMask; }
constexpr uint32_t far(uint32_t flagWord) { return flagWord >> 1 & kMask; }
constexpr uint32_t flagWord(uint32_t near, uint32_t far) { return near | far << 1; }
}  // namespace edge_bits

struct ListTriangle {
  std::array<uint32_t, 3> corners{};  // points of the list; the first gives a flat face its colour
  std::array<uint32_t, 3> edges{};    // edge i ends at corner i
  bool reversed = false;              // the corners run against the winding
  uint32_t facet = 0;

  ListTriangle inWindingOrder() const {
    if (!reversed) return *this;
    return {{corners[0], corners[2], corners[1]}, {edges[1], edges[0], edges[2]}, false, facet};
  }
};

// Calls visit(triangle) in order. `kind` is one of vek::triangle_flag, and every edge of points
// without flag words has the bits `plainEdge`.
template <class Visit>
void forEachTriangle(const Veki_point_list& points, uint32_t kind, uint32_t plainEdge,
                     Visit visit) {
  using edge_bits::far;
  using edge_bits::near;
  const auto wordOf = [&](uint32_t i) {
    return points.flags ? points.flags[i] : edge_bits::flagWord(plainEdge, plainEdge);
  };
  const auto classOf = [&](uint32_t i) {
    if (kind == triangle_flag::kFlagged) return wordOf(i) & vertex_flag::kClassMask;
    return kind == triangle_flag::kStrip  ? vertex_flag::kStrip
           : kind == triangle_flag::kStar ? vertex_flag::kStar
                                          : vertex_flag::kRestart;
  };

  ListTriangle t;
  for (uint32_t next = 0; next < points.numPts; ++next, ++t.facet) {
    const uint32_t how = next == 0 ? vertex_flag::kRestart : classOf(next);
    const auto [a, b, c] = t.corners;
    if (how == vertex_flag::kStrip) {
      t = {{b, c, next}, {0, t.edges[2], 0}, !t.reversed, t.facet};
    } else if (how == vertex_flag::kStar) {
      t = {{a, c, next}, {0, t.edges[0], 0}, t.reversed, t.facet};
    } else {
      if (points.numPts - next < 3) return;
      const bool reversed =
          kind == triangle_flag::kFlagged && (wordOf(next) & vertex_flag::kReversed);
      t = {{next, next + 1, next + 2}, {0, near(wordOf(next + 1)), 0}, reversed, t.facet};
      next += 2;
    }
    t.edges[2] = near(wordOf(next));
    t.edges[0] = far(wordOf(next));
    visit(t);
  }
}

// Copies a point into the list begun last, with another flag word when `outType` has one. The
// output's type is the input's, or that with a flag word added.
void copyPoint(const void* point, const Vek_pt_list& format, Vek_pt_type outType, uint32_t flagWord,
               OwnedLists& out);

// Adds triangles of one list to `out`, each to the strip before it when it continues that.
class StripBuilder {
 public:
  StripBuilder(const Vek_pt_list& points, const Vek_facet_list* facets, Vek_pt_type outType,
               OwnedLists& out);

  void add(ListTriangle triangle);

  // Adds a triangle with corners of its own, laid out as the list's points are.
  void addAlone(const std::array<const void*, 3>& corners, const std::array<uint32_t, 3>& edges,
                uint32_t facet);

 private:
  const void* point(uint32_t index) const { return (points_ + index).data(); }

  Vek_pt_list format_;
  Strided<void> points_, facets_;
  Vek_pt_type outType_;
  OwnedLists& out_;
  bool open_ = false;  // whether `last_` ends the last strip
  ListTriangle last_;
};

}  // namespace vek
