/*
 * Builds and combines 4 by 4 transforms for points written as row vectors, so in a product the
 * left matrix acts first and a translation sits in the last row. Several builders start from a
 * default Matrix, which they take to be the identity, and set only what differs.
 */
#include "vek/Matrix.h"

#include <cmath>
#include <utility>

#include "vek/Vector.h"

namespace vek {
namespace {

// Turns axis `from` toward axis `to`.
Matrix rotation(size_t from, size_t to, double angle) {
  Matrix m;
  m[from][from] = m[to][to] = std::cos(angle);
  m[from][to] = std::sin(angle);
  m[to][from] = -m[from][to];
  return m;
}

}  // namespace

Matrix operator*(const Matrix& a, const Matrix& b) {
  return {{a[0] * b, a[1] * b, a[2] * b, a[3] * b}};
}

// Gauss-Jordan elimination by columns, so that an affine matrix has an exactly affine inverse.
Matrix inverse(const Matrix& m) {
  // The column operations that turn left into the identity turn right, which starts as the
  // identity, into the inverse.
  Matrix left = m, right;
  const auto forBoth = [&](auto columnOperation) {
    for (Row& row : left.rows) columnOperation(row);
    for (Row& row : right.rows) columnOperation(row);
  };
  for (size_t i = 0; i < 4; ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < 4; ++j) {
      if (std::abs(left[i][j]) > std::abs(left[i][best])) best = j;
    }
    const double pivot = left[i][best];
    // A zero, subnormal, infinite or NaN pivot ends the work, and the caller gets a default Matrix
    // with no other sign of failure.
    if (!std::isnormal(pivot)) return {};
    forBoth([&](Row& row) {
      std::swap(row[i], row[best]);
      row[i] /= pivot;
    });
    for (size_t j = 0; j < 4; ++j) {
      // Copied first, because the operation sets left[i][j] itself to 0 while later rows still
      // need the factor.
      const double factor = left[i][j];
      if (j != i) forBoth([&](Row& row) { row[j] -= factor * row[i]; });
    }
  }
  return right;
}

Matrix translate(double x, double y, double z) {
  Matrix m;
  m[3] = {x, y, z, 1};
  return m;
}

Matrix scale(double x, double y, double z) {
  return {{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}}};
}

Matrix rotateX(double angle) { return rotation(1, 2, angle); }
Matrix rotateY(double angle) { return rotation(2, 0, angle); }
Matrix rotateZ(double angle) { return rotation(0, 1, angle); }

Matrix lookAt(Vek_pt_d3d eye, Vek_pt_d3d target, Vek_pt_d3d up) {
  const Vek_pt_d3d z = normalized(eye - target);
  const Vek_pt_d3d x = normalized(cross(up, z));
  const Vek_pt_d3d y = cross(z, x);
  const Matrix turn{{{{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {0, 0, 0, 1}}}};
  return translate(-eye.x, -eye.y, -eye.z) * turn;
}

Matrix perspective(double fovY, double aspect, double nearDistance, double farDistance) {
  const double focal = 1 / std::tan(fovY / 2);
  const double depth = farDistance - nearDistance;
  // Near comes out at depth 1 and far at -1: with near 1 and far 3, z = -1 gives (-2 + 3) / 1 and
  // z = -3 gives (-6 + 3) / 3.
  Matrix m = scale(focal / aspect, focal, (farDistance + nearDistance) / depth);
  m[2][3] = -1;
  m[3] = {0, 0, 2 * farDistance * nearDistance / depth, 0};
  return m;
}

}  // namespace vek
