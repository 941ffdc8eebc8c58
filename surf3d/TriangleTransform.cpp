// The transform variants of strips and stars: one pass over a batch takes it to the device, in
// double precision, as far as it needs no clipping.
#include <cmath>

#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/SurfaceTransform.h"
#include "surf3d/TriangleRuns.h"

namespace {

using swp::ClipStatus;
using swp::NegativeW;

// Where the outline may reach into the view, a stretch of triangles beyond it is left to the
// clipper, which keeps what of their edges the view shows.
template <class Point, NegativeW kNegativeW>
[[gnu::flatten]] ClipStatus transformBatch(VekViewGrp3dItf& view, Veki_point_list& in,
                                           Veki_point_list& out, const Vek_pt_f3d* first,
                                           const VekContext3d& context) {
  const swp::Projector projector(view);
  const auto outcodeOf = [&](const swp::ClipPoint& clip) {
    const bool behind = kNegativeW == NegativeW::Flagged && std::signbit(clip.w);
    return projector.outcodeByBits(clip) | (behind ? swp::outcode::kNegativeW : 0);
  };
  const vek::Strided<const Point> points = in.coords.as<Point>();
  const uint32_t count = in.numPts;
  const swp::LeadingStretch stretch = swp::transformStretch(
      projector, outcodeOf, first ? *reinterpret_cast<const Point*>(first) : points[0], points,
      count, out.coords.as<Vek_pt_f3h>().data());

  if (!stretch.inside && swp::outlineMayReachIntoView(context)) return ClipStatus::Crossing;
  if (stretch.length >= swp::kTrianglePoints) {
    in.numPts -= stretch.length;
    if (stretch.inside) out.numPts = stretch.length;
  }
  return stretch.statusOf(count);
}

}  // namespace

ClipStatus VekSwpCtx3dDef::transformTstrip3d(Veki_point_list* in, Veki_point_list* out,
                                             const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3d, NegativeW::Ignored>(*viewGroup, *in, *out, first, *ctx);
}

ClipStatus VekSwpCtx3dDef::transformTstrip3dUseW(Veki_point_list* in, Veki_point_list* out,
                                                 const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3h, NegativeW::Ignored>(*viewGroup, *in, *out, first, *ctx);
}

ClipStatus VekSwpCtx3dDef::transformTstrip3dClipNeg(Veki_point_list* in, Veki_point_list* out,
                                                    const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3d, NegativeW::Flagged>(*viewGroup, *in, *out, first, *ctx);
}

ClipStatus VekSwpCtx3dDef::transformTstrip3dUseWClipNeg(Veki_point_list* in, Veki_point_list* out,
                                                        const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3h, NegativeW::Flagged>(*viewGroup, *in, *out, first, *ctx);
}
