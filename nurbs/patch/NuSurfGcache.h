// A compiled surface as the rest of the pipeline sees it: the handle that a geometry cache keeps.
//
// The caching mode decides what it holds: the patches, which every display tessellates or replays
// one by one, or a single tessellation made at construction.
#pragma once

#include <memory>

#include "nurbs/core/NuTypes.h"
#include "vek/Nurbs.h"

class VekFloatArr;
class VekNuPcPatch;
class VekNuPointArr;
class VekNuSurfPrim;
class VekNuTessGcache;
class VekNuTrimLoopList;

class VekNuSurfGcache {
 public:
  // Copies what it keeps. The control points have u as their first index; the loops and the hint
  // may be null. Without `keep` nothing is cached, whatever the mode.
  VekNuSurfGcache(Vek_gcache_nurbs_mode wanted_mode, int order_u, int order_v,
                  const VekNuPointArr* ctrl_pts, const VekFloatArr* u_knots,
                  const VekFloatArr* v_knots, VekNuTrimLoopList* loops, const VekNuSurfPrim* hint,
                  bool keep);
  virtual ~VekNuSurfGcache();

  void tessellate();

 private:
  Vek_nu_gcache_mode mode;
  std::unique_ptr<VekNuTessGcache> tess_gcache;
  std::unique_ptr<VekNuPcPatch> pc_patch;
};
