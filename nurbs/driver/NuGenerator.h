// What the three generators, for triangle strips, quadrilateral meshes and polylines, have in
// common: the piece that they are working on, and where their output goes.
#pragma once

#include "nurbs/core/NuTypes.h"

namespace swp {

template <class Cache>
struct NurbsGenerator {
  int patch_flags = patch_flag::kUntested;  // of the piece being sent; one batch never mixes two
  Cache* gcache = nullptr;                  // takes the output in place of the context, if set
  bool in_lc = true;                        // drawn points are in lighting coordinates
};

}  // namespace swp
