/*
 * Copies triangles into strips, sharing points where one triangle continues the last.
 * VekiUtGetTriStrips feeds the triangles of a list to a StripBuilder, which either appends one
 * point or starts a strip of three. Flag words are written anew from the edges of each triangle.
 */
#include "core/Triangles.h"

#include <cstring>

#include "vek/ModelClip.h"

namespace vek {

void copyPoint(const void* point, const Vek_pt_list& format, Vek_pt_type outType, uint32_t flagWord,
               OwnedLists& out) {
  const PointLayout from(format), to(outType, format.numDataValues);
  // The input's flag word is skipped, and the data values move if the output has one and the input
  // doesn't.
  auto* copy = static_cast<std::byte*>(out.addPoint(point, from.flagOffset));
  if (outType.hasFlag()) std::memcpy(copy + to.flagOffset, &flagWord, sizeof flagWord);
  std::memcpy(copy + to.dataOffset, static_cast<const std::byte*>(point) + from.dataOffset,
              from.size - from.dataOffset);
}

StripBuilder::StripBuilder(const Vek_pt_list& points, const Vek_facet_list* facets,
                           Vek_pt_type outType, OwnedLists& out)
    : format_(points),
      points_(points.pts, PointLayout(points).size),
      facets_(facets ? facets->records() : Strided<void>()),
      outType_(outType),
      out_(out) {
  out.reset(outType, points.numDataValues, facets_ ? facets->facetType : Vek_facet_type::None);
}

void StripBuilder::add(ListTriangle triangle) {
  // After (0, 1, 2), a reversed (1, 2, 3) continues the strip and adds only point 3.
  const bool continues = open_ && triangle.reversed != last_.reversed &&
                         triangle.corners[0] == last_.corners[1] &&
                         triangle.corners[1] == last_.corners[2];
  if (continues) {
    copyPoint(point(triangle.corners[2]), format_, outType_,
              edge_bits::flagWord(triangle.edges[2], triangle.edges[0]), out_);
    out_.addFacet((facets_ + triangle.facet).data());
  } else {
    // A new strip starts in winding order, and `last_` must hold the corners as they were written
    // for the next comparison.
    triangle = triangle.inWindingOrder();
    const auto [a, b, c] = triangle.corners;
    addAlone({point(a), point(b), point(c)}, triangle.edges, triangle.facet);
  }
  // This must follow addAlone, which closes the strip.
  open_ = true;
  last_ = triangle;
}

void StripBuilder::addAlone(const std::array<const void*, 3>& corners,
                            const std::array<uint32_t, 3>& edges, uint32_t facet) {
  out_.beginList();
  copyPoint(corners[0], format_, outType_, 0, out_);
  copyPoint(corners[1], format_, outType_, edges[1], out_);
  // The third point carries two edges: the one from the second point and the closing one to the
  // first.
  copyPoint(corners[2], format_, outType_, edge_bits::flagWord(edges[2], edges[0]), out_);
  out_.addFacet((facets_ + facet).data());
  open_ = false;
}

}  // namespace vek

void VekiUtGetTriStrips(const Vek_facet_list* facets, const Vek_pt_list* points,
                        unsigned long flags, vek::OwnedLists* out) {
  vek::StripBuilder strips(*points, facets, points->ptType, *out);
  // Edges of points without flag words all count as kEdge.
  vek::forEachTriangle(Veki_point_list::of(*points), flags & vek::triangle_flag::kKindMask,
                       vek::vertex_flag::kEdge,
                       [&](const vek::ListTriangle& triangle) { strips.add(triangle); });
}
