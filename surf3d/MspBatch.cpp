// The work on one batch of simple polygons, and on each of its runs: sides, facet data, texture
// coordinates, lighting and depth cue.
//
// Nothing is carried from one run to the next. Every buffer is filled from its start, entry after
// entry in the order of the run's lists and points.
#include "surf3d/MspBatch.h"

#include "surf3d/SideTest.h"
#include "surf3d/SurfaceDepthCue.h"
#include "surf3d/SurfaceLighting.h"

namespace {

// Entries are indexed by a polygon's place in its run. Each gatherMspsFacetData points the device
// facets here again, so a run has to be handed over before the next one is gathered.
std::array<Vek_color, swp::kMspBatchPolygons> mspFacetColors, mspFacetLightColors1,
    mspFacetLightColors2;

// Room for a full batch of triangles or quadrilaterals: 500 slots of 4 points are 2000. Larger
// convex polygons shrink the batch instead; with slots of 10 points it has 200 polygons.
std::array<Vek_pt_f3h, swp::kMspBatchVertices> mspDevCoords;
std::array<Vek_color, swp::kMspBatchVertices> mspLitColors, mspLightColors1, mspLightColors2,
    mspEdgeColors, mspEdgeColors2, mspDcueColors;

// With a side to keep, the polygons that show the other are left out.
template <swp::ViewKind kView>
uint32_t listSides(const VekContext3d& ctx, VekViewGrp3dItf& view, const VekLevel& model,
                   uint32_t first, uint32_t end, const Veki_surf_attr_3d* kept) {
  const swp::SideTest sideOf(ctx, view, kView);
  uint32_t listed = 0;
  for (uint32_t i = first; i < end; ++i) {
    const Veki_point_list& polygon = model.ptLists[i];
    // The side depends on a point of the polygon only in perspective. An empty polygon has none to
    // read, so a default point is passed; the transform later treats such a polygon as outside.
    const bool needsPoint = kView == swp::ViewKind::Perspective && polygon.numPts > 0;
    const Veki_surf_attr_3d* side =
        sideOf(model.facets.normals[i], needsPoint ? polygon.point<Vek_pt_f3d>(0) : Vek_pt_f3d{});
    // The entry keeps the model index because culling closes gaps: if 501 is culled from 500 to
    // 502, entries 0 and 1 hold 500 and 502. `end - first` may be at most kMspBatchPolygons.
    if (!kept || side == kept) swp::mspFacetSides[listed++] = {i, side};
  }
  return listed;
}

swp::LightSources lightSourcesOf(const VekSwpCtx3dDef& pipeline, const swp::MspRun& run, size_t k) {
  return swp::lightSourcesOf(pipeline, *run.device.surfAttrs,
                             run.model.ptLists[run.polygons[k].facet], run.modelFacet(k));
}

}  // namespace

namespace swp {

std::array<Veki_swp_msp_info, kMspBatchPolygons> mspFacetSides;

MspVertexBuffers::MspVertexBuffers(size_t vertices)
    : devCoords(mspDevCoords.data()),
      litColors(mspLitColors.data()),
      lightColors1(mspLightColors1.data()),
      lightColors2(mspLightColors2.data()),
      edgeColors(mspEdgeColors.data()),
      edgeColors2(mspEdgeColors2.data()),
      dcueColors(mspDcueColors.data()) {
  if (vertices <= capacity) return;
  capacity = vertices;
  devCoords = roomIn(heapCoords_, capacity);

  const auto colorBuffers = {&litColors,  &lightColors1, &lightColors2,
                             &edgeColors, &edgeColors2,  &dcueColors};
  // One allocation is shared by the six colour buffers. For 3000 vertices it has 18000 entries,
  // and the buffers start at 0, 3000, 6000 and so on.
  Vek_color* next = roomIn(heapColors_, colorBuffers.size() * capacity);
  for (Vek_color** buffer : colorBuffers) *buffer = std::exchange(next, next + capacity);
}

Veki_point_list MspRun::modelPoints(size_t k) const {
  Veki_point_list points = model.ptLists[polygons[k].facet];
  // The transform has set the device count: a triangle whose model list has 5 points counts 3, and
  // the other two are ignored.
  points.numPts = device.ptLists[k].numPts;
  return points;
}

Veki_facet_list MspRun::modelFacet(size_t k) const {
  Veki_facet_list facet = model.facets;
  facet.advance(polygons[k].facet);
  facet.numFacets = 1;
  return facet;
}

uint32_t faceCullMspsParallel(const VekContext3d* ctx, VekViewGrp3dItf* view, const VekLevel* model,
                              uint32_t first, uint32_t end) {
  return listSides<ViewKind::Parallel>(*ctx, *view, *model, first, end, keptSide(*ctx));
}

uint32_t faceCullMspsPersp(const VekContext3d* ctx, VekViewGrp3dItf* view, const VekLevel* model,
                           uint32_t first, uint32_t end) {
  return listSides<ViewKind::Perspective>(*ctx, *view, *model, first, end, keptSide(*ctx));
}

uint32_t faceDistMspsParallel(const VekContext3d* ctx, VekViewGrp3dItf* view, const VekLevel* model,
                              uint32_t first, uint32_t end) {
  return listSides<ViewKind::Parallel>(*ctx, *view, *model, first, end, nullptr);
}

uint32_t faceDistMspsPersp(const VekContext3d* ctx, VekViewGrp3dItf* view, const VekLevel* model,
                           uint32_t first, uint32_t end) {
  return listSides<ViewKind::Perspective>(*ctx, *view, *model, first, end, nullptr);
}

void gatherMspsFacetData(const MspRun& run) {
  const Veki_facet_list& modelFacets = run.model.facets;
  Veki_facet_list& facets = run.device.facets;
  // Clearing drops the flags and light colours of the previous run. Of the model's flags just the
  // colour one returns.
  facets = {};
  facets.flags = modelFacets.flags & Veki_facet_list::kColors;
  facets.numFacets = static_cast<uint32_t>(run.polygons.size());
  facets.colors = mspFacetColors.data();
  facets.lightColors1 = mspFacetLightColors1.data();
  facets.lightColors2 = mspFacetLightColors2.data();

  for (size_t k = 0; k < run.polygons.size(); ++k) {
    Veki_point_list& list = run.device.ptLists[k];
    // The slot's address and the transform's count must survive the copy of the model list. The
    // address is set once for all batches; if it were lost, the next transform would write over
    // the model's coordinates.
    const vek::Strided<void> coords = list.coords;
    const uint32_t count = list.numPts;
    list = run.model.ptLists[run.polygons[k].facet];
    list.coords = coords;
    list.numPts = count;
    list.ptType = list.ptType.with(Vek_pt_type::kW);
    // Colours are packed to match the run: polygons 7 and 9 of the model become entries 0 and 1.
    if (facets.hasColors()) facets.colors[k] = modelFacets.colors[run.polygons[k].facet];
  }
}

void calcMspsTexCoords(VekViewGrp3dItf* view, const MspRun& run, const FaceTextures& textures,
                       std::vector<std::vector<float>>& storage) {
  std::vector<float>* values = roomIn(storage, run.polygons.size());
  for (size_t k = 0; k < run.polygons.size(); ++k) {
    Veki_point_list points = run.modelPoints(k);
    // With a vector for each polygon, growth of one leaves the pointers into the others valid. The
    // device lists keep pointing there, so `storage` must outlive the hand-over.
    textures.addCoordinates(view, points, run.modelFacet(k), values[k]);

    Veki_point_list& list = run.device.ptLists[k];
    list.ptType = list.ptType.with(Vek_pt_type::kData);
    list.numDataValues = points.numDataValues;
    list.dataValues = points.dataValues;
  }
}

}  // namespace swp

