// The display of a geometry cache in 3D.
//
// Whether a polygon is hollow depends on which of its sides can show. Geometry that was
// model-clipped when it was recorded is not clipped again, once a test or the application has
// vouched for it.
#include "common/ScopeExit.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "pipelib/GcacheReplay.h"
#include "vek/Normals.h"
#include "vek/Vector.h"

namespace {

bool isHollow(const Veki_surf_attr_3d& side) {
  return side.faceAttr->interiorStyle == vek::InteriorStyle::Hollow;
}

// Whether a face that survives culling can be hollow.
bool mayShowHollow(const VekContext3d& context) {
  const bool front = isHollow(context.surfFrontAttrs), back = isHollow(context.surfBackAttrs);
  if (!context.faceDistinguish) return front;
  switch (context.faceCullMode) {
    case vek::CullMode::None: return front || back;
    case vek::CullMode::Front: return back;
    case vek::CullMode::Back: return front;
  }
  return false;
}

// Whether a decomposed polygon must be drawn as the polygon itself.
bool needsWholePolygon(VekContext3d& context, const VekGcache& cache) {
  if (!mayShowHollow(context)) return false;
  if (!context.faceDistinguish || context.faceCullMode != vek::CullMode::None) return true;
  if (cache.decompFillOnly) return false;
  if (isHollow(context.surfFrontAttrs) && isHollow(context.surfBackAttrs)) return true;

  // Without a normal to judge by, the polygon operation finds the side for itself.
  const VekGcacheData& data = *cache.cacheData;
  const Vek_pt_f3d* normal = Veki_facet_list::of(&data.singleFacets).normals.data();
  if (!normal || data.mainLists->numLists == 0 || data.mainLists->lists[0].numPts == 0) return true;
  const auto* point = static_cast<const Vek_pt_f3d*>(data.mainLists->lists[0].pts);
  const Vek_pt_f3d facing = context.reverseNormals ? -*normal : *normal;
  return isHollow(*VekiUtFaceDistinguish(&context, &facing, point, &context.viewGroup));
}

void replayTriangleLists(const VekOpTable3d& table, const VekGcacheData& data) {
  for (Vek_pt_list& list : std::span(data.mainLists->lists, data.mainLists->numLists)) {
    table.li1TriangleList(nullptr, &list, data.tlistFlags, 0);
  }
}

void replayTriangleStrips(const VekOpTable3d& table, const VekGcacheData& data) {
  for (uint32_t i = 0; i < data.mainFacets->count; ++i) {
    table.li1TriangleStrip(&data.mainFacets->lists[i], &data.mainLists->lists[i], 0);
  }
}

// Compiles the surface at its first replay, and leaves the handle in the cache.
void replayNurbsSurface(VekContext3d& context, const VekOpTable3d& table, VekGcacheData& data) {
  if (!data.surfHandle) {
    const Vek_nurbs_surf& surface = *data.surfData.surface;
    if (swp::isOnlyPoints(surface)) return swp::markControlPoints(context, table, surface.ctrlPts);
    data.surfHandle =
        swp::tessellatorFor(context).setUsrData(&data.surfData, data.nurbsMode, /*keep=*/true);
  }
  if (data.surfHandle)
    table.li1NurbsSurf(nullptr, nullptr, nullptr, nullptr, nullptr, data.surfHandle, 0);
}

void replayByType(VekContext3d& context, const VekOpTable3d& table, VekGcache& cache) {
  const swp::GcacheReplay replay(context, table, cache);
  switch (cache.getOrigPrimType()) {
    using enum Vek_gcache_prim_type;
    case Markers: return replay.markers();
    case Polylines: return replay.polylines();
    case NurbsCurve: return replay.nurbsCurve(context);
    case Outlines: return replay.outlines();
    case SimplePolygons: return replay.simplePolygons(mayShowHollow(context));
    case Polygon: return replay.polygon(needsWholePolygon(context, cache));
    case TriangleLists: return replayTriangleLists(table, *cache.cacheData);
    case TriangleStrips: return replayTriangleStrips(table, *cache.cacheData);
    case NurbsSurface: return replayNurbsSurface(context, table, *cache.cacheData);
    case StrokeText: return replay.strokeText(Vek_bbox::kOutsideView | Vek_bbox::kOutsideModelClip);
    default: return;
  }
}

}  // namespace

int VekSwpCtx3dDef::li1DisplayGcache(void* handle, int test, int draw, int tableSelector) {
  VekGcache& cache = *static_cast<VekGcache*>(handle);
  const swp::GcacheVerdict verdict = swp::judgeGcache(*ctx, cache, test, draw);
  if (!verdict.replay) return verdict.result;

  const bool clippedAlready =
      cache.cacheData->modelClipped && (verdict.result == vekGcachePassed || cache.bypassModelClip);
  const swp::ScopeExit clearFlag([this] { ctx->setGcacheModelClippedFlag(false); });
  const swp::AttrScope planes(ctx, vekModelClipPlanesAttr);
  if (clippedAlready) planes.set(0);
  ctx->setGcacheModelClippedFlag(clippedAlready);

  replayByType(*ctx, dpCtx->table(tableSelector), cache);
  return verdict.result;
}
