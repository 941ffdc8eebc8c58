// A face is kept out of a blend pass by changing the context's attributes around its hand-over.
#include "ctx3d/Swp3dUtBlend.h"

#include <utility>

#include "vek/AttributeIds.h"

namespace {

// These belong to the file, not to a context: a second side handled before the restore would
// overwrite the first one's saved style.
bool blendEdgesOff = false;
bool blendStyleForced = false;
vek::InteriorStyle blendSavedStyle = vek::InteriorStyle::Solid;

// An opaque side is in the other pass only during Transparent, a transparent one only during
// Opaque; under any further pass value nothing is held back.
bool isInOtherPass(bool isTransparent, vek::BlendPass pass) {
  return pass == (isTransparent ? vek::BlendPass::Opaque : vek::BlendPass::Transparent);
}

void setInteriorStyle(VekContext3d* ctx, bool isFront, vek::InteriorStyle style) {
  if (isFront) {
    vek_object_set(ctx, vekSurfFrontStyleAttr, style);
  } else {
    vek_object_set(ctx, vekSurfBackStyleAttr, style);
  }
}

}  // namespace

int Swp3dUtHandleBlendDrawMode(VekContext3d* ctx, bool isTransparent, bool isFront) {
  if (ctx->blendMethod == vek::BlendMethod::ScreenDoor) return 0;

  // Only a flag that is on gets switched off, so the restore can set true without a saved value.
  if (ctx->blendPass == vek::BlendPass::Opaque && ctx->surfEdgeFlag) {
    blendEdgesOff = true;
    vek_object_set(ctx, vekSurfEdgeFlagAttr, false);
  }
  if (isInOtherPass(isTransparent, ctx->blendPass)) {
    blendStyleForced = true;
    blendSavedStyle = (isFront ? ctx->surfFrontAttr : ctx->surfBackAttr).interiorStyle;
    setInteriorStyle(ctx, isFront, vek::InteriorStyle::Empty);
  }
  return 0;
}

void Swp3dUtBlendRestore(VekContext3d* ctx, bool isFront) {
  // Reading clears each flag, so a repeated restore changes nothing. `isFront` must match the
  // earlier call, or the style lands on the wrong side.
  if (std::exchange(blendEdgesOff, false)) vek_object_set(ctx, vekSurfEdgeFlagAttr, true);
  if (std::exchange(blendStyleForced, false)) setInteriorStyle(ctx, isFront, blendSavedStyle);
}

bool swp::belongsToPass(const vek::Blend& blend, vek::BlendPass pass) {
  // This relies on the enumerators' order.
  const bool mixesColors =
      static_cast<uint32_t>(blend.method) > static_cast<uint32_t>(vek::BlendMethod::ScreenDoor);
  return !isInOtherPass(mixesColors && blend.equation != vek::BlendEquation::None, pass);
}
