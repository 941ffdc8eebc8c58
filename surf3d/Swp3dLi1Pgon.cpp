// One 3D polygon, of any shape and with any number of contours, from model coordinates to LI-2.
//
// The polygon has one facet, so it shows one side. Each contour is textured and lit in model
// coordinates and clipped on its own; those that are left are handed over together.
#include <algorithm>
#include <optional>
#include <vector>

#include "common/Failure.h"
#include "ctx3d/Swp3dUtBlend.h"
#include "surf3d/FaceTextures.h"
#include "surf3d/SideTest.h"
#include "surf3d/SurfaceDepthCue.h"
#include "surf3d/SurfaceLighting.h"
#include "vek/Gcache.h"
#include "vek/ModelClip.h"
#include "vek/Normals.h"

namespace {

using swp::ClipStatus;
using swp::roomIn;

// The arrays under one contour. They only ever grow, so a warm polygon allocates nothing.
struct ContourStorage {
  swp::ClipStorage device;
  std::vector<float> texCoords;
  std::vector<Vek_color> litColors, lightComp1, lightComp2;
  std::vector<Vek_color> cuedColors, edgeColors, edgeColors2;
};

VekPrimData filePrimData;
std::vector<ContourStorage> contourStorage;

// The contour that holds the polygon's first point, or null.
const Veki_point_list* firstContourOf(const VekLevel& level) {
  const std::span contours = level.lists();
  const auto first = std::ranges::find_if(contours, &Veki_point_list::numPts);
  return first != contours.end() ? &*first : nullptr;
}

// Gives the level's contours cued colours in place of those they have.
void depthCuePgon(const VekSwpCtx3dDef& pipeline, VekLevel& level, bool textured) {
  const swp::SurfaceCuer cuer(pipeline.ctx, pipeline.viewGroup, level, textured);
  const vek::Strided<const Vek_color> firstColor = level.ptLists->colors;
  for (uint32_t i = 0; i < level.numPtLists; ++i) {
    Veki_point_list& contour = level.ptLists[i];
    ContourStorage& storage = contourStorage[i];
    cuer.cueContour(
        contour, 0, firstColor,
        {roomIn(storage.cuedColors, contour.numPts), roomIn(storage.edgeColors, contour.numPts),
         roomIn(storage.edgeColors2, contour.numPts)});
  }
}

// The road of the polygon that is the carrier's level 0. Every stage may throw std::bad_alloc.
class PolygonRoad {
 public:
  PolygonRoad(VekSwpCtx3dDef& pipeline, VekPrimData& primitive)
      : pipeline_(pipeline),
        ctx_(*pipeline.ctx),
        primitive_(primitive),
        model_(*primitive.getCurrentLevelData()),
        first_(firstContourOf(model_)),
        facet_(model_.facets),
        textures_(ctx_, primitive.apiPtType) {}

  void draw(int tableSelector) {
    if (!first_ || !findNormal() || !chooseSide() || !clipToModelPlanes()) return;
    if (side_->faceAttr3d->isLit() && !ctx_.pickMode) lighting_.emplace(pipeline_);

    swp::LevelScope levels(primitive_);
    VekLevel& device = *primitive_.newLevel(/*copy=*/true);
    device.surfAttrs = side_;
    device.facets = facet_;
    transformContours(device);
    if (device.numPtLists == 0) return;

    if (ctx_.pickMode) {
      pipeline_.pickPolygon(side_, device.numPtLists, device.ptLists);
      return;
    }
    if (lighting_ && !swp::isLitPerVertex(*side_)) lightFacet(device);
    if (ctx_.depthCueMode) depthCuePgon(pipeline_, device, textured());

    swp::BlendScope gate(&ctx_, *side_);
    pipeline_.dpCtx->table(tableSelector).li2GeneralPolygon(&primitive_, 0);
  }

 private:
  bool textured() const { return textures_.of(*side_).active(); }

  // A given normal follows `reverseNormals`; a computed one does not.
  bool findNormal() {
    if (!swp::sidesMatter(ctx_) && !textures_.needFacetNormals()) return true;
    if (facet_.hasNormals()) {
      normal_ = ctx_.reverseNormals ? -facet_.normals[0] : facet_.normals[0];
    } else if (!VekiUtPdComputePolygonFn(ctx_.geomNormal, true, &primitive_, &normal_)) {
      return false;
    }
    facet_.flags |= Veki_facet_list::kNormals;
    facet_.numFacets = 1;
    facet_.normals = &normal_;
    return true;
  }

