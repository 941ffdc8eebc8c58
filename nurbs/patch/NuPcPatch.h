// A compiled NURBS surface: a grid of Bezier patches, one for each pair of knot intervals.
//
// Construction checks, cuts and trims the surface, once. Each display then walks the grid twice:
// first to decide what is drawn and how neighbours meet, then to draw it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nurbs/core/ItemList.h"
#include "nurbs/core/NuError.h"
#include "nurbs/patch/NuPatch.h"

class VekNuInPcPatch;
class VekNuKnotArr;
class VekNuTrimLoopList;
class VekNuTrimPcPatch;

enum class Vek_nu_iso_placement { PerPatch = 0, OverSurface = 1 };

// Evenly spaced iso lines. The counts include the two ends.
struct Vek_nu_iso_param {
  Vek_nu_iso_placement type = Vek_nu_iso_placement::PerPatch;
  int num_u = 0;
  int num_v = 0;

  bool operator==(const Vek_nu_iso_param&) const = default;
};

class VekNuPcPatch {
 public:
  // --- NuPcPatch.cpp

  // Copies what it keeps. The loops and the hint may be null; `gcache` is the whole surface's.
  VekNuPcPatch(Vek_nu_gcache_mode mode, VekNuTessGcache* gcache, int order_u, int order_v,
               const VekNuPointArr* ctrl_pts, const VekFloatArr* raw_u_knots,
               const VekFloatArr* raw_v_knots, VekNuTrimLoopList* loops,
               const VekNuSurfPrim* surface_hint);
  virtual ~VekNuPcPatch();

  // Null for no iso lines. The context calls it at the start of every display.
  virtual void set_iso_param(const Vek_nu_iso_param* request);

  // --- NuPcTraversal.cpp

  virtual void init_tessellation();
  virtual void tessellate(Vek_nu_gcache_mode mode, VekNuTessGcache* gcache);
  virtual void finish_tessellation();

  VekNuError::Status status = VekNuError::Status::Clear;  // with Error, it is never drawn

 protected:
  virtual void compile();

 private:
  struct Block;
  enum class Wrap { Ignore, Follow };
  // What a cached tessellation depends on, besides the view.
  struct OutputSettings {
    Vek_pt_type vertex_layout;
    bool edges = false;

    bool operator==(const OutputSettings&) const = default;
  };

  // --- NuPcPatch.cpp
  bool take_input(int order_u, int order_v, const VekNuPointArr& ctrl_pts,
                  const VekFloatArr& raw_u_knots, const VekFloatArr& raw_v_knots,
                  VekNuTrimLoopList* loops, const VekNuSurfPrim* surface_hint);
  void compile_trimming();
  void check_wraparound();
  bool closes_along(Vek_nu_uv_dir dir);
  void compile_complete();
  void place_iso_lines(int i, int j);
  void hand_out_caches(VekNuTessGcache* whole);
  swp::PerBorder<Vek_nu_edge_flag> boundary_edges(int i0, int j0, int i1, int j1) const;

  // --- NuPcTraversal.cpp
  void mark_all_changed();
  void phase_I_traversal();
  void phase_II_traversal();
  void pipeline();
  void set_adj_stitching();
  VekNuPatch* neighbor(int i, int j, Vek_nu_border_tp border, Wrap wrap);
  void combine(int i, int j);
  bool grow(Block& block, Vek_nu_uv_dir dir);
  void tessellate_combined(int i0, int j0, int i1, int j1);

  std::unique_ptr<VekNuSurfPrim> hint;  // before the patches, which borrow it
  std::unique_ptr<VekNuKnotArr> u_knots, v_knots;
  std::unique_ptr<VekNuInPcPatch> input;            // during construction only
  std::unique_ptr<VekNuTrimPcPatch> trim_pc_patch;  // likewise
  VekNuPatchArr patches;
  std::vector<std::unique_ptr<VekNuTessGcache>> patch_caches_;
  bool trimmed = false;
  Vek_nu_gcache_mode gcache_mode;
  std::optional<Vek_nu_iso_param> iso_param;
  bool wrap_u = false, wrap_v = false;  // the surface closes on itself
  // Of the last display, unless it was cut short.
  std::optional<OutputSettings> last_output_;
};

using VekNuPcPatchList = VekItemList<VekNuPcPatch>;
