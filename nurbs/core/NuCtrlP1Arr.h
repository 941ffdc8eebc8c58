// Two work bases for each curve piece or surface patch: its control points in lighting coordinates
// and in clip coordinates.
//
// The bases are kept when the array shrinks and keep their addresses when it grows, so one scratch
// array serves every curve, and another every surface.
#pragma once

#include "nurbs/core/NuBasis.h"

struct VekNuCtrlPair {
  std::unique_ptr<VekNuBasis> first;
  std::unique_ptr<VekNuBasis> second;
};

class VekNuCtrlP1Arr : public VekArrOf<VekNuCtrlPair> {
 public:
  // New pairs are VekNuBasisBiBez for a surface and VekNuBasisUniBez for a curve.
  void set_curve_surf_dim(bool surface, int n1, int n2);

  template <class Basis>
  Basis& first(int index) {
    return static_cast<Basis&>(*(*this)[index].first);
  }
  template <class Basis>
  Basis& second(int index) {
    return static_cast<Basis&>(*(*this)[index].second);
  }
};
