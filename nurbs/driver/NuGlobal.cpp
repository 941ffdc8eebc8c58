// Opening and closing the tessellator. Closing is harmless when it was never opened.
#include "nurbs/driver/NuGlobal.h"

#include <utility>

#include "nurbs/core/Arr.h"
#include "nurbs/core/Isqrt.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuQuadMesh.h"
#include "nurbs/driver/NuWireFrame.h"

namespace {

// Keeps the relative error of a normal's length near 2^-16.
constexpr unsigned kIsqrtBitsIn = 15;
constexpr unsigned kIsqrtBitsOut = 16;

// `primitive` points at this static object, so only its three entries are ever deleted, not the
// struct itself.
VekNuGlobal::Generators generators;

}  // namespace

VekNuContext* VekNuGlobal::context = nullptr;
VekNuError* VekNuGlobal::error = nullptr;
VekNuGlobal::Generators* VekNuGlobal::primitive = nullptr;

void VekNuGlobal::open(VekNuContext* adapter, VekNuError* sink, VekNuGenTriStrip* tri_strip,
                       VekNuQuadMesh* quad_mesh, VekNuWireFrame* wire_frame) {
  context = adapter;
  error = sink;
  generators = {tri_strip, quad_mesh, wire_frame};
  primitive = &generators;
  VekIsqrt::init_inv_sqrt_table(kIsqrtBitsIn, kIsqrtBitsOut);
}

// `delete_primitive` has to run before `primitive` is cleared, because it returns at once when
// that is null. `error` goes last, so it still exists while the generators and the context are
// destroyed.
void VekNuGlobal::close(bool delete_generators) {
  if (error) error->enabled = false;
  VekArr::static_delete();
  if (delete_generators) delete_primitive();
  // The exchange nulls the static before the destructor runs, and a second close then deletes
  // null, which does nothing.
  delete std::exchange(context, nullptr);
  primitive = nullptr;
  delete std::exchange(error, nullptr);
}

// The entries become null but `primitive` stays set, so a later `close(true)` frees nothing twice.
// Finishing or abandoning a tessellation after this would call through null generators.
void VekNuGlobal::delete_primitive() {
  if (!primitive) return;
  delete std::exchange(primitive->tri_strip, nullptr);
  delete std::exchange(primitive->quad_mesh, nullptr);
  delete std::exchange(primitive->wire_frame, nullptr);
}

// Needs an earlier `open`, as neither `context` nor `error` is tested for null.
void VekNuGlobal::init_tessellation(VekNuPcPatch* surface) {
  VekNuTessGcache::set_curr_gcache(nullptr, true);
  context->init_tessellation(surface);
  error->init_tessellation();
}

void VekNuGlobal::init_tessellation() {
  VekNuTessGcache::set_curr_gcache(nullptr, true);
  context->init_tessellation();
  error->init_tessellation();
}

// The mesh generator keeps nothing between meshes.
void VekNuGlobal::finish_tessellation() {
  primitive->tri_strip->flush();
  primitive->wire_frame->flush();
}

void VekNuGlobal::abandon_tessellation() {
  primitive->tri_strip->discard();
  primitive->wire_frame->discard();
}
