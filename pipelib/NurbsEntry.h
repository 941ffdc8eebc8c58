// The way from an LI-1 operation into the NURBS tessellator, in 2D and 3D.
//
// A curve or surface of order 1 has no extent between its control points, and is drawn as markers
// on them. A handle is something that a geometry cache has had compiled before.
#pragma once

#include "common/Scopes.h"
#include "nurbs/driver/Nurbs.h"

namespace swp {

inline VekSwpNurbs tessellatorFor(VekContext2d& context) {
  return {&context, &context.viewGroup, false};
}
inline VekSwpNurbs tessellatorFor(VekContext3d& context) {
  return {&context, &context.viewGroup, true};
}

inline bool isOnlyPoints(const Vek_nurbs_curve& curve) { return curve.order == 1; }
inline bool isOnlyPoints(const Vek_nurbs_surf& surface) {
  return surface.orderU == 1 || surface.orderV == 1;
}

inline void markControlPoints(VekContext& context, const VekOpTable& table,
                              const Vek_pt_list& controlPoints) {
  Vek_pt_list markers{controlPoints.ptType, nullptr, controlPoints.numPts, 0, controlPoints.pts};
  const StrokeScope backToLines(context);
  context.assignCurStrokeAsMarker();
  table.li1MultiMarker(&markers, 0);
}

template <class Context>
void drawNurbsCurve(Context& context, const VekOpTable& table, const VekNurbsCurveData& data,
                    void* handle) {
  context.assignCurStrokeAsLine();
  VekSwpNurbs tessellator = tessellatorFor(context);
  if (handle) return tessellator.displayGcacheCurve(handle);
  if (isOnlyPoints(*data.curve)) return markControlPoints(context, table, data.curve->ctrlPts);
  tessellator.setUsrData(&data, Vek_gcache_nurbs_mode::Compiled, /*keep=*/false);
  tessellator.tesselateCurv();
}

}  // namespace swp
