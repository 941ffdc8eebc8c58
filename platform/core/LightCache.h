// The lights of a context that are switched on, as the lighting functions want them.
//
// They are kept twice: in lighting coordinates, and in the coordinates of the points themselves,
// where they serve without any transform per vertex as long as the model transform keeps angles.
#pragma once

#include <span>
#include <vector>

#include "vek/Attributes.h"
#include "vek/ViewGroup.h"

namespace vek {

struct CachedLight {
  Light::Kind kind = Light::Kind::Directional;
  Vek_color color;
  Vek_pt_f3d toLight;  // unit; against the direction in which the light travels
  Vek_pt_f3d position;
  float constantAttenuation = 1, linearAttenuation = 0;
  float spotCosine = 0, spotExponent = 0;
};

struct LightFrame {
  std::vector<CachedLight> lights;  // all but the ambient ones
  Vek_pt_f3d eye;                   // or the direction of sight
};

class LightCache {
 public:
  // Makes room, so that an update allocates nothing, and marks the cache as stale.
  void reserve(size_t numLights);

  void update(std::span<const Light> lights, VekViewGrp3dItf& view);
  bool isCurrent(const VekViewGrp3dItf& view) const {
    return known_ && revision_ == view.revision() && system_ == view.viewCache.curCoordSys();
  }

  Vek_color ambient;
  LightFrame inModel, inLighting;

 private:
  bool known_ = false;
  uint64_t revision_ = 0;
  Vek_coord_sys_3d system_ = Vek_coord_sys_3d::Model;
};

}  // namespace vek
