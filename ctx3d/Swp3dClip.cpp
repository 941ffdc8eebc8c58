// What the polygon clipper and the line clipper share.
#include "ctx3d/Swp3dClip.h"

#include "ctx3d/Swp3dTransform.h"
#include "vek/Saturate.h"

namespace swp {

BoxBounds boundsOf(const Vek_bounds_d3d& box, double margin) {
  const auto low = [margin](double bound) { return static_cast<float>(bound - margin); };
  const auto high = [margin](double bound) { return static_cast<float>(bound + margin); };
  return {low(box.xmin),  high(box.xmax), low(box.ymin),
          high(box.ymax), low(box.zmin),  high(box.zmax)};
}

std::optional<Vek_pt_f3d> ClipBox::settle(Vek_pt_f3d point) const {
  if (!isFinite(point)) return std::nullopt;
  for (BoxSide side; side.index < kBoxSides; ++side.index) {
    float& value = coordinate(point, side.axis());
    const float bound = clipBounds[side.index];
    if ((clipPlaneMask & side.bit()) && side.excludes(value - bound)) value = bound;
  }
  return point;
}

Vek_pt_f3h loadClipPoint(Vek_pt_type type, vek::Strided<void> coords, size_t index,
                         const std::array<float, 16>* matrix, bool negate) {
  const Vek_pt_f3d& xyz = coords.as<Vek_pt_f3d>()[index];
  const Vek_pt_f3h given{xyz.x, xyz.y, xyz.z, type.hasW() ? coords.as<Vek_pt_f3h>()[index].w : 1};
  if (!matrix) return given;
  const Vek_pt_f3h p = transformPoint(given, *matrix);
  return negate ? Vek_pt_f3h{-p.x, -p.y, -p.z, -p.w} : p;
}

Vek_color interpolateColor(const Vek_color& a, const Vek_color& b, double t, bool rgb) {
  if (rgb) return {interpolate(a.r, b.r, t), interpolate(a.g, b.g, t), interpolate(a.b, b.b, t)};
  const auto difference = static_cast<int32_t>(b.index() - a.index());
  return Vek_color::ofIndex(a.index() + static_cast<uint32_t>(vek::saturate(t * difference)));
}

}  // namespace swp
