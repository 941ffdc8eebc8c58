// Double-precision 4 by 4 matrices, and the ones an application builds its views from.
//
// Matrices act on row vectors, so `a * b` applies a first, and the translation is the last row.
// A 2D context uses the same matrices and ignores z.
#pragma once

#include <array>

#include "vek/Geometry.h"

namespace vek {

using Row = std::array<double, 4>;

struct Matrix {
  std::array<Row, 4> rows{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

  Row& operator[](size_t row) { return rows[row]; }
  const Row& operator[](size_t row) const { return rows[row]; }
};

inline Row operator*(const Row& v, const Matrix& m) {
  Row product{};
  for (size_t j = 0; j < 4; ++j) {
    product[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
  }
  return product;
}

Matrix operator*(const Matrix& a, const Matrix& b);

// The identity stands in for the inverse of a singular matrix.
Matrix inverse(const Matrix& m);

Matrix translate(double x, double y, double z = 0);
Matrix scale(double x, double y, double z = 1);

// Counter-clockwise by an angle in radians, seen from the positive end of the axis.
Matrix rotateX(double angle);
Matrix rotateY(double angle);
Matrix rotateZ(double angle);

// Puts `eye` at the origin, looking down the negative z axis at `target`.
Matrix lookAt(Vek_pt_d3d eye, Vek_pt_d3d target, Vek_pt_d3d up);

// Maps what an eye at the origin sees down the negative z axis onto the cube from -1 to 1, with the
// near plane at z = +1. `fovY` is the whole vertical angle, `aspect` the width over the height.
Matrix perspective(double fovY, double aspect, double nearDistance, double farDistance);

}  // namespace vek
