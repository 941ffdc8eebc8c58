// The library object: it makes a pipeline object for every context, and owns what the NURBS
// tessellator keeps between primitives.
#pragma once

#include "vek/Pipeline.h"

class VekSwpLibDef final : public VekSwpLib {
 public:
  ~VekSwpLibDef() override;

  VekSwpCtx2d* createSwpCtx(VekContext2d* context) override;
  VekSwpCtx3d* createSwpCtx(VekContext3d* context) override;
  void destroyNurbsCurveGcache(void* handle) override;
  void destroyNurbsSurfGcache(void* handle) override;
};
