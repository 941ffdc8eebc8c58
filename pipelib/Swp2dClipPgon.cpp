// Clips one contour of a 2D polygon to the clip rectangle.
//
// A flag word governs the edge that ends at its vertex. Where the contour leaves the rectangle the
// new vertex takes that edge's word; where it comes back, the new vertex marks the piece of border
// behind it as internal.
#include <numeric>

#include "common/Failure.h"
#include "common/PolygonClip.h"
#include "pipelib/ClippedPolygon.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"

using swp::ClipVertex2d;

namespace {

// Returns whether every vertex is finite.
template <class Point>
bool loadVertices(const swp::DeviceMap& map, const Veki_point_list& contour,
                  std::vector<ClipVertex2d>& vertices) {
  vertices.clear();
  for (uint32_t i = 0; i < contour.numPts; ++i) {
    Vek_pt_f2d at = map.toDevice(contour.point<Point>(i));
    if (!swp::isFinite(at)) return false;
    if (swp::kIsIntegerPoint<Point> && Point::kType.hasW())
      at = {std::trunc(at.x), std::trunc(at.y)};
    vertices.push_back(
        {at.x, at.y, contour.ptType.hasFlag() ? contour.flags[i] : vek::vertex_flag::kEdge});
  }
  return true;
}

// The y at which an edge reaches x = `bound`. It is followed from the end nearer the bound, in
// double precision, so that the two polygons that share an edge cut it at the same point, and so
// that the point keeps to the edge however far its other end lies.
float heightAt(float bound, Vek_pt_f2d from, Vek_pt_f2d to) {
  const float fromGap = std::abs(from.x - bound), toGap = std::abs(to.x - bound);
  if (toGap < fromGap || (toGap == fromGap && to.y < from.y)) std::swap(from, to);
  return swp::interpolate(from.y, to.y, (double{bound} - from.x) / (double{to.x} - from.x));
}

// Adds a vertex wherever an edge passes from one side of a bound to the other, just where
// swp::clipContour would cut it, and keeps all the rest.
template <class Distance, class Split>
void splitContour(std::vector<uint32_t>& ring, std::vector<uint32_t>& spare, swp::BoxSide side,
                  Distance distance, Split split) {
  spare.clear();
  float fromDistance = ring.empty() ? 0 : distance(ring.front(), side);
  for (size_t from = 0; from < ring.size(); ++from) {
    const size_t to = from + 1 < ring.size() ? from + 1 : 0;
    const float toDistance = distance(ring[to], side);
    const bool fromOutside = side.excludes(fromDistance);
    spare.push_back(ring[from]);
    if (fromOutside != side.excludes(toDistance)) {
      const float t = fromDistance / (fromDistance - toDistance);
      spare.push_back(split(swp::Crossing<uint32_t>{ring[from], ring[to], t, side, fromOutside}));
    }
    fromDistance = toDistance;
  }
  std::swap(ring, spare);
}

// `ring` becomes the numbers of the vertices that are left, and `vertices` gains the crossings.
//
// An interior is cut at the fill bounds. Each edge that crosses the centres of the last column or
// row is first split there, at the very point where a line would be cut; so everything short of
// those centres is what it would be if the interior stopped at them, and only the last column and
// row are added.
void clipPgonToEdges(const swp::DeviceMap& map, uint32_t edgeMask,
                     std::vector<ClipVertex2d>& vertices, std::vector<uint32_t>& ring,
                     std::vector<uint32_t>& spare) {
  const Vek_bounds_f2d& centres = map.bounds();
  float bounds[] = {centres.xmin, centres.xmax, centres.ymin, centres.ymax};
  const auto distance = [&](uint32_t vertex, swp::BoxSide side) {
    return (side.axis() == 0 ? vertices[vertex].x : vertices[vertex].y) - bounds[side.index];
  };
  // The crossing lies on the bound exactly, since nothing clips the spans of a fill.
  const auto crossing = [&](const swp::Crossing<uint32_t>& at, uint32_t flag) {
    const ClipVertex2d from = vertices[at.from], to = vertices[at.to];
    const bool onX = at.side.axis() == 0;
    const float bound = bounds[at.side.index];
    vertices.push_back({onX ? bound : heightAt(bound, {from.y, from.x}, {to.y, to.x}),
                        onX ? heightAt(bound, {from.x, from.y}, {to.x, to.y}) : bound, flag});
    return static_cast<uint32_t>(vertices.size() - 1);
  };
  const auto cut = [&](const swp::Crossing<uint32_t>& at) {
    return crossing(at, at.enters ? vek::vertex_flag::kInternal : vertices[at.to].flag);
  };
  // Both parts of a split edge are the edge's own.
  const auto split = [&](const swp::Crossing<uint32_t>& at) {
    return crossing(at, vertices[at.to].flag);
  };
  const Vek_bounds_f2d reach = map.fillBounds();
  const float fillBounds[] = {reach.xmin, reach.xmax, reach.ymin, reach.ymax};
  ring.resize(vertices.size());
  std::iota(ring.begin(), ring.end(), 0u);
  for (const swp::BoxSide side :
       {swp::BoxSide{0}, swp::BoxSide{1}, swp::BoxSide{2}, swp::BoxSide{3}}) {
    if (!(edgeMask & side.bit())) continue;
    if (map.fills() && bounds[side.index] != fillBounds[side.index]) {
      splitContour(ring, spare, side, distance, split);
      bounds[side.index] = fillBounds[side.index];
    }
    swp::clipContour<swp::ClosingEdge::Last>(ring, spare, side.bit(), distance, cut);
  }
}

}  // namespace

void VekSwpCtx2dDef::clipPolygon(const Veki_point_list* in, Veki_point_list* out,
                                 swp::ContourStorage& storage) {
  const swp::DeviceMap map = swp::polygonMap(*viewGroup, *ctx);
  out->numPts = 0;
  bool finite = false;
  const bool clipped = swp::whileMemoryLasts([&] {
    swp::withPointRecord(in->ptType, [&]<class Point>(Point) {
      finite = loadVertices<Point>(map, *in, clipVertBuf);
    });
    if (!finite) return;
    clipPgonToEdges(map, viewGroup->getClipPlaneMask(), clipVertBuf, clipPtrsA, clipPtrsB);
  });
  if (!finite || !clipped) return;

  storage.provide(*out, clipPtrsA.size());
  for (const uint32_t number : clipPtrsA) {
    const ClipVertex2d& vertex = clipVertBuf[number];
    out->point<Vek_pt_i2d>(out->numPts) = swp::pixelOf({vertex.x, vertex.y});
    out->flags[out->numPts++] = vertex.flag;
  }
}
