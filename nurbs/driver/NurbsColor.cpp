// Colour splines, evaluated at each vertex's curve or surface parameters.
//
// At an inner knot both neighbouring intervals count, which doubles the homogeneous sum and leaves
// the colour as it is. Where the weights sum to nothing, as outside the knots, the colour is white.
#include <cmath>
#include <span>

#include "nurbs/core/ArrTp.h"
#include "nurbs/driver/Nurbs.h"

namespace {

constexpr float kLeastWeight = 0.0001f;
// Parameters are running sums, and may end this far outside the knots.
constexpr float kParameterSlack = 1e-4f;

// Every basis function of the order over the knots, in `values`. The Cox-de Boor recursion is run
// from the bottom up, so its cost does not double with each order.
std::span<const float> basisValues(const float* knots, int num_knots, int order, float t,
                                   VekFloatArr& values) {
  values.set_dim(num_knots - 1);
  float* const n = values.data();
  for (int i = 0; i + 1 < num_knots; ++i) n[i] = knots[i] <= t && t <= knots[i + 1] ? 1 : 0;

  const auto term = [](float numerator, float span) { return span == 0 ? 0 : numerator / span; };
  for (int k = 2; k <= order; ++k) {
    for (int i = 0; i + k < num_knots; ++i) {
      const float low = knots[i];
      const float high = knots[i + k];
      n[i] = t < low || t > high ? 0
                                 : term((t - low) * n[i], knots[i + k - 1] - low) +
                                       term((high - t) * n[i + 1], high - knots[i + 1]);
    }
  }
  return {n, static_cast<size_t>(num_knots - order)};
}

// How much each control colour along one direction counts at t.
std::span<const float> shares(const float* knots, int num_knots, int order, float t,
                              VekFloatArr& values) {
  if (order < 1 || num_knots <= order) return {};
  const float first = knots[0];
  const float last = knots[num_knots - 1];
  if (t < first && first - t < kParameterSlack) t = first;
  if (t > last && t - last < kParameterSlack) t = last;
  return basisValues(knots, num_knots, order, t, values);
}

void addScaled(Vek_color_homogeneous& sum, const Vek_color_homogeneous& color, float share) {
  sum = {sum.r + color.r * share, sum.g + color.g * share, sum.b + color.b * share,
         sum.w + color.w * share};
}

Vek_color_homogeneous blend(const Vek_color_homogeneous* colors, std::span<const float> shares) {
  Vek_color_homogeneous sum;
  for (size_t i = 0; i < shares.size(); ++i) addScaled(sum, colors[i], shares[i]);
  return sum;
}

Vek_color divided(const Vek_color_homogeneous& sum) {
  if (std::fabs(sum.w) < kLeastWeight) return {1, 1, 1};
  return {sum.r / sum.w, sum.g / sum.w, sum.b / sum.w};
}

swp::Scratch<VekFloatArr> valuesU, valuesV;

}  // namespace

float VekSwpNurbs::bspl(int i, int k, float t, const float* knots) {
  return k < 1 ? 0 : basisValues(knots + i, k + 1, k, t, *valuesU).front();
}

void VekSwpNurbs::evalCurveColor(const Vek_curve_color_spline& spline, int count,
                                 const float* parameters, Vek_pt_color_f3d* points) {
  for (int i = 0; i < count; ++i) {
    const auto along = shares(spline.knots, spline.numKnots, spline.order, parameters[i], *valuesU);
    points[i].color = divided(blend(spline.colors, along));
  }
}

Vek_color VekSwpNurbs::evalSurfColor(const Vek_surf_color_spline& spline, Vek_pt_f2d uv) {
  const auto along_u = shares(spline.knotsU, spline.numKnotsU, spline.orderU, uv.x, *valuesU);
  const auto along_v = shares(spline.knotsV, spline.numKnotsV, spline.orderV, uv.y, *valuesV);
  Vek_color_homogeneous sum;
  for (size_t j = 0; j < along_v.size(); ++j) {
    if (along_v[j] == 0) continue;
    addScaled(sum, blend(spline.colors + j * along_u.size(), along_u), along_v[j]);
  }
  return divided(sum);
}
