// The transform variants of one contour of a 3D polygon.
//
// Where the view shows what lies at negative w, a contour that is wholly there is dropped, and one
// that reaches there is left to the clipper.
#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/SurfaceTransform.h"

namespace {

using swp::ClipStatus;
using swp::NegativeW;

template <class Point, NegativeW kNegativeW>
ClipStatus transformPolygon(VekViewGrp3dItf& view, const Veki_point_list& in,
                            Veki_point_list& out) {
  if (in.numPts == 0) return ClipStatus::Outside;
  const swp::Projector projector(view);
  const ClipStatus status = swp::transformContour<Point>(
      projector, [&](const swp::ClipPoint& clip) { return projector.outcode<kNegativeW>(clip); },
      in.coords.as<Point>(), in.numPts, out.coords.as<Vek_pt_f3h>().data());
  if (status == ClipStatus::Inside) out.numPts = in.numPts;
  return status;
}

}  // namespace

ClipStatus VekSwpCtx3dDef::transformPgon3d(const Veki_point_list* in, Veki_point_list* out) {
  const auto variant = variantFor(
      in->ptType, &VekSwpCtx3dDef::transformPgon3dDef, &VekSwpCtx3dDef::transformPgon3dUseW,
      &VekSwpCtx3dDef::transformPgon3dClipNeg, &VekSwpCtx3dDef::transformPgon3dUseWClipNeg);
  return (this->*variant)(in, out);
}

ClipStatus VekSwpCtx3dDef::transformPgon3dDef(const Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_f3d, NegativeW::Ignored>(*viewGroup, *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformPgon3dUseW(const Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_f3h, NegativeW::Ignored>(*viewGroup, *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformPgon3dClipNeg(const Veki_point_list* in, Veki_point_list* out) {
  return transformPolygon<Vek_pt_f3d, NegativeW::Flagged>(*viewGroup, *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformPgon3dUseWClipNeg(const Veki_point_list* in,
                                                      Veki_point_list* out) {
  return transformPolygon<Vek_pt_f3h, NegativeW::Flagged>(*viewGroup, *in, *out);
}
