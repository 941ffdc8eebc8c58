// The part of the tessellation context that every adapter shares.
#include "nurbs/driver/NuContext.h"

VekNuContext::VekNuContext() = default;
VekNuContext::~VekNuContext() = default;
