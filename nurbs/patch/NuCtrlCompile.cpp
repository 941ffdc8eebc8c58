#include "nurbs/patch/NuCtrlCompile.h"

#include <algorithm>
#include <optional>

#include "nurbs/core/Isqrt.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuNetValue.h"
#include "vek/Vector.h"

swp::Scratch<VekNuBasisBiBez> VekNuCtrlCompile::normal_deriv_u;
swp::Scratch<VekNuBasisBiBez> VekNuCtrlCompile::normal_deriv_v;

namespace {

using swp::negligible;

constexpr float kFarAway = 1e10f;
// How far from its plane, or from a border's chord, a point may lie, as a part of the extent.
constexpr double kFlatTolerance = 1e-4;

// Doubling the degree draws a net toward its surface, so its bound is tighter.
constexpr int kElevation = 2;
// Beyond these orders the nets that are needed cost too much.
constexpr int kMaxElevatedOrder = 6;
constexpr int kMaxRationalOrder = 6;
constexpr int kMaxConeOrder = 8;

int highestOrder(const VekNuBasisBiBez& net) { return std::max(net.dim1, net.dim2); }

Vek_pt_f3d overComponentSum(const Vek_pt_f3d& v) {
  const float sum = swp::componentSum(v);
  return {v.x / sum, v.y / sum, v.z / sum};
}

bool isFlat(const VekNuSurfPrim* hint) { return hint && hint->type == Vek_nurbs_surf_type::Flat; }

Vek_pt_f3d crossAtCentre(const VekNuBasisBiBez& net) {
  static swp::Scratch<VekNuBasisBiBez> du, dv;
  net.norm_deriv_u(*du);
  net.norm_deriv_v(*dv);
  return vek::cross(swp::valueAt(*du, swp::kPatchCentre), swp::valueAt(*dv, swp::kPatchCentre));
}

// Fits a plane through the first control point to the others, as they are offered.
class PlaneFit {
 public:
  PlaneFit(const VekNuBasisBiBez& net, float tolerance)
      : net_(net), origin_(net.point3d(0)), tolerance_(tolerance) {}

  // False when the point lies off the plane found so far.
  bool accept(int i, int j) {
    const Vek_pt_f3d offset = net_.point3d(i, j) - origin_;
    if (normal_.found) return std::fabs(vek::dot(normal_.vector, offset)) < tolerance_;
    if (negligible(offset, tolerance_)) return true;
    if (!direction_.found) {
      direction_ = {overComponentSum(offset), i, j, true};
    } else if (const Vek_pt_f3d n = vek::cross(direction_.vector, offset);
               !negligible(n, tolerance_)) {
      normal_ = {overComponentSum(n), i, j, true};
    }
    return true;
  }

  // Along Su x Sv; none for points on one line. The two points that span the plane turn the way
  // their indices do. Indices in one line, as on the rim of a disc, leave it to the centre.
  std::optional<Vek_pt_f3d> normal() const {
    if (!normal_.found) return std::nullopt;
    const int turn = direction_.i * normal_.j - direction_.j * normal_.i;
    const bool reversed = turn != 0 ? turn < 0 : vek::dot(normal_.vector, crossAtCentre(net_)) < 0;
    return reversed ? -normal_.vector : normal_.vector;
  }

 private:
  // A vector, and the control point that gave it.
  struct Witness {
    Vek_pt_f3d vector;
    int i, j;
    bool found;
  };

  const VekNuBasisBiBez& net_;
  Vek_pt_f3d origin_;
  float tolerance_;
  Witness direction_{}, normal_{};
};

// The squared length of a border whose control points lie on its chord; none for a curved one.
std::optional<float> straightLength2(const VekNuBasisBiBez& net, Vek_nu_border_tp border,
                                     float tolerance) {
  const auto point = [&](int k) {
    return net.point3d(swp::borderPointIndex(border, k, net.dim1, net.dim2));
  };
  const int last = net.order(swp::kBorderInfo[border].dir) - 1;
  const Vek_pt_f3d chord = point(last) - point(0);
  const bool closed = negligible(chord, tolerance);
  for (int k = 1; k < last; ++k) {
    const Vek_pt_f3d offset = point(k) - point(0);
    if (negligible(offset, tolerance)) continue;
    if (closed || !negligible(vek::cross(overComponentSum(chord), offset), tolerance)) {
      return std::nullopt;
    }
  }
  return closed ? 0 : vek::dot(chord, chord);
}

}  // namespace

void VekNuCtrlCompile::compile(swp::PatchHint& hint, std::unique_ptr<VekNuCtrlDegen>& degen) {
  compute_extent();
  if (!hint) check_flatness(hint);
  isFlat(hint.get()) ? check_straight_bnd() : compute_deriv_bounds();
  compute_normal_cone(hint.get());

  // The other shapes have a normal everywhere.
  if (!degen && (!hint || hint->type == Vek_nurbs_surf_type::Cone)) {
    degen = VekNuCtrlDegen::check_degeneracy(&mc_net, extent);
  }
}

