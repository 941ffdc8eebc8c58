// One control point as a value: up to four floats, the last a weight when the point is rational.
//
// How many floats count, and whether there is a weight, is process-wide. Fetching a point from an
// array sets both from that array, so `net.point(i, j).dump_3d_point(p)` is always right.
#pragma once

#include <array>

#include "nurbs/core/NuCoords.h"

class VekNuPoint {
 public:
  static int dim;
  static Vek_nu_rat rat;

  VekNuPoint() = default;
  explicit VekNuPoint(float c0, float c1 = 0, float c2 = 0, float c3 = 0) : c{c0, c1, c2, c3} {}

  void clear();
  float inq_weight() const { return rat ? c[dim - 1] : 1; }
  void get_non_rat(VekNuPoint& q) const { q.set_non_rat(*this); }
  void set_non_rat(const VekNuPoint& q);
  // Divides the coordinates by the weight, which stays as it is.
  void wdivide();

  VekNuPoint& operator-=(const VekNuPoint& q);
  void add(const VekNuPoint& q, VekNuPoint& r) const;
  void sub(const VekNuPoint& q, VekNuPoint& r) const;
  void mul(float s, VekNuPoint& r) const;
  void mul(const VekNuPoint& scalar, VekNuPoint& r) const { mul(scalar.c[0], r); }
  // r = this x q, on the first three floats.
  void cross_mul(const VekNuPoint& q, VekNuPoint& r) const;

  // Whether every Cartesian coordinate differs by less than `tol`.
  bool is_equal(const VekNuPoint& q, float tol) const;
  // From the origin to the Cartesian point.
  float distance2() const;
  float distance() const;

  // The first three are Cartesian; the last is homogeneous, with w = 1 when there is no weight.
  void dump_1d_point(float& f) const;
  void dump_2d_point(Vek_pt_f2d& p) const;
  void dump_3d_point(Vek_pt_f3d& p) const;
  void dump_4d_point(float& x, float& y, float& z, float& w) const;

  // A trim point in the coordinates of a rectangle of the parameter square, or of one of its
  // quarters: a selector of 0 or more means the upper half.
  void xform_param(float u_org, float v_org, float u_len, float v_len, VekNuPoint& r) const;
  void xform_subdiv(int iu, int iv, VekNuPoint& r) const;

  // p += q, p *= s, p += q * s and r = p * s + q over a fixed number of floats.
  void addequal_1(const VekNuPoint& q) { addmul<1>(q, 1); }
  void addequal_2(const VekNuPoint& q) { addmul<2>(q, 1); }
  void addequal_3(const VekNuPoint& q) { addmul<3>(q, 1); }
  void addequal_4(const VekNuPoint& q) { addmul<4>(q, 1); }
  void mulequal_1(float s) { mulequal<1>(s); }
  void mulequal_2(float s) { mulequal<2>(s); }
  void mulequal_3(float s) { mulequal<3>(s); }
  void mulequal_4(float s) { mulequal<4>(s); }
  void addmul_1(const VekNuPoint& q, float s) { addmul<1>(q, s); }
  void addmul_2(const VekNuPoint& q, float s) { addmul<2>(q, s); }
  void addmul_3(const VekNuPoint& q, float s) { addmul<3>(q, s); }
  void addmul_4(const VekNuPoint& q, float s) { addmul<4>(q, s); }
  void muladd_1(float s, const VekNuPoint& q, VekNuPoint& r) const { muladd<1>(s, q, r); }
  void muladd_2(float s, const VekNuPoint& q, VekNuPoint& r) const { muladd<2>(s, q, r); }
  void muladd_3(float s, const VekNuPoint& q, VekNuPoint& r) const { muladd<3>(s, q, r); }
  void muladd_4(float s, const VekNuPoint& q, VekNuPoint& r) const { muladd<4>(s, q, r); }

  // The same four, indexed by dim - 1.
  static const std::array<decltype(&VekNuPoint::addequal_1), 4> addequal_proc;
  static const std::array<decltype(&VekNuPoint::mulequal_1), 4> mulequal_proc;
  static const std::array<decltype(&VekNuPoint::addmul_1), 4> addmul_proc;
  static const std::array<decltype(&VekNuPoint::muladd_1), 4> muladd_proc;

  float c[4] = {};

 private:
  template <int N>
  void muladd(float s, const VekNuPoint& q, VekNuPoint& r) const {
    (swp::Coords<N>::load(c) * s + swp::Coords<N>::load(q.c)).store(r.c);
  }
  template <int N>
  void addmul(const VekNuPoint& q, float s) {
    q.muladd<N>(s, *this, *this);
  }
  template <int N>
  void mulequal(float s) {
    (swp::Coords<N>::load(c) * s).store(c);
  }
};
