// Clips one contour of a 2D polygon to the clip rectangle.
//
// A flag word governs the edge that ends at its vertex. Where the contour leaves the rectangle the
// new vertex takes that edge's word; where it comes back, the new vertex marks the piece of border
// behind it as internal.
#include <numeric>

#include "common/Failure.h"
#include "common/PolygonClip.h"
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

// The y at which an edge reaches x = `bound`, a fraction t of its way.
float heightAt(float bound, Vek_pt_f2d from, Vek_pt_f2d to, double t) {
  if (swp::isFarAway(from) || swp::isFarAway(to)) {
    if (std::abs(to.x - bound) < std::abs(from.x - bound)) std::swap(from, to);
    t = (double{bound} - from.x) / (double{to.x} - from.x);
  }
  return swp::interpolate(from.y, to.y, t);
}

// `ring` becomes the numbers of the vertices that are left, and `vertices` gains the crossings.
void clipPgonToEdges(const Vek_bounds_f2d& rectangle, uint32_t edgeMask,
                     std::vector<ClipVertex2d>& vertices, std::vector<uint32_t>& ring,
                     std::vector<uint32_t>& spare) {
  const float bounds[] = {rectangle.xmin, rectangle.xmax, rectangle.ymin, rectangle.ymax};
  const auto distance = [&](uint32_t vertex, swp::BoxSide side) {
    return (side.axis() == 0 ? vertices[vertex].x : vertices[vertex].y) - bounds[side.index];
  };
  // The crossing lies on the bound exactly, since nothing clips the spans of a fill.
  const auto cross = [&](const swp::Crossing<uint32_t>& crossing) {
    const ClipVertex2d from = vertices[crossing.from], to = vertices[crossing.to];
    const bool onX = crossing.side.axis() == 0;
    const float bound = bounds[crossing.side.index];
    vertices.push_back({onX ? bound : heightAt(bound, {from.y, from.x}, {to.y, to.x}, crossing.t),
                        onX ? heightAt(bound, {from.x, from.y}, {to.x, to.y}, crossing.t) : bound,
                        crossing.enters ? vek::vertex_flag::kInternal : to.flag});
    return static_cast<uint32_t>(vertices.size() - 1);
  };
  ring.resize(vertices.size());
  std::iota(ring.begin(), ring.end(), 0u);
  swp::clipContour<swp::ClosingEdge::Last>(ring, spare, edgeMask & swp::kSidesXY, distance, cross);
}

}  // namespace

void VekSwpCtx2dDef::clipPolygon(const Veki_point_list* in, Veki_point_list* out,
                                 swp::ContourStorage& storage) {
  const swp::DeviceMap map(*viewGroup);
  out->numPts = 0;
  bool finite = false;
  const bool clipped = swp::whileMemoryLasts([&] {
    swp::withPointRecord(in->ptType, [&]<class Point>(Point) {
      finite = loadVertices<Point>(map, *in, clipVertBuf);
    });
    if (!finite) return;
    clipPgonToEdges(map.bounds(), viewGroup->getClipPlaneMask(), clipVertBuf, clipPtrsA, clipPtrsB);
  });
  if (!finite || !clipped) return;

  storage.provide(*out, clipPtrsA.size());
  for (const uint32_t number : clipPtrsA) {
    const ClipVertex2d& vertex = clipVertBuf[number];
    out->point<Vek_pt_i2d>(out->numPts) = swp::pixelOf({vertex.x, vertex.y});
    out->flags[out->numPts++] = vertex.flag;
  }
}
