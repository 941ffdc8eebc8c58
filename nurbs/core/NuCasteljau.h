// De Casteljau's algorithm on a run of Bezier control points: the one kernel behind the evaluation
// and the subdivision of curves and of both directions of a patch.
#pragma once

#include "nurbs/core/NuPointArr.h"

namespace swp {

// Cuts a curve at t into its parts over [0, t] and [t, 1]. `left` may be an empty run, when that
// part is not wanted, and either part may take the curve's place.
template <int N>
void splitBezier(ConstPointRun curve, float t, PointRun left, PointRun right) {
  const float s = 1 - t;
  for (int i = 0; i < curve.count; ++i) curve.load<N>(i).store(right[i]);
  // Each round works on one point fewer, and the point that it leaves behind is the right part's.
  for (int round = 0; round < curve.count; ++round) {
    if (left.count) right.load<N>(0).store(left[round]);
    for (int i = 0; i < curve.count - 1 - round; ++i) {
      (right.load<N>(i) * s + right.load<N>(i + 1) * t).store(right[i]);
    }
  }
}

// Room for the working points of one curve, valid until the next call.
inline PointRun casteljauWorkspace(int dim, int order) {
  static Scratch<VekNuPointArr> work;
  work->set_dim(dim, false, order);
  return work->points();
}

// The point at t. Within the tolerance of an end it is that end's control point itself.
template <int N>
Coords<N> bezierPoint(ConstPointRun curve, float t) {
  if (curve.count == 0) return {};
  if (nearlyZero(t)) return curve.load<N>(0);
  if (nearlyEqual(t, 1)) return curve.load<N>(curve.count - 1);
  const PointRun work = casteljauWorkspace(N, curve.count);
  splitBezier<N>(curve, t, {}, work);
  return work.load<N>(0);
}

// The same as a value, for the loops of NuSampling.h.
inline constexpr auto kBezierForm = [](auto n, ConstPointRun curve, float t) {
  return bezierPoint<n>(curve, t);
};

}  // namespace swp
