// A basis is one polynomial or rational piece of a curve or surface, held as the coefficients of a
// named form: Bezier, power, Taylor about the midpoint, or forward differences.
//
// This file has what all forms share. Every operation sizes its own result, which must be another
// object than its operands unless it says otherwise.
#pragma once

#include "nurbs/core/ArrTp.h"
#include "nurbs/core/NuPointArr.h"

class VekTransform;

enum class Vek_nu_basis_conv_tp {
  BezierToPower = 0,
  PowerToDifferences = 1,
  BezierToSymmetric = 2,  // Taylor about 1/2; a patch is centred in u only, and is power in v
};

class VekNuBasis : public VekNuPointArr {
 public:
  // conv_basis takes no higher order: such pieces are evaluated in Bezier form.
  static constexpr int kMaxConvertibleOrder = 9;

  bool convertible() const { return dim1 <= kMaxConvertibleOrder && dim2 <= kMaxConvertibleOrder; }

  // A rational piece as two polynomial ones: its homogeneous numerators and its weights. The
  // setters do not resize this basis.
  void get_non_rat(VekNuBasis& r) const;
  void get_weight(VekNuBasis& r) const;
  void set_non_rat(const VekNuBasis& src);
  void set_weight(const VekNuBasis& src);

  // Make a rational basis polynomial in place, by dividing by the weights or by dropping them.
  void wdivide();
  void make_polynomial();
  // Whether the weights are so alike that the piece may be bounded as a polynomial one.
  bool small_weights() const;

  // Point by point; the result may be an operand.
  void add(const VekNuBasis& q, VekNuBasis& r) const;
  void sub(const VekNuBasis& q, VekNuBasis& r) const;
  void mul_scalar(float s, VekNuBasis& r) const;

  // The radius of the smallest ball about the origin that holds the Cartesian points.
  float bound() const;
};

// A piece of a curve: an (order, 1) array.
class VekNuBasisUni : public VekNuBasis {
 public:
  // A Cartesian point, or n + 1 of them at even steps from 0 to 1.
  virtual void eval(float t, Vek_pt_f3d& out) const;
  virtual void eval(float t, Vek_pt_f2d& out) const;
  virtual void eval_array(int n, VekNuPtF3dArr& out) const;
  virtual void eval_array(int n, VekNuPtF2dArr& out) const;

  // Transforms the control points into `dst`, which is shaped like this piece when `size_dst` is
  // set and by the caller otherwise. The end shared with the transformed piece `prev` (may be null)
  // is copied from it, so the two meet exactly.
  void transform(VekTransform* xf, VekNuBasisUni& dst, bool size_dst,
                 const VekNuBasisUni* prev) const;

  static void conv_basis(Vek_nu_basis_conv_tp type, const VekNuBasisUni& src, VekNuBasisUni& dst);
};

// A patch of a surface: an (order in u, order in v) array.
class VekNuBasisBi : public VekNuBasis {
 public:
  // As for a curve, sharing the border u = 0 with `prev_u` and the border v = 0 with `prev_v`.
  void transform(VekTransform* xf, VekNuBasisBi& dst, bool size_dst, const VekNuBasisBi* prev_u,
                 const VekNuBasisBi* prev_v) const;

  static void conv_basis(Vek_nu_basis_conv_tp type, const VekNuBasisBi& src, VekNuBasisBi& dst);
};
