// The batch road of a multi simple polygon, and the four handlers that enter it.
//
// Polygons inside the view go to LI-2 in runs that are as long as their sides allow. One that
// crosses its border ends the run, and is clipped and handed over alone, even when nothing is left.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/Failure.h"
#include "ctx3d/Swp3dUtBlend.h"
#include "surf3d/MspBatch.h"
#include "surf3d/SideTest.h"
#include "surf3d/SurfaceLighting.h"
#include "vek/Normals.h"

namespace {

using swp::ClipStatus;
using swp::mspFacetSides;
using swp::MspRun;

// A failure is printed when it has a text, reported when it has a line, and otherwise not told.
struct Failure {
  int line = 0;
  const char* text = nullptr;
};

constexpr Failure reported(int line) { return {line, nullptr}; }
constexpr Failure printed(const char* text) { return {0, text}; }

constexpr Failure kComputeFailed = printed("VekSwpCtx3dDef::handleMsps: compute normals failed\n");
constexpr Failure kFlipFailed = printed("VekSwpCtx3dDef::handleMsps: flip normal failed\n");
constexpr Failure kFastMallocFailed = printed("VekSwpCtx3dDef::handleMspsFast: malloc failed\n");
constexpr Failure kFastFlipFailed = printed("VekSwpCtx3dDef::handleMspsFast: flip normal failed\n");

// All that tells the handlers apart, beside the shape of their polygons.
struct Handler {
  std::optional<swp::IdleMaps> textures{};  // none: the maps are not even looked at
  Failure noRoomToCompute, computing, noRoomToFlip, flipping;
  Failure noRoomForVertices{};
};

constexpr Handler kGeneral{.textures = swp::IdleMaps::BySourceAndKind,
                           .noRoomToCompute = reported(462),
                           .computing = kComputeFailed,
                           .noRoomToFlip = reported(479),
                           .flipping = kFlipFailed};
constexpr Handler kFast{.noRoomToCompute = reported(2388),
                        .computing = reported(2393),
                        .noRoomToFlip = kFastMallocFailed,
                        .flipping = kFastFlipFailed};
constexpr Handler kConvexGeneral{.textures = swp::IdleMaps::ByKind,
                                 .noRoomToCompute = reported(2948),
                                 .computing = kComputeFailed,
                                 .noRoomToFlip = reported(2965),
                                 .flipping = kFlipFailed,
                                 .noRoomForVertices = reported(2852)};
constexpr Handler kConvexFast{.noRoomToCompute = reported(3630),
                              .computing = reported(3635),
                              .noRoomToFlip = kFastMallocFailed,
                              .flipping = kFastFlipFailed,
                              .noRoomForVertices = reported(3575)};

struct Shape {
  swp::MspTransform* transform = nullptr;
  uint32_t slotSize = 0;  // device points set aside for each polygon
};

Shape triangleOrQuadShape(const VekPrimData& primitive, unsigned long flags) {
  constexpr uint32_t kSlotSize = 4;
  const bool useW = primitive.apiPtType.hasW();
  if (flags & vek::polygon_flag::kTriangles) {
    return {useW ? swp::transformMspTri3dUseW : swp::transformMspTri3d, kSlotSize};
  }
  return {useW ? swp::transformMspQuad3dUseW : swp::transformMspQuad3d, kSlotSize};
}

Shape convexShape(VekPrimData& primitive) {
  uint32_t maxPts = 1;
  for (const Veki_point_list& polygon : primitive.getCurrentLevelData()->lists()) {
    maxPts = std::max(maxPts, polygon.numPts);
  }
  return {primitive.apiPtType.hasW() ? swp::transformCvxMsp3dUseW : swp::transformCvxMsp3d, maxPts};
}

std::array<Veki_point_list, swp::kMspBatchPolygons> mspDeviceLists;
swp::ClipStorage mspClipStorage;

// The road of the set that is the carrier's level 0. Every stage may throw std::bad_alloc.
class BatchRoad {
 public:
  BatchRoad(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, const Handler& handler, Shape shape,
            int tableSelector)
      : pipeline_(pipeline),
        ctx_(*pipeline.ctx),
        view_(pipeline.viewGroup),
        table_(pipeline.dpCtx->table(tableSelector)),
        primitive_(primitive),
        handler_(handler),
        shape_(shape),
        model_(*primitive.getCurrentLevelData()),
        device_(*primitive.newLevel(/*copy=*/false)) {}