void VekNuCtrlCompile::set_deriv_bounds(VekNuCtrlCompile* child) const {
  child->bound_u = bound_u * 0.5f;
  child->bound_v = bound_v * 0.5f;
  child->bound_uu = bound_uu * 0.25f;
  child->bound_vv = bound_vv * 0.25f;
  child->bound_uv = bound_uv * 0.25f;
  child->has_bounds = has_bounds;
}

void VekNuCtrlCompile::compute_extent() {
  Vek_pt_f3d low{kFarAway, kFarAway, kFarAway};
  Vek_pt_f3d high = -low;
  for (int k = 0; k < mc_net.count; ++k) {
    const Vek_pt_f3d p = mc_net.point3d(k);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

float VekNuCtrlCompile::flat_tolerance() const {
  return static_cast<float>(extent * kFlatTolerance);
}

// The points nearest the first corner come first, so they are the ones that span the plane.
void VekNuCtrlCompile::check_flatness(swp::PatchHint& hint) const {
  PlaneFit plane(mc_net, flat_tolerance());
  const int last_i = mc_net.dim1 - 1, last_j = mc_net.dim2 - 1;
  for (int sum = 1; sum <= last_i + last_j; ++sum) {
    for (int i = std::max(0, sum - last_j); i <= std::min(sum, last_i); ++i) {
      if (!plane.accept(i, sum - i)) return;
    }
  }
  if (const std::optional<Vek_pt_f3d> normal = plane.normal()) {
    auto flat = std::make_unique<VekNuSurfFlat>(/*per_patch=*/true);
    flat->normal = *normal;
    hint.reset(flat.release());
  }
}

// A flat patch with straight borders is a quadrilateral, however its parameters run.
void VekNuCtrlCompile::check_straight_bnd() {
  swp::PerDirection<float> longest2;
  for (const Vek_nu_border_tp border : swp::kBorders) {
    const std::optional<float> length2 = straightLength2(mc_net, border, flat_tolerance());
    if (!length2) return compute_deriv_bounds();
    float& longest = longest2[swp::kBorderInfo[border].dir];
    longest = std::max(longest, *length2);
  }
  bound_u = std::sqrt(longest2[Vek_nu_uv_dir::U]);
  bound_v = std::sqrt(longest2[Vek_nu_uv_dir::V]);
  bound_uu = bound_vv = bound_uv = 0;
  has_bounds = true;
}

void VekNuCtrlCompile::compute_deriv_bounds() {
  static swp::Scratch<VekNuBasisBiBez> second, elevated;
  if (mc_net.rat && highestOrder(mc_net) > kMaxRationalOrder) return;

  const VekNuBasisBiBez* source = &mc_net;
  if (mc_net.rat && mc_net.small_weights()) {
    mc_net.degelev(kElevation, *elevated);
    elevated->wdivide();
    source = elevated.get();
  }
  const bool tighten = !mc_net.rat && highestOrder(mc_net) <= kMaxElevatedOrder;
  const auto bound_of = [&](auto derive, VekNuBasisBiBez& derivative) {
    (source->*derive)(derivative);
    if (!tighten) return derivative.bound();
    derivative.degelev(kElevation, *elevated);
    return elevated->bound();
  };
  bound_u = bound_of(&VekNuBasisBiBez::deriv_u, *normal_deriv_u);
  bound_v = bound_of(&VekNuBasisBiBez::deriv_v, *normal_deriv_v);
  bound_uu = bound_of(&VekNuBasisBiBez::deriv_uu, *second);
  bound_vv = bound_of(&VekNuBasisBiBez::deriv_vv, *second);
  bound_uv = bound_of(&VekNuBasisBiBez::deriv_uv, *second);
  has_bounds = true;
}

void VekNuCtrlCompile::compute_normal_cone(const VekNuSurfPrim* hint) {
  cone.term = Vek_nu_normal_cone::kNone;
  // A cone pays for itself only over several displays.
  const Vek_nu_gcache_mode mode = VekNuGlobal::context->gcache_mode;
  if (mode == Vek_nu_gcache_mode::Whole || mode == Vek_nu_gcache_mode::Once) return;
  if (highestOrder(mc_net) > (mc_net.rat ? kMaxRationalOrder : kMaxConeOrder)) return;

  float cosine = 1;
  if (isFlat(hint)) {
    cone.axis = static_cast<const VekNuSurfFlat*>(hint)->normal;
    VekIsqrt::normalize_exact(cone.axis);
  } else {
    static swp::Scratch<VekNuBasisBiBez> normals;
    if (mc_net.rat) {
      mc_net.poly_deriv_u(*normal_deriv_u);
      mc_net.poly_deriv_v(*normal_deriv_v);
    }
    mc_net.normal_bunch(*normal_deriv_u, *normal_deriv_v, *normals);
    normals->get_normal_cone(extent, cone.axis, cosine);
  }
  if (cosine > 0) {
    mc_net.cone_apex(cone.front_apex, cone.back_apex, cone.axis, cosine);
    cone.term = 1 - cosine * cosine;
  }
}
