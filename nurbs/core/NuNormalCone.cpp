// The cone that holds all normals of a patch, and the two apexes of the whole-patch face test.
//
// Every normal is a convex combination of the control points of the normal net, so a cone round
// those holds them all. An eye inside the complementary cone at the front apex sees only the front
// of the patch, and one inside its mirror image at the back apex only the back.
#include "nurbs/core/Isqrt.h"
#include "nurbs/core/NuBasisBiBez.h"
#include "vek/Vector.h"

namespace {

using swp::kNuInfinity;
using swp::kNuTolerance;
using vek::dot;

struct Range {
  float low = kNuInfinity;
  float high = -kNuInfinity;

  void include(float value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  float middle() const { return (low + high) * 0.5f; }
};

bool within(Vek_pt_f3d v, float limit) {
  return std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}

// Fails when a control normal vanishes.
bool unitNormals(const VekNuBasis& normalNet, float shortest, VekNuPtF3dArr& normals) {
  normals.set_dim(normalNet.count);
  for (int i = 0; i < normals.count; ++i) {
    normals[i] = normalNet.point3d(i);
    if (within(normals[i], shortest)) return false;
    VekIsqrt::normalize(normals[i]);
  }
  return true;
}

Vek_pt_f3d boxCentre(const VekNuPtF3dArr& points) {
  Range x, y, z;
  for (const Vek_pt_f3d& p : points) {
    x.include(p.x);
    y.include(p.y);
    z.include(p.z);
  }
  return {x.middle(), y.middle(), z.middle()};
}

// Two unit vectors at right angles to a unit axis and to each other.
struct Frame {
  Vek_pt_f3d e1{1, 0, 0};
  Vek_pt_f3d e2{0, 1, 0};

  explicit Frame(Vek_pt_f3d axis) {
    if (swp::nearlyZero(axis.x) && swp::nearlyZero(axis.y)) return;
    e1 = {-axis.y, axis.x, 0};
    e2 = vek::cross(axis, e1);
    VekIsqrt::normalize_exact(e1);
    VekIsqrt::normalize_exact(e2);
  }
};

struct Circle {
  Vek_pt_f2d centre;
  float radius = 0;
};

// The circle round the points' bounding rectangle.
Circle circleRound(const VekNuPtF2dArr& points) {
  Range x, y;
  for (const Vek_pt_f2d& p : points) {
    x.include(p.x);
    y.include(p.y);
  }
  const Vek_pt_f2d centre{x.middle(), y.middle()};
  const auto distance2 = [&](Vek_pt_f2d p) {
    return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
  };
  float radius2 = distance2({x.low, y.low});
  for (const Vek_pt_f2d& p : points) radius2 = std::max(radius2, distance2(p));
  return {centre, std::sqrt(radius2)};
}

// Slides each control point down to the plane through `base`, moving towards the axis by `slope`
// for each unit of height. Those that would reach the axis end on `base` itself.
void footprint(const VekNuBasis& net, Vek_pt_f3d base, Vek_pt_f3d axis, const Frame& frame,
               float slope, VekNuPtF2dArr& feet) {
  feet.set_dim(0);
  feet.append({0, 0});
  for (int i = 0; i < net.count; ++i) {
    const Vek_pt_f3d offset = net.point3d(i) - base;
    const float height = dot(offset, axis);
    const float radius2 = dot(offset, offset) - height * height;
    if (radius2 < height * height * slope * slope + kNuTolerance) continue;
    const float radius = std::sqrt(radius2);
    const Vek_pt_f3d foot = (offset - axis * height) * ((radius - height * slope) / radius);
    feet.append({dot(foot, frame.e1), dot(foot, frame.e2)});
  }
}

}  // namespace

// For S = X / W, the net W (Xu x Xv) + Wv (X x Xu) - Wu (X x Xv) is W^3 (Su x Sv).
void VekNuBasisBiBez::normal_bunch(VekNuBasisBiBez& su, VekNuBasisBiBez& sv,
                                   VekNuBasisBiBez& out) const {
  if (!rat) {
    su.mul(sv, out, Product::Cross);
    return;
  }
  static swp::Scratch<VekNuBasisBiBez> w, wu, wv, crossed, term;
  get_weight(*w);
  su.get_weight(*wu);
  sv.get_weight(*wv);
  su.make_polynomial();
  sv.make_polynomial();

  su.mul(sv, *crossed, Product::Cross);
  w->mul(*crossed, out, Product::Scale);
  mul(su, *crossed, Product::Cross);
  wv->mul(*crossed, *term, Product::Scale);
  out.add(*term, out);
  mul(sv, *crossed, Product::Cross);
  wu->mul(*crossed, *term, Product::Scale);
  out.sub(*term, out);
}

void VekNuBasisBiBez::get_normal_cone(float extent, Vek_pt_f3d& axis, float& cosine) const {
  static swp::Scratch<VekNuPtF3dArr> normals;
  axis = {};
  cosine = kNoCone;
  if (!unitNormals(*this, static_cast<float>(extent * double{kNuTolerance}), *normals)) return;

  axis = boxCentre(*normals) * 2;
  if (within(axis, kNuTolerance)) return;
  VekIsqrt::normalize_exact(axis);

  float least = 1;
  for (const Vek_pt_f3d& normal : *normals) {
    const float along = dot(normal, axis);
    if (!(along >= -kNuTolerance)) return;  // beyond a hemisphere, or not a number
    least = std::min(least, along);
  }
  cosine = least;
}

void VekNuBasisBiBez::cone_apex(Vek_pt_f3d& front, Vek_pt_f3d& back, const Vek_pt_f3d& axis,
                                float cosine) const {
  Range heights;
  Vek_pt_f3d lowest;
  for (int i = 0; i < count; ++i) {
    const Vek_pt_f3d p = point3d(i);
    if (dot(p, axis) < heights.low) lowest = p;
    heights.include(dot(p, axis));
  }

  static swp::Scratch<VekNuPtF2dArr> feet;
  const Frame frame(axis);
  const float tangent = std::sqrt(1 - cosine * cosine) / cosine;
  footprint(*this, lowest, axis, frame, tangent, *feet);
  const Circle base = circleRound(*feet);

  const Vek_pt_f3d centre = lowest + frame.e1 * base.centre.x + frame.e2 * base.centre.y;
  const float height = heights.high - heights.low;
  // The footprint assumes a rise of 1 / tangent for each unit outwards, where the back cone rises
  // by tangent. Beyond 45 degrees that is the steeper, and the apex drops by the difference.
  const float drop = height * std::max(tangent * tangent - 1, 0.0f);
  back = centre - axis * (base.radius * tangent + drop);
  front = centre + axis * (height + (base.radius + height * tangent) * tangent);
}
