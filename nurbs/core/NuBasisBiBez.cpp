// Evaluation and subdivision of a Bezier patch, line by line with de Casteljau's algorithm.
#include "nurbs/core/NuBasisBiBez.h"

#include "nurbs/core/NuCasteljau.h"
#include "nurbs/core/NuSampling.h"

namespace {

using Dir = Vek_nu_uv_dir;
using swp::ConstPointRun;
using swp::Coords;

// The middle of a curve that is drawn in so many steps.
template <int N>
Coords<N> middleAsDrawn(ConstPointRun curve, int steps) {
  // One step draws only the chord, so its middle ignores the inner control points. For the cubic
  // 0, 4, 4, 0 that is 0, while the curve itself has 3 there.
  if (steps == 1) return (curve.load<N>(0) + curve.load<N>(curve.count - 1)) * 0.5f;
  return swp::bezierPoint<N>(curve, 0.5f);
}

template <int N>
Coords<N> centreAsDrawn(const VekNuBasis& net, int nu, int nv) {
  if (net.empty()) return {};
  if (nu == 1 && nv == 1) {
    const ConstPointRun p = net.points();
    // The index at which the last row starts: 16 - 4 = 12 in a 4 by 4 net, whose corners are 0, 3,
    // 12 and 15.
    const int lastRow = net.count - net.dim2;
    return (p.load<N>(0) + p.load<N>(net.dim2 - 1) + p.load<N>(lastRow) +
            p.load<N>(net.count - 1)) *
           0.25f;
  }
  static swp::Scratch<VekNuPointArr> middles;
  middles->set_dim(N, net.rat, net.dim1);
  // Each row shrinks to its middle in v, and these middles are the control points of a curve in u.
  for (int i = 0; i < net.dim1; ++i) {
    middleAsDrawn<N>(net.line(Dir::V, i), nv).store(middles->coords(i));
  }
  return middleAsDrawn<N>(middles->points(), nu);
}

// `low` may be the net itself.
void halve(const VekNuBasis& net, Dir dir, VekNuBasis& low, VekNuBasis& high) {
  low.shape_like(net);
  high.shape_like(net);
  swp::withDimension(net.dim, [&](auto n) {
    for (int k = 0; k < net.order(swp::across(dir)); ++k) {
      // A line is read only when its own turn comes, so writing `low` over the net loses nothing
      // that is still needed.
      swp::splitBezier<n>(net.line(dir, k), 0.5f, low.line(dir, k), high.line(dir, k));
    }
  });
}

}  // namespace

void VekNuBasisBiBez::eval_u(float u, VekNuBasisUniBez& out) const {
  swp::isoCurve(*this, swp::kBezierForm, Dir::U, u, out);
}

void VekNuBasisBiBez::eval_v(float v, VekNuBasisUniBez& out) const {
  swp::isoCurve(*this, swp::kBezierForm, Dir::V, v, out);
}

void VekNuBasisBiBez::eval_midpoint(int nu, int nv, VekNuPoint& out) const {
  swp::withDimension(dim, [&](auto n) { centreAsDrawn<n>(*this, nu, nv).store(out.c); });
  make_current();
}

void VekNuBasisBiBez::eval_midpoint(int nu, int nv, Vek_pt_f3d& out) const {
  // Going through the homogeneous form also makes this net current.
  VekNuPoint centre;
  eval_midpoint(nu, nv, centre);
  centre.dump_3d_point(out);
}

void VekNuBasisBiBez::subdivide(VekNuBasisBiBez* a, VekNuBasisBiBez* b, VekNuBasisBiBez* c,
                                VekNuBasisBiBez* d) const {
  // The first cut leaves low u in a and high u in d. Each is then cut in v and keeps its own low
  // half, so the u cut must come first and the four results must be distinct objects.
  halve(*this, Dir::U, *a, *d);
  halve(*a, Dir::V, *a, *b);
  halve(*d, Dir::V, *d, *c);
}
