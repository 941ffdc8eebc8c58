// The one road of strips and stars, from model coordinates to LI-2 or the pick tests.
#pragma once

#include "ctx3d/SwpCtx3dDef.h"

namespace swp {

// Its three variants.
enum class TriangleRoute {
  FastStrip,     // is cut by side once, as a whole; no textures, silhouettes, picking or passes
  GeneralStrip,  // is cut by side batch by batch, and into single triangles where it must be
  Star,          // as a general strip, in short batches about a centre
};

// Where a lack of memory is reported from: for computed normals, reversed normals, and runs.
struct TriangleSites {
  const char* file;
  int normalsLine, reversedNormalsLine, runsLine;
};

// Draws or picks the first list of the current level. `center` is null unless a star's centre is
// not its point 0. False when a failure has dropped the rest of it. Never throws.
template <TriangleRoute kRoute>
bool renderTriangles(VekSwpCtx3dDef& pipeline, const TriangleSites& sites, VekPrimData& primitive,
                     const Veki_point_list* center, int tableSelector);

}  // namespace swp
