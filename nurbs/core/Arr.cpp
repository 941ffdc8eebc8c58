// The scratch registry, and what happens when an array cannot grow.
//
// The registry's nodes live inside the static holders and have no destructor, so registering cannot
// fail, and the registry can be emptied at any moment of the process's exit.
#include "nurbs/core/Arr.h"

#include <cstdio>

#include "nurbs/driver/NuGlobal.h"

VekArr::ScratchNode* VekArr::static_array_list = nullptr;

VekArr::~VekArr() = default;

VekArr* VekArr::static_add(std::unique_ptr<VekArr> array, ScratchNode& node) {
  node = {array.release(), static_array_list};
  static_array_list = &node;
  return node.array;
}

void VekArr::static_delete() {
  while (ScratchNode* node = static_array_list) {
    static_array_list = node->next;
    delete std::exchange(node->array, nullptr);
  }
}

void VekArr::out_of_memory() {
  static char shape[64];
  std::snprintf(shape, sizeof shape, "Elem size: %d\tDim: %d,%d", elem_size, dim1, dim2);
  dim1 = dim2 = count = 0;
  if (VekNuGlobal::error) {
    VekNuGlobal::error->panic(Vek_nu_panic_enum::OutOfMemory, "VekArr::set_dim", "Out of memory",
                              shape);
  }
  throw std::bad_alloc();
}
