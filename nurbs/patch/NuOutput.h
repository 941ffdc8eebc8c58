// The three output generators, as the patches address them together.
#pragma once

#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuQuadMesh.h"
#include "nurbs/driver/NuWireFrame.h"

namespace swp {

// Says what is known about the patch whose output follows.
inline void setPatchFlags(int flags) {
  const VekNuGlobal::Generators& generators = *VekNuGlobal::primitive;
  generators.tri_strip->patch_flags = flags;
  generators.quad_mesh->patch_flags = flags;
  generators.wire_frame->patch_flags = flags;
}

}  // namespace swp