void VekSwpCtx3dDef::lightMsps(const swp::MspRun& run, const swp::SurfaceLighting& lighting) const {
  const Veki_surf_attr_3d& side = *run.device.surfAttrs;
  const bool perVertex = swp::isLitPerVertex(side);
  Veki_facet_list& facets = run.device.facets;
  // Light per facet replaces the colours gathered from the model, so the flag is needed even if
  // the model had none. gatherMspsFacetData resets the flags and has to run first.
  if (!perVertex) facets.flags |= Veki_facet_list::kColors;

  Vek_color* out = perVertex ? run.buffers.litColors : facets.colors.data();
  for (size_t k = 0; k < run.polygons.size(); ++k) {
    Veki_point_list& list = run.device.ptLists[k];
    const uint32_t count = perVertex ? list.numPts : 1;
    lighting.light(side, run.isFront(), lightSourcesOf(*this, run, k), count, out);
    list.ptType = list.ptType.with(Vek_pt_type::kColor, perVertex);
    list.colors = perVertex ? out : nullptr;
    // Two quadrilaterals start at 0 and 4 when lit per vertex, and at 0 and 1 when lit per facet.
    out += count;
  }
}

// Takes the place of lightMsps when the side is textured: the light goes to two component buffers,
// and the colours gathered from the model are not replaced here.
void VekSwpCtx3dDef::calcMspsLightingComp(const swp::MspRun& run) const {
  const Veki_surf_attr_3d& side = *run.device.surfAttrs;
  Veki_facet_list& facets = run.device.facets;
  size_t used = 0;
  for (size_t k = 0; k < run.polygons.size(); ++k) {
    const swp::LightSources sources = lightSourcesOf(*this, run, k);
    if (swp::isLitPerVertex(side)) {
      Veki_point_list& list = run.device.ptLists[k];
      list.lightComp1 = run.buffers.lightColors1 + used;
      list.lightComp2 = run.buffers.lightColors2 + used;
      list.hasLightComps = swp::lightComponents(*this, side, run.isFront(), sources, list.numPts,
                                                list.lightComp1, list.lightComp2);
      used += list.numPts;
    } else {
      facets.hasLightColors = swp::lightComponents(
          *this, side, run.isFront(), sources, 1, facets.lightColors1 + k, facets.lightColors2 + k);
    }
  }
}

void VekSwpCtx3dDef::handleMspsDcue(VekPrimData* primitive, bool textured,
                                    const swp::MspVertexBuffers& buffers) const {
  const VekLevel& level = *primitive->getCurrentLevelData();
  const swp::SurfaceCuer cuer(ctx, viewGroup, level, textured);
  size_t used = 0;
  for (uint32_t k = 0; k < level.numPtLists; ++k) {
    Veki_point_list& list = level.ptLists[k];
    // Lists of 3 and 5 points start at 0 and 3. `buffers` needs room for all points of the level;
    // a clipped polygon can have more than a batch's buffers hold, and the caller then passes
    // larger ones.
    cuer.cueContour(
        list, k, list.colors,
        {buffers.dcueColors + used, buffers.edgeColors + used, buffers.edgeColors2 + used});
    used += list.numPts;
  }
}
