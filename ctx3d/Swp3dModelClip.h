// The owner of what the core's model clipping leaves of a primitive.
#pragma once

#include <cstdlib>
#include <span>

#include "common/Scopes.h"
#include "vek/PrimData.h"

namespace swp {

// An argument block whose lists, and each list's points, are blocks of the C allocator.
struct ModelClipped : Veki_api_data, Scope {
  ModelClipped() = default;
  ~ModelClipped() {
    if (!apiPtLists) return;
    for (const Vek_pt_list& list : std::span(apiPtLists, apiNumLists)) std::free(list.pts);
    std::free(apiPtLists);
  }
};

}  // namespace swp