  void draw() {
    if (!provideSlots()) return;
    if (handler_.textures) textures_ = {ctx_, primitive_.apiPtType, *handler_.textures};
    if ((swp::sidesMatter(ctx_) || textures_.needFacetNormals()) && !findNormals()) return;
    if (swp::sidesMatter(ctx_)) lighting_.emplace(pipeline_);

    for (uint32_t first = 0, end = 0; first < model_.numPtLists; first = end) {
      end = first + std::min(batchLimit_, model_.numPtLists - first);
      drawBatch(listSides(first, end));
    }
  }

 private:
  // Passes `succeeded` on, and tells of the failure when it is false.
  bool check(bool succeeded, const Failure& failure) const {
    if (succeeded) return true;
    if (failure.text) std::fputs(failure.text, stderr);
    if (failure.line) swp::reportError(ctx_, {"Swp3dLi1Msp", failure.line}, swp::kOutOfMemory);
    return false;
  }

  // A batch has as many polygons as there are slots for their device points.
  bool provideSlots() {
    const auto allocate = [&] { buffers_.emplace(shape_.slotSize); };
    if (!check(swp::whileMemoryLasts(allocate), handler_.noRoomForVertices)) return false;
    batchLimit_ = std::min({model_.numPtLists, swp::kMspBatchPolygons,
                            static_cast<uint32_t>(buffers_->capacity / shape_.slotSize)});
    for (size_t k = 0; k < batchLimit_; ++k) {
      mspDeviceLists[k].coords = buffers_->devCoords + k * shape_.slotSize;
    }
    return true;
  }

  // Given normals follow `reverseNormals`; computed ones do not.
  bool findNormals() {
    const bool given = model_.facets.hasNormals();
    if (given && !ctx_.reverseNormals) return true;

    const uint32_t count = model_.numPtLists;
    if (!check(swp::whileMemoryLasts([&] { normals_.resize(count); }),
               given ? handler_.noRoomToFlip : handler_.noRoomToCompute)) {
      return false;
    }
    model_.facets.flags |= Veki_facet_list::kNormals;
    model_.facets.normals = normals_.data();
    return given ? check(VekiUtPdComputeFnReverse(&primitive_, count, normals_.data()),
                         handler_.flipping)
                 : check(VekiUtPdComputeMspFn(ctx_.geomNormal, true, &primitive_, normals_.data()),
                         handler_.computing);
  }

  std::span<const Veki_swp_msp_info> listSides(uint32_t first, uint32_t end) const {
    if (!swp::sidesMatter(ctx_)) {
      for (uint32_t i = first; i < end; ++i) mspFacetSides[i - first] = {i, &ctx_.surfFrontAttrs};
      return {mspFacetSides.data(), end - first};
    }
    const bool parallel = view_->isViewParallel();
    swp::MspSideFinder* list =
        swp::isCulling(ctx_) ? (parallel ? swp::faceCullMspsParallel : swp::faceCullMspsPersp)
                             : (parallel ? swp::faceDistMspsParallel : swp::faceDistMspsPersp);
    return {mspFacetSides.data(), list(&ctx_, view_, &model_, first, end)};
  }

  void drawBatch(std::span<const Veki_swp_msp_info> listed) {
    const auto end = static_cast<uint32_t>(listed.size());
    // Beyond the view, a polygon's outline may still reach into it.
    const bool reaching = swp::outlineMayReachIntoView(ctx_);
    for (uint32_t position = 0; position < end;) {
      device_.ptLists = mspDeviceLists.data();
      const uint32_t from = position;
      const ClipStatus status =
          shape_.transform(view_, &model_, &device_, position, end, &position);
      if (reaching && position > from) {
        shape_.transform(view_, &model_, &device_, from, from + 1, &position);
        // A polygon with too few points for its shape has no outline either.
        const uint32_t count = mspDeviceLists[0].numPts;
        if (count >= 3 && count <= model_.ptLists[listed[from].facet].numPts) {
          drawClipped(listed.subspan(from, 1), &mspDeviceLists[0]);
        }
        position = from + 1;
        continue;
      }
      const uint32_t accepted = device_.numPtLists;
      drawRuns(listed.subspan(position, accepted));
      position += accepted;
      if (status == ClipStatus::Crossing) {
        drawClipped(listed.subspan(position++, 1), &mspDeviceLists[accepted]);
      }
    }
  }

  void drawRuns(std::span<const Veki_swp_msp_info> accepted) {
    for (size_t first = 0, end = 0; first < accepted.size(); first = end) {
      while (end < accepted.size() && accepted[end].side == accepted[first].side) ++end;
      shade(accepted.subspan(first, end - first), &mspDeviceLists[first]);
      device_.levelFlags = primitive_.apiFlags;
      handOver(*buffers_);
    }
  }

