// Which side of a facet the viewer sees, and which side's attributes then draw it.
//
// A facet is front when its normal points against the line of sight. One that is edge-on, or whose
// normal is not a number, is back. An input w is ignored.
#pragma once

#include "vek/Context.h"
#include "vek/Vector.h"

namespace swp {

enum class ViewKind { Parallel, Perspective };

inline ViewKind viewKindOf(VekViewGrp3dItf& view) {
  return view.isViewParallel() ? ViewKind::Parallel : ViewKind::Perspective;
}

// `Real` is the precision of the product in a parallel view: double where a whole strip is cut into
// runs, float elsewhere. In perspective it is always float.
template <class Real = float>
class SideTest {
 public:
  SideTest(const VekContext3d& ctx, VekViewGrp3dItf& view, ViewKind kind)
      : ctx_(ctx), eye_(view.getMcEyePoint()), kind_(kind) {}
  SideTest(const VekContext3d& ctx, VekViewGrp3dItf& view)
      : SideTest(ctx, view, viewKindOf(view)) {}

  // `point` lies on the facet.
  const Veki_surf_attr_3d* operator()(const Vek_pt_f3d& normal, const Vek_pt_f3d& point) const {
    return side(isFront(normal, point));
  }

  // The record of the side that is seen.
  const Veki_surf_attr_3d* side(bool front) const {
    return front ? &ctx_.surfFrontAttrs : &ctx_.surfBackAttrs;
  }

  // Whether the viewer sees the facet's front; a run is cut where this changes.
  bool isFront(const Vek_pt_f3d& normal, const Vek_pt_f3d& point) const {
    if (kind_ == ViewKind::Perspective) {
      return vek::dot(normal, vek::toFloat(vek::toDouble(point) - eye_)) < 0;
    }
    if constexpr (std::is_same_v<Real, double>) return vek::dot(vek::toDouble(normal), eye_) < 0;
    return vek::dot(normal, vek::toFloat(eye_)) < 0;
  }

 private:
  const VekContext3d& ctx_;
  Vek_pt_d3d eye_;
  ViewKind kind_;
};

inline bool isCulling(const VekContext3d& ctx) { return ctx.faceCullMode != vek::CullMode::None; }

// The side that culling leaves.
inline const Veki_surf_attr_3d* keptSide(const VekContext3d& ctx) {
  return ctx.faceCullMode == vek::CullMode::Back ? &ctx.surfFrontAttrs : &ctx.surfBackAttrs;
}

// The attributes with which a facet is drawn when the viewer sees the side `seen`.
inline const Veki_surf_attr_3d* drawnSide(const VekContext3d& ctx, const Veki_surf_attr_3d* seen) {
  return ctx.faceDistinguish ? seen : &ctx.surfFrontAttrs;
}

// Whether anything depends on the side that is seen.
inline bool sidesMatter(const VekContext3d& ctx) {
  return isCulling(ctx) || ctx.faceDistinguish || ctx.surfFrontAttr3d.isLit();
}

}  // namespace swp
