// Runs of consecutive triangles of a strip or star, and when they must be single triangles.
//
// Triangle i has the points i + 1 and i + 2 and facet i. Its third corner is point i in a strip; in
// a star it is the centre, whose place point 0 of a run only holds.
#pragma once

#include <cstdint>

#include "ctx3d/Swp3dSurfaces.h"
#include "vek/Context.h"

namespace swp {

inline constexpr uint32_t kTrianglePoints = 3;

// The most points of one batch. Consecutive batches share two.
inline constexpr uint32_t kStripBatch = 500;
inline constexpr uint32_t kStarBatch = 20;

inline uint32_t trianglesOf(const Veki_swp_tri_info& run) { return run.ptList.numPts - 2; }

inline void setTriangles(Veki_swp_tri_info& run, uint32_t count) {
  run.ptList.numPts = count + 2;
  run.facets.numFacets = count;
}

// `count` triangles from `first` on.
inline Veki_swp_tri_info partOf(const Veki_swp_tri_info& run, uint32_t first, uint32_t count) {
  Veki_swp_tri_info part = run;
  if (first > 0) {
    part.ptList.advance(first);
    part.facets.advance(first);
  }
  setTriangles(part, count);
  return part;
}

inline Veki_swp_tri_info partOf(const Veki_swp_tri_info& run, const Veki_swp_dist_info& piece) {
  Veki_swp_tri_info part = partOf(run, piece.first, piece.count);
  part.side = piece.side;
  return part;
}

// Whether a side is coloured or lit from something that each triangle has for itself. A run that
// is shaded by its points cannot carry that, since neighbours share them.
bool needsFacetDataTstrip(const VekContext3d& ctx, const Veki_surf_attr_3d& side, Vek_pt_type type,
                          bool facetColors);

inline bool needsFacetDataTlist(const VekContext3d& ctx, const Veki_surf_attr_3d& side,
                                const Veki_swp_tri_info& run) {
  return needsFacetDataTstrip(ctx, side, run.ptList.ptType, run.facets.hasColors());
}

// Whether the strip of this level needs more than the fast path can do.
bool needsGeneralPath(const VekContext3d& ctx, const VekLevel& strip);

}  // namespace swp
