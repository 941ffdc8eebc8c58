// Many simple 3D polygons in one call, each one list with one facet, and the choice of their road.
//
// Triangles and convex polygons go in batches unless something needs the care of the single
// polygon's road. When nothing but silhouettes can show, each polygon is drawn as a star.
#include "common/Failure.h"
#include "surf3d/FaceTextures.h"
#include "vek/Normals.h"
#include "vek/Vector.h"

namespace {

using namespace vek::polygon_flag;

VekPrimData filePrimData;

bool areDeclaredConvex(unsigned long flags) { return flags & (kTriangles | kConvex); }

bool suitsBatches(const VekContext3d& ctx, unsigned long flags) {
  return areDeclaredConvex(flags) && ctx.modelClipPlaneCount == 0 && !ctx.silhouetteEdges &&
         ctx.skipNegWClip && !ctx.pickMode;
}

bool showsOnlySilhouettes(const VekContext3d& ctx) {
  return ctx.silhouetteEdges && !ctx.surfEdgeFlag &&
         ctx.surfFrontAttr.interiorStyle == vek::InteriorStyle::Empty &&
         ctx.surfBackAttr.interiorStyle == vek::InteriorStyle::Empty;
}

using Handler = VekSwpCtx3dDef::MspHandler VekSwpCtx3dDef::*;

// Null for a set that is drawn polygon by polygon.
Handler handlerFor(const VekContext3d& ctx, unsigned long flags) {
  if (!suitsBatches(ctx, flags)) {
    return showsOnlySilhouettes(ctx) ? &VekSwpCtx3dDef::renderMspSilhouetteEdges : nullptr;
  }
  const bool general = swp::isTexturedOrTransparent(ctx);
  if (flags & (kTriangles | kQuadrilaterals)) {
    return general ? &VekSwpCtx3dDef::handleMspsGen : &VekSwpCtx3dDef::handleMspsFast;
  }
  return general ? &VekSwpCtx3dDef::handleCvxMspsGen : &VekSwpCtx3dDef::handleCvxMspsFast;
}

// Calls `visit(Vek_pt_list*, Vek_facet_list)` with each polygon and its own facet, unless the
// facets are of no known type.
template <class Visit>
void forEachPolygon(std::span<Vek_pt_list> polygons, const Vek_facet_list* facets, Visit visit) {
  const Vek_facet_list all = facets ? *facets : Vek_facet_list{};
  if (all.facetType > Vek_facet_type::ColorNormal) return;
  for (size_t i = 0; i < polygons.size(); ++i) {
    visit(&polygons[i], Vek_facet_list{all.facetType, 1, (all.records() + i).data()});
  }
}

// Whether the fan from the first point of the carrier's one polygon covers it.
bool isFan(const VekContext3d& ctx, const VekPrimData& polygon, const Veki_facet_list& facet) {
  Vek_pt_f3d normal;
  if (facet.hasNormals()) {
    normal = ctx.reverseNormals ? -facet.normals[0] : facet.normals[0];
  } else if (!VekiUtPdComputePolygonFn(ctx.geomNormal, false, &polygon, &normal)) {
    return false;
  }
  namespace shape = vek::polygon_class;
  return VekiUtPdClassifyPgon(&polygon, &normal) &
         (shape::kConvex | shape::kTriangle | shape::kConvexQuadrilateral);
}

}  // namespace

void VekSwpCtx3dDef::renderMspSilhouetteEdges(VekPrimData* primitive, unsigned long flags,
                                              int tableSelector) {
  const Veki_api_data set = *primitive;
  swp::ScopeExit restore([&] { primitive->replaceApiData(set); });

  const auto drawAsStar = [&](Vek_pt_list* polygon, Vek_facet_list ownFacet) {
    if (polygon->numPts < 3) return;
    primitive->replaceApiData({.apiNumLists = 1,
                               .apiFlags = set.apiFlags,
                               .apiBbox = set.apiBbox,
                               .apiPtLists = polygon,
                               .apiFacetList = &ownFacet,
                               .apiPtType = {}});
    Veki_facet_list& facet = primitive->getCurrentLevelData()->facets;
    if (!areDeclaredConvex(flags) && !isFan(*ctx, *primitive, facet)) return;

    // A star has a facet for each triangle.
    facet.numFacets = polygon->numPts - 2;
    facet.colors = facet.colors.repeating();
    facet.normals = facet.normals.repeating();
    renderTriangleStar(primitive, nullptr, tableSelector);
  };
  forEachPolygon({set.apiPtLists, set.apiNumLists}, set.apiFacetList, drawAsStar);
}

void VekSwpCtx3dDef::li1MultiSimplePolygon(unsigned long flags, Vek_facet_list* facets,
                                           Vek_bbox* bbox, unsigned long numLists,
                                           Vek_pt_list* lists, int tableSelector) {
  if (numLists == 0 || !lists) return;
  swp::whileMemoryLasts([&] {
    const auto resend = [&](Vek_pt_list* textured) {
      dpCtx->table(tableSelector).li1MultiSimplePolygon(flags, facets, bbox, numLists, textured, 0);
    };
    if (swp::resendWithVertexTexels(*this, numLists, lists, resend)) return;

    if (const Handler handler = handlerFor(*ctx, flags)) {
      filePrimData.setApiData(numLists, flags, 0, bbox, lists, facets);
      swp::LevelScope levels(filePrimData);
      return (this->*handler)(&filePrimData, flags, tableSelector);
    }
    forEachPolygon({lists, numLists}, facets, [&](Vek_pt_list* polygon, Vek_facet_list facet) {
      li1Polygon(facet.facetType, facet.facets, bbox, 1, polygon, tableSelector);
    });
  });
}
