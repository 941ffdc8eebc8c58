// Filling the pairs of work bases. Only missing bases are made, which also completes a pair that a
// failed allocation left half filled.
#include "nurbs/core/NuCtrlP1Arr.h"

#include "nurbs/core/NuBasisBiBez.h"

namespace {

std::unique_ptr<VekNuBasis> newBasis(bool surface) {
  if (surface) return std::make_unique<VekNuBasisBiBez>();
  return std::make_unique<VekNuBasisUniBez>();
}

}  // namespace

void VekNuCtrlP1Arr::set_curve_surf_dim(bool surface, int n1, int n2) {
  set_dim(n1, n2, /*keep=*/true);
  for (VekNuCtrlPair& pair : *this) {
    if (!pair.first) pair.first = newBasis(surface);
    if (!pair.second) pair.second = newBasis(surface);
  }
}
