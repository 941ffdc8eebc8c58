// The attributes that a pipeline may change for the duration of an operation, by identifier.
//
// An identifier knows its value's type and the kind of context that has it.
#pragma once

#include "vek/Context.h"

// Each constant wraps a function that returns a reference to one member of a context, and the get
// and set templates at the end read or assign through it. Nothing here remembers an old value, so
// a temporary change means getting it first and setting it back afterwards.
template <class Context, class T>
struct VekAttr {
  using Value = T;
  T& (*field)(Context&);
};

// The lambda captures nothing, so it converts to the plain function pointer in VekAttr. Its auto&
// return must match the member's declared type exactly, which decltype supplies even for a nested
// path such as surfFrontAttr.color.
#define VEK_ATTR(name, Context, member)                               \
  inline constexpr VekAttr<Context, decltype(Context::member)> name { \
    [](Context & context) -> auto& { return context.member; }         \
  }

VEK_ATTR(vekImageWriteModeAttr, VekContext, imageWriteMode);
VEK_ATTR(vekSurfEdgeFlagAttr, VekContext, surfEdgeFlag);
VEK_ATTR(vekSurfFrontColorAttr, VekContext, surfFrontAttr.color);
VEK_ATTR(vekSurfFrontColorSelectorAttr, VekContext, surfFrontAttr.colorSelector);
VEK_ATTR(vekSurfFrontStyleAttr, VekContext, surfFrontAttr.interiorStyle);
VEK_ATTR(vekViewClipPlanesAttr, VekContext, viewClipPlanes);
VEK_ATTR(vekDepthCueModeAttr, VekContext3d, depthCueMode);
VEK_ATTR(vekFaceCullModeAttr, VekContext3d, faceCullMode);
VEK_ATTR(vekFaceDistinguishAttr, VekContext3d, faceDistinguish);
VEK_ATTR(vekGeomNormalAttr, VekContext3d, geomNormal);
VEK_ATTR(vekModelClipPlanesAttr, VekContext3d, modelClipPlaneCount);  // the planes themselves stay
VEK_ATTR(vekSilhouetteEdgeAttr, VekContext3d, silhouetteEdges);
VEK_ATTR(vekSurfBackStyleAttr, VekContext3d, surfBackAttr.interiorStyle);
VEK_ATTR(vekSurfFrontIllumAttr, VekContext3d, surfFrontAttr3d.illumination);

#undef VEK_ATTR

// Context is deduced from the attribute alone, so a pointer to a derived context converts
// implicitly. The result is a copy that a later set leaves unchanged; the context must not be
// null.
template <class Context, class T>
T vek_object_get(std::type_identity_t<Context>* context, VekAttr<Context, T> attribute) {
  return attribute.field(*context);
}

template <class Context, class T>
void vek_object_set(std::type_identity_t<Context>* context, VekAttr<Context, T> attribute,
                    const std::type_identity_t<T>& value) {
  attribute.field(*context) = value;
}
