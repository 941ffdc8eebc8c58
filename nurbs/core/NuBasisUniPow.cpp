// Evaluation of the power, symmetric and forward-difference forms of a curve piece.
#include "nurbs/core/NuBasisUniPow.h"

#include "nurbs/core/NuSampling.h"

namespace {

using swp::kPowerForm;

// From both ends towards the middle, so that points k and n - k come from the same terms.
template <class Point>
void sampleInPairs(const VekNuBasisUniSym& basis, int steps, VekArrOf<Point>& out) {
  // Comes first because it sizes `out`, whose count sets where the pairs start.
  const float step = swp::prepareSteps(steps, out);
  basis.with_curve([&](auto curve) {
    int low = 0;
    int high = out.count - 1;
    // With 4 steps, s = -0.5 fills points 0 and 4, s = -0.25 fills 1 and 3, and point 2 is left
    // for the midpoint. An odd number of steps leaves no middle point.
    for (float s = -0.5f; low < high; s += step) curve.sym_eval(s, out[low++], out[high--]);
    if (low == high) curve.eval(0, out[low]);
  });
}

// Marches a copy, because each step overwrites the coefficients and the caller's basis must still
// start at t = 0. The step length is already contained in the differences, so `steps` only sets
// how many points are written.
template <class Point>
void sampleByMarching(const VekNuBasisUniFd& basis, int steps, VekArrOf<Point>& out) {
  static swp::Scratch<VekNuBasisUniFd> differences;
  swp::prepareSteps(steps, out);
  *differences = basis;
  for (Point& point : out) {
    // At parameter 0 the power form returns the first coefficient, which is the current point.
    swp::sampleCurve(*differences, kPowerForm, 0, point);
    differences->fd_march();
  }
}

}  // namespace

void VekNuBasisUniFd::eval_array(int n, VekNuPtF3dArr& out) const {
  sampleByMarching(*this, n, out);
}
void VekNuBasisUniFd::eval_array(int n, VekNuPtF2dArr& out) const {
  sampleByMarching(*this, n, out);
}

// For t^2 with step 1, the differences 0, 1, 2 become 1, 3, 2 and then 4, 5, 2, so the points are
// 0, 1, 4. The loop must ascend, since each sum needs the next difference from before this step;
// the last one is constant.
void VekNuBasisUniFd::fd_march() {
  const swp::PointRun d = points();
  swp::withDimension(dim, [&](auto n) {
    for (int i = 0; i + 1 < d.count; ++i) (d.load<n>(i) + d.load<n>(i + 1)).store(d[i]);
  });
}

void VekNuBasisUniPow::eval(float t, Vek_pt_f3d& out) const {
  swp::sampleCurve(*this, kPowerForm, t, out);
}

void VekNuBasisUniPow::eval(float t, Vek_pt_f2d& out) const {
  swp::sampleCurve(*this, kPowerForm, t, out);
}

void VekNuBasisUniPow::eval_array(int n, VekNuPtF3dArr& out) const {
  swp::sampleEvenly(*this, kPowerForm, n, out);
}

void VekNuBasisUniPow::eval_array(int n, VekNuPtF2dArr& out) const {
  swp::sampleEvenly(*this, kPowerForm, n, out);
}

VekNuPoint VekNuBasisUniPow::eval_point(float t) const {
  return swp::sampleHomogeneous(*this, kPowerForm, t);
}

// p(t / n) has the coefficients c[i] / n^i: with n = 4, the values 1, 8, 32 become 1, 2, 2, whose
// sum 5 is the old value at 1/4. n must be at least 1.
void VekNuBasisUniPow::subdivide_basis(int n) {
  const swp::PointRun c = points();
  swp::withDimension(dim, [&](auto size) {
    double scale = 1;
    for (int i = 0; i < c.count; ++i, scale /= n) {
      (c.load<size>(i) * static_cast<float>(scale)).store(c[i]);
    }
  });
}

// Subdividing first turns a step of 1/n into a unit step. A second call on the same piece would
// start from the shortened curve.
void VekNuBasisUniPow::conv_fd_basis(int n, VekNuBasisUniFd& fd) {
  subdivide_basis(n);
  conv_basis(Vek_nu_basis_conv_tp::PowerToDifferences, *this, fd);
}

void VekNuBasisUniSym::eval_array(int n, VekNuPtF3dArr& out) const { sampleInPairs(*this, n, out); }
void VekNuBasisUniSym::eval_array(int n, VekNuPtF2dArr& out) const { sampleInPairs(*this, n, out); }

void VekNuBasisUniSym::sym_eval(float s, Vek_pt_f3d& plus, Vek_pt_f3d& minus) const {
  with_curve([&](auto curve) { curve.sym_eval(s, plus, minus); });
}

void VekNuBasisUniSym::sym_eval(float s, Vek_pt_f2d& plus, Vek_pt_f2d& minus) const {
  with_curve([&](auto curve) { curve.sym_eval(s, plus, minus); });
}

void VekNuBasisUniSym::sym_eval_midpoint(Vek_pt_f3d& out) const { eval(0, out); }
void VekNuBasisUniSym::sym_eval_midpoint(Vek_pt_f2d& out) const { eval(0, out); }

// Writes only the first `dim` floats of each point.
void VekNuBasisUniSym::sym_eval_point(float s, VekNuPoint& plus, VekNuPoint& minus) const {
  swp::withDimension(dim, [&](auto n) {
    swp::Coords<n> ahead, behind;
    curve<n>().mirrored(s, ahead, behind);
    ahead.store(plus.c);
    behind.store(minus.c);
  });
  make_current();
}
