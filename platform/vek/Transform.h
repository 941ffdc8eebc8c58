// One transform of a view: its exact matrix, a single-precision copy made on demand, and what is
// known about its shape.
#pragma once

#include <array>
#include <cstdint>

#include "vek/Geometry.h"
#include "vek/Matrix.h"

class VekTransform {
 public:
  enum ConvFlag : uint32_t { kFloatValid = 0x10, kNormValid = 0x20 };
  enum Property : uint32_t {
    kAxisAligned = 0x10,  // 2D: no rotation or shear
    kIsotropic = 0x80,    // 2D: circles stay circles. 3D: as kCanonical
    kCanonical = 0x100,   // only rotation, translation and a uniform positive scale
  };

  // `dimension` is 2 or 3. In 2D the matrix's z row and column are ignored.
  void set(const vek::Matrix& matrix, int dimension);
  const vek::Matrix& matrix() const { return matrix_; }

  // Fills `floatMatrix`.
  void copyConvert();

  // Finds the largest singular value of the linear part, and leaves its reciprocal in `normValue`.
  void evalNorm();

  // A point without w is divided by the w that it gets.
  Vek_pt_f2d transPt(Vek_pt_f2d point) const;
  Vek_pt_f3d transPt(Vek_pt_f3d point) const;
  Vek_pt_f3h transPt(Vek_pt_f3h point) const;

  // Transforms packed float points, 2D or 3D, into `out.pts`. A missing w counts as 1, and the
  // result is divided by its w unless `out`'s type has one. In place is fine when the types agree.
  void transPtList(const Vek_pt_list& in, const Vek_pt_list& out) const;

  // Multiplies by the transpose of the linear part: call it on the inverse of the points'
  // transform.
  Vek_pt_f3d transNormal(Vek_pt_f3d normal) const;

  uint32_t convFlags = 0;
  uint32_t props = 0;
  std::array<float, 16> floatMatrix{};  // by rows; in 2D the first nine are 3 by 3
  double isotropicScale = 1;            // meaningful with kIsotropic
  double normValue = 1;

 private:
  vek::Matrix matrix_;
  int dimension_ = 3;
  bool normKnown_ = false;
};
