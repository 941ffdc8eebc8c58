// The tessellator's view-dependent decisions: whether a piece can be seen, which way a patch faces,
// and how large a unit of the model looks.
//
// A Bézier piece with positive weights lies in the hull of its control points, so every test reads
// only those. A test that returns true has proved the whole piece invisible.
#pragma once

#include "nurbs/core/NuBasis.h"

struct Vek_nu_normal_cone;

class VekNuView {
 public:
  // --- Clip tests. `need_clip` says afterwards whether any control point is outside.

  // Of a piece in model coordinates, against the model clip planes.
  bool model_clip_test(const VekNuBasis& basis, bool& need_clip);
  // Of a piece in clip coordinates; `codes` receives each point's outcode. `far` is set, never
  // cleared, when the piece reaches well beyond the view volume.
  bool view_clip_test(const VekNuBasis& basis, VekIntArr& codes, bool& need_clip, bool& far);
  bool view_clip_test2d(const VekNuBasis& basis, VekIntArr& codes, bool& need_clip);
  static bool check_clip_vec(const VekIntArr& codes, bool& need_clip, int mask);

  // --- Facing

  // True when the whole patch is culled. Otherwise clears what the cone shows to be needless.
  // `faceness` is one of the three facing bits of swp::patch_flag. Without a cone nothing changes.
  bool normal_cone_test(const Vek_nu_normal_cone& cone, bool& cull_needed,
                        bool& silhouette_possible, int& faceness);
  static int cone_faceness(const Vek_nu_normal_cone& cone, Vek_pt_f3d from_front_apex,
                           Vek_pt_f3d from_back_apex);
  // The unit direction from a tessellated point to the eye.
  void compute_viewdir(const Vek_pt_f3d& point, Vek_pt_f3d& direction);

  // --- Scales: the model length that looks one VDC unit long, at least.

  // Of a piece in lighting coordinates with the outcodes of its view clip test. `near` is set,
  // never cleared, when the piece comes close to the eye.
  float mc_scale(const VekNuBasis& basis, const VekIntArr& codes, bool& near);
  // Of a patch in model coordinates that is `size` across, from its first point alone; `factor`
  // takes model lengths to VDC. False when the patch is too near or too large for that to tell.
  bool scale_1x1(const VekNuBasis& basis, float size, float& scale, float& factor);
  // At a depth from the eye, and a squared distance from the line of sight.
  void compute_scale(float depth, float off_axis_square, float& scale) const;

  // One record serves every context, so each tessellation starts by forgetting the last view.
  void forget_view() { stale_ = true; }
  void compute_view_model_params();
  void compute_view_params();
  // The square of the largest stretch of a shear (d, e) followed by a scale (a, b, c).
  static float mat_norm(float a, float b, float c, float d, float e);

 private:
  void compute_parallel_params(Vek_pt_f3d scale);
  void compute_perspective_params(Vek_pt_f3d scale);

  bool stale_ = true;
  float model_norm_ = 1;  // 1 / the model transform's largest stretch

  // Parallel and 2D views.
  float view_norm_ = 1;  // 1 / the view's largest stretch
  float parallel_size_ = 1;

  // Perspective views, in lighting coordinates.
  float eye_depth_ = 1;
  float near_distance_ = 0;
  float far_depth_ = 0;
  float window_reach_ = 0;
  float depth_spread_ = 0;
  float scale_square_ = 0;
  float eye_square_ = 0;
  float depth_scale_square_ = 0;
};
