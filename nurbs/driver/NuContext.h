// Everything that the tessellator asks of the graphics context: attributes, transforms and view.
//
// Model coordinates (mc) reach clip coordinates through M, then the view V = E Q G, then C; after
// M and E they are lighting coordinates (lc). While a tessellation is made for a cache it stays in
// model coordinates, and the operations between mc and lc only copy.
#pragma once

#include <memory>

#include "nurbs/core/NuTypes.h"
#include "vek/Attributes.h"

class VekNuBasis;
class VekNuPcPatch;
class VekNuPoint;
class VekNuStepCurve;
class VekNuStepSurf;
class VekNuView;
class VekTransform;

class VekNuContext {
 public:
  VekNuContext();
  virtual ~VekNuContext();

  // Hands the approximation attributes to the step analysis, for a surface and for a curve.
  virtual void init_tessellation(VekNuPcPatch* surface) = 0;
  virtual void init_tessellation() = 0;

  virtual bool do_lighting() = 0;
  virtual bool do_face_cull() = 0;
  virtual vek::CullMode inq_face_cull() = 0;
  virtual bool do_face_disting() = 0;
  virtual bool do_silh_edge() = 0;
  virtual bool incr_silh_tess() = 0;
  virtual bool do_hilights() = 0;
  virtual bool do_edges() = 0;
  virtual bool do_mapping() = 0;
  virtual int inq_model_clipping() = 0;  // the number of planes
  virtual bool inq_view_clipping() = 0;
  bool do_silh() { return do_silh_edge() || incr_silh_tess(); }
  bool do_normals() { return do_lighting() || do_silh(); }

  virtual bool is_V_perspective() = 0;
  virtual bool is_V_canonical() = 0;
  virtual bool is_M_canonical() = 0;
  virtual bool is_M_isotropic() = 0;

  // Vectors are normals, and come out with unit length.
  virtual void trans_point_mc_to_lc(const Vek_pt_f3d& in, Vek_pt_f3d& out) = 0;
  virtual void trans_vector_mc_to_lc(const Vek_pt_f3d& in, Vek_pt_f3d& out) = 0;
  virtual void trans_point_lc_to_mc(const Vek_pt_f3d& in, Vek_pt_f3d& out) = 0;
  virtual void trans_vector_lc_to_mc(const Vek_pt_f3d& in, Vek_pt_f3d& out) = 0;
  virtual void trans_ctrl_pt_mc_to_lc(const VekNuPoint& in, VekNuPoint& out) = 0;

  virtual VekTransform* inq_EM() = 0;
  virtual VekTransform* inq_VM() = 0;
  virtual VekTransform* inq_CVM() = 0;
  virtual VekTransform* inq_CGQ_inv() = 0;
  virtual VekTransform* inq_CVM_inv() = 0;
  virtual VekTransform* inq_DCinv() = 0;
  virtual VekTransform* inq_DVM() = 0;

  // `count` control points, from index `first` on, into the same places of `out`. Both bases are
  // packed and already sized, and each has its own kind of point.
  virtual void trans_ctrl_pt_arr(VekTransform* xf, int count, const VekNuBasis& in, VekNuBasis& out,
                                 int first = 0) = 0;
  virtual void trans_ctrl_pt_arr_mc_to_lc(int count, const VekNuBasis& in, VekNuBasis& out) = 0;

  virtual float inq_M_norm_inv() = 0;
  virtual float inq_V_norm_inv() = 0;
  virtual void inq_Gsc(float& sx, float& sy, float& sz) = 0;
  virtual void inq_Gtr(float& tx, float& ty) = 0;
  virtual void inq_Qelems(float& q1, float& q2) = 0;
  virtual void inq_vdc_window(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                              float& zmax) = 0;
  virtual int inq_clip_flags() = 0;
  virtual void inq_model_planes(int& count, const Veki_plane*& planes) = 0;
  virtual bool is_view_changed() = 0;
  virtual void reset_view_changed() = 0;
  virtual void inq_lc_eyepoint(Vek_pt_f3d& eye) = 0;
  virtual void inq_mc_eyepoint(Vek_pt_f3d& eye) = 0;
  virtual bool is_3d() = 0;

  // The largest magnitude among the real roots of x^3 + a x^2 + b x + c.
  virtual float cubic_root(float a, float b, float c) = 0;

  std::unique_ptr<VekNuView> view;
  std::unique_ptr<VekNuStepCurve> step_curve;
  std::unique_ptr<VekNuStepSurf> step_surf;

  // Of the surface in progress.
  Vek_nu_gcache_mode gcache_mode = Vek_nu_gcache_mode::Compiled;
  Vek_pt_type vertex_layout;  // of its output; a cached patch is stale when this has changed
  bool mirrored = false;      // it is tessellated through a transform that turns it inside out
};
