#include "tests/support/MeshChecks.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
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

// The parameters that the corners welded into one place span.
struct Span {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  void add(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
};

struct PlaceSpans {
  std::vector<Span> u, v;

  PlaceSpans(std::span<const NurbsTriangle> triangles, const std::vector<size_t>& welded)
      : u(welded.size()), v(welded.size()) {
    for (size_t corner = 0; corner < welded.size(); ++corner) {
      u[welded[corner]].add(cornerAt(triangles, corner).u);
      v[welded[corner]].add(cornerAt(triangles, corner).v);
    }
  }

  const std::vector<Span>& of(const double NurbsVertex::*param) const {
    return param == &NurbsVertex::u ? u : v;
  }
};

// How far apart two places lie in one parameter, at their nearest corners.
double gapBetween(const Span& a, const Span& b) {
  return std::max({0.0, a.low - b.high, b.low - a.high});
}

// An open edge, between welded corners, the way its unpaired use runs.
struct OpenEdge {
  size_t from, to;
  MeshEdge edge;
  // Which way the surface beside it faces, as its triangles wind: along the normal where it starts,
  // if it has one, and along the area of its triangle, unless that lies on a parameter line.
  Vec3d normal, area;
};

// Whether open edges that run back over one another along a line, as a seam with some triangles
// left out has them, leave out only what both sides cover. Seen along the surface's normal, the
// edge back then lies to the left of the edge up; a crack would leave it to the right. A sliver
// that stands up from the surface is seen edge on, and may lean either way.
// Sides closer than `same` across the line cover the same.
bool overlapsOnly(const std::vector<const OpenEdge*>& loop, const double NurbsVertex::*along,
                  double same) {
  const auto pointAt = [&](const MeshEdge& edge, double t) {
    const double s = (t - edge.from.*along) / (edge.to.*along - edge.from.*along);
    return edge.from.position + (edge.to.position - edge.from.position) * s;
  };
  std::vector<double> stops;
  for (const OpenEdge* edge : loop) {
    stops.insert(stops.end(), {edge->edge.from.*along, edge->edge.to.*along});
  }
  std::ranges::sort(stops);
  for (size_t k = 0; k + 1 < stops.size(); ++k) {
    if (stops[k + 1] - stops[k] < 1e-5) continue;
    const double middle = (stops[k] + stops[k + 1]) / 2;
    std::vector<const OpenEdge*> up, down;
    for (const OpenEdge* edge : loop) {
      const double from = edge->edge.from.*along, to = edge->edge.to.*along;
      if (std::min(from, to) < middle && middle < std::max(from, to)) {
        (from < to ? up : down).push_back(edge);
      }
    }
    if (up.size() != 1 || down.size() != 1) continue;
    const Vec3d across = pointAt(down[0]->edge, middle) - pointAt(up[0]->edge, middle);
    const Vec3d onward = up[0]->edge.to.position - up[0]->edge.from.position;
    // Sides this close cover the same, as far as anything can be seen.
    if (length(across) < same) continue;
    const Vec3d sliver = cross(onward, across);
    Vec3d normal = up[0]->normal;
    if (length(normal) == 0) {
      for (const OpenEdge* edge : loop) normal = normal + edge->area;
    }
    if (dot(sliver, normal) < -1e-3 * length(sliver) * length(normal)) return false;
  }
  return true;
}

// Open edges along one parameter line that run back over one another are a seam whose stitch
// leaves out slivers where its two sides overlap. What they cover more often one way than the other
// stays open, as edges between their ends; the rest is omitted. A line is followed through welded
// corners too, so that a surface closed on itself has one line where it meets.
void reduceAlongLines(const std::vector<OpenEdge>& open, const PlaceSpans& places, double weld,
                      MeshEdges& edges) {
  // Parameters this close are one; a trimmed patch's own points may differ from a seam's by so
  // much.
  constexpr double kSameLine = 1e-5;
  // Sides as close as the weld may lie apart by a thin triangle that it collapsed.
  const double sameSide = std::max(kSameLine, weld);
  std::vector<bool> onLine(open.size());
  for (const double NurbsVertex::*fixed : {&NurbsVertex::u, &NurbsVertex::v}) {
    const double NurbsVertex::*along = fixed == &NurbsVertex::u ? &NurbsVertex::v : &NurbsVertex::u;
    std::map<size_t, size_t> parent;
    const std::function<size_t(size_t)> root = [&](size_t corner) {
      const auto [place, added] = parent.try_emplace(corner, corner);
      return place->second == corner ? corner : place->second = root(place->second);
    };
    std::vector<size_t> lying;
    for (size_t k = 0; k < open.size(); ++k) {
      const MeshEdge& edge = open[k].edge;
      // An edge lies on the line when its places do: a corner welded into a place on the line may
      // itself lie beside it, as the tip of a thin triangle that the weld collapsed. A place whose
      // corners lie far apart in the parameter, at a pole or where a surface meets itself, says
      // nothing of the line, and the edge's own corner stands for it.
      const auto span = [&](size_t place, const NurbsVertex& corner) {
        const Span& welded = places.of(fixed)[place];
        return welded.high - welded.low < weld ? welded : Span{corner.*fixed, corner.*fixed};
      };
      if (onLine[k] ||
          gapBetween(span(open[k].from, edge.from), span(open[k].to, edge.to)) >= kSameLine) {
        continue;
      }
      onLine[k] = true;
      lying.push_back(k);
      parent[root(open[k].from)] = root(open[k].to);
    }
    // Welding is greedy, so one place may have two corners: the parameter joins them too.
    std::ranges::sort(lying, {}, [&](size_t k) { return open[k].edge.from.*fixed; });
    for (size_t i = 1; i < lying.size(); ++i) {
      if (open[lying[i]].edge.from.*fixed - open[lying[i - 1]].edge.from.*fixed < kSameLine) {
        parent[root(open[lying[i]].from)] = root(open[lying[i - 1]].from);
      }
    }
    std::map<size_t, std::vector<size_t>> lines;
    for (const size_t k : lying) lines[root(open[k].from)].push_back(k);

    for (const auto& [corner, members] : lines) {
      // The ends of the edges, and how often the edges run over each stretch between them, up
      // less down. Ends this close along the line are one stop, and so are the corners of one
      // narrow place, which a weld wider than that may spread a little further.
      struct Stop {
        double along;
        NurbsVertex vertex;
      };
      std::vector<std::pair<Stop, size_t>> ends;  // with the end's index, 2k or 2k + 1 for edge k
      for (const size_t k : members) {
        ends.push_back({{open[k].edge.from.*along, open[k].edge.from}, ends.size()});
        ends.push_back({{open[k].edge.to.*along, open[k].edge.to}, ends.size()});
      }
      std::ranges::sort(ends, {}, [](const auto& end) { return end.first.along; });
      std::vector<Stop> stops;
      std::vector<size_t> stopAt(ends.size());
      std::map<size_t, size_t> stopOf;  // of each narrow place
      for (const auto& [end, index] : ends) {
        const OpenEdge& edge = open[members[index / 2]];
        const size_t place = index % 2 == 0 ? edge.from : edge.to;
        const Span& spread = places.of(along)[place];
        const bool narrow = spread.high - spread.low < weld;
        if (narrow && stopOf.contains(place)) {
          stopAt[index] = stopOf[place];
          continue;
        }
        if (stops.empty() || end.along - stops.back().along >= kSameLine) stops.push_back(end);
        stopAt[index] = stops.size() - 1;
        if (narrow) stopOf[place] = stopAt[index];
      }
      std::vector<int> runs(stops.size());
      std::vector<EdgeKind> kinds(stops.size(), EdgeKind::Inner);
      for (size_t m = 0; m < members.size(); ++m) {
        const size_t from = stopAt[2 * m], to = stopAt[2 * m + 1];
        for (size_t at = std::min(from, to); at < std::max(from, to); ++at) {
          runs[at] += from < to ? 1 : -1;
          kinds[at] = std::max(kinds[at], open[members[m]].edge.kind);
        }
      }
      std::vector<const OpenEdge*> loop;
      for (const size_t k : members) loop.push_back(&open[k]);
      bool cancelled = true;
      for (size_t at = 0; at + 1 < stops.size(); ++at) cancelled = cancelled && runs[at] == 0;
      if (cancelled && !overlapsOnly(loop, along, sameSide)) {
        for (const OpenEdge* edge : loop) edges.open.push_back(edge->edge);
        continue;
      }
      for (size_t at = 0; at + 1 < stops.size(); ++at) {
        const NurbsVertex& low = stops[at].vertex;
        const NurbsVertex& high = stops[at + 1].vertex;
        for (int n = 0; n < std::abs(runs[at]); ++n) {
          edges.open.push_back(runs[at] > 0 ? MeshEdge{low, high, kinds[at]}
                                            : MeshEdge{high, low, kinds[at]});
        }
      }
      if (!cancelled) continue;
      std::vector<MeshEdge>& omitted = edges.omitted.emplace_back();
      for (const OpenEdge* edge : loop) omitted.push_back(edge->edge);
    }
  }
  for (size_t k = 0; k < open.size(); ++k) {
    if (!onLine[k]) edges.open.push_back(open[k].edge);
  }
}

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
  // Triangles wind like Su x Sv, unless a mirror turned them all round.
  const double winding = parameterCover(triangles).area < 0 ? -1 : 1;
  MeshEdges edges;
  std::vector<OpenEdge> open;
  for (auto first = uses.begin(), last = first; first != uses.end(); first = last) {
    last = std::find_if(first, uses.end(), [&](const Use& use) { return use.ends != first->ends; });
    const auto forward = std::count_if(first, last, std::mem_fn(&Use::forward));
    const auto backward = last - first - forward;
    if (std::max(forward, backward) > 1) edges.repeated.push_back(edgeOf(*first));
    if (forward != backward) {
      const auto unpaired = std::find_if(
          first, last, [&](const Use& use) { return use.forward == (forward > backward); });
      const auto [low, high] = first->ends;
      const NurbsTriangle& beside = triangles[unpaired->corner / 3];
      // A triangle on one parameter line, such as a stitch, may wind either way by rounding.
      const bool flat = std::abs(beside.parameterArea()) < 1e-12;
      // Open as often as one way outnumbers the other: where the weld lays a sliver's edge on a
      // seam's, one edge stands for both, and its two uses are the loop and the seam.
      for (auto count = std::abs(forward - backward); count > 0; --count) {
        open.push_back({forward > backward ? low : high, forward > backward ? high : low,
                        edgeOf(*unpaired), edgeOf(*unpaired).from.normal * winding,
                        flat ? Vec3d{} : beside.areaVector()});
      }
    } else if (std::any_of(first, last, flagged)) {
      edges.flaggedInside.push_back(edgeOf(*first));
    }
  }
  reduceAlongLines(open, PlaceSpans(triangles, welded), weld, edges);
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
