// The input side of a surface: its checks, and its cutting into Bezier patches.
//
// Knots are inserted first along v and then along u, until every knot interval of the valid range
// has a net of its own. The object borrows the caller's data and lives for one compilation.
#pragma once

#include "nurbs/core/NuPointArr.h"
#include "nurbs/driver/NuKnotArr.h"

class VekNuPatchArr;
class VekNuSurfPrim;

class VekNuInPcPatch {
 public:
  // Runs the checks. Every patch will borrow `hint`, which may be null.
  VekNuInPcPatch(int order_u, int order_v, const VekNuPointArr* ctrl_pts,
                 const VekNuKnotArr* u_knots, const VekNuKnotArr* v_knots, VekNuSurfPrim* hint);
  virtual ~VekNuInPcPatch() = default;

  // For input that passed its checks: makes the patches and analyses their nets.
  void compile(VekNuPatchArr* patches);

  // The knot intervals that became patches.
  VekNuPieceRange range_u, range_v;

 private:
  void check_input() const;
  void compile_knots(int& nu, int& nv);
  void convert_to_pieces(VekNuPatchArr* patches) const;
  void get_v_pieces(VekNuPointArr& rows, VekNuPatchArr* patches) const;
  void get_u_pieces(const VekNuPointArr& rows, VekNuPatchArr* patches) const;

  int order_u, order_v;
  const VekNuPointArr* ctrl_pts;
  const VekNuKnotArr* u_knots;
  const VekNuKnotArr* v_knots;
  VekFloatArr u_flat, v_flat;
  VekNuSurfPrim* hint;
};
