// The whole sheet: 86,528 triangles, all in quadrilateral meshes.
#include "bench/NurbsSheet.h"

namespace {

void nurbs_surface(benchmark::State& state) { bench::NurbsSheet().run(state, "nurbs_surface"); }
WORKLOAD(nurbs_surface);

}  // namespace
