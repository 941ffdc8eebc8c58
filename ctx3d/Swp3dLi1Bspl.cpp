// NURBS curves and surfaces in 3D. They come back from the tessellator through the operation table,
// as polylines, triangle lists and quadrilateral meshes.
#include "ctx3d/SwpCtx3dDef.h"
#include "pipelib/NurbsEntry.h"

void VekSwpCtx3dDef::li1NurbsCurve(Vek_nurbs_curve* curve, Vek_bounds_f1d* range,
                                   Vek_curve_color_spline* colors, void* handle,
                                   int tableSelector) {
  swp::drawNurbsCurve(*ctx, dpCtx->table(tableSelector), {curve, range, colors}, handle);
}

void VekSwpCtx3dDef::li1NurbsSurf(Vek_nurbs_surf* surface, Vek_trim_loop_list* trimming,
                                  Vek_nurbs_surf_simple_geom* hint, Vek_surf_color_spline* colors,
                                  Vek_surf_data_spline_list* data, void* handle,
                                  int tableSelector) {
  VekSwpNurbs tessellator = swp::tessellatorFor(*ctx);
  if (handle) return tessellator.displayGcacheSurf(handle);
  if (swp::isOnlyPoints(*surface))
    return swp::markControlPoints(*ctx, dpCtx->table(tableSelector), surface->ctrlPts);

  const VekNurbsSurfData record(surface, trimming, hint, colors, data);
  tessellator.setUsrData(&record, Vek_gcache_nurbs_mode::Compiled, /*keep=*/false);
  tessellator.tesselateSurf();
}
