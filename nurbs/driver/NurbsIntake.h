// From the application's records to the tessellator's compiled handles.
//
// Nothing is checked or reported here. What cannot be read safely is handed on as having no control
// points, which the handle's own checks then reject.
#pragma once

#include <memory>

#include "nurbs/driver/NuPcSpanNurb.h"
#include "nurbs/patch/NuSurfGcache.h"

namespace swp {

// A compiled surface, with what each display has to know of its record.
class SurfaceHandle final : public VekNuSurfGcache {
 public:
  using VekNuSurfGcache::VekNuSurfGcache;

  const Vek_surf_color_spline* color_spline = nullptr;
  bool has_data_splines = false;
};

std::unique_ptr<VekNuCurveGcache> compileCurve(const VekNurbsCurveData& data, bool is_3d,
                                               Vek_gcache_nurbs_mode mode, bool keep);
std::unique_ptr<SurfaceHandle> compileSurface(const VekNurbsSurfData& data,
                                              Vek_gcache_nurbs_mode mode, bool keep);

}  // namespace swp
