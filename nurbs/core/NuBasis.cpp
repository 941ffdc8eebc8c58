// What every basis shares: weights, sums and bounds, and the transformation of a piece so that the
// control points it shares with its neighbours stay bit-identical.
#include "nurbs/core/NuBasis.h"

#include <functional>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"

namespace {

using swp::ConstPointRun;
using swp::PointRun;

// Weights are alike when the largest is less than this many times the smallest.
constexpr float kSmallWeightRatio = 2.5f;
// The smallest weight counts as at most this, so that huge weights are never alike.
constexpr float kLargestLeastWeight = 1000;

template <class Operation>
void combinePointwise(const VekNuBasis& p, const VekNuBasis& q, VekNuBasis& r,
                      Operation operation) {
  assert(p.count == q.count);
  const ConstPointRun a = p.points();
  const ConstPointRun b = q.points();
  r.shape_like(p);
  const PointRun out = r.points();
  swp::withDimension(p.dim, [&](auto n) {
    for (int i = 0; i < out.count; ++i) operation(a.load<n>(i), b.load<n>(i)).store(out[i]);
  });
}

// The first border of `dst` that runs along `dir` is the last such border of `prev`.
void shareBorder(const VekNuBasis& prev, Vek_nu_uv_dir dir, VekNuBasis& dst) {
  // With `dir` V and four rows in prev, row 3 of prev becomes row 0 of dst. Only the orders along
  // the border must agree; across it the two pieces may differ.
  assert(prev.dim == dst.dim && prev.order(dir) == dst.order(dir));
  const int last = prev.order(swp::across(dir)) - 1;
  swp::copyFloats(prev.line(dir, last), 0, dst.line(dir, 0), 0, dst.dim);
}

void transformNet(const VekNuBasis& src, VekTransform* xf, VekNuBasis& dst, bool sizeDst,
                  const VekNuBasis* prevU, const VekNuBasis* prevV) {
  // The shape has to be settled before the borders are copied, since they are placed by dst's own
  // rows and columns.
  if (sizeDst) dst.shape_like(src);
  if (prevU) shareBorder(*prevU, Vek_nu_uv_dir::V, dst);
  if (prevV) shareBorder(*prevV, Vek_nu_uv_dir::U, dst);

  const auto transformRange = [&](int first, int end) {
    if (first < end) VekNuGlobal::context->trans_ctrl_pt_arr(xf, end - first, src, dst, first);
  };
  // Copied points must not be transformed again, or they could differ from the neighbour's in the
  // last bits. In a 4 by 4 net with both neighbours this leaves points 5-7, 9-11 and 13-15; with
  // prevU alone it leaves the single run 4-15.
  const int firstRow = prevU ? 1 : 0;
  if (prevV) {
    for (int i = firstRow; i < src.dim1; ++i) transformRange(i * src.dim2 + 1, (i + 1) * src.dim2);
  } else {
    transformRange(firstRow * src.dim2, src.count);
  }
}

}  // namespace

// The numerators stay multiplied by their weights: (2, 4) with weight 2 gives (2, 4), not (1, 2).
void VekNuBasis::get_non_rat(VekNuBasis& r) const {
  r.set_dim(dim - 1, false, dim1, dim2);
  swp::copyFloats(points(), 0, r.points(), 0, dim - 1);
}

void VekNuBasis::get_weight(VekNuBasis& r) const {
  r.set_dim(1, false, dim1, dim2);
  swp::copyFloats(points(), dim - 1, r.points(), 0, 1);
}

void VekNuBasis::set_non_rat(const VekNuBasis& src) {
  swp::copyFloats(src.points(), 0, points(), 0, dim - 1);
}

void VekNuBasis::set_weight(const VekNuBasis& src) {
  swp::copyFloats(src.points(), 0, points(), dim - 1, 1);
}

void VekNuBasis::wdivide() {
  // This must come first: it lowers dim but leaves the floats in place, so index n below is the
  // weight. For (6, 3, 2) n is 2, and the point becomes (3, 1.5).
  make_polynomial();
  const PointRun p = points();
  swp::withDimension(dim, [&](auto n) {
    for (int i = 0; i < p.count; ++i) {
      (p.load<n>(i) * (1 / swp::nonZeroDivisor(p[i][n]))).store(p[i]);
    }
  });
}

void VekNuBasis::make_polynomial() {
  assert(dim > 1);
  --dim;
  rat = false;
}

bool VekNuBasis::small_weights() const {
  float least = kLargestLeastWeight;
  float greatest = -1;
  for (int i = 0; i < count; ++i) {
    least = std::min(least, weight(i));
    greatest = std::max(greatest, weight(i));
  }
  // Weights 1 and 2 give 2 and pass. Weights that are all 5000 give 5000 / 1000 = 5 and fail,
  // although they are equal.
  return greatest / least < kSmallWeightRatio;
}

void VekNuBasis::add(const VekNuBasis& q, VekNuBasis& r) const {
  combinePointwise(*this, q, r, std::plus());
}

void VekNuBasis::sub(const VekNuBasis& q, VekNuBasis& r) const {
  combinePointwise(*this, q, r, std::minus());
}

// Weights are scaled too, so a rational piece keeps its Cartesian points: (2, 4, 2) times 3 is (6,
// 12, 6), still the point (1, 2).
void VekNuBasis::mul_scalar(float s, VekNuBasis& r) const {
  combinePointwise(*this, *this, r, [s](const auto& p, const auto&) { return p * s; });
}

float VekNuBasis::bound() const {
  const ConstPointRun p = points();
  float largest = 0;
  swp::withDimension(dim, [&](auto n) {
    for (int i = 0; i < p.count; ++i)
      largest = std::max(largest, swp::distance2(p.load<n>(i), rat));
  });
  return std::sqrt(largest);
}

// No form is known at this level, so these leave `out` untouched; a form that can be evaluated has
// to override them.
void VekNuBasisUni::eval(float, Vek_pt_f3d&) const {}
void VekNuBasisUni::eval(float, Vek_pt_f2d&) const {}
void VekNuBasisUni::eval_array(int, VekNuPtF3dArr&) const {}
void VekNuBasisUni::eval_array(int, VekNuPtF2dArr&) const {}

void VekNuBasisUni::transform(VekTransform* xf, VekNuBasisUni& dst, bool size_dst,
                              const VekNuBasisUni* prev) const {
  // A curve is a net with one column, so the border shared with `prev` is a single point.
  transformNet(*this, xf, dst, size_dst, prev, nullptr);
}

void VekNuBasisBi::transform(VekTransform* xf, VekNuBasisBi& dst, bool size_dst,
                             const VekNuBasisBi* prev_u, const VekNuBasisBi* prev_v) const {
  transformNet(*this, xf, dst, size_dst, prev_u, prev_v);
}
