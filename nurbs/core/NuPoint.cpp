// Arithmetic on single control points, at the process-wide dimension. Loops over whole arrays use
// NuCoords.h instead.
#include "nurbs/core/NuPoint.h"

#include <algorithm>

namespace {

int coordinateCount() { return VekNuPoint::rat ? VekNuPoint::dim - 1 : VekNuPoint::dim; }

// Works on a copy. Clearing the weight and unused floats lets callers read or compare all four:
// with dim 4 and a weight, (2, 4, 6, 2) becomes (1, 2, 3, 0).
VekNuPoint cartesianOf(VekNuPoint p) {
  if (VekNuPoint::rat) p.wdivide();
  std::fill(p.c + coordinateCount(), std::end(p.c), 0.0f);
  return p;
}

}  // namespace

int VekNuPoint::dim = 4;
Vek_nu_rat VekNuPoint::rat = true;

decltype(VekNuPoint::addequal_proc) VekNuPoint::addequal_proc{
    &VekNuPoint::addequal_1, &VekNuPoint::addequal_2, &VekNuPoint::addequal_3,
    &VekNuPoint::addequal_4};
decltype(VekNuPoint::mulequal_proc) VekNuPoint::mulequal_proc{
    &VekNuPoint::mulequal_1, &VekNuPoint::mulequal_2, &VekNuPoint::mulequal_3,
    &VekNuPoint::mulequal_4};
decltype(VekNuPoint::addmul_proc) VekNuPoint::addmul_proc{
    &VekNuPoint::addmul_1, &VekNuPoint::addmul_2, &VekNuPoint::addmul_3, &VekNuPoint::addmul_4};
decltype(VekNuPoint::muladd_proc) VekNuPoint::muladd_proc{
    &VekNuPoint::muladd_1, &VekNuPoint::muladd_2, &VekNuPoint::muladd_3, &VekNuPoint::muladd_4};

void VekNuPoint::clear() { std::fill_n(c, dim, 0.0f); }

// Does not look at rat: the last of the dim floats stays, even if it is a coordinate.
void VekNuPoint::set_non_rat(const VekNuPoint& q) {
  for (int k = 0; k < dim - 1; ++k) c[k] = q.c[k];
}

// Takes the last float for the weight without testing rat, so callers must test it first.
void VekNuPoint::wdivide() {
  const float scale = 1 / swp::nonZeroDivisor(c[dim - 1]);
  for (int k = 0; k < dim - 1; ++k) c[k] *= scale;
}

VekNuPoint& VekNuPoint::operator-=(const VekNuPoint& q) {
  sub(q, *this);
  return *this;
}

// Computes q * 1 + this. The sum is complete before it is stored, so r may be either operand.
void VekNuPoint::add(const VekNuPoint& q, VekNuPoint& r) const {
  (q.*muladd_proc[dim - 1])(1, *this, r);
}

void VekNuPoint::sub(const VekNuPoint& q, VekNuPoint& r) const {
  (q.*muladd_proc[dim - 1])(-1, *this, r);
}

void VekNuPoint::mul(float s, VekNuPoint& r) const {
  r = *this;
  (r.*mulequal_proc[dim - 1])(s);
}

void VekNuPoint::cross_mul(const VekNuPoint& q, VekNuPoint& r) const {
  swp::crossOf(c, q.c).store(r.c);
}

// The comparison is strict, so with a tol of 0 a point is unequal even to itself.
bool VekNuPoint::is_equal(const VekNuPoint& q, float tol) const {
  return std::ranges::equal(cartesianOf(*this).c, cartesianOf(q).c,
                            [tol](float a, float b) { return std::fabs(a - b) < tol; });
}

float VekNuPoint::distance2() const {
  return swp::withDimension(dim,
                            [&](auto n) { return swp::distance2(swp::Coords<n>::load(c), rat); });
}

float VekNuPoint::distance() const { return std::sqrt(distance2()); }

void VekNuPoint::dump_1d_point(float& f) const { f = c[0] / swp::nonZeroDivisor(inq_weight()); }

void VekNuPoint::dump_2d_point(Vek_pt_f2d& p) const {
  const VekNuPoint q = cartesianOf(*this);
  p = {q.c[0], q.c[1]};
}

void VekNuPoint::dump_3d_point(Vek_pt_f3d& p) const {
  const VekNuPoint q = cartesianOf(*this);
  p = {q.c[0], q.c[1], q.c[2]};
}

void VekNuPoint::dump_4d_point(float& x, float& y, float& z, float& w) const {
  // At dim 3 with a weight, c[2] is that weight, so z becomes 0.
  x = c[0];
  y = c[1];
  z = coordinateCount() > 2 ? c[2] : 0;
  w = inq_weight();
}

void VekNuPoint::xform_param(float u_org, float v_org, float u_len, float v_len,
                             VekNuPoint& r) const {
  const float w = inq_weight();
  // Scaling the origin by the weight keeps the result homogeneous. At dim 3 with a weight, (1.5,
  // 1, 2) with u_org and u_len 0.5 gives 1 in u, and 1 / 2 is (0.75 - 0.5) / 0.5. The lengths must
  // not be 0.
  r = VekNuPoint((c[0] - u_org * w) / u_len, (c[1] - v_org * w) / v_len, c[2]);
}

// The chosen half is stretched to 0..1: u = 0.75 becomes 0.5 when iu is 0, as does u = 0.25 when
// iu is -1.
void VekNuPoint::xform_subdiv(int iu, int iv, VekNuPoint& r) const {
  xform_param(iu >= 0 ? 0.5f : 0, iv >= 0 ? 0.5f : 0, 0.5f, 0.5f, r);
}
