// The two-pass rule of transparency: the first pass draws what is opaque, without surface edges,
// and the second what is transparent, with the edges of every face.
#pragma once

#include "common/Scopes.h"
#include "vek/Context.h"

// Before a side of a face is drawn: empties its interior when it belongs to the other pass, and
// switches edges off in the first. Screen-door transparency needs no passes. Always returns 0.
int Swp3dUtHandleBlendDrawMode(VekContext3d* ctx, bool isTransparent, bool isFront);

// Afterwards: puts back what that changed. Only one change can be pending.
void Swp3dUtBlendRestore(VekContext3d* ctx, bool isFront);

namespace swp {

// The two as one scope, around the hand-over of one side.
class [[nodiscard]] BlendScope : Scope {
 public:
  BlendScope(VekContext3d* ctx, bool isTransparent, bool isFront) : ctx_(ctx), isFront_(isFront) {
    Swp3dUtHandleBlendDrawMode(ctx, isTransparent, isFront);
  }
  // With the transparency that the context has for the side.
  BlendScope(VekContext3d* ctx, const Veki_surf_attr_3d& side)
      : BlendScope(ctx, side.isFront ? ctx->frontTransparency : ctx->backTransparency,
                   side.isFront) {}
  ~BlendScope() { Swp3dUtBlendRestore(ctx_, isFront_); }

 private:
  VekContext3d* ctx_;
  bool isFront_;
};

// Lines and markers are left out of the other pass altogether, whatever the method of surfaces.
bool belongsToPass(const vek::Blend& blend, vek::BlendPass pass);

}  // namespace swp
