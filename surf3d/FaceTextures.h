// What the texture maps of a side ask of a surface: per pixel, source coordinates among its data
// values; per vertex, a second trip through the operation table with texels for colours.
#pragma once

#include <span>
#include <vector>

#include "common/ScopeExit.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "vek/TexCoords.h"

namespace swp {

// Whether the side has maps that are applied per pixel.
bool isTextureGateOpen(const VekContext3d& ctx, const Veki_surf_attr_3d& side);

// Whether either side is textured or transparent, which keeps a surface off the fast paths.
bool isTexturedOrTransparent(const VekContext3d& ctx);

// Without data values to read, a map of the kind Data is idle when its source is the vertex. In
// sets of convex polygons it is idle whatever its source.
enum class IdleMaps { BySourceAndKind, ByKind };

// The maps of one side, for points of one type.
class FaceTextures {
 public:
  FaceTextures() = default;  // none

  // Throws std::bad_alloc.
  FaceTextures(const VekContext3d& ctx, const Veki_surf_attr_3d& side, Vek_pt_type type,
               IdleMaps idle = IdleMaps::BySourceAndKind);

  bool active() const { return active_; }

  // Whether a map reads normals that the points do not have.
  bool needsFacetNormals() const { return active_ && lacksNormals_; }

  std::span<VekTmap* const> maps() const { return maps_; }
  std::span<const int> switches() const { return switches_; }

  // Points the data values of `points`, a copy of a list in model coordinates, at a pair of source
  // coordinates for each map, kept in `storage`. Throws std::bad_alloc.
  void addCoordinates(VekViewGrp3dItf* view, Veki_point_list& points, const Veki_facet_list& facets,
                      std::vector<float>& storage) const;

 private:
  std::vector<VekTmap*> maps_;
  std::vector<int> switches_;
  bool active_ = false;
  bool lacksNormals_ = false;
};

// The maps of both sides.
struct SurfaceTextures {
  SurfaceTextures() = default;
  SurfaceTextures(const VekContext3d& ctx, Vek_pt_type type,
                  IdleMaps idle = IdleMaps::BySourceAndKind)
      : front(ctx, ctx.surfFrontAttrs, type, idle), back(ctx, ctx.surfBackAttrs, type, idle) {}

  const FaceTextures& of(const Veki_surf_attr_3d& side) const {
    return side.isFront ? front : back;
  }
  bool needFacetNormals() const { return front.needsFacetNormals() || back.needsFacetNormals(); }

  FaceTextures front, back;
};

// When the context textures per vertex, calls `resend(Vek_pt_list*)` with textured copies of the
// lists, and returns true: the operation is then done. Throws std::bad_alloc.
template <class Resend>
bool resendWithVertexTexels(const VekSwpCtx3dDef& pipeline, unsigned long numLists,
                            const Vek_pt_list* lists, Resend resend) {
  if (!VekSwpCtx3dDef::do_vert_tmap) return false;
  vek::OwnedLists textured;
  if (!VekiUtTexturePtLists(pipeline.ctx, pipeline.viewGroup, numLists, lists, &textured)) {
    return false;
  }
  const ScopedValue once(VekSwpCtx3dDef::do_vert_tmap, false);
  resend(textured.lists().data());
  return true;
}

}  // namespace swp
