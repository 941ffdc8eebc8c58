// The tessellator's view of a 2D or 3D graphics context of the core.
//
// There is one for the whole process, and every NURBS primitive points it at its own context. It
// answers from the context's state at the moment of the question. Questions about faces, lighting
// coordinates and the eye are for 3D contexts only.
#pragma once

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "vek/Context.h"

class VekNuStepAnal;

class VekSwpNurbsCtx final : public VekNuContext {
 public:
  explicit VekSwpNurbsCtx(VekContext* context) : context_(context) {}

  static VekSwpNurbsCtx& current() { return static_cast<VekSwpNurbsCtx&>(*VekNuGlobal::context); }

  VekContext2d& context2d() const { return static_cast<VekContext2d&>(*context_); }
  VekContext3d& context3d() const { return static_cast<VekContext3d&>(*context_); }
  VekViewGrp2dItf& view2d() const { return *static_cast<VekViewGrp2dItf*>(view_group_); }
  VekViewGrp3dItf& view3d() const { return *static_cast<VekViewGrp3dItf*>(view_group_); }

  // --- NurbsCtx.cpp

  // Starts a primitive: nothing of the previous one is left, except the step analyses' settings.
  void attach(VekContext* context, void* view_group, bool three_dimensional);

  void init_tessellation(VekNuPcPatch* surface) override;
  void init_tessellation() override;

  bool do_lighting() override { return lighting_; }
  bool do_face_cull() override { return inq_face_cull() != vek::CullMode::None; }
  vek::CullMode inq_face_cull() override { return context3d().faceCullMode; }
  bool do_face_disting() override { return context3d().faceDistinguish; }
  bool do_silh_edge() override { return context3d().silhouetteEdges; }
  bool incr_silh_tess() override;
  bool do_hilights() override { return false; }
  bool do_edges() override { return context_->surfEdgeFlag; }
  bool do_mapping() override { return mapping; }
  int inq_model_clipping() override;
  bool inq_view_clipping() override { return true; }
  int inq_clip_flags() override;
  void inq_model_planes(int& count, const Veki_plane*& planes) override;
  bool is_3d() override { return is_3d_; }

  // Whether the edges inside a surface are drawn too.
  bool do_facet_edges() { return all_facet_edges_ && do_edges(); }

  // --- NurbsCtxTrans.cpp

  bool is_V_perspective() override;
  bool is_V_canonical() override;
  bool is_M_canonical() override;
  bool is_M_isotropic() override;
  bool is_view_changed() override;
  void reset_view_changed() override;

  void trans_point_mc_to_lc(const Vek_pt_f3d& in, Vek_pt_f3d& out) override;
  void trans_vector_mc_to_lc(const Vek_pt_f3d& in, Vek_pt_f3d& out) override;
  void trans_point_lc_to_mc(const Vek_pt_f3d& in, Vek_pt_f3d& out) override;
  void trans_vector_lc_to_mc(const Vek_pt_f3d& in, Vek_pt_f3d& out) override;
  void trans_ctrl_pt_mc_to_lc(const VekNuPoint& in, VekNuPoint& out) override;
  void trans_ctrl_pt_arr(VekTransform* xf, int count, const VekNuBasis& in, VekNuBasis& out,
                         int first) override;
  void trans_ctrl_pt_arr_mc_to_lc(int count, const VekNuBasis& in, VekNuBasis& out) override;

  VekTransform* inq_EM() override;
  VekTransform* inq_VM() override { return view3d().getVmTrans(); }
  VekTransform* inq_CVM() override;
  VekTransform* inq_CGQ_inv() override { return view3d().getCgqInvTrans(); }
  VekTransform* inq_CVM_inv() override { return view3d().getCvmInvTrans(); }
  VekTransform* inq_DCinv() override { return view2d().getDcInvTrans(); }  // 2D only
  VekTransform* inq_DVM() override { return view2d().getDvmTrans(); }      // 2D only

  float inq_M_norm_inv() override;
  float inq_V_norm_inv() override;
  void inq_Gsc(float& sx, float& sy, float& sz) override;
  void inq_Gtr(float& tx, float& ty) override;
  void inq_Qelems(float& q1, float& q2) override;
  void inq_vdc_window(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                      float& zmax) override;
  virtual void inq_vdc_window(float& xmin, float& xmax, float& ymin, float& ymax);  // 2D only
  void inq_lc_eyepoint(Vek_pt_f3d& eye) override;
  void inq_mc_eyepoint(Vek_pt_f3d& eye) override;

  float cubic_root(float a, float b, float c) override;

  // Output points need their parameters over the whole curve or surface.
  bool mapping = false;

 private:
  void init_steps(VekNuStepAnal& analysis, Vek_curve_approx type, float value_u, float value_v);
  bool stays_in_model() const { return swp::inModelCoordinates(gcache_mode); }

  VekContext* context_;
  void* view_group_ = nullptr;
  bool is_3d_ = false;
  bool lighting_ = false;
  bool all_facet_edges_ = false;
};
