// Ear clipping in the plane of the polygon. Each hole is first joined to the ring around it by a
// bridge, there and back, which leaves one counter-clockwise ring for each island.
#include "core/Decomposition.h"

#include <algorithm>
#include <cmath>

#include "core/Triangles.h"
#include "vek/PrimData.h"
#include "vek/Vector.h"

namespace vek {
namespace {

struct Vertex {
  Vek_pt_d3d at;  // z is 0 once the polygon lies in its plane
  // Its edge flag belongs to the side that arrives at this vertex, not the one that leaves it.
  // Everything below that reverses, joins or cuts a ring depends on this.
  PolygonCorner corner;
};

using Ring = std::vector<Vertex>;
using Triangles = std::vector<std::array<PolygonCorner, 3>>;

// Twice the signed area of the triangle: positive when c lies to the left of the way from a to b,
// 0 when the three are in line.
double turn(const Vertex& a, const Vertex& b, const Vertex& c) {
  return cross(b.at - a.at, c.at - a.at).z;
}
bool coincide(const Vertex& a, const Vertex& b) { return a.at.x == b.at.x && a.at.y == b.at.y; }
const Vertex& before(const Ring& ring, size_t i) {
  // Adding the size first keeps the unsigned index from wrapping below 0 when i is 0.
  return ring[(i + ring.size() - 1) % ring.size()];
}
const Vertex& after(const Ring& ring, size_t i) { return ring[(i + 1) % ring.size()]; }

// Sums a fan of triangles from the first vertex. It is a vector so that it also serves as the
// normal before flattening; afterwards the sign of z gives the direction. A counter-clockwise
// square of side 2 gives 4 + 4 = 8.
Vek_pt_d3d doubledArea(const Ring& ring) {
  Vek_pt_d3d sum;
  for (size_t i = 2; i < ring.size(); ++i)
    sum = sum + cross(ring[i - 1].at - ring[0].at, ring[i].at - ring[0].at);
  return sum;
}

Ring ringOf(const Vek_pt_list& contour) {
  const auto points = Veki_point_list::of(contour);
  const Vek_pt_type type = contour.ptType;
  Ring ring;
  for (uint32_t i = 0; i < contour.numPts; ++i) {
    const auto word = [&](uint32_t k) -> double {
      if (type.isFloat()) return (&points.point<float>(i))[k];
      return (&points.point<int32_t>(i))[k];
    };
    const Vek_pt_d3d at{word(0), word(1), type.dimension() == 3 ? word(2) : 0};
    const double w = type.hasW() ? word(type.dimension()) : 1;
    // The position is divided by w, but the corner keeps the address of the caller's point. The
    // triangles returned therefore refer to the input, which must outlive them.
    ring.push_back({at * (1 / w), {(points.coords + i).data(), edge_bits::near(points.flags[i])}});
  }
  return ring;
}

// Drops the coordinate along which the first contour is thinnest, so that it runs
// counter-clockwise.
void flatten(std::vector<Ring>& rings) {
  Vek_pt_d3d n;
  // Contours without area are passed over, since they have no direction to offer. The one normal
  // found serves all the rings, which keeps them in place relative to each other.
  for (size_t i = 0; i < rings.size() && dot(n, n) == 0; ++i) n = doubledArea(rings[i]);
  const double largest = std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)});
  for (Ring& ring : rings) {
    for (Vertex& vertex : ring) {
      const auto [x, y, z] = vertex.at;
      // The pairs xy, yz and zx keep the direction of turning, and a negative normal is made up
      // for by mirroring one axis. With n = (0, 0, -8), y changes sign and the clockwise ring
      // becomes counter-clockwise.
      vertex.at = std::abs(n.z) == largest   ? Vek_pt_d3d{x, n.z < 0 ? -y : y}
                  : std::abs(n.x) == largest ? Vek_pt_d3d{y, n.x < 0 ? -z : z}
                                             : Vek_pt_d3d{z, n.y < 0 ? -x : x};
    }
  }
}

bool encloses(const Ring& ring, const Vertex& p) {
  bool inside = false;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vertex &a = ring[i], &b = after(ring, i);
    // Counts the sides that cross the level of p to its right. Using > for both ends lets a vertex
    // at exactly that height count for one of two sides that pass through it, not for both.
    if ((a.at.y > p.at.y) != (b.at.y > p.at.y) && (turn(a, b, p) > 0) == (b.at.y > a.at.y))
      inside = !inside;
  }
  return inside;
}

// Contours may touch where a clip plane has cut them, so no single vertex decides.
bool encloses(const Ring& outer, const Ring& inner) {
  // The strict comparison of areas keeps a contour from enclosing itself, and two contours from
  // enclosing each other.
  return std::abs(doubledArea(outer).z) > std::abs(doubledArea(inner).z) &&
         std::ranges::any_of(inner, [&](const Vertex& vertex) { return encloses(outer, vertex); });
}

