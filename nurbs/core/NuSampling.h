// The sampling loops that all forms share. Each takes the form's own way to evaluate a run of
// coefficients, at(n, run, t) for points of n floats, and picks n once for the whole loop.
#pragma once

#include "nurbs/core/NuBasis.h"

namespace swp {

// Sizes `out` for the n + 1 points of n steps, and gives the step.
template <class Point>
float prepareSteps(int n, VekArrOf<Point>& out) {
  out.set_dim(std::min(n, INT_MAX - 1) + 1);
  return static_cast<float>(1.0 / std::max(n, 1));
}

template <class Point, class At>
void sampleCurve(const VekNuBasis& curve, At at, float t, Point& out) {
  withDimension(curve.dim,
                [&](auto n) { out = cartesian<Point>(at(n, curve.points(), t), curve.rat); });
}

// The homogeneous point; makes the curve current.
template <class At>
VekNuPoint sampleHomogeneous(const VekNuBasis& curve, At at, float t) {
  VekNuPoint point;
  withDimension(curve.dim, [&](auto n) { at(n, curve.points(), t).store(point.c); });
  curve.make_current();
  return point;
}

// The parameter is summed in single precision; the snapping at 1 absorbs its rounding.
template <class Point, class At>
void sampleEvenly(const VekNuBasis& curve, At at, int steps, VekArrOf<Point>& out) {
  const float step = prepareSteps(steps, out);
  const ConstPointRun run = curve.points();
  withDimension(curve.dim, [&](auto n) {
    float t = 0;
    for (Point& point : out) {
      point = cartesian<Point>(at(n, run, t), curve.rat);
      t += step;
    }
  });
}

// The curve of a net on which the parameter `fixed` is t.
template <class At>
void isoCurve(const VekNuBasis& net, At at, Vek_nu_uv_dir fixed, float t, VekNuBasisUni& curve) {
  curve.set_dim(net.dim, net.rat, net.order(across(fixed)));
  const PointRun out = curve.points();
  withDimension(net.dim, [&](auto n) {
    for (int k = 0; k < out.count; ++k) at(n, net.line(fixed, k), t).store(out[k]);
  });
}

}  // namespace swp
