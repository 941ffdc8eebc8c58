/*
 * Keeps a matrix for row vectors in double precision and applies it to points and normals. Setting
 * the matrix classifies it at once and marks the single-precision copy and the norm as out of
 * date; copyConvert and evalNorm renew these on request. Points are computed from the double
 * matrix and rounded last, so they need neither.
 */
#include "vek/Transform.h"

#include <algorithm>
#include <cmath>

#include "vek/Vector.h"

using vek::Matrix;
using vek::Row;

namespace {

constexpr size_t kZ = 2, kW = 3;
constexpr double kShapeTolerance = 1e-6;  // relative; about what single-precision input keeps
constexpr double kTinyW = 1e-30;

Vek_pt_d3d linearRow(const Matrix& m, size_t i) { return {m[i][0], m[i][1], m[i][2]}; }

bool isAffine(const Matrix& m) {
  return m[0][kW] == 0 && m[1][kW] == 0 && m[2][kW] == 0 && m[kW][kW] > 0;
}

// Whether the first `dimension` rows are at right angles and equally long.
bool keepsAngles(const Matrix& m, size_t dimension) {
  const double square = vek::dot(linearRow(m, 0), linearRow(m, 0));
  for (size_t i = 0; i < dimension; ++i) {
    for (size_t j = i; j < dimension; ++j) {
      const double error = vek::dot(linearRow(m, i), linearRow(m, j)) - (i == j ? square : 0);
      // The error is relative to the first row's squared length, so overall scale doesn't matter.
      // The negated comparison also rejects NaN and a zero matrix.
      if (!(std::abs(error) < kShapeTolerance * square)) return false;
    }
  }
  return true;
}

uint32_t propertiesOf(const Matrix& m, size_t dimension) {
  uint32_t props = dimension == 2 && m[0][1] == 0 && m[1][0] == 0 ? VekTransform::kAxisAligned : 0u;
  if (!isAffine(m) || !keepsAngles(m, dimension)) return props;
  // The sign of the determinant shows a reflection. A mirrored 2D matrix still counts as isotropic
  // below, a mirrored 3D one does not.
  const bool mirrors = vek::dot(vek::cross(linearRow(m, 0), linearRow(m, 1)), linearRow(m, 2)) < 0;
  if (!mirrors) props |= VekTransform::kIsotropic | VekTransform::kCanonical;
  return dimension == 2 ? props | VekTransform::kIsotropic : props;
}

// The largest eigenvalue of the rows' Gram matrix G, by the trigonometric solution of its cubic:
// with G = mean I + spread B, the eigenvalues of B are 2 cos((acos(det B / 2) + 2 pi k) / 3).
double largestSquaredStretch(Vek_pt_d3d a, Vek_pt_d3d b, Vek_pt_d3d c) {
  using vek::dot;
  const double mean = (dot(a, a) + dot(b, b) + dot(c, c)) / 3;
  const Vek_pt_d3d x{dot(a, a) - mean, dot(a, b), dot(a, c)};
  const Vek_pt_d3d y{dot(a, b), dot(b, b) - mean, dot(b, c)};
  const Vek_pt_d3d z{dot(a, c), dot(b, c), dot(c, c) - mean};
  const double spread = std::sqrt((dot(x, x) + dot(y, y) + dot(z, z)) / 6);
  // Equal eigenvalues leave no spread, and dividing by it would give NaN.
  if (!(spread > 0)) return mean;
  // For G = diag(1, 1, 4) the mean is 2, the spread 1 and this value 1, so the result is 2 + 2 cos
  // 0 = 4.
  const double halfDeterminant = dot(vek::cross(x, y), z) / (2 * spread * spread * spread);
  // Rounding can push the value just past 1, where acos gives NaN, hence the clamp. A third of the
  // angle is at most 60 degrees, which picks the largest root.
  return mean + 2 * spread * std::cos(std::acos(std::clamp(halfDeterminant, -1.0, 1.0)) / 3);
}

Row dividedByW(const Row& p) {
  // A tiny w in place of zero keeps 0 / 0 from giving NaN.
  const double w = p[kW] == 0 ? kTinyW : p[kW];
  return {p[0] / w, p[1] / w, p[kZ] / w, 1};
}

Vek_pt_f3h rounded(const Row& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[kZ]),
          static_cast<float>(p[kW])};
}

}  // namespace

