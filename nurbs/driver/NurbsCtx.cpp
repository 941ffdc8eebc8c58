// The attributes of the context, and the set-up of each tessellation from them.
#include "nurbs/driver/NurbsCtx.h"

#include <algorithm>
#include <climits>

#include "nurbs/core/ArrTp.h"
#include "nurbs/driver/NuStepCurve.h"
#include "nurbs/driver/NuStepSurf.h"
#include "nurbs/driver/NuView.h"
#include "nurbs/patch/NuPcPatch.h"

namespace {

using vek::SurfaceApprox;

constexpr float kUnusedValue = 10;  // a curve has no second direction

// Caps a count that a plain cast could not represent: 3000000000 becomes 2147483647. Negative
// counts pass through unchanged.
int toInt(int64_t count) { return static_cast<int>(std::min<int64_t>(count, INT_MAX)); }

bool anyLightIsOn(const VekContext3d& context) {
  // The scratch array is kept between calls, so it must be given this context's size before the
  // switches are written into it.
  static swp::Scratch<VekIntArr> switches;
  if (context.numLights == 0) return false;
  switches->set_dim(toInt(context.numLights));
  context.getLightSwitches(switches->data());
  return std::any_of(switches->begin(), switches->end(), [](int on) { return on != 0; });
}

template <class Bounds>
float largerSide(const Bounds& box) {
  return static_cast<float>(std::max(box.xmax - box.xmin, box.ymax - box.ymin));
}

template <class Bounds>
float smallestSide(const Bounds& box) {
  auto side = static_cast<float>(std::min(box.xmax - box.xmin, box.ymax - box.ymin));
  // Depth counts where the box has one: sides of 4, 3 and 2 give 2, while a 2D box of 4 by 3 gives
  // 3.
  if constexpr (requires { box.zmin; })
    side = std::min(side, static_cast<float>(box.zmax - box.zmin));
  return side;
}

struct Extents {
  float vdc = 0;
  float device = 0;
};

template <class Context>
Extents extentsOf(const Context& context) {
  const float device = largerSide(context.getDcViewport());
  // With a viewport of 800 by 600 and a window of side 1, the extents are 1 and 800. In pixel mode
  // the window is ignored and both are 800.
  const bool in_pixels = context.vdcExtentMode == vek::VdcExtent::Pixels;
  return {in_pixels ? device : smallestSide(context.vdcWindow), device};
}

// The tessellator counts the two ends among the lines.
Vek_nu_iso_param isoLinesOf(const SurfaceApprox& approx) {
  // Three inner lines become five. The sum is made in 64 bits, so a count near `INT_MAX` is capped
  // and does not overflow.
  return {static_cast<Vek_nu_iso_placement>(approx.isoPlacement),
          toInt(int64_t{approx.uIsoCount} + 2), toInt(int64_t{approx.vIsoCount} + 2)};
}

// By the 2 by 2 minors of the first and the last two rows.
double determinant(const vek::Matrix& m) {
  const auto minor = [&m](size_t row, size_t a, size_t b) {
    return m[row][a] * m[row + 1][b] - m[row][b] * m[row + 1][a];
  };
  // The caller uses the sign alone. For a diagonal of 1, 1, -1, 1 the first product is 1 * -1 and
  // the others are 0, so the result is -1: a mirroring transform.
  return minor(0, 0, 1) * minor(2, 2, 3) - minor(0, 0, 2) * minor(2, 1, 3) +
         minor(0, 0, 3) * minor(2, 1, 2) + minor(0, 1, 2) * minor(2, 0, 3) -
         minor(0, 1, 3) * minor(2, 0, 2) + minor(0, 2, 3) * minor(2, 0, 1);
}

}  // namespace

void VekSwpNurbsCtx::attach(VekContext* context, void* view_group, bool three_dimensional) {
  context_ = context;
  view_group_ = view_group;
  is_3d_ = three_dimensional;
  gcache_mode = Vek_nu_gcache_mode::Compiled;
  mapping = mirrored = false;
  // Needs `context_` and `is_3d_` from above. The switches are read once here, and `do_lighting`
  // repeats that answer for the whole primitive.
  lighting_ = is_3d_ && anyLightIsOn(context3d());
}

void VekSwpNurbsCtx::init_steps(VekNuStepAnal& analysis, Vek_curve_approx type, float value_u,
                                float value_v) {
  const Extents extents =
      context_->dimension == vek::Dimension::Two ? extentsOf(context2d()) : extentsOf(context3d());
  analysis.init(toInt(context_->curveMinSteps), toInt(context_->curveMaxSteps), extents.vdc,
                extents.device, type, value_u, value_v);
}

void VekSwpNurbsCtx::init_tessellation(VekNuPcPatch* surface) {
  view->forget_view();
  // Output that stays in model coordinates does not pass through this transform, so its
  // determinant is not consulted.
  mirrored = !stays_in_model() && determinant(inq_EM()->matrix()) < 0;
  if (!context_->device->hasKnownColorType()) return;

  const SurfaceApprox& approx = context_->surfApprox;
  init_steps(*step_surf, approx.type, approx.uValue, approx.vValue);
  const Vek_nu_iso_param iso_lines = isoLinesOf(approx);
  surface->set_iso_param(approx.flags & SurfaceApprox::kIsoLines ? &iso_lines : nullptr);
  all_facet_edges_ = approx.flags & SurfaceApprox::kAllFacetEdges;
}

void VekSwpNurbsCtx::init_tessellation() {
  view->forget_view();
  if (!context_->device->hasKnownColorType()) return;
  // A curve has one approximation value, so the second argument is a filler.
  init_steps(*step_curve, context_->curveApproxType, context_->curveApproxValue, kUnusedValue);
}

bool VekSwpNurbsCtx::incr_silh_tess() {
  return context_->surfApprox.flags & SurfaceApprox::kFinerSilhouettes;
}

int VekSwpNurbsCtx::inq_model_clipping() {
  return is_3d_ ? toInt(context3d().modelClipPlaneCount) : 0;
}

int VekSwpNurbsCtx::inq_clip_flags() {
  // The side planes are added whatever the context has enabled, so pieces are tested against them
  // in every view.
  return static_cast<int>(context_->viewClipPlanes | vek::clip_plane::kSides);
}

void VekSwpNurbsCtx::inq_model_planes(int& count, const Veki_plane*& planes) {
  count = inq_model_clipping();
  planes = view3d().getModelClipPlanes();
}
