// The control side of a Bezier patch: its nets in model, clip and lighting coordinates, and the
// evaluation of points on them.
//
// At each display `pipeline` decides whether the patch is drawn and in how many steps. Before its
// points are evaluated, `init_tessellation` puts the nets into the cheapest form; those prepared
// nets are shared, and always belong to the patch prepared last.
#pragma once

#include "nurbs/core/NuBasisBiPow.h"
#include "nurbs/patch/NuCtrlCompile.h"

class VekNuOutPoint;
class VekNuOutPtRow;
class VekNuOutPtRowCol;
class VekNuPatch;

class VekNuCtrlPatch {
 public:
  explicit VekNuCtrlPatch(VekNuPatch* owner);
  VekNuCtrlPatch(const VekNuCtrlPatch&) = delete;
  VekNuCtrlPatch& operator=(const VekNuCtrlPatch&) = delete;
  virtual ~VekNuCtrlPatch();

  // --- NuCtrlPatch.cpp

  virtual void compile() { compiled.compile(hint, degen); }

  // Culls, clips, transforms and sizes the patch; true when it is rejected. The neighbours, which
  // may be null, have been through here already and lend their border points. su and sv are the
  // patch's size on the device.
  virtual bool pipeline(const VekNuCtrlPatch* left, const VekNuCtrlPatch* lower, int& nu, int& nv,
                        float& su, float& sv, bool& wants_subdivision);
  // The same for a child of a subdivision, from the net that its parent gave it.
  bool child_pipeline(int& nu, int& nv, bool& wants_subdivision);

  virtual void subdivide(VekNuCtrlPatch* c0, VekNuCtrlPatch* c1, VekNuCtrlPatch* c2,
                         VekNuCtrlPatch* c3);

  void lc_transform();
  static void init_clipvec(int n);

  // --- NuCtrlEval.cpp

  // `small` asks for Bezier evaluation, which needs no conversion; `norm` for the normals' nets.
  virtual void init_tessellation(bool single_quad, bool small, bool norm);
  virtual void init_tessellation_norm(bool single_quad, bool small);

  // Position and, when the context needs it, normal.
  void eval(VekNuOutPtRowCol* line);
  void eval(VekNuOutPoint& p);
  // For a point on a row that has just been evaluated.
  void eval(VekNuOutPtRow* row, VekNuOutPoint& p);
  void eval_pt_only(VekNuOutPoint& p);
  // The centre as a grid of nu by nv steps sees it.
  void eval_midpoint(int nu, int nv, VekNuOutPoint& p);

  // Corners straight from the control points, with no preparation. The four go row by row.
  void eval_1X1(VekNuOutPoint* four);
  void eval_corner(Vek_nu_corner_tp corner, VekNuOutPoint& p);
  // (a - c) x (b - c) points to the front.
  void eval_corner(const VekNuPoint& c, const VekNuPoint& a, const VekNuPoint& b, VekNuOutPoint& p);
  const VekNuBasisBiBez* inq_comb_ctrl();

  // In model coordinates, always with the normal.
  virtual void mc_init_tessellation();
  virtual void mc_eval(VekNuOutPoint& p);
  // Between model and lighting coordinates. The parameters of `to` are the caller's to set first.
  void eval_from_mc(const VekNuOutPoint& from, VekNuOutPoint& to);
  void mc_eval_from_lc(const VekNuOutPoint& from, VekNuOutPoint& to);

  // Su x Sv from the prepared derivative nets, and whether such a product is only rounding noise.
  Vek_pt_f3d tangent_cross(const Vek_pt_f2d& uv) const;
  bool cross_vanishes(const Vek_pt_f3d& cross, const Vek_pt_f2d& uv) const;

  VekNuCtrlCompile compiled;  // a child's has bounds, but no net
  VekNuPatch* owner;
  // A patch of the grid borrows these for one display; a child owns them. While tessellating for a
  // cache, lc_net holds model coordinates.
  VekNuBasisBiBez* lc_net = nullptr;
  VekNuBasisBiBez* cc_net = nullptr;
  bool lc_valid = false;
  bool cc_valid = false;
  int flags = swp::patch_flag::kUntested;
  bool normals = false;
  swp::PatchHint hint;
  bool use_bez = false;       // positions come from lc_net, not from ctrl_pow
  bool use_bez_norm = false;  // and normals from Bezier derivative nets
  bool one_by_one = false;
  std::unique_ptr<VekNuCtrlDegen> degen;

  // The outcodes of the last view clip test.
  static swp::Scratch<VekIntArr> clip_bitvec;

 private:
  struct Needs;
  struct Tangents {
    Vek_pt_f3d du, dv;
  };
  struct OwnNets {
    VekNuBasisBiBez lc, cc;
  };

  bool rejected_in_model_space(Needs& needs);
  void transform_to_clip(const VekNuCtrlPatch* left, const VekNuCtrlPatch* lower);
  void transform_to_lighting(const VekNuCtrlPatch* left, const VekNuCtrlPatch* lower);
  void shape_lighting_net();
  void count_child_steps(int& nu, int& nv, bool& near_eye);

  const VekNuBasisBiBez& net_in_use() const { return lc_valid ? *lc_net : compiled.mc_net; }
  void prepare_positions(const VekNuBasisBiBez& net, bool with_normals, bool single_quad,
                         bool small);
  void prepare_tangents(const VekNuBasisBiBez& net, bool mirrored);
  Tangents tangents(const Vek_pt_f2d& uv) const;
  void eval_position(const VekNuBasisBiBez& net, VekNuOutPoint& p) const;
  void eval_normal(VekNuOutPoint& p) const;
  const VekNuSurfPrim* hint_in_use() const;

  std::unique_ptr<OwnNets> own_nets_;

  static swp::Scratch<VekNuBasisBiPSym> ctrl_pow, deriv_u_pow, deriv_v_pow;
  static swp::Scratch<VekNuBasisBiBez> deriv_u, deriv_v;
};
