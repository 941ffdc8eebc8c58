// The single-precision matrix of a view transform.
#pragma once

#include <array>

#include "vek/Transform.h"

namespace swp {

inline const std::array<float, 16>& floatMatrixOf(VekTransform* transform) {
  if (!(transform->convFlags & VekTransform::kFloatValid)) transform->copyConvert();
  return transform->floatMatrix;
}

}  // namespace swp
