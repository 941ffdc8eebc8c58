// The trimmed part of one Bezier patch: what is left of it, as regions that are monotone in v.
//
// This is all that the patch code sees of trimming. A patch with a pole or an apex comes here too,
// as one region, so that a thin strip beside the degenerate place can be cut off and treated apart.
#pragma once

#include <memory>
#include <vector>

#include "nurbs/core/NuTypes.h"
#include "nurbs/core/SortItemList.h"

class VekNuBorderGrid;
class VekNuCtrlDegen;
class VekNuPatch;
class VekNuStitchHoriArr;
class VekNuStitchVertArr;
class VekNuTrimCompile;
class VekNuTVregion;
class VekNuTVRow;

using VekNuTVList = VekSortItemList<VekNuTVregion>;

class VekNuTrimPatch {
 public:
  explicit VekNuTrimPatch(VekNuPatch* owner);
  virtual ~VekNuTrimPatch();

  // Sweeps cell (i, j) of the grid into regions.
  virtual void compile(int i, int j, VekNuBorderGrid* grid);

  // The whole unit square as one region, and the test for being just that.
  virtual void create_complete_tvregion(const swp::PerBorder<Vek_nu_edge_flag>& edges);
  virtual bool is_complete_tvregion(swp::PerBorder<Vek_nu_edge_flag>& edges) const;

  // Isolates degenerate places, evaluates the regions' fixed points and describes the borders.
  virtual void compile_tvregions();
  // Writes the owner's four border types, and its left, right and bottom stitch lists as pieces.
  virtual void compile_stitching();
  // For a quarter of a subdivided patch: all four stitch lists, point by point.
  virtual void compile_stitching_subdiv(int steps_u, int steps_v);

  // Shares the regions out among the quarters, and sets the types of their patches.
  virtual void subdivide(VekNuTrimPatch* c0, VekNuTrimPatch* c1, VekNuTrimPatch* c2,
                         VekNuTrimPatch* c3);

  virtual void tessellate();

  // The pieces of one border that survive trimming, as pairs of a start and an end; where pieces
  // meet, one junction, or two where their ends are a hair apart.
  virtual void compile_vert_stitching(Vek_nu_border_tp border, Vek_nu_patch_tp& type,
                                      VekNuStitchVertArr& list) const;
  virtual void compile_hori_stitching(Vek_nu_border_tp border, Vek_nu_patch_tp& type,
                                      VekNuStitchHoriArr& list, bool type_only) const;

  virtual void mc_eval();

  // The sweep that collects this cell's chains. It is made at the first call, and `compile_free`
  // drops it, since only the regions outlive the compile.
  VekNuTrimCompile& sweep();
  void compile_free();

 private:
  const std::vector<float>& columns_through_corners(const VekNuTVRow& grid) const;
  void degen_isolate(const VekNuCtrlDegen& degen);
  void degen_isolate_border(Vek_nu_border_tp border);
  void degen_isolate_corner(Vek_nu_corner_tp corner);
  void degen_isolate_region(VekNuTVregion* region, Vek_nu_uv_dir dir, bool low);
  void degen_split_tvregion(VekNuTVregion* region, Vek_nu_uv_dir dir, bool low, float value);

  std::unique_ptr<VekNuTrimCompile> sweep_;
  VekNuPatch* owner_;
  VekNuTVList regions_;
};
