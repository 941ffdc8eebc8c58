// A side is textured when one of its maps that are switched on can find source coordinates.
#include "surf3d/FaceTextures.h"

namespace swp {

// Decides whether a side is textured and gathers its maps and switches for generating coordinates.
// The constructor and isTexturedOrTransparent share one gate, and behind a closed gate both lists
// stay empty. addCoordinates later passes on what the constructor gathered.
bool isTextureGateOpen(const VekContext3d& ctx, const Veki_surf_attr_3d& side) {
  return (side.isFront ? ctx.numFrontTxMaps : ctx.numBackTxMaps) > 0 &&
         ctx.txGateMode == vek::TextureGate::Open &&
         ctx.txInhibitMode != vek::TextureStage::PerVertex && hasInterior(*side.faceAttr);
}

bool isTexturedOrTransparent(const VekContext3d& ctx) {
  return isTextureGateOpen(ctx, ctx.surfFrontAttrs) || isTextureGateOpen(ctx, ctx.surfBackAttrs) ||
         ctx.frontTransparency || ctx.backTransparency;
}

FaceTextures::FaceTextures(const VekContext3d& ctx, const Veki_surf_attr_3d& side, Vek_pt_type type,
                           IdleMaps idle) {
  if (!isTextureGateOpen(ctx, side)) return;
  // The getters write through raw pointers, so both lists need their full size first; entry i of
  // each belongs to the same map.
  maps_.resize(side.isFront ? ctx.frontTxMapCount : ctx.backTxMapCount);
  switches_.resize(maps_.size());
  if (side.isFront) {
    ctx.getSurfFrontTxMap(maps_.data());
    ctx.getSurfFrontTxMapSwitches(switches_.data());
  } else {
    ctx.getSurfBackTxMap(maps_.data());
    ctx.getSurfBackTxMapSwitches(switches_.data());
  }

  using enum Vek_texture_coord_source;
  for (size_t i = 0; i < maps_.size(); ++i) {
    if (!switches_[i]) continue;
    const VekTmap& map = *maps_[i];
    // For points without data, a Data map with source Normal counts only under BySourceAndKind,
    // and one with source Vertex never does.
    active_ |= type.hasData() || map.coordKind != Vek_texture_coord_kind::Data ||
               (map.coordSource != Vertex && idle == IdleMaps::BySourceAndKind);
    // Set by a single switched-on map, even one that leaves active_ unchanged.
    lacksNormals_ |=
        !type.hasNormal() && (map.coordSource == Normal || map.coordSource == Reflection);
  }
}

void FaceTextures::addCoordinates(VekViewGrp3dItf* view, Veki_point_list& points,
                                  const Veki_facet_list& facets,
                                  std::vector<float>& storage) const {
  VekiUtProcessTxCoords(view, points.numPts, &points, &facets, static_cast<uint32_t>(maps_.size()),
                        maps_.data(), switches_.data(), &storage);
}

}  // namespace swp
