// Copying point arrays, and checking the weights that an application gave.
#include "nurbs/core/NuPointArr.h"

#include "nurbs/driver/NuGlobal.h"

VekNuPointArr::~VekNuPointArr() = default;

VekNuPointArr& VekNuPointArr::operator=(const VekNuPointArr& other) {
  shape_like(other);
  swp::copyFloats(other.points(), 0, points(), 0, dim);
  return *this;
}

VekNuPoint VekNuPointArr::point(int index) const {
  make_current();
  VekNuPoint p;
  swp::withDimension(dim, [&](auto n) { swp::Coords<n>::load(coords(index)).store(p.c); });
  return p;
}

void VekNuPointArr::check_sign_weights(Vek_nu_error_enum code) const {
  if (!rat) return;
  // A recovery lowers the abort flag whoever raised it, and would let malformed input through.
  const bool recoverable = !VekNuGlobal::aborted();
  for (int i = 0; i < count; ++i) {
    if (weight(i) < swp::kNuTolerance) {
      VekNuGlobal::error->error(code, "VekNuPointArr::check_signc_weights");
      if (recoverable) VekNuGlobal::error->recover(Vek_nu_warning_enum::Weights);
    }
  }
}
