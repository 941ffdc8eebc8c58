// With M the linear part of the transform, the squared semi-axes of the unit circle's image are the
// eigenvalues of the symmetric matrix M'M = [[A, C], [C, B]], and its axes are the eigenvectors.
#include "pipelib/DeviceEllipse.h"

#include <algorithm>
#include <cmath>

#include "common/FloatMatrix.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/ArcOutline.h"

namespace {

using Kind = Veki_ellipse::Kind;

constexpr double kNegligible = 1e-5;
constexpr double kRightAngle = swp::kTwoPi / 4;

void setAxes(Veki_ellipse& ellipse, double lambda1, double lambda2) {
  ellipse.lambda1 = static_cast<float>(lambda1);
  ellipse.lambda2 = static_cast<float>(lambda2);
  ellipse.a = static_cast<float>(std::sqrt(lambda1));
  ellipse.b = static_cast<float>(std::sqrt(lambda2));
}

void setExtents(Veki_ellipse& ellipse, float x, float y) {
  ellipse.xLow = -(ellipse.xHigh = x);
  ellipse.yLow = -(ellipse.yHigh = y);
}

bool liesAlongAnAxis(float rotation) {
  const double angle = std::abs(rotation);
  return std::min(angle, kRightAngle - angle) < swp::kAxisTolerance;
}

void setShape(Veki_ellipse& ellipse, double A, double B, double C) {
  // A transform that shrinks has small terms throughout, and may be rotated all the same.
  const bool unsheared = std::abs(C) <= kNegligible * std::min(1.0, std::max(A, B));
  // The eigenvalues are the mean plus and minus the spread: A = B = 5 and C = 3 give 5 and 3, so
  // squared semi-axes of 8 and 2.
  const double mid = (A + B) / 2, spread = std::hypot((A - B) / 2, C);
  const double lambda1 = unsheared ? std::max(A, B) : mid + spread;
  // Rounding can push the lesser eigenvalue of a flattened image just below zero, and its square
  // root would then be NaN.
  const double lambda2 = unsheared ? std::min(A, B) : std::max(mid - spread, 0.0);
  setAxes(ellipse, lambda1, lambda2);
  // The zero test comes first because the quotient would be 0 / 0. The kind stays Circle on this
  // way out.
  if (lambda1 == 0 || (lambda1 - lambda2) / lambda1 < kNegligible) {
    return setExtents(ellipse, ellipse.a, ellipse.a);
  }

  // The greater axis runs along (C, lambda1 - A). C is not 0 here, and the example of 5, 5 and 3
  // gives atan(3 / 3), 45 degrees.
  const float rotation = unsheared ? 0 : static_cast<float>(std::atan((lambda1 - A) / C));
  if (liesAlongAnAxis(rotation)) {
    // Semi-axis a is the longer one, so A = 1 and B = 4 give a = 2, turned by a right angle, and
    // extents of 1 by 2.
    const bool wide = A > B;
    ellipse.kind = Kind::AxisAligned;
    ellipse.rotation = wide ? 0 : static_cast<float>(kRightAngle);
    return setExtents(ellipse, wide ? ellipse.a : ellipse.b, wide ? ellipse.b : ellipse.a);
  }
  ellipse.kind = Kind::Rotated;
  ellipse.rotation = rotation;
  // The point of largest x is (A, C) / sqrt(A), and that of largest y is (C, B) / sqrt(B).
  ellipse.slopeX = static_cast<float>(C / A);
  ellipse.slopeY = static_cast<float>(C / B);
  setExtents(ellipse, static_cast<float>(std::sqrt(A)), static_cast<float>(std::sqrt(B)));
}

}  // namespace

void VekSwpCtx2dDef::transformUnitCircle(Veki_ellipse& ellipse, VekTransform* transform) {
  const auto& matrix = swp::floatMatrixOf(transform);
  const double m0 = matrix[0], m1 = matrix[1], m3 = matrix[3], m4 = matrix[4];
  // A negative determinant mirrors. The assignment also resets the other fields, so the kind is
  // Circle until setShape changes it.
  ellipse = {.mirrored = m0 * m4 < m1 * m3};
  if (transform->props & VekTransform::kIsotropic) {
    const auto scale = static_cast<float>(transform->isotropicScale);
    setAxes(ellipse, double{scale} * scale, double{scale} * scale);
    setExtents(ellipse, ellipse.a, ellipse.a);
  } else {
    setShape(ellipse, m0 * m0 + m3 * m3, m1 * m1 + m4 * m4, m0 * m1 + m3 * m4);
  }
}
