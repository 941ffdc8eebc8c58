/*
 * Builds a surface's patches and displays them, or, in whole-surface mode, tessellates them once
 * into a cache that each later display replays.
 */
#include "nurbs/patch/NuSurfGcache.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuTessGcache.h"
#include "nurbs/patch/NuPcPatch.h"

VekNuSurfGcache::VekNuSurfGcache(Vek_gcache_nurbs_mode wanted_mode, int order_u, int order_v,
                                 const VekNuPointArr* ctrl_pts, const VekFloatArr* u_knots,
                                 const VekFloatArr* v_knots, VekNuTrimLoopList* loops,
                                 const VekNuSurfPrim* hint, bool keep)
    : mode(keep ? static_cast<Vek_nu_gcache_mode>(wanted_mode) : Vek_nu_gcache_mode::Once) {
  VekNuGlobal::context->gcache_mode = mode;
  if (mode == Vek_nu_gcache_mode::Whole) tess_gcache = std::make_unique<VekNuTessGcache>(true);
  pc_patch = std::make_unique<VekNuPcPatch>(mode, tess_gcache.get(), order_u, order_v, ctrl_pts,
                                            u_knots, v_knots, loops, hint);
  if (tess_gcache) {
    // Filling the cache here is what lets the patches go on the next line, so later only one of
    // the two pointers is set.
    pc_patch->tessellate(mode, tess_gcache.get());
    pc_patch.reset();
  }
}

// Defined here because the header only forward-declares the classes that the unique pointers
// delete.
VekNuSurfGcache::~VekNuSurfGcache() = default;

void VekNuSurfGcache::tessellate() {
  VekNuGlobal::context->gcache_mode = mode;
  if (tess_gcache) {
    tess_gcache->tessellate(swp::patch_flag::kUntested);
  } else {
    pc_patch->tessellate(mode, nullptr);
  }
}