  // False when the side that is seen is culled.
  bool chooseSide() {
    if (!swp::sidesMatter(ctx_)) return true;
    seen_ =
        VekiUtFaceDistinguish(&ctx_, &normal_, &first_->point<Vek_pt_f3d>(0), pipeline_.viewGroup);
    side_ = swp::drawnSide(ctx_, seen_);
    return !swp::isCulling(ctx_) || seen_ == swp::keptSide(ctx_);
  }

  // False when nothing is left.
  bool clipToModelPlanes() {
    if (ctx_.modelClipPlaneCount == 0) return true;
    if (VekiUtPdModelClipPgon(&ctx_, pipeline_.viewGroup, &primitive_, &modelClipped_) == 0) {
      return false;
    }
    primitive_.replaceApiData(modelClipped_.inPlaceOf(primitive_));
    first_ = firstContourOf(model_);
    return first_ != nullptr;
  }

  // Leaves the level the contours that are in view.
  void transformContours(VekLevel& device) {
    if (contourStorage.size() < model_.numPtLists) contourStorage.resize(model_.numPtLists);
    uint32_t kept = 0;
    for (const Veki_point_list& contour : model_.lists()) {
      const bool standsInForFirst = kept == 0 && &contour != first_;
      kept += transformContour(contour, standsInForFirst, contourStorage[kept],
                               device.ptLists[kept], device.facets);
    }
    device.numPtLists = kept;
  }

  // `contour` is a copy, so that what is made for it leaves the model's list alone.
  bool transformContour(Veki_point_list contour, bool standsInForFirst, ContourStorage& storage,
                        Veki_point_list& out, Veki_facet_list& outFacet) {
    Veki_point_list placed;
    storage.device.provide(placed, contour.numPts, Veki_point_list{});
    const ClipStatus status = pipeline_.transformPgon3d(&contour, &placed);
    // Beyond the view, the contour's outline may still reach into it.
    const bool clipped =
        status == ClipStatus::Crossing ||
        (status == ClipStatus::Outside && swp::outlineMayReachIntoView(*pipeline_.ctx));
    if (status == ClipStatus::Outside && !clipped) return false;

    if (textured()) {
      textures_.of(*side_).addCoordinates(pipeline_.viewGroup, contour, facet_, storage.texCoords);
    }
    if (lighting_ && swp::isLitPerVertex(*side_)) lightVertices(contour, storage, outFacet);
    if ((clipped || standsInForFirst) &&
        swp::takesFirstPointColor(pipeline_, *side_, contour, facet_)) {
      contour.colors = first_->colors.repeating();
    }

    out = contour;
    out.ptType = contour.ptType.with(Vek_pt_type::kW | Vek_pt_type::kFlag);
    if (clipped) {
      pipeline_.clipPolygon(&contour, &out, storage.device, /*transform=*/true, /*negate=*/false);
      return out.numPts > 0;
    }
    out.coords = placed.coords;
    out.flags = placed.flags;
    for (uint32_t i = 0; i < out.numPts; ++i) {
      out.flags[i] = contour.flags ? contour.flags[i] : vek::vertex_flag::kEdge;
    }
    return true;
  }

  void lightVertices(Veki_point_list& contour, ContourStorage& storage, Veki_facet_list& outFacet) {
    if (textured()) {
      contour.lightComp1 = roomIn(storage.lightComp1, contour.numPts);
      contour.lightComp2 = roomIn(storage.lightComp2, contour.numPts);
      pipeline_.calcLightPgonComp(side_, seen_->isFront, &contour, &facet_, &contour, &outFacet);
      return;
    }
    Vek_color* lit = roomIn(storage.litColors, contour.numPts);
    lighting_->light(*side_, seen_->isFront,
                     swp::lightSourcesOf(pipeline_, *side_, contour, facet_), contour.numPts, lit);
    contour.colors = lit;
    contour.ptType = contour.ptType.with(Vek_pt_type::kColor);
  }