Ring oriented(Ring ring, bool counterClockwise) {
  if ((doubledArea(ring).z > 0) == counterClockwise) return ring;
  // Reversed, a vertex is reached by the side that used to leave it, so the flags move by one
  // before the order is turned. For A, B, C with the flags of CA, AB, BC, A takes AB, B takes BC
  // and C takes CA.
  const uint32_t closing = ring[0].corner.edge;
  for (size_t i = 0; i + 1 < ring.size(); ++i) ring[i].corner.edge = ring[i + 1].corner.edge;
  ring.back().corner.edge = closing;
  std::ranges::reverse(ring);
  return ring;
}

// Whether the way from vertex i toward p starts on the left of the ring.
bool leadsInward(const Ring& ring, size_t i, const Vertex& p) {
  const bool leftOfIn = turn(before(ring, i), ring[i], p) >= 0,
             leftOfOut = turn(ring[i], after(ring, i), p) >= 0;
  // At a left turn the inside is where both sides have p on their left. At a reflex corner it is
  // wider, and one of them is enough.
  return turn(before(ring, i), ring[i], after(ring, i)) > 0 ? leftOfIn && leftOfOut
                                                            : leftOfIn || leftOfOut;
}

bool blocks(const Ring& ring, const Vertex& a, const Vertex& b) {
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vertex &c = ring[i], &d = after(ring, i);
    // Both products must be strictly negative, so a side that merely ends at a or b does not block
    // the bridge.
    if (turn(a, b, c) * turn(a, b, d) < 0 && turn(c, d, a) * turn(c, d, b) < 0) return true;
    // Catches a vertex lying on the bridge itself, strictly between its ends, which the crossing
    // test misses.
    if (turn(a, b, c) == 0 && dot(a.at - c.at, b.at - c.at) < 0) return true;
  }
  return false;
}

// Joins one of the holes to the ring by the shortest bridge that nothing blocks.
void joinNearestHole(Ring& ring, std::vector<Ring>& holes) {
  struct Bridge {
    double square = INFINITY;
    size_t from = 0, hole = 0, to = 0;
  } best;
  for (size_t h = 0; h < holes.size(); ++h) {
    for (size_t j = 0; j < holes[h].size(); ++j) {
      for (size_t i = 0; i < ring.size(); ++i) {
        const Vertex &a = ring[i], &b = holes[h][j];
        const double square = dot(b.at - a.at, b.at - a.at);
        // The cheap tests come first, as blocks walks through whole rings. Of bridges of equal
        // length the first one found stays.
        if (!(square < best.square) || !leadsInward(ring, i, b) || !leadsInward(holes[h], j, a))
          continue;
        const auto inTheWay = [&](const Ring& other) { return blocks(other, a, b); };
        if (!inTheWay(ring) && std::ranges::none_of(holes, inTheWay)) best = {square, i, h, j};
      }
    }
  }
  // One hole goes at each call, which is what ends the loop in decompose. If no bridge passed the
  // tests, `best` still holds its zeros and the first hole is joined from vertex 0 to vertex 0.
  Ring detour = std::move(holes[best.hole]);
  holes.erase(holes.begin() + static_cast<ptrdiff_t>(best.hole));
  // The hole now starts at the bridge. A hole of 4 with to = 2 runs 2, 3, 0, 1, then 2 again, then
  // back to the ring's own vertex: 6 new entries.
  std::rotate(detour.begin(), detour.begin() + static_cast<ptrdiff_t>(best.to), detour.end());
  // Copied before the front's flag is overwritten, so that the copy keeps the flag of the hole's
  // real closing side.
  detour.push_back(detour.front());
  detour.push_back(ring[best.from]);
  // These two vertices are reached over the bridge, there and back, and a bridge is not an edge of
  // the polygon.
  detour.front().corner.edge = detour.back().corner.edge = vertex_flag::kInternal;
  ring.insert(ring.begin() + static_cast<ptrdiff_t>(best.from) + 1, detour.begin(), detour.end());
}

bool isEar(const Ring& ring, size_t i) {
  const Vertex &a = before(ring, i), &b = ring[i], &c = after(ring, i);
  return turn(a, b, c) > 0 && std::ranges::none_of(ring, [&](const Vertex& p) {
           // Bridges leave vertices in the ring twice, so a twin of a corner must not count as
           // being inside. Any other vertex does, even one on the triangle's border.
           const bool isCorner = coincide(p, a) || coincide(p, b) || coincide(p, c);
           return !isCorner && turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
         });
}

// A vertex where the ring stands still or doubles back. It would pass for the base of a false ear.
bool isSpike(const Ring& ring, size_t i) {
  const Vertex &a = before(ring, i), &b = ring[i], &c = after(ring, i);
  // A vertex in the middle of a straight side has a negative dot product and is no spike. It stays
  // in the ring, so that a triangle can still use it.
  return turn(a, b, c) == 0 && dot(a.at - b.at, c.at - b.at) >= 0;
}

