/*
 * Checks the input of a surface and turns its control net into Bezier nets, one for each knot
 * interval of the valid range. The constructor reports bad input but still completes, so the
 * caller has to look for errors before calling `compile`. That sizes the patches, extracts the
 * pieces along v into an intermediate net and from there along u into the patches, and only then
 * analyses each patch.
 */
#include "nurbs/patch/NuInPcPatch.h"

#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuPcSpan.h"
#include "nurbs/patch/NuPatch.h"

namespace {

using enum Vek_nu_uv_dir;
using Error = Vek_nu_error_enum;

constexpr int kMaxOrder = VekNuPcSpan::kMaxOrder;
constexpr int kMaxRationalOrder = 10;

// The knot array lacks the first and the last raw knot.
bool knotCountFits(const VekNuKnotArr& knots, int num_points, int order) {
  // For example, 7 points of order 4 have 11 raw knots, of which the array holds 9. The sum is
  // taken in 64 bits so that it cannot overflow.
  return knots.sum_multiplicities() == int64_t{num_points} + order - 2;
}

}  // namespace

VekNuInPcPatch::VekNuInPcPatch(int order_u, int order_v, const VekNuPointArr* ctrl_pts,
                               const VekNuKnotArr* u_knots, const VekNuKnotArr* v_knots,
                               VekNuSurfPrim* hint)
    : order_u(order_u),
      order_v(order_v),
      ctrl_pts(ctrl_pts),
      u_knots(u_knots),
      v_knots(v_knots),
      hint(hint) {
  u_knots->flat_sequence(u_flat);
  v_knots->flat_sequence(v_flat);
  check_input();
}

// Every check runs, whatever the earlier ones found.
void VekNuInPcPatch::check_input() const {
  const auto require = [](bool holds, Error code) {
    if (!holds) VekNuGlobal::error->error(code, "VekNuInPcPatch::check_input");
  };
  const int points_u = ctrl_pts->dim1, points_v = ctrl_pts->dim2;
  require(order_u >= 1 && order_v >= 1, Error::SurfOrderTooLow);
  require(points_u >= order_u && points_v >= order_v, Error::SurfTooFewPoints);
  require(knotCountFits(*u_knots, points_u, order_u) && knotCountFits(*v_knots, points_v, order_v),
          Error::SurfKnotCount);
  ctrl_pts->check_sign_weights(Error::SurfWeight);
  if (ctrl_pts->rat) {
    require(std::max(order_u, order_v) <= kMaxRationalOrder, Error::SurfRatOrderTooHigh);
  } else {
    require(std::max(order_u, order_v) <= kMaxOrder, Error::SurfOrderTooHigh);
  }
}

void VekNuInPcPatch::compile(VekNuPatchArr* patches) {
  int nu = 0, nv = 0;
  compile_knots(nu, nv);
  // Order 1 is drawn as markers before it gets here: its pieces are no patches.
  if (nu < 1 || nv < 1 || order_u == 1 || order_v == 1) {
    return VekNuGlobal::error->error(Error::SurfKnotSequence, "VekNuInPcPatch::compile");
  }

  patches->set_dim(nu, nv);
  for (VekNuPatch& patch : *patches) {
    // Must come before the conversion, which writes straight into these nets.
    patch.ctrl->compiled.set_order(ctrl_pts->dim, ctrl_pts->rat, order_u, order_v);
  }
  convert_to_pieces(patches);
  for (VekNuPatch& patch : *patches) {
    // An abort leaves the remaining patches with their nets but without the analysis.
    if (VekNuGlobal::aborted()) return;
    // Set first, because the control patch passes its hint on when it compiles.
    patch.ctrl->hint.reset(hint);
    patch.ctrl->compile();
  }
}

void VekNuInPcPatch::compile_knots(int& nu, int& nv) {
  range_u = u_knots->valid_range(order_u);
  range_v = v_knots->valid_range(order_v);
  nu = range_u.count();
  nv = range_v.count();
}

void VekNuInPcPatch::convert_to_pieces(VekNuPatchArr* patches) const {
  static swp::Scratch<VekNuPointArr> rows;
  // With 5 rows of control points and 4 pieces of order 4 along v, this is 5 by 16. The static net
  // is overwritten by the next call.
  rows->set_dim(ctrl_pts->dim, ctrl_pts->rat, ctrl_pts->dim1, patches->dim2 * order_v);
  get_v_pieces(*rows, patches);
  get_u_pieces(*rows, patches);
}

// Each row of `rows` receives the Bezier pieces of one row of control points, end to end.
void VekNuInPcPatch::get_v_pieces(VekNuPointArr& rows, VekNuPatchArr* patches) const {
  const VekNuBezierExtraction along_v(order_v, *v_knots, v_flat, range_v);
  for (int r = 0; r < rows.dim1; ++r) {
    along_v.extract(ctrl_pts->line(V, r), rows.dim, [&](int j) {
      return swp::PointRun{rows.coords(r, j * order_v), rows.stride(), order_v};
    });
  }
  // Patches are stored with v running fastest: with 3 of them along v, number 7 has v index 7 % 3
  // = 1 and u index 7 / 3 = 2.
  for (int k = 0; k < patches->count; ++k) {
    (*patches)[k].ctrl->compiled.disc_v = along_v.breaks_after(k % patches->dim2);
  }
}

void VekNuInPcPatch::get_u_pieces(const VekNuPointArr& rows, VekNuPatchArr* patches) const {
  const VekNuBezierExtraction along_u(order_u, *u_knots, u_flat, range_u);
  for (int c = 0; c < rows.dim2; ++c) {
    // With order_v 4, column 6 goes to the patches of v index 1, as column 2 of their nets.
    along_u.extract(rows.line(U, c), rows.dim, [&](int i) {
      return (*patches)(i, c / order_v).ctrl->compiled.mc_net.line(U, c % order_v);
    });
  }
  for (int k = 0; k < patches->count; ++k) {
    (*patches)[k].ctrl->compiled.disc_u = along_u.breaks_after(k / patches->dim2);
  }
}
