// The LI-1 triangle strip: triangle i has the points i, i + 1 and i + 2, and facet i.
//
// The operation textures the vertices and clips to the model planes where the context says so, and
// sends what results down the fast or the general path.
#include "common/Failure.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/FaceTextures.h"
#include "surf3d/TriangleRoad.h"
#include "surf3d/TriangleRuns.h"
#include "vek/ModelClip.h"

namespace {

using swp::TriangleRoute;

constexpr const char* kFile = "Swp3dLi1Tstrip";
constexpr swp::TriangleSites kGeneralSites{kFile, 323, 344, 401};
constexpr swp::TriangleSites kFastSites{kFile, 1760, 1781, 1835};

// Clipping can leave several strips or none, and each goes down the general path without
// `needsGeneralPath` being asked. A piece of fewer than three points draws nothing, since
// `renderTriangles` returns early.
void renderModelClipped(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector) {
  vek::OwnedLists kept;
  VekiUtPdModelClipTstrip(pipeline.ctx, pipeline.viewGroup, &primitive, &kept);
  const std::span strips = kept.lists();
  const std::span facets = kept.facetLists();

  const Veki_api_data given = primitive;
  // The pieces point into `kept`, while the primitive outlives this call. Being declared after
  // `kept` and `given`, this guard runs before either is destroyed, even when a piece throws.
  const swp::ScopeExit restore([&] { primitive.replaceApiData(given); });
  for (size_t i = 0; i < strips.size(); ++i) {
    Veki_api_data piece = given;
    piece.apiPtLists = &strips[i];
    piece.apiFacetList = &facets[i];
    primitive.replaceApiData(piece);
    pipeline.renderTriangleStripGen(&primitive, tableSelector);
  }
}

}  // namespace

void VekSwpCtx3dDef::li1TriangleStrip(Vek_facet_list* facets, Vek_pt_list* points,
                                      int tableSelector) {
  if (!points || points->numPts < swp::kTrianglePoints) return;
  swp::whileMemoryLasts([&] {
    const auto resend = [&](Vek_pt_list* textured) {
      dpCtx->table(tableSelector).li1TriangleStrip(facets, textured, 0);
    };
    // Must come before `filePrimData` is filled: the resent strip may enter this method again and
    // fill the same static object.
    if (swp::resendWithVertexTexels(*this, 1, points, resend)) return;

    static VekPrimData filePrimData;
    // The strip entry has no flags parameter, so `li1TriangleList` passes its `kAllEdges` through
    // the context, and here it becomes a primitive flag again.
    const uint32_t flags = ctx->stripEdgeFlags ? vek::triangle_flag::kAllEdges : 0;
    filePrimData.setApiData(1, 0, flags, nullptr, points, facets);
    if (ctx->modelClipPlaneCount > 0) {
      renderModelClipped(*this, filePrimData, tableSelector);
    } else if (swp::needsGeneralPath(*ctx, *filePrimData.getCurrentLevelData())) {
      renderTriangleStripGen(&filePrimData, tableSelector);
    } else {
      renderTriangleStripFast(&filePrimData, tableSelector);
    }
  });
}

void VekSwpCtx3dDef::renderTriangleStripGen(VekPrimData* primitive, int tableSelector) {
  // Only stars read the centre, hence the null. The result is dropped, so a strip whose facet
  // normals can't be provided is simply not drawn.
  swp::renderTriangles<TriangleRoute::GeneralStrip>(*this, kGeneralSites, *primitive, nullptr,
                                                    tableSelector);
}

// Callers must have found `needsGeneralPath` false, because this route is compiled without
// texturing, picking, silhouettes and the blend pass.
void VekSwpCtx3dDef::renderTriangleStripFast(VekPrimData* primitive, int tableSelector) {
  swp::renderTriangles<TriangleRoute::FastStrip>(*this, kFastSites, *primitive, nullptr,
                                                 tableSelector);
}
