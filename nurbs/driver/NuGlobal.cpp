// Opening and closing the tessellator. Closing is harmless when it was never opened.
#include "nurbs/driver/NuGlobal.h"

#include <utility>

#include "nurbs/core/Arr.h"
#include "nurbs/core/Isqrt.h"
#include "nurbs/driver/NuContext.h"

namespace {

// Keeps the relative error of a normal's length near 2^-16.
constexpr unsigned kIsqrtBitsIn = 15;
constexpr unsigned kIsqrtBitsOut = 16;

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

void VekNuGlobal::close(bool delete_generators) {
  if (error) error->enabled = false;
  VekArr::static_delete();
  if (delete_generators && primitive) delete_primitive();
  delete std::exchange(context, nullptr);
  primitive = nullptr;
  delete std::exchange(error, nullptr);
}