void clipEars(Ring ring, Triangles& triangles) {
  const auto find = [&ring](auto test) {
    size_t i = 0;
    while (i < ring.size() && !test(ring, i)) ++i;
    return i;
  };
  // Each pass removes one vertex, so the loop ends. A ring of 5 without spikes gives 3 triangles.
  while (ring.size() >= 3) {
    size_t i = find(isSpike);
    const bool spike = i < ring.size();
    // With neither a spike nor an ear left, the triangles found so far stand and the rest of the
    // ring is given up.
    if (!spike && (i = find(isEar)) == ring.size()) return;
    // A copy, because its new flag holds for this triangle only; in the ring this vertex is still
    // reached by its old side. `last` is a reference, because its change must stay in the ring.
    PolygonCorner first = before(ring, i).corner;
    PolygonCorner& last = ring[(i + 1) % ring.size()].corner;
    if (!spike) {
      // The side from last back to first is a cut, except in the final triangle, where it is a
      // side the ring already has.
      if (ring.size() > 3) first.edge = vertex_flag::kInternal;
      // Must come before last.edge changes: this triangle still has the old side from i to last.
      triangles.push_back({first, ring[i].corner, last});
    }
    // The side now arriving at last is a new cut, with two exceptions. If i coincides with the
    // vertex before it, the old side to last is unchanged and keeps its flag. If i coincides with
    // the one after it, the side that reached i now reaches last and brings its flag along.
    if (!spike || !coincide(before(ring, i), ring[i])) {
      last.edge =
          spike && coincide(ring[i], after(ring, i)) ? ring[i].corner.edge : vertex_flag::kInternal;
    }
    ring.erase(ring.begin() + static_cast<ptrdiff_t>(i));
  }
}

// A contour given more than once winds round its inside as often: it is kept once, with its count,
// since copies lying on one another would only block every bridge between them.
struct Contour {
  Ring ring;
  int copies = 1;
};

// Only contours with the same points in the same order from the same start are merged. One that
// starts elsewhere or runs the other way stays separate.
std::vector<Contour> copiesTogether(std::vector<Ring> rings) {
  const auto same = [](const Ring& a, const Ring& b) {
    return std::ranges::equal(a, b, [](const Vertex& p, const Vertex& q) {
      return p.at.x == q.at.x && p.at.y == q.at.y;
    });
  };
  std::vector<Contour> distinct;
  for (Ring& ring : rings) {
    const auto copy = std::ranges::find_if(
        distinct, [&](const Contour& contour) { return same(contour.ring, ring); });
    if (copy != distinct.end()) {
      ++copy->copies;
    } else {
      distinct.push_back({std::move(ring)});
    }
  }
  return distinct;
}

}  // namespace

Triangles decompose(std::span<const Vek_pt_list> contours, FillRule rule) {
  std::vector<Ring> rings;
  for (const Vek_pt_list& contour : contours) {
    // Fewer than three points enclose nothing.
    if (contour.numPts >= 3) rings.push_back(ringOf(contour));
  }
  flatten(rings);

  const auto isFilled = [rule](int winding) {
    // Compared with 0 and not with 1, because the remainder of a negative winding such as -3 is
    // -1.
    return rule == FillRule::EvenOdd ? winding % 2 != 0 : winding != 0;
  };
  const std::vector<Contour> distinct = copiesTogether(std::move(rings));
  const auto winding = [](const Contour& contour) {
    return doubledArea(contour.ring).z > 0 ? contour.copies : -contour.copies;
  };
  std::vector<Ring> islands, holes;
  for (const Contour& contour : distinct) {
    int outside = 0;
    for (const Contour& other : distinct)
      outside += encloses(other.ring, contour.ring) ? winding(other) : 0;
    // A contour matters only where crossing it changes the fill. Take a counter-clockwise contour
    // inside another: under the nonzero rule the winding goes from 1 to 2, both filled, and it is
    // dropped; under even-odd it becomes a hole.
    const bool filledInside = isFilled(outside + winding(contour));
    if (filledInside != isFilled(outside))
      (filledInside ? islands : holes).push_back(oriented(contour.ring, filledInside));
  }

  // A hole belongs to the smallest island around it.
  Triangles triangles;
  // An area that is not a number would break the ordering that the sort depends on, so such rings
  // must go first.
  std::erase_if(islands, [](const Ring& ring) { return !std::isfinite(doubledArea(ring).z); });
  std::ranges::sort(islands, {}, [](const Ring& ring) { return doubledArea(ring).z; });
  for (Ring& island : islands) {
    const auto isElsewhere = [&](const Ring& hole) { return !encloses(island, hole); };
    // Runs before any hole is joined, while the island is still its plain outline. The holes found
    // are taken out of the list, so that a larger island further on does not claim them again.
    const auto firstOwn = std::partition(holes.begin(), holes.end(), isElsewhere);
    std::vector<Ring> own(firstOwn, holes.end());
    holes.erase(firstOwn, holes.end());
    while (!own.empty()) joinNearestHole(island, own);
    clipEars(std::move(island), triangles);
  }
  return triangles;
}

}  // namespace vek
