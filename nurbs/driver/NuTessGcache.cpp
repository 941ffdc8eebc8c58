// The bundle of three caches, and the switch between drawing and caching.
#include "nurbs/driver/NuTessGcache.h"

#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuQuadMesh.h"
#include "nurbs/driver/NuWireFrame.h"

namespace {

// Holds one wire, one quad and one triangle cache, each made by its own generator, and passes
// every bundle operation on to them. set_curr_gcache points the generators at a bundle to record,
// and tessellate replays it. VekNuGlobal::primitive must be set up before a bundle is made.
constexpr size_t kPolylinesPerPatch = 625;

template <class Generator, class Cache>
void redirect(Generator& generator, Cache* cache, bool in_lc) {
  // An unchanged target returns without a flush, so pending output can carry on growing.
  if (generator.gcache == cache && generator.in_lc == in_lc) return;
  // Must come before the assignments, since pending output belongs to the old cache and
  // coordinates.
  if constexpr (requires { generator.flush(); }) generator.flush();
  generator.gcache = cache;
  generator.in_lc = in_lc;
}

}  // namespace

VekNuTessGcache::VekNuTessGcache(bool owns_points)
    : wire_(VekNuGlobal::primitive->wire_frame->new_gcache(owns_points)),
      quad_(VekNuGlobal::primitive->quad_mesh->new_gcache(owns_points)),
      tri_(VekNuGlobal::primitive->tri_strip->new_gcache(owns_points)) {}

VekNuTessGcache::~VekNuTessGcache() = default;

void VekNuTessGcache::init(int patches) {
  const auto count = static_cast<size_t>(patches);
  quad_->init(count);
  tri_->init(1);
  // Four patches reserve 2500 polylines; `patches` must not be negative, as the cast would make it
  // huge.
  wire_->init(kPolylinesPerPatch * count);
}

void VekNuTessGcache::add_gcache(const VekNuTessGcache& other) {
  wire_->add_gcache(*other.wire_);
  quad_->add_gcache(*other.quad_);
  tri_->add_gcache(*other.tri_);
}

void VekNuTessGcache::done() { wire_->done(); }

void VekNuTessGcache::tessellate(int patch_flags) {
  wire_->tessellate(patch_flags);
  quad_->tessellate(patch_flags);
  tri_->tessellate(patch_flags);
}

// The generators keep plain pointers, so they must be directed elsewhere before `cache` is
// destroyed.
void VekNuTessGcache::set_curr_gcache(VekNuTessGcache* cache, bool in_lc) {
  const VekNuGlobal::Generators& generators = *VekNuGlobal::primitive;
  redirect(*generators.tri_strip, cache ? cache->tri_.get() : nullptr, in_lc);
  redirect(*generators.quad_mesh, cache ? cache->quad_.get() : nullptr, in_lc);
  redirect(*generators.wire_frame, cache ? cache->wire_.get() : nullptr, in_lc);
}
