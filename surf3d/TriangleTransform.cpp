// The transform variants of strips and stars: one pass over a batch takes it to the device, in
// double precision, as far as it needs no clipping.
#include "ctx3d/Swp3dTransform.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

using swp::ClipStatus;
using swp::NegativeW;

template <class Point, NegativeW kNegativeW>
ClipStatus transformBatch(VekViewGrp3dItf& view, Veki_point_list& in, Veki_point_list& out,
                          const Vek_pt_f3d* first) {
  const swp::Projector projector(view);
  const auto outcodeOf = [&](const Vek_pt_f3h& clip) {
    const bool behind = kNegativeW == NegativeW::Flagged && std::signbit(clip.w);
    return projector.outcodeByBits(clip) | (behind ? swp::outcode::kNegativeW : 0);
  };
  const auto points = in.coords.as<Point>();
  const uint32_t count = in.numPts;

  Vek_pt_f3h clip = projector.toClip(first ? *reinterpret_cast<const Point*>(first) : points[0]);
  uint32_t shared = outcodeOf(clip);
  const bool inside = shared == 0;
  uint32_t stop = 1;
  if (inside) {
    Vek_pt_f3h* const device = out.coords.as<Vek_pt_f3h>().data();
    device[0] = projector.toDeviceWithW(clip);
    for (; stop < count; ++stop) {
      clip = projector.toClip(points[stop]);
      if (outcodeOf(clip) != 0) break;
      device[stop] = projector.toDeviceWithW(clip);
    }
  } else {
    for (; stop < count; ++stop) {
      shared &= outcodeOf(projector.toClip(points[stop]));
      if (shared == 0) break;
    }
  }

  if (stop >= 3) {
    in.numPts -= stop;
    if (inside) out.numPts = stop;
  }
  if (stop < count) return ClipStatus::Crossing;
  return inside ? ClipStatus::Inside : ClipStatus::Outside;
}

}  // namespace

ClipStatus VekSwpCtx3dDef::transformTstrip3d(Veki_point_list* in, Veki_point_list* out,
                                             const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3d, NegativeW::Ignored>(*viewGroup, *in, *out, first);
}

ClipStatus VekSwpCtx3dDef::transformTstrip3dUseW(Veki_point_list* in, Veki_point_list* out,
                                                 const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3h, NegativeW::Ignored>(*viewGroup, *in, *out, first);
}

ClipStatus VekSwpCtx3dDef::transformTstrip3dClipNeg(Veki_point_list* in, Veki_point_list* out,
                                                    const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3d, NegativeW::Flagged>(*viewGroup, *in, *out, first);
}

ClipStatus VekSwpCtx3dDef::transformTstrip3dUseWClipNeg(Veki_point_list* in, Veki_point_list* out,
                                                        const Vek_pt_f3d* first) {
  return transformBatch<Vek_pt_f3h, NegativeW::Flagged>(*viewGroup, *in, *out, first);
}
