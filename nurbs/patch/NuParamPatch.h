// The parametric side of a Bezier patch: its step counts, its iso lines, how it meets its four
// neighbours, and its place in the surface's parameters. It also draws an untrimmed patch.
//
// Every border between two drawn patches is closed exactly once: the coarser patch adapts to the
// finer one's points with an adjacency strip, or the right or upper patch stitches the seam.
#pragma once

#include "nurbs/core/NuTypes.h"
#include "nurbs/patch/NuStickyLines.h"
#include "nurbs/patch/NuStitchArr.h"

class VekNuOutPtRowCol;
class VekNuPatch;

class VekNuParamPatch {
 public:
  static constexpr int kNoSteps = -1;

  explicit VekNuParamPatch(VekNuPatch* owner);
  VekNuParamPatch(const VekNuParamPatch&) = delete;
  VekNuParamPatch& operator=(const VekNuParamPatch&) = delete;
  virtual ~VekNuParamPatch();

  // --- NuParamPatch.cpp

  // The patch's rectangle in the surface's parameters, and the maps to and from it.
  void set_xform(float u_start, float u_end, float v_start, float v_end);
  void inq_xform(float& u_start, float& v_start, float& u_length, float& v_length) const;
  void xform_local(const Vek_pt_f2d& global, Vek_pt_f2d& local) const;
  void xform_global(const Vek_pt_f2d& local, Vek_pt_f2d& global) const {
    global = {local.x * length_.x + origin_.x, local.y * length_.y + origin_.y};
  }

  void set_border_edges(const swp::PerBorder<Vek_nu_edge_flag>& edges) { border_edges = edges; }
  // Each of the four is indexed by border.
  void get_borders(Vek_nu_patch_tp*& types, int*& steps_beyond, bool*& adapted,
                   Vek_nu_edge_flag*& edges);

  // The first phase of a display, in this order. A neighbour is null where there is none.
  virtual void init_tess_changed();
  void set_num_steps(int steps_u, int steps_v, float su, float sv, bool is_culled);
  void set_neighbor_num_steps(VekNuParamPatch* left, VekNuParamPatch* right, VekNuParamPatch* top,
                              VekNuParamPatch* bottom);
  virtual void set_adjacency(VekNuParamPatch* left, VekNuParamPatch* right, VekNuParamPatch* top,
                             VekNuParamPatch* bottom);
  virtual void set_stitching(VekNuParamPatch* left, VekNuParamPatch* right, VekNuParamPatch* top,
                             VekNuParamPatch* bottom);

  virtual void subdivide(VekNuParamPatch* c0, VekNuParamPatch* c1, VekNuParamPatch* c2,
                         VekNuParamPatch* c3);

  int steps(Vek_nu_uv_dir dir) const { return dir == Vek_nu_uv_dir::U ? nu : nv; }
  float size(Vek_nu_uv_dir dir) const { return dir == Vek_nu_uv_dir::U ? size_u : size_v; }
  // What trimming leaves of a border of a patch that is not subdivided.
  const VekNuStitchArr& border_pieces(Vek_nu_border_tp border);

  // --- NuParamTess.cpp

  virtual void tessellate();
  virtual void tessellate_stitch();

  // Evaluates `fine` as the border, in the neighbour's steps, and joins the evaluated line `inner`
  // to it. With `inner_is_border` that line is the opposite border and carries its edge flag.
  virtual void adjacency_strip(Vek_nu_border_tp border, VekNuOutPtRowCol* fine,
                               VekNuOutPtRowCol* inner, bool inner_is_border);

  virtual bool inq_1X1() const;
  virtual bool inq_small() const;
  virtual bool inq_one_strip_adj(Vek_nu_uv_dir& dir) const;

  virtual void tessellate_adj();
  virtual void tessellate_sticky();
  virtual void tessellate_one_strip_adj(Vek_nu_uv_dir dir);
  virtual void tessellate_center_adj();
  virtual void tessellate_1X1();

  VekNuPatch* owner;
  swp::PerBorder<Vek_nu_edge_flag> border_edges;
  swp::PerBorder<Vek_nu_patch_tp> border_types;
  VekNuStitch stitch;
  VekNuStickyLines sticky;
  int nu = kNoSteps, nv = kNoSteps;
  float step_u = 0, step_v = 0;
  float size_u = 0, size_v = 0;    // on the device
  swp::PerBorder<bool> adjacency;  // the border takes the points of a finer neighbour
  swp::PerBorder<int> neighbor_steps;
  bool combined = false;  // drawn with other tiny patches as one quadrilateral
  bool culled = false;
  bool tess_changed = true;  // this display's tessellation differs from the last one's

 private:
  enum class Seam { Open, Adjacency, Stitched };

  Seam seam_with(const VekNuParamPatch* neighbor, Vek_nu_border_tp border) const;
  const VekNuStitchHoriArr& top_pieces();
  void sticky_subdiv(VekNuParamPatch* c0, VekNuParamPatch* c1, VekNuParamPatch* c2,
                     VekNuParamPatch* c3) const;
  int border_steps(Vek_nu_border_tp border) const;
  void send_grid(int steps_u, int steps_v, const swp::PerBorder<bool>& inset);
  void send_rim(Vek_nu_border_tp border, bool with_start);

  Vek_pt_f2d origin_, length_;
  // As the last display found them.
  swp::PerBorder<bool> neighbor_culled_;
  bool near_subdivision_ = false;  // this patch or a neighbour was subdivided
};
