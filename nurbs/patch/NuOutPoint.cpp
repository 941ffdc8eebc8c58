/*
 * Evaluates points of the current patch, finds normals where the tangents give none, blends points
 * already evaluated, and passes points on to the triangle strip or the quadrilateral mesh. `uv`
 * has to be set before a position or normal is evaluated, since the nets are read at that place.
 * The static `patch`, `degen_flag` and `cross_rule` are shared by all points and must match the
 * patch whose nets are in use.
 */
#include "nurbs/patch/NuOutPoint.h"

#include <limits>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuQuadMesh.h"
#include "nurbs/patch/NuNetValue.h"
#include "nurbs/patch/NuPatch.h"

VekNuPatch* VekNuOutPoint::patch = nullptr;
bool VekNuOutPoint::degen_flag = false;
VekNuOutPoint::CrossRule VekNuOutPoint::cross_rule;

namespace {

// How far inside the patch a pole's normal is looked for. The larger steps serve where several
// rows of control points coincide, so that the tangents grow only slowly.
constexpr float kPoleInsets[] = {0.002f, 0.008f, 0.032f};

bool onBorder(float param) { return swp::nearlyZero(param) || swp::nearlyEqual(param, 1); }

// The result stays within 0 to 1: an inset of 0.002 turns 0 into 0.002 and 1 into 0.998.
float towardMiddle(float param, float inset) {
  return param < 0.5f ? param + inset : param - inset;
}

// Where `at` lies between two parameters; at the second when they coincide.
float fraction(float at, float from, float to) {
  return swp::nearlyEqual(to, from) ? 1 : (at - from) / (to - from);
}

// Holds only a reference, so the point must outlive the blend.
struct Weighted {
  const VekNuOutPoint& point;
  float weight;
};

void blend(VekNuOutPoint& result, const Vek_pt_f2d& at, std::initializer_list<Weighted> terms) {
  // Summed in locals, so that `result` may itself be one of the points blended.
  Vek_pt_f3d position, normal;
  for (const Weighted& term : terms) {
    position = position + term.point.point * term.weight;
    normal = normal + term.point.normal * term.weight;
  }
  result.uv = at;
  result.point = position;
  // A weighted mean of differing unit normals is shorter than one, hence the normalizing. The
  // result counts as valid even if a source normal did not; when no normals are wanted, the old
  // one stays.
  if (VekNuGlobal::context->do_normals()) {
    VekIsqrt::normalize(normal);
    result.set_invalid_normal(normal, false);
  }
}

}  // namespace

void VekNuOutPoint::eval(const VekNuBasisBiBez& net) { point = swp::valueAt(net, uv); }

void VekNuOutPoint::eval(const VekNuBasisBiPSym& net) { point = swp::valueAt(net, uv); }

void VekNuOutPoint::compute_normal(const VekNuBasisBiBez& du, const VekNuBasisBiBez& dv) {
  compute_normal(swp::valueAt(du, uv), swp::valueAt(dv, uv));
}

void VekNuOutPoint::compute_normal(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv) {
  compute_normal(swp::valueAt(du, uv), swp::valueAt(dv, uv));
}

bool VekNuOutPoint::is_degenerate() const {
  const VekNuCtrlDegen* degen = patch->ctrl->degen.get();
  return degen && degen->pt_is_degenerate(uv);
}

// Poles lie on borders. Inside the patch a short cross product is believed unless it is nothing.
Vek_pt_f3d VekNuOutPoint::cross_at_pole(const Vek_pt_f3d& vanishing) const {
  const VekNuCtrlPatch& ctrl = *patch->ctrl;
  const bool inside = !onBorder(uv.x) && !onBorder(uv.y);
  const bool believed = inside ? vek::dot(vanishing, vanishing) >= std::numeric_limits<float>::min()
                               : !ctrl.cross_vanishes(vanishing, uv);
  if (believed) return vanishing;

  Vek_pt_f3d cross;
  for (const float inset : kPoleInsets) {
    // On a border only the parameter that lies there moves: from (0, 0.3) the tries are (0.002,
    // 0.3), (0.008, 0.3) and (0.032, 0.3). Inside, both move. If every product vanishes, the last
    // one is returned as it is.
    const Vek_pt_f2d at{inside || onBorder(uv.x) ? towardMiddle(uv.x, inset) : uv.x,
                        inside || onBorder(uv.y) ? towardMiddle(uv.y, inset) : uv.y};
    cross = ctrl.tangent_cross(at);
    if (!ctrl.cross_vanishes(cross, at)) break;
  }
  return cross;
}

void VekNuOutPoint::send(Vek_nu_gts_op side, Vek_nu_edge_flag along, Vek_nu_edge_flag across) {
  Vek_pt_f2d global;
  if (VekNuGlobal::context->do_mapping()) patch->param->xform_global(uv, global);
  VekNuGlobal::primitive->tri_strip->send_proc(side, *this, global, along, across);
}

void VekNuOutPoint::send_quadmesh(std::span<VekNuOutPoint> points) {
  static swp::Scratch<VekNuPtF2dArr> scratch;
  // Stays null without mapping; otherwise it points into a scratch array that the next call
  // reuses.
  Vek_pt_f2d* global = nullptr;
  if (VekNuGlobal::context->do_mapping()) {
    scratch->set_dim(static_cast<int>(points.size()));
    global = scratch->data();
    const VekNuParamPatch& param = *patch->param;
    for (size_t k = 0; k < points.size(); ++k) param.xform_global(points[k].uv, global[k]);
  }
  VekNuGlobal::primitive->quad_mesh->send_proc(points, global);
}

void VekNuOutPoint::linear_interp_u(const Vek_pt_f2d& at, const VekNuOutPoint& a,
                                    const VekNuOutPoint& b) {
  // With a at 0.2, b at 0.6 and `at` at 0.3 in u, t is 0.25. When a and b coincide, t is 1 and
  // only b counts.
  const float t = fraction(at.x, a.uv.x, b.uv.x);
  blend(*this, at, {{a, 1 - t}, {b, t}});
}

void VekNuOutPoint::linear_interp_v(const Vek_pt_f2d& at, const VekNuOutPoint& a,
                                    const VekNuOutPoint& b) {
  const float t = fraction(at.y, a.uv.y, b.uv.y);
  blend(*this, at, {{a, 1 - t}, {b, t}});
}

void VekNuOutPoint::bilinear_interp(const Vek_pt_f2d& at, const VekNuOutPoint& a,
                                    const VekNuOutPoint& b, const VekNuOutPoint& c,
                                    const VekNuOutPoint& d) {
  // The corners must form a rectangle, as the parameters of d are not read. With s = 0.25 and t =
  // 0.5 the weights are 0.375, 0.375, 0.125 and 0.125, which add up to 1.
  const float s = fraction(at.x, a.uv.x, c.uv.x);
  const float t = fraction(at.y, a.uv.y, b.uv.y);
  blend(*this, at, {{a, (1 - s) * (1 - t)}, {b, (1 - s) * t}, {c, s * (1 - t)}, {d, s * t}});
}
