// The entry object: opening the tessellator, setting up its output, and the life of a handle.
#include "nurbs/driver/Nurbs.h"

#include <memory>
#include <utility>

#include "common/Failure.h"
#include "nurbs/driver/NurbsCtx.h"
#include "nurbs/driver/NurbsError.h"
#include "nurbs/driver/NurbsIntake.h"
#include "nurbs/driver/NurbsQmesh.h"
#include "nurbs/driver/NurbsTlist.h"
#include "nurbs/driver/NurbsWireFrame.h"

namespace {

// All five objects exist before the first `release`, so an allocation that fails part way frees
// the earlier ones and opens nothing.
void openTessellator(VekContext* context) {
  auto adapter = std::make_unique<VekSwpNurbsCtx>(context);
  auto sink = std::make_unique<VekSwpNurbsErr>();
  auto triangles = std::make_unique<VekSwpNurbsTlist>();
  auto meshes = std::make_unique<VekSwpNurbsQmesh>();
  auto polylines = std::make_unique<VekSwpNurbsMpl>();
  VekNuGlobal::open(adapter.release(), sink.release(), triangles.release(), meshes.release(),
                    polylines.release());
}

// The tessellator's own arrays report their failure before they throw.
void reportOutOfMemory(VekNuError& sink) {
  // A set `abort_flag` means the failure has been reported already, so it is not reported twice.
  if (!sink.abort_flag) sink.panic(Vek_nu_panic_enum::OutOfMemory, "VekSwpNurbs", "Out of memory");
}

bool texturesAFilledFace(const VekContext3d& context) {
  const auto textured = [](uint32_t num_maps, const Veki_surf_face_attr& face) {
    // Each side's map count is judged with its own interior style: maps on a hollow front do not
    // count, but a filled back with maps is enough.
    return num_maps != 0 && face.interiorStyle != vek::InteriorStyle::Hollow &&
           face.interiorStyle != vek::InteriorStyle::Empty;
  };
  return context.txGateMode == vek::TextureGate::Open &&
         (textured(context.numFrontTxMaps, context.surfFrontAttr) ||
          textured(context.numBackTxMaps, context.surfBackAttr));
}

}  // namespace

template <class Stage>
void VekSwpNurbs::guarded(Stage stage) const {
  // When `ready_` is false the stage is not started. A stage that fails leaves the member it was
  // to assign as it was, which is why both `setUsrData` methods null theirs first.
  if (!ready_ || swp::whileMemoryLasts(stage)) return;
  VekNuGlobal::abandon_tessellation();
  reportOutOfMemory(*VekNuGlobal::error);
}

bool VekSwpNurbs::initialized() { return VekNuGlobal::context != nullptr; }

VekSwpNurbs::VekSwpNurbs(VekContext* context, void* view_group, bool is_3d) {
  if (!initialized() && !swp::whileMemoryLasts([&] { openTessellator(context); })) {
    // After a failed opening there may be no global sink, so a local one reports to this context.
    // `ready_` stays false, and later stages on this object do not run.
    VekSwpNurbsErr sink;
    sink.attach(*context->sysState);
    reportOutOfMemory(sink);
    return;
  }
  // The sink serves one context after another. It is redirected before the adapter, so that a
  // failure while attaching the adapter reaches the right context.
  static_cast<VekSwpNurbsErr*>(VekNuGlobal::error)->attach(*context->sysState);

  VekSwpNurbsCtx& adapter = VekSwpNurbsCtx::current();
  ready_ = swp::whileMemoryLasts([&] { adapter.attach(context, view_group, is_3d); });
  if (!ready_) reportOutOfMemory(*VekNuGlobal::error);
  textured_ = is_3d && texturesAFilledFace(adapter.context3d());
  adapter.mapping = textured_;
}

// ---- Curves

void VekSwpNurbs::prepare_output(const Vek_curve_color_spline* color_spline) const {
  VekSwpNurbsMpl::color_spline = color_spline;
  VekSwpNurbsCtx::current().mapping = textured_ || color_spline;
}

void* VekSwpNurbs::setUsrData(const VekNurbsCurveData* data, Vek_gcache_nurbs_mode mode,
                              bool keep) {
  curve_ = nullptr;
  guarded([&] {
    prepare_output(data->colorSpline);
    curve_ = swp::compileCurve(*data, VekNuGlobal::context->is_3d(), mode, keep).release();
  });
  return curve_;
}

void VekSwpNurbs::tesselateCurv() {
  // After a failed compile `curve_` is null and both calls do nothing. The exchange clears the
  // member, so a second call cannot draw or delete the same handle.
  displayGcacheCurve(curve_);
  destroyGcacheCurve(std::exchange(curve_, nullptr));
}

void VekSwpNurbs::displayGcacheCurve(void* handle) {
  if (!handle) return;
  auto& curve = *static_cast<VekNuCurveGcache*>(handle);
  guarded([&] {
    // These settings are shared by the whole process, and another primitive may have changed them
    // since the handle was compiled, so each display sets them again.
    prepare_output(curve.color_spline);
    curve.tessellate();
  });
}

void VekSwpNurbs::destroyGcacheCurve(void* handle) {
  delete static_cast<VekNuCurveGcache*>(handle);
}

// ---- Surfaces

void VekSwpNurbs::prepare_output(const Vek_surf_color_spline* color_spline,
                                 bool has_data_splines) const {
  VekSwpNurbsCtx& adapter = VekSwpNurbsCtx::current();
  VekSwpNurbsSurfOutput::light_on = adapter.do_lighting();
  VekSwpNurbsSurfOutput::texture_on = textured_;
  VekSwpNurbsSurfOutput::color_spline = color_spline;
  // The layout is asked for without arguments, so the static settings above must be stored first.
  adapter.vertex_layout = VekSwpNurbsSurfOutput::vertex_layout();
  adapter.mapping = textured_ || color_spline || has_data_splines;
}

void* VekSwpNurbs::setUsrData(const VekNurbsSurfData* data, Vek_gcache_nurbs_mode mode, bool keep) {
  surface_ = nullptr;
  guarded([&] {
    prepare_output(data->colorSpline, data->dataSplines != nullptr);
    surface_ = swp::compileSurface(*data, mode, keep).release();
  });
  return surface_;
}

void VekSwpNurbs::tesselateSurf() {
  displayGcacheSurf(surface_);
  destroyGcacheSurf(std::exchange(surface_, nullptr));
}

void VekSwpNurbs::displayGcacheSurf(void* handle) {
  if (!handle) return;
  // A `void*` must go back to the pointer type it was made from, so the downcast to the derived
  // handle is a separate, second step.
  auto& surface = static_cast<swp::SurfaceHandle&>(*static_cast<VekNuSurfGcache*>(handle));
  guarded([&] {
    prepare_output(surface.color_spline, surface.has_data_splines);
    surface.tessellate();
  });
}

void VekSwpNurbs::destroyGcacheSurf(void* handle) { delete static_cast<VekNuSurfGcache*>(handle); }
