// The library's entry and its library object. What cannot be made is null, and is not reported.
#include "pipelib/SwpLibDef.h"

#include "common/Failure.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/Nurbs.h"
#include "pipelib/SwpCtx2dDef.h"
#include "vek/Version.h"

namespace {

constexpr uint16_t kInterfaceVersion = 5;

template <class Object, class... Args>
Object* createOrNull(Args... args) {
  // The pointer starts as null and is assigned only after `new` and the constructor have both
  // finished, so a construction that is cut short leaves null to return.
  Object* object = nullptr;
  swp::whileMemoryLasts([&] { object = new Object(args...); });
  return object;
}

}  // namespace

VekSwpLib* veki_create_PipeLib() {
  const Veki_ddk_version* version = vekGetDdkVersion();
  // Only the major number is compared: 5 passes, while 4, 6 or no version record at all gives null
  // before anything is built.
  if (!version || version->major != kInterfaceVersion) return nullptr;
  return createOrNull<VekSwpLibDef>();
}

VekSwpLibDef::~VekSwpLibDef() { VekNuGlobal::close(true); }

VekSwpCtx2d* VekSwpLibDef::createSwpCtx(VekContext2d* context) {
  return createOrNull<VekSwpCtx2dDef>(context);
}

VekSwpCtx3d* VekSwpLibDef::createSwpCtx(VekContext3d* context) {
  return createOrNull<VekSwpCtx3dDef>(context);
}

void VekSwpLibDef::destroyNurbsCurveGcache(void* handle) {
  VekSwpNurbs::destroyGcacheCurve(handle);
}

void VekSwpLibDef::destroyNurbsSurfGcache(void* handle) { VekSwpNurbs::destroyGcacheSurf(handle); }
