// The part of the tessellation context that every adapter shares.
#include "nurbs/driver/NuContext.h"

#include "nurbs/driver/NuStepCurve.h"
#include "nurbs/driver/NuStepSurf.h"
#include "nurbs/driver/NuView.h"

VekNuContext::VekNuContext()
    : view(std::make_unique<VekNuView>()),
      step_curve(std::make_unique<VekNuStepCurve>()),
      step_surf(std::make_unique<VekNuStepSurf>()) {}

VekNuContext::~VekNuContext() = default;
