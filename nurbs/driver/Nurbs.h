// The only door into the NURBS tessellator. An LI-1 operation builds one on its stack for each
// call.
//
// `setUsrData` compiles a curve or surface into a handle. That is either drawn once and deleted, or
// kept by a geometry cache and displayed again and again. Nothing here throws: a primitive that
// runs out of memory is reported and dropped.
#pragma once

#include "vek/Nurbs.h"

class VekContext;
class VekNuCurveGcache;
class VekNuSurfGcache;

class VekSwpNurbs {
 public:
  // Points the tessellator at a context. The view group is its 2D or 3D interface.
  VekSwpNurbs(VekContext* context, void* view_group, bool is_3d);

  // --- Nurbs.cpp

  // With `keep` the handle is the caller's, and refers to the record's colour spline for as long as
  // it lives. Bad input is reported and gives a handle that draws nothing; only a failed allocation
  // gives null.
  void* setUsrData(const VekNurbsCurveData* data, Vek_gcache_nurbs_mode mode, bool keep);
  void* setUsrData(const VekNurbsSurfData* data, Vek_gcache_nurbs_mode mode, bool keep);

  // Draw what `setUsrData` has just compiled, and delete it.
  virtual void tesselateSurf();
  virtual void tesselateCurv();

  // These four ignore a null handle.
  virtual void displayGcacheCurve(void* handle);
  virtual void displayGcacheSurf(void* handle);
  static void destroyGcacheCurve(void* handle);
  static void destroyGcacheSurf(void* handle);

  // Whether the process-wide singletons exist: from the first construction until they are closed.
  static bool initialized();

  // --- NurbsColor.cpp

  // Parameters are the curve's or surface's, normalised to [0, 1].
  static void evalCurveColor(const Vek_curve_color_spline& spline, int count,
                             const float* parameters, Vek_pt_color_f3d* points);
  static Vek_color evalSurfColor(const Vek_surf_color_spline& spline, Vek_pt_f2d uv);
  // The i-th B-spline basis function of order k. Each knot interval includes both its ends.
  static float bspl(int i, int k, float t, const float* knots);

 private:
  // Runs one stage of a primitive, unless the tessellator could not be pointed at its context.
  template <class Stage>
  void guarded(Stage stage) const;

  void prepare_output(const Vek_curve_color_spline* color_spline) const;
  void prepare_output(const Vek_surf_color_spline* color_spline, bool has_data_splines) const;

  VekNuSurfGcache* surface_ = nullptr;
  VekNuCurveGcache* curve_ = nullptr;
  bool ready_ = false;
  bool textured_ = false;  // the context maps a texture onto a face that it fills
};
