#include "tests/support/MeshChecks.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace test {
namespace {

const NurbsVertex& cornerAt(std::span<const NurbsTriangle> triangles, size_t index) {
  return triangles[index / 3].corners[index % 3];
}

// For each corner of each triangle, the corner that stands for all those at its place. The corners
// are swept along a skew direction, in which few places lie close together.
std::vector<size_t> weldCorners(std::span<const NurbsTriangle> triangles, double weld) {
  constexpr Vec3d kSweep{0.5377, 0.3188, 0.1435};
  std::vector<std::pair<double, size_t>> swept(3 * triangles.size());
  for (size_t i = 0; i < swept.size(); ++i) {
    swept[i] = {dot(cornerAt(triangles, i).position, kSweep), i};
  }
  std::ranges::sort(swept);

  std::vector<size_t> welded(swept.size());
  std::vector<std::pair<double, size_t>> places;
  for (const auto& [along, corner] : swept) {
    welded[corner] = corner;
    for (auto place = places.rbegin(); place != places.rend() && place->first > along - weld;
         ++place) {
      const Vec3d gap =
          cornerAt(triangles, corner).position - cornerAt(triangles, place->second).position;
      if (std::max({std::abs(gap.x), std::abs(gap.y), std::abs(gap.z)}) < weld) {
        welded[corner] = place->second;
        break;
      }
    }
    if (welded[corner] == corner) places.emplace_back(along, corner);
  }
  return welded;
}

struct Use {
  std::pair<size_t, size_t> ends;  // the lower first
  bool forward;
  size_t corner;  // at which the edge starts
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const MeshEdge& edge) {
  return out << "(" << edge.from.u << ", " << edge.from.v << ") to (" << edge.to.u << ", "
             << edge.to.v << ")";
}

MeshEdges meshEdges(std::span<const NurbsTriangle> triangles, double weld) {
  const std::vector<size_t> welded = weldCorners(triangles, weld);
  const auto next = [](size_t corner) { return corner - corner % 3 + (corner + 1) % 3; };
  std::vector<Use> uses;
  for (size_t corner = 0; corner < welded.size(); ++corner) {
    const size_t from = welded[corner], to = welded[next(corner)], far = welded[next(next(corner))];
    if (from == to || to == far || far == from) continue;
    uses.push_back({std::minmax(from, to), from < to, corner});
  }
  std::ranges::sort(uses, {}, &Use::ends);

  const auto edgeOf = [&](const Use& use) {
    return MeshEdge{cornerAt(triangles, use.corner), cornerAt(triangles, next(use.corner)),
                    triangles[use.corner / 3].edges[use.corner % 3]};
  };
  const auto flagged = [&](const Use& use) { return edgeOf(use).kind != EdgeKind::Inner; };
  MeshEdges edges;
  for (auto first = uses.begin(), last = first; first != uses.end(); first = last) {
    last = std::find_if(first, uses.end(), [&](const Use& use) { return use.ends != first->ends; });
    const auto forward = std::count_if(first, last, std::mem_fn(&Use::forward));
    const auto backward = last - first - forward;
    if (std::max(forward, backward) > 1) edges.repeated.push_back(edgeOf(*first));
    if (forward != backward) {
      edges.open.push_back(edgeOf(*first));
    } else if (std::any_of(first, last, flagged)) {
      edges.flaggedInside.push_back(edgeOf(*first));
    }
  }
  return edges;
}

ParameterCover parameterCover(std::span<const NurbsTriangle> triangles) {
  ParameterCover cover;
  for (const NurbsTriangle& triangle : triangles) {
    cover.area += triangle.parameterArea();
    cover.reversed -= std::min(triangle.parameterArea(), 0.0);
  }
  return cover;
}

}  // namespace test