void VekTransform::set(const Matrix& matrix, int dimension) {
  matrix_ = matrix;
  dimension_ = dimension;
  if (dimension == 2) {
    // Makes row and column 2 those of the identity, so z has no influence in 2D. It must precede
    // propertiesOf, whose determinant uses row 2.
    for (size_t i = 0; i < 4; ++i) matrix_[i][kZ] = matrix_[kZ][i] = i == kZ;
  }
  convFlags = 0;
  normKnown_ = false;
  props = propertiesOf(matrix_, static_cast<size_t>(dimension));
  // An affine matrix divides by its element 15 for every point, so that scales lengths too.
  const double w = matrix_[kW][kW];
  isotropicScale = vek::length(linearRow(matrix_, 0)) / (w > 0 ? w : 1);
}

void VekTransform::copyConvert() {
  auto element = floatMatrix.begin();
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      // In 2D row and column 2 are left out and the other nine elements are packed together.
      if (dimension_ == 3 || (i != kZ && j != kZ)) *element++ = static_cast<float>(matrix_[i][j]);
    }
  }
  convFlags |= kFloatValid;
}

void VekTransform::evalNorm() {
  if (!normKnown_) {
    // The flattened z row has length 1 and could pass for the largest stretch, so 2D uses zero
    // instead. Scales of 2 and 3 then give a norm of 1/3.
    const Vek_pt_d3d z = dimension_ == 3 ? linearRow(matrix_, kZ) : Vek_pt_d3d{};
    normValue =
        1 / std::sqrt(largestSquaredStretch(linearRow(matrix_, 0), linearRow(matrix_, 1), z));
  }
  normKnown_ = true;
  convFlags |= kNormValid;
}

Vek_pt_f2d VekTransform::transPt(Vek_pt_f2d point) const {
  const Vek_pt_f3d image = transPt(Vek_pt_f3d{point.x, point.y, 0});
  return {image.x, image.y};
}

Vek_pt_f3d VekTransform::transPt(Vek_pt_f3d point) const {
  const Vek_pt_f3h image = rounded(dividedByW(Row{point.x, point.y, point.z, 1} * matrix_));
  return {image.x, image.y, image.z};
}

// Keeps w as it comes, without dividing.
Vek_pt_f3h VekTransform::transPt(Vek_pt_f3h point) const {
  return rounded(Row{point.x, point.y, point.z, point.w} * matrix_);
}

// Both lists must be tightly packed coordinates, as the pointers step from float to float with no
// stride. `out` needs room for in.numPts points; its own count is not read.
void VekTransform::transPtList(const Vek_pt_list& in, const Vek_pt_list& out) const {
  const bool readsZ = in.ptType.dimension() == 3, writesZ = out.ptType.dimension() == 3;
  const auto* source = static_cast<const float*>(in.pts);
  auto* target = static_cast<float*>(out.pts);
  for (uint32_t i = 0; i < in.numPts; ++i) {
    Row point{0, 0, 0, 1};
    point[0] = *source++;
    point[1] = *source++;
    if (readsZ) point[kZ] = *source++;
    if (in.ptType.hasW()) point[kW] = *source++;

    point = point * matrix_;
    // An output with w receives the undivided product; otherwise w is divided out unless it is
    // already 1.
    const Vek_pt_f3h image =
        rounded(out.ptType.hasW() || point[kW] == 1 ? point : dividedByW(point));
    *target++ = image.x;
    *target++ = image.y;
    if (writesZ) *target++ = image.z;
    if (out.ptType.hasW()) *target++ = image.w;
  }
}

// Multiplies from the left, as for a column vector, so normals need the inverse transform. The
// length is not restored.
Vek_pt_f3d VekTransform::transNormal(Vek_pt_f3d normal) const {
  const Vek_pt_d3d n = vek::toDouble(normal);
  return vek::toFloat({vek::dot(linearRow(matrix_, 0), n), vek::dot(linearRow(matrix_, 1), n),
                       vek::dot(linearRow(matrix_, kZ), n)});
}
