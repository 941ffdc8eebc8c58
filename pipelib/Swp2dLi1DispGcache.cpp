// The display of a geometry cache in 2D. What only 3D can record draws nothing.
#include "pipelib/GcacheReplay.h"
#include "pipelib/SwpCtx2dDef.h"

// `handle` must point to a VekGcache. The verdict comes first, and its result is returned whether
// or not anything is replayed; the recorded primitive type then picks the replay call.
int VekSwpCtx2dDef::li1DisplayGcache(void* handle, int test, int draw, int tableSelector) {
  VekGcache& cache = *static_cast<VekGcache*>(handle);
  const swp::GcacheVerdict verdict = swp::judgeGcache(*ctx, cache, test, draw);
  if (!verdict.replay) return verdict.result;

  const swp::GcacheReplay replay(*ctx, dpCtx->table(tableSelector), cache);
  const bool hollow = ctx->surfFrontAttr.interiorStyle == vek::InteriorStyle::Hollow;
  switch (cache.getOrigPrimType()) {
    using enum Vek_gcache_prim_type;
    case Markers: replay.markers(); break;
    case Polylines: replay.polylines(); break;
    case NurbsCurve: replay.nurbsCurve(*ctx); break;
    case Outlines: replay.outlines(); break;
    case SimplePolygons: replay.simplePolygons(hollow); break;
    // With `decompFillOnly` set, the polygon is replayed as not hollow even under the Hollow
    // style, whereas simple polygons follow the style alone.
    case Polygon: replay.polygon(hollow && !cache.decompFillOnly); break;
    case StrokeText: replay.strokeText(Vek_bbox::kOutsideView); break;
    default: break;
  }
  return verdict.result;
}
