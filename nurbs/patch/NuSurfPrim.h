// Analytic hints: the word that a surface is a plane, cylinder, cone or sphere, whose exact normal
// then replaces the one from the derivatives.
//
// A hint is trusted, never compared with the surface. It is given in model coordinates and brought
// into lighting coordinates once for each display; normals come from the lighting copy alone.
#pragma once

#include <memory>

#include "vek/Nurbs.h"

class VekNuOutPoint;

class VekNuSurfPrim {
 public:
  VekNuSurfPrim() = default;
  VekNuSurfPrim(Vek_nurbs_surf_type type, bool per_patch) : type(type), per_patch(per_patch) {}
  virtual ~VekNuSurfPrim() = default;

  virtual std::unique_ptr<VekNuSurfPrim> new_copy() const;
  virtual void compute_lc_info() {}
  virtual void set_normal(VekNuOutPoint&) const {}
  // An invalid hint is reported, with a recovery.
  virtual bool is_valid() const { return true; }
  // Each kind writes what it has: a radius or half-angle, a point and a direction in lighting
  // coordinates, and the inward flag.
  virtual void inq_data(Vek_nurbs_surf_type& kind, float& size, const Vek_pt_f3d*& point,
                        const Vek_pt_f3d*& direction, bool& inward) const;

  // Whether the shape survives the current model transform.
  bool use_optim() const;

  Vek_nurbs_surf_type type = Vek_nurbs_surf_type::General;
  bool per_patch = false;  // found for one patch, which owns it; else the whole surface's
};

class VekNuSurfFlat : public VekNuSurfPrim {
 public:
  explicit VekNuSurfFlat(const Vek_pt_f3d& normal)
      : VekNuSurfPrim(Vek_nurbs_surf_type::Flat, false), normal(normal), lc_normal_(normal) {}
  explicit VekNuSurfFlat(bool per_patch) : VekNuSurfPrim(Vek_nurbs_surf_type::Flat, per_patch) {}

  std::unique_ptr<VekNuSurfPrim> new_copy() const override;
  void compute_lc_info() override;
  void set_normal(VekNuOutPoint& p) const override;
  bool is_valid() const override;
  void inq_data(Vek_nurbs_surf_type& kind, float& size, const Vek_pt_f3d*& point,
                const Vek_pt_f3d*& direction, bool& inward) const override;

  Vek_pt_f3d normal;  // of any length

 private:
  Vek_pt_f3d lc_normal_;
};

// What the cylinder and the cone share: an axis through a point, and one measure of size.
class VekNuSurfAxial : public VekNuSurfPrim {
 public:
  void compute_lc_info() override;
  void inq_data(Vek_nurbs_surf_type& kind, float& size, const Vek_pt_f3d*& point,
                const Vek_pt_f3d*& direction, bool& inward) const override;

 protected:
  VekNuSurfAxial(Vek_nurbs_surf_type type, const Vek_pt_f3d& point, const Vek_pt_f3d& axis,
                 float size, bool inward)
      : VekNuSurfPrim(type, false),
        point_(point),
        axis_(axis),
        size_(size),
        inward_(inward),
        lc_point_(point),
        lc_axis_(axis) {}

  Vek_pt_f3d point_, axis_;
  float size_;
  bool inward_;
  Vek_pt_f3d lc_point_, lc_axis_;
};

class VekNuSurfCyl : public VekNuSurfAxial {
 public:
  VekNuSurfCyl(const Vek_pt_f3d& axis_point, const Vek_pt_f3d& axis, float radius, bool inward)
      : VekNuSurfAxial(Vek_nurbs_surf_type::Cylinder, axis_point, axis, radius, inward) {}

  std::unique_ptr<VekNuSurfPrim> new_copy() const override;
  void set_normal(VekNuOutPoint& p) const override;
  bool is_valid() const override;
};

class VekNuSurfCone : public VekNuSurfAxial {
 public:
  // The half-angle is in radians.
  VekNuSurfCone(const Vek_pt_f3d& apex, const Vek_pt_f3d& axis, float half_angle, bool inward)
      : VekNuSurfAxial(Vek_nurbs_surf_type::Cone, apex, axis, half_angle, inward) {}

  std::unique_ptr<VekNuSurfPrim> new_copy() const override;
  void set_normal(VekNuOutPoint& p) const override;
  bool is_valid() const override;
};

class VekNuSurfSphere : public VekNuSurfPrim {
 public:
  VekNuSurfSphere(const Vek_pt_f3d& centre, float radius, bool inward)
      : VekNuSurfPrim(Vek_nurbs_surf_type::Sphere, false),
        centre_(centre),
        radius_(radius),
        inward_(inward),
        lc_centre_(centre) {}

  std::unique_ptr<VekNuSurfPrim> new_copy() const override;
  void compute_lc_info() override;
  void set_normal(VekNuOutPoint& p) const override;
  bool is_valid() const override;
  void inq_data(Vek_nurbs_surf_type& kind, float& size, const Vek_pt_f3d*& point,
                const Vek_pt_f3d*& direction, bool& inward) const override;

 private:
  Vek_pt_f3d centre_;
  float radius_;
  bool inward_;
  Vek_pt_f3d lc_centre_;
};

namespace swp {

struct DeletePerPatchHint {
  void operator()(VekNuSurfPrim* hint) const {
    if (hint->per_patch) delete hint;
  }
};

// A patch's hint. It owns one found for that patch, and only borrows the surface's, which must
// outlive it.
using PatchHint = std::unique_ptr<VekNuSurfPrim, DeletePerPatchHint>;

}  // namespace swp
