/*
 * Works out unit normals for points on planes, cylinders, cones and spheres, and hands the shape's
 * data to callers. Points passed to set_normal must already be in lighting coordinates, and
 * compute_lc_info must have run for the current transform, as set_normal reads only the copies it
 * makes. The curved shapes share one scheme: each finds where the normal's line meets the axis, or
 * takes the centre, and setRadialNormal does the rest.
 */
#include "nurbs/patch/NuSurfPrim.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuOutPoint.h"

namespace {

using Error = Vek_nu_error_enum;

constexpr double kRightAngle = 1.570796;
// A point whose height over the cone's apex is this small a part of its mean coordinate has none.
constexpr double kLevelWithApex = 1e-8;
constexpr float kMeanOfThree = 0.33f;

bool isZero(const Vek_pt_f3d& v) { return swp::negligible(v, swp::kNuTolerance); }

// The surface is still drawn, with normals from its derivatives.
bool validUnless(bool faulty, Error code, const char* function) {
  if (faulty) {
    VekNuGlobal::error->error(code, function);
    VekNuGlobal::error->recover(Vek_nu_warning_enum::HintDropped);
  }
  return !faulty;
}

Vek_pt_f3d lightingPoint(const Vek_pt_f3d& point) {
  Vek_pt_f3d result;
  VekNuGlobal::context->trans_point_mc_to_lc(point, result);
  return result;
}

Vek_pt_f3d lightingDirection(const Vek_pt_f3d& direction) {
  Vek_pt_f3d result;
  VekNuGlobal::context->trans_vector_mc_to_lc(direction, result);
  // The transform may scale, and the cylinder and cone need a unit axis for their dot products to
  // be heights.
  VekIsqrt::normalize_exact(result);
  return result;
}

// The normal of a round shape lies on the line from a centre, or a point of the axis, to `p`.
void setRadialNormal(VekNuOutPoint& p, const Vek_pt_f3d& from, bool inward) {
  Vek_pt_f3d normal = inward ? from - p.point : p.point - from;
  VekIsqrt::normalize(normal);
  p.set_normal(normal);
}

}  // namespace

std::unique_ptr<VekNuSurfPrim> VekNuSurfPrim::new_copy() const {
  // Carries no geometry, so each shape overrides this to copy itself whole.
  return std::make_unique<VekNuSurfPrim>(type, per_patch);
}

void VekNuSurfPrim::inq_data(Vek_nurbs_surf_type& kind, float&, const Vek_pt_f3d*&,
                             const Vek_pt_f3d*&, bool&) const {
  // The other outputs keep what the caller put in them.
  kind = type;
}

bool VekNuSurfPrim::use_optim() const {
  // A plane stays flat under any linear transform, but a sphere scaled along one axis becomes an
  // ellipsoid, and its radial normals would be wrong.
  return type == Vek_nurbs_surf_type::Flat || VekNuGlobal::context->is_M_isotropic();
}

// --- Plane

std::unique_ptr<VekNuSurfPrim> VekNuSurfFlat::new_copy() const {
  return std::make_unique<VekNuSurfFlat>(*this);
}

// Starts from the model normal each time, so repeated displays don't pile up transforms.
void VekNuSurfFlat::compute_lc_info() { lc_normal_ = lightingDirection(normal); }

void VekNuSurfFlat::set_normal(VekNuOutPoint& p) const { p.set_normal(lc_normal_); }

bool VekNuSurfFlat::is_valid() const {
  return validUnless(isZero(normal), Error::FlatHint, "VekNuSurfFlat::is_valid");
}

void VekNuSurfFlat::inq_data(Vek_nurbs_surf_type& kind, float&, const Vek_pt_f3d*&,
                             const Vek_pt_f3d*& direction, bool&) const {
  kind = type;
  // Points into this hint, so it lasts no longer than the hint and changes with the next
  // compute_lc_info.
  direction = &lc_normal_;
}

// --- Cylinder and cone

void VekNuSurfAxial::compute_lc_info() {
  lc_point_ = lightingPoint(point_);
  lc_axis_ = lightingDirection(axis_);
}

void VekNuSurfAxial::inq_data(Vek_nurbs_surf_type& kind, float& size, const Vek_pt_f3d*& point,
                              const Vek_pt_f3d*& direction, bool& inward) const {
  kind = type;
  size = size_;
  point = &lc_point_;
  direction = &lc_axis_;
  inward = inward_;
}

std::unique_ptr<VekNuSurfPrim> VekNuSurfCyl::new_copy() const {
  return std::make_unique<VekNuSurfCyl>(*this);
}

void VekNuSurfCyl::set_normal(VekNuOutPoint& p) const {
  // Drops the point onto the axis. With the axis along z through the origin, (3, 4, 5) has height
  // 5, so the normal runs from (0, 0, 5) and is (0.6, 0.8, 0).
  const float height = vek::dot(p.point - lc_point_, lc_axis_);
  setRadialNormal(p, lc_point_ + lc_axis_ * height, inward_);
}

bool VekNuSurfCyl::is_valid() const {
  return validUnless(isZero(axis_) || size_ <= 0, Error::CylinderHint, "VekNuSurfCyl::is_valid");
}

std::unique_ptr<VekNuSurfPrim> VekNuSurfCone::new_copy() const {
  return std::make_unique<VekNuSurfCone>(*this);
}

// The normal meets the axis at |slant|^2 / height from the apex. The apex itself takes the axis.
void VekNuSurfCone::set_normal(VekNuOutPoint& p) const {
  const Vek_pt_f3d slant = p.point - lc_point_;
  const float height = vek::dot(slant, lc_axis_);
  // Equality counts, so the apex, where both sides are zero, is caught here before the division by
  // height below.
  if (std::fabs(height) <= (swp::componentSum(slant) * kMeanOfThree) * kLevelWithApex) {
    p.set_normal(lc_axis_);
  } else {
    // With the apex at the origin and the axis along z, (1, 0, 1) gives 2 / 1, so the line starts
    // at (0, 0, 2) and runs along (1, 0, -1), square to the slant.
    setRadialNormal(p, lc_point_ + lc_axis_ * (vek::dot(slant, slant) / height), inward_);
  }
}

bool VekNuSurfCone::is_valid() const {
  return validUnless(isZero(axis_) || size_ >= kRightAngle, Error::ConeHint,
                     "VekNuSurfCone::is_valid");
}

// --- Sphere

std::unique_ptr<VekNuSurfPrim> VekNuSurfSphere::new_copy() const {
  return std::make_unique<VekNuSurfSphere>(*this);
}

void VekNuSurfSphere::compute_lc_info() { lc_centre_ = lightingPoint(centre_); }

void VekNuSurfSphere::set_normal(VekNuOutPoint& p) const {
  // The radius plays no part, so a point slightly off the sphere still gets the normal of its ray.
  setRadialNormal(p, lc_centre_, inward_);
}

bool VekNuSurfSphere::is_valid() const {
  return validUnless(radius_ <= 0, Error::SphereHint, "VekNuSurfSphere::is_valid");
}

void VekNuSurfSphere::inq_data(Vek_nurbs_surf_type& kind, float& size, const Vek_pt_f3d*& point,
                               const Vek_pt_f3d*&, bool&) const {
  kind = type;
  size = radius_;
  point = &lc_centre_;
}