  void lightFacet(VekLevel& device) {
    if (textured()) {
      device.facets.lightColors1 = &lightColor1_;
      device.facets.lightColors2 = &lightColor2_;
      pipeline_.calcLightPgonComp(side_, seen_->isFront, first_, &facet_, device.ptLists,
                                  &device.facets);
      return;
    }
    swp::LightSources sources = swp::lightSourcesOf(pipeline_, *side_, *first_, facet_);
    // Unlike a strip, a polygon without the point colours that are asked for passes over its facet.
    if (side_->faceAttr->colorSelector == vek::ColorSource::Vertex && !first_->ptType.hasColor()) {
      sources.colors = {&side_->faceAttr->color, 0};
    }
    lighting_->light(*side_, seen_->isFront, sources, 1, &litColor_);

    device.facets = {.flags = Veki_facet_list::kColors, .numFacets = 1};
    device.facets.colors = &litColor_;
    for (Veki_point_list& contour : device.lists()) {
      contour.ptType = contour.ptType.without(Vek_pt_type::kColor);
    }
  }

  VekSwpCtx3dDef& pipeline_;
  VekContext3d& ctx_;
  VekPrimData& primitive_;
  const VekLevel& model_;
  const Veki_point_list* first_;
  Veki_facet_list facet_;  // with `normal_`, when one is needed
  Vek_pt_f3d normal_;
  const swp::SurfaceTextures textures_;
  vek::OwnedLists modelClipped_;

  const Veki_surf_attr_3d* seen_ = &ctx_.surfFrontAttrs;
  const Veki_surf_attr_3d* side_ = seen_;  // the attributes that draw it
  std::optional<swp::SurfaceLighting> lighting_;
  Vek_color litColor_, lightColor1_, lightColor2_;
};

// Silhouettes are found on triangles. So the polygon is cut into some in a cache, which is shown
// with empty faces and no edges.
void drawSilhouette(VekSwpCtx3dDef& pipeline, const Vek_facet_list& facet, Vek_bbox* bbox,
                    unsigned long numLists, Vek_pt_list* lists, int tableSelector) {
  VekContext3d* ctx = pipeline.ctx;
  swp::AttrScope frontStyle(ctx, vekSurfFrontStyleAttr, vek::InteriorStyle::Empty);
  swp::AttrScope backStyle(ctx, vekSurfBackStyleAttr, vek::InteriorStyle::Empty);
  swp::AttrScope edges(ctx, vekSurfEdgeFlagAttr, false);

  VekGcache* cache = ctx->sysState->createGcache();
  if (!cache) return;
  swp::ScopeExit destroy([&] { ctx->sysState->objectDestroy(cache); });
  cache->setDoPolygonDecomp(true);
  cache->setBypassModelClip(true);
  cache->cachePolygon(ctx, facet.facetType, facet.facets, bbox, numLists, lists);
  pipeline.dpCtx->table(tableSelector).li1DisplayGcache(cache, /*test=*/0, /*draw=*/1, 0);
}

}  // namespace

void VekSwpCtx3dDef::calcLightPgonComp(const Veki_surf_attr_3d* side, bool isFront,
                                       const Veki_point_list* in, const Veki_facet_list* inFacets,
                                       Veki_point_list* out, Veki_facet_list* outFacets) const {
  const swp::LightSources sources = swp::lightSourcesOf(*this, *side, *in, *inFacets);
  if (swp::isLitPerVertex(*side)) {
    out->hasLightComps = swp::lightComponents(*this, *side, isFront, sources, in->numPts,
                                              out->lightComp1, out->lightComp2);
  } else {
    outFacets->hasLightColors = swp::lightComponents(
        *this, *side, isFront, sources, 1, outFacets->lightColors1, outFacets->lightColors2);
  }
}

void VekSwpCtx3dDef::li1Polygon(Vek_facet_type facetType, Vek_facet* facet, Vek_bbox* bbox,
                                unsigned long numLists, Vek_pt_list* lists, int tableSelector) {
  if (numLists == 0 || !lists) return;
  swp::whileMemoryLasts([&] {
    const auto resend = [&](Vek_pt_list* textured) {
      dpCtx->table(tableSelector).li1Polygon(facetType, facet, bbox, numLists, textured, 0);
    };
    if (swp::resendWithVertexTexels(*this, numLists, lists, resend)) return;

    Vek_facet_list facets{facetType, 1, facet};
    if (ctx->silhouetteEdges) {
      {
        swp::AttrScope plain(ctx, vekSilhouetteEdgeAttr, false);
        li1Polygon(facetType, facet, bbox, numLists, lists, tableSelector);
      }
      return drawSilhouette(*this, facets, bbox, numLists, lists, tableSelector);
    }
    filePrimData.setApiData(numLists, 0, 0, bbox, lists, &facets);
    PolygonRoad(*this, filePrimData).draw(tableSelector);
  });
}
