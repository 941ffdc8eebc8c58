// Stitching: closing the slivers between two patches whose points along a common border differ.
//
// A border is described first by its pieces, the stretches that trimming leaves, and then by the
// points that its patch puts on them. A seam merges the points of both sides, over the stretches
// that both have, and is drawn as strips that zig-zag between them. The patch to the right of a
// seam, or above it, draws it.
#pragma once

#include "nurbs/core/Arr.h"
#include "nurbs/patch/NuStickyLines.h"
#include "vek/Vector.h"

class VekNuOutPtRowCol;
class VekNuPatch;

// Whether the triangle a, b, c, wound as its parameters turn, faces against `surface` (a vector to
// the surface's front there, of any length) by more than rounding.
bool vekNuFacesAgainst(const Vek_pt_f3d& a, const Vek_pt_f3d& b, const Vek_pt_f3d& c,
                       const Vek_pt_f3d& surface);

enum class Vek_nu_stitch_kind {
  Junction = 0,    // in a list of pieces: one piece ends and the next begins
  Point = 1,       // a border's own point; in a seam, a point of the first side only
  OtherPoint = 2,  // in a seam, a point of the second side only
  End = 3,         // either end of a piece; in a seam, also a point of both sides
  Default = 4,     // an end of a reset list: as pieces, the whole border; as points, none
};

struct Vek_nu_stitch_entry {
  float param = 0;
  Vek_nu_stitch_kind kind = Vek_nu_stitch_kind::Default;
};

class VekNuStitchArr : public VekArrOf<Vek_nu_stitch_entry> {
 public:
  virtual void reset();
  // Draws this seam on the patch's border u = 0 or v = 0. The control patch must be prepared.
  virtual void tessellate(VekNuPatch* patch);
  // A scratch line with a point for each entry, valid until the next call.
  virtual void set_param(VekNuOutPtRowCol*& line) const;

  // Becomes the points of a border whose lower and upper halves have the points a and b.
  void combine_pts(const VekNuStitchArr* a, const VekNuStitchArr* b);
  // Becomes the seam between two lists of points, active unless they have no stretch in common.
  void create_subdiv(const VekNuStitchArr* a, const VekNuStitchArr* b);
  // Becomes the points that a patch with these lines and this step puts on `pieces`.
  void list_points(const VekNuStitchArr& pieces, const VekNuStickyLines& lines, float step);

  bool active = false;  // a seam that has to be drawn

 protected:
  explicit VekNuStitchArr(Vek_nu_uv_dir dir);

  Vek_nu_uv_dir dir_;
};

// Along a border of constant v.
class VekNuStitchHoriArr : public VekNuStitchArr {
 public:
  VekNuStitchHoriArr() : VekNuStitchArr(Vek_nu_uv_dir::U) {}

  // Becomes the seam between the pieces of this patch's bottom border and those of the top border
  // below it.
  void create(const VekNuStitchHoriArr& own, const VekNuStitchHoriArr& other,
              const VekNuStickyLines* own_lines, const VekNuStickyLines* other_lines, int own_n,
              int other_n);
};

// Along a border of constant u.
class VekNuStitchVertArr : public VekNuStitchArr {
 public:
  VekNuStitchVertArr() : VekNuStitchArr(Vek_nu_uv_dir::V) {}

  void reset() override;

  // Becomes the seam between the pieces of this patch's left border and those of the right border
  // beside it.
  void create(const VekNuStitchVertArr& own, const VekNuStitchVertArr& other,
              const VekNuStickyLines* own_lines, const VekNuStickyLines* other_lines, int own_n,
              int other_n);

  // The points on these pieces, one at a time. get_next_v answers true when none is left.
  void init_v(const VekNuStickyLines* lines, float wanted_step);
  bool get_next_v(float& param);

  bool joined = false;  // the pieces have a junction

 private:
  std::unique_ptr<VekNuStitchVertArr> points_;
  int next_point_ = 0;
};

// A patch's four border lists and the two seams that it draws.
//
// The border lists hold pieces, except in a subdivided patch and its children, where they hold
// points.
class VekNuStitch {
 public:
  virtual ~VekNuStitch() = default;

  VekNuStitchArr& border(Vek_nu_border_tp which);
  VekNuStitchArr& seam(Vek_nu_uv_dir dir);
  bool any_active() const { return hori.active || vert.active; }
  void reset_borders();

  // The points of n steps on a whole border, and on the pieces of a border of the given type.
  static void create_hori_unif_pts(int n, const VekNuStickyLines* lines, VekNuStitchHoriArr* out);
  static void create_vert_unif_pts(int n, const VekNuStickyLines* lines, VekNuStitchVertArr* out);
  static void build_hori_stitching(const VekNuStitchHoriArr* pieces, Vek_nu_patch_tp type,
                                   const VekNuStickyLines* lines, int n, VekNuStitchHoriArr* out);
  static void build_vert_stitching(const VekNuStitchVertArr* pieces, Vek_nu_patch_tp type,
                                   const VekNuStickyLines* lines, int n, VekNuStitchVertArr* out);

  // The seam with a neighbour when either patch is subdivided; false when neither is.
  bool create_left_subdiv(VekNuPatch* self, VekNuPatch* left_patch);
  bool create_bottom_subdiv(VekNuPatch* self, VekNuPatch* bottom_patch);

  // Joins the children's outer borders into this patch's, and makes the four seams between them.
  void combine_subdiv_pts(VekNuPatch* c0, VekNuPatch* c1, VekNuPatch* c2, VekNuPatch* c3);

  VekNuStitchHoriArr bottom;
  VekNuStitchVertArr left;
  VekNuStitchVertArr right;
  VekNuStitchHoriArr top;
  VekNuStitchHoriArr hori;  // the seam with the patch below
  VekNuStitchVertArr vert;  // the seam with the patch to the left
};