  // `list` has the polygon's count, and no device points yet.
  void drawClipped(std::span<const Veki_swp_msp_info> polygon, Veki_point_list* list) {
    const MspRun run = shade(polygon, list);
    const Veki_point_list modelPoints = run.modelPoints(0);
    Veki_point_list shaded = *list;
    shaded.coords = modelPoints.coords;
    shaded.ptType = shaded.ptType.with(Vek_pt_type::kW, modelPoints.ptType.hasW());
    if (swp::takesFirstPointColor(pipeline_, *device_.surfAttrs, shaded, device_.facets)) {
      shaded.colors = shaded.colors.repeating();
    }

    clipped_ = *list;
    clipped_.ptType = clipped_.ptType.with(Vek_pt_type::kFlag);
    pipeline_.clipPolygon(&shaded, &clipped_, mspClipStorage, /*transform=*/true, /*negate=*/false);
    device_.ptLists = &clipped_;
    device_.levelFlags = 0;  // it is a triangle or a quadrilateral no longer

    if (ctx_.depthCueMode && clipped_.numPts > buffers_->capacity) {
      return handOver(swp::MspVertexBuffers(clipped_.numPts));
    }
    handOver(*buffers_);
  }

  // Makes the device level that of one run, textured and lit.
  MspRun shade(std::span<const Veki_swp_msp_info> polygons, Veki_point_list* lists) {
    // On this road alone, culling draws with the side that it keeps whether or not sides are
    // distinguished.
    const Veki_surf_attr_3d* seen = polygons.front().side;
    device_.surfAttrs = swp::isCulling(ctx_) ? seen : swp::drawnSide(ctx_, seen);
    device_.ptLists = lists;
    device_.numPtLists = static_cast<uint32_t>(polygons.size());

    const MspRun run{polygons, model_, device_, *buffers_};
    swp::gatherMspsFacetData(run);
    if (textures().active()) swp::calcMspsTexCoords(view_, run, textures(), texCoords_);
    if (device_.surfAttrs->faceAttr3d->isLit()) {
      textures().active() ? pipeline_.calcMspsLightingComp(run)
                          : pipeline_.lightMsps(run, *lighting_);
    }
    return run;
  }

  void handOver(const swp::MspVertexBuffers& cueBuffers) {
    if (ctx_.depthCueMode) pipeline_.handleMspsDcue(&primitive_, textures().active(), cueBuffers);
    swp::BlendScope gate(&ctx_, *device_.surfAttrs);
    table_.li2MultiSimplePolygon(&primitive_, 0);
  }

  const swp::FaceTextures& textures() const { return textures_.of(*device_.surfAttrs); }

  VekSwpCtx3dDef& pipeline_;
  VekContext3d& ctx_;
  VekViewGrp3dItf* view_;
  const VekOpTable3d& table_;
  VekPrimData& primitive_;
  const Handler& handler_;
  const Shape shape_;
  VekLevel model_;  // a copy, with `normals_` where they are made
  VekLevel& device_;

  std::optional<swp::MspVertexBuffers> buffers_;
  uint32_t batchLimit_ = 0;
  std::vector<Vek_pt_f3d> normals_;
  swp::SurfaceTextures textures_;
  std::vector<std::vector<float>> texCoords_;
  std::optional<swp::SurfaceLighting> lighting_;
  Veki_point_list clipped_;
};

}  // namespace

void VekSwpCtx3dDef::handleMspsGen(VekPrimData* primitive, unsigned long flags, int tableSelector) {
  BatchRoad(*this, *primitive, kGeneral, triangleOrQuadShape(*primitive, flags), tableSelector)
      .draw();
}

void VekSwpCtx3dDef::handleMspsFast(VekPrimData* primitive, unsigned long flags,
                                    int tableSelector) {
  BatchRoad(*this, *primitive, kFast, triangleOrQuadShape(*primitive, flags), tableSelector).draw();
}

void VekSwpCtx3dDef::handleCvxMspsGen(VekPrimData* primitive, unsigned long, int tableSelector) {
  BatchRoad(*this, *primitive, kConvexGeneral, convexShape(*primitive), tableSelector).draw();
}

void VekSwpCtx3dDef::handleCvxMspsFast(VekPrimData* primitive, unsigned long, int tableSelector) {
  BatchRoad(*this, *primitive, kConvexFast, convexShape(*primitive), tableSelector).draw();
}
