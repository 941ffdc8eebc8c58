// 3D markers, from model coordinates to dots, glyph polylines or the pick test.
//
// A glyph keeps its size on the device and lies at the depth of its position.
#include "common/Failure.h"
#include "common/MarkerRuns.h"
#include "common/Picking.h"
#include "ctx3d/Swp3dDepthCue.h"
#include "ctx3d/Swp3dUtBlend.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "vek/ModelClip.h"

namespace {

// Carries markers through clipping, transformation and output in runs. The entry method swaps in
// the clipped list if there are clip planes, then sendRuns opens a new level whose only list is a
// reused batch of device points. Each run is transformed into that batch and sent on at once, as
// dots, as glyphs or to the pick test. Glyph points are scaled and added to the device position,
// so with a scale of 4 the glyph point (0.5, -1) at position (100, 50) lands on (102, 46).
template <class Point>
void sendGlyphsAs(const VekSwpCtx3dDef& pipeline, const VekMarker& marker,
                  const Veki_point_list& positions, int tableSelector) {
  const float scale = pipeline.ctx->markerScale;
  const auto place = [&](uint32_t i, Vek_pt_f2d glyphPoint) {
    const Vek_pt_f3d& position = positions.point<Vek_pt_f3d>(i);
    Point point;
    point.x = position.x + glyphPoint.x * scale;
    point.y = position.y + glyphPoint.y * scale;
    point.z = position.z;
    return point;
  };
  swp::sendGlyphs<Point>(marker, positions, pipeline.viewGroup->viewCache,
                         pipeline.dpCtx->table(tableSelector), place);
}

// Draws or picks the run that is the current level, and says whether it was hit.
bool sendRun(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector) {
  VekContext3d& ctx = *pipeline.ctx;
  if (ctx.markerType != vek_marker_dot) {
    pipeline.renderMarkerPline(ctx.markerType, &primitive, tableSelector);
    // Glyphs are sent in pick mode as well, so a hit can only be read from the context after they
    // have gone out. Outside pick mode the answer is false.
    return ctx.pickMode && swp::lastPickIsOurs(ctx);
  }
  Veki_point_list* run = primitive.getCurrentLevelData()->ptLists;
  if (ctx.pickMode) return pipeline.pickMarker(run);
  // Cueing follows the pick test, so only dots that will be drawn are cued, and it must precede
  // the hand-over that draws them.
  if (ctx.depthCueMode) veki_swp_depth_cue_points(&ctx, pipeline.viewGroup, run);
  pipeline.dpCtx->table(tableSelector).li2MultiDot(&primitive, 0);
  return false;
}

void sendRuns(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector) {
  static std::array<Vek_pt_f3d, swp::kMarkerBatch> devicePoints;
  const swp::LevelScope levels(primitive);
  // The input has to be fetched before newLevel below, because from then on the current level is
  // the output.
  const Veki_point_list& positions = *primitive.getCurrentLevelData()->ptLists;

  Veki_point_list run;
  run.ptType = primitive.apiPtType;
  run.coords = devicePoints.data();
  VekLevel& output = *primitive.newLevel(false);
  output.numPtLists = 1;
  // The level points at the local run, so whatever reads the current level, such as sendRun, sees
  // the run filled last. The level scope is declared before the run.
  output.ptLists = &run;
  output.listFlag = true;

  pipeline.ctx->assignCurStrokeAsMarker();
  swp::forEachMarkerRun(
      positions, run, [&](auto* in, auto* out) { pipeline.transformMarker3d(in, out); },
      [&] { return sendRun(pipeline, primitive, tableSelector); });
}

}  // namespace

void VekSwpCtx3dDef::li1MultiMarker(Vek_pt_list* points, int tableSelector) {
  static VekPrimData filePrimData;
  if (!points || points->numPts == 0) return;
  swp::whileMemoryLasts([&] {
    filePrimData.setApiData(1, 0, 0, nullptr, points, nullptr);
    // Declared outside the branch because the primitive may refer to these lists until sendRuns
    // has finished.
    vek::OwnedLists clipped;
    if (ctx->modelClipPlaneCount > 0) {
      VekiUtPdModelClipMarker(ctx, viewGroup, &filePrimData, &clipped);
      if (clipped.lists().front().numPts == 0) return;
      filePrimData.replaceApiData(clipped.inPlaceOf(filePrimData));
    }
    if (swp::belongsToPass(ctx->markerBlend, ctx->blendPass)) {
      sendRuns(*this, filePrimData, tableSelector);
    }
  });
}

void VekSwpCtx3dDef::renderMarkerPline(const VekMarker* marker, VekPrimData* primitive,
                                       int tableSelector) {
  const Veki_point_list& positions = *primitive->getCurrentLevelData()->ptLists;
  // The glyph points take the coloured type only when the positions have colours.
  if (positions.ptType.hasColor()) {
    sendGlyphsAs<Vek_pt_color_f3d>(*this, *marker, positions, tableSelector);
  } else {
    sendGlyphsAs<Vek_pt_f3d>(*this, *marker, positions, tableSelector);
  }
}
