// One evaluated point of a patch, as every tessellation path hands it to the output generators.
//
// A path fills in the parameters, then the position, then the normal, and sends the point.
// Parameters are the patch's own, 0 to 1; position and normal are in the coordinates of the net
// that the control patch has prepared.
#pragma once

#include "nurbs/core/Arr.h"
#include "nurbs/core/Isqrt.h"
#include "nurbs/core/NuTypes.h"
#include "vek/Vector.h"

class VekNuBasisBiBez;
class VekNuBasisBiPSym;
class VekNuPatch;

class VekNuOutPoint {
 public:
  // The value of norm_dot_viewdir until the silhouette test has worked it out.
  static constexpr float kDotNotComputed = -10;

  // How two tangents become a normal. The control patch sets it along with its derivative nets.
  struct CrossRule {
    bool mirrored = false;  // the net is a mirror image, so its front is the side of dv x du
    float vanishing2 = 0;   // a cross product of at most this squared length may be rounding noise
  };

  VekNuOutPoint() = default;
  VekNuOutPoint(const Vek_pt_f2d& uv, const Vek_pt_f3d& point, const Vek_pt_f3d& normal,
                bool invalid_normal, float norm_dot_viewdir)
      : uv(uv),
        point(point),
        normal(normal),
        norm_dot_viewdir(norm_dot_viewdir),
        invalid_normal(invalid_normal) {}

  float& param(Vek_nu_uv_dir dir) { return dir == Vek_nu_uv_dir::U ? uv.x : uv.y; }
  float param(Vek_nu_uv_dir dir) const { return dir == Vek_nu_uv_dir::U ? uv.x : uv.y; }

  // The position at `uv`, and the normal there from the two derivative nets.
  void eval(const VekNuBasisBiBez& net);
  void eval(const VekNuBasisBiPSym& net);
  void compute_normal(const VekNuBasisBiBez& du, const VekNuBasisBiBez& dv);
  void compute_normal(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv);

  // The normal from the two tangents. At a pole it is taken just inside the patch.
  void compute_normal(const Vek_pt_f3d& du, const Vek_pt_f3d& dv) {
    Vek_pt_f3d n = vek::cross(du, dv);
    if (vek::dot(n, n) <= cross_rule.vanishing2) [[unlikely]] {
      n = cross_at_pole(n);
    }
    VekIsqrt::normalize(n);
    set_normal(cross_rule.mirrored ? -n : n);
  }

  // Stores `n` as it is. At a degenerate point of a degenerate strip it is marked invalid, and then
  // serves only where the generator can make up no better one.
  void set_normal(const Vek_pt_f3d& n) { set_invalid_normal(n, degen_flag && is_degenerate()); }
  void set_invalid_normal(const Vek_pt_f3d& n, bool invalid) {
    normal = n;
    invalid_normal = invalid;
    norm_dot_viewdir = kDotNotComputed;
  }
  float compute_norm_dot_viewdir(const Vek_pt_f3d& viewdir) {
    return norm_dot_viewdir = vek::dot(normal, viewdir);
  }

  // To the open triangle strip. `along` flags the edge from the previous point of the same side,
  // `across` the edge to the latest point of the other side.
  void send(Vek_nu_gts_op side, Vek_nu_edge_flag along = Vek_nu_edge_flag::None,
            Vek_nu_edge_flag across = Vek_nu_edge_flag::None);
  // To the open quadrilateral mesh, alone or as a run of points.
  void send_quadmesh() { send_quadmesh({this, 1}); }
  static void send_quadmesh(std::span<VekNuOutPoint> points);

  // Blends of evaluated points. The corners are a (low u, low v), b (low u, high v),
  // c (high u, low v) and d.
  void linear_interp_u(const Vek_pt_f2d& at, const VekNuOutPoint& a, const VekNuOutPoint& b);
  void linear_interp_v(const Vek_pt_f2d& at, const VekNuOutPoint& a, const VekNuOutPoint& b);
  void bilinear_interp(const Vek_pt_f2d& at, const VekNuOutPoint& a, const VekNuOutPoint& b,
                       const VekNuOutPoint& c, const VekNuOutPoint& d);

  Vek_pt_f2d uv;
  Vek_pt_f3d point;
  Vek_pt_f3d normal;
  float norm_dot_viewdir = kDotNotComputed;
  bool invalid_normal = false;
  bool on_iso_line = false;

  static VekNuPatch* patch;  // whose points are being produced
  static bool degen_flag;    // they lie in a strip beside a degenerate border or corner
  static CrossRule cross_rule;

 private:
  bool is_degenerate() const;
  Vek_pt_f3d cross_at_pole(const Vek_pt_f3d& vanishing) const;
};

using VekNuOutPtArr = VekArrOf<VekNuOutPoint>;
