// 2D markers, from model coordinates to dots, glyph polylines or the pick test.
//
// A glyph keeps its size on the device. Its points are truncated before its position is added, so
// it looks the same wherever it stands. The marker stroke stays current.
#include <optional>

#include "common/MarkerRuns.h"
#include "common/Picking.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"

using swp::ClipStatus;

namespace {

// The position alone decides whether a marker is kept, not the extent of its glyph. Point is the
// record type the input is read as; the output is Vek_pt_i2d in every case.
template <class Point>
ClipStatus transformMarkers(const swp::DeviceMap& map, Veki_point_list& in, Veki_point_list& out) {
  return swp::transformMarkerRun<Vek_pt_i2d>(in, out, [&](uint32_t i) {
    const swp::Placed2d placed = map.placeMarker(in.point<Point>(i));
    return placed.outcode == 0 ? std::optional(placed.pixel) : std::nullopt;
  });
}

template <class Point>
void sendGlyphsAs(const VekSwpCtx2dDef& pipeline, const VekMarker& marker,
                  const Veki_point_list& positions, int tableSelector) {
  // The sum is made in double, which holds it exactly, and saturated again, so a glyph near the
  // integer limits is clamped instead of wrapping round. With a scale of 1.5, a glyph coordinate
  // of 2.5 gives 3.75, truncated to 3, and lands on 103 for a position of 100; -2.5 gives -3 and
  // lands on 97.
  const auto offset = [scale = pipeline.ctx->markerScale](int32_t position, float glyph) {
    return vek::saturate(static_cast<double>(vek::saturate(glyph * scale)) + position);
  };
  const auto place = [&](uint32_t i, Vek_pt_f2d glyphPoint) {
    const Vek_pt_i2d& position = positions.point<Vek_pt_i2d>(i);
    return Point{offset(position.x, glyphPoint.x), offset(position.y, glyphPoint.y)};
  };
  swp::sendGlyphs<Point>(marker, positions, pipeline.viewGroup->viewCache,
                         pipeline.dpCtx->table(tableSelector), place);
}

// Draws or picks the run that is the current level, and says whether it was hit.
bool sendRun(VekSwpCtx2dDef& pipeline, VekPrimData& primitive, int tableSelector) {
  const VekContext2d& ctx = *pipeline.ctx;
  if (ctx.markerType != vek_marker_dot) {
    // The glyph path returns nothing, so a hit can only be read from the context, and only after
    // the glyphs have gone out.
    pipeline.renderMarkerPline(ctx.markerType, &primitive, tableSelector);
    return ctx.pickMode && swp::lastPickIsOurs(ctx);
  }
  if (ctx.pickMode) return pipeline.pickMarker(primitive.getCurrentLevelData()->ptLists);
  pipeline.dpCtx->table(tableSelector).li2MultiDot(&primitive, 0);
  return false;
}

}  // namespace

ClipStatus VekSwpCtx2dDef::transformMarkerI2d(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_i2d>(swp::DeviceMap(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformMarkerI2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_i2h>(swp::DeviceMap(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformMarkerF2d(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_f2d>(swp::DeviceMap(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformMarkerF2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_f2h>(swp::DeviceMap(*viewGroup), *in, *out);
}

void VekSwpCtx2dDef::li1MultiMarker(Vek_pt_list* points, int tableSelector) {
  // Both are shared by all calls, so one call must be done before the next begins.
  static VekPrimData filePrimData;
  static std::array<Vek_pt_i2d, swp::kMarkerBatch> pixels;
  if (!points || points->numPts == 0) return;
  const auto transform = swp::byPointType(
      points->ptType, &VekSwpCtx2dDef::transformMarkerI2d, &VekSwpCtx2dDef::transformMarkerI2dUseW,
      &VekSwpCtx2dDef::transformMarkerF2d, &VekSwpCtx2dDef::transformMarkerF2dUseW);
  swp::whileMemoryLasts([&] {
    filePrimData.setApiData(1, 0, 0, nullptr, points, nullptr);
    const swp::LevelScope levels(filePrimData);
    // Taken before the new level is pushed: from then on the current level is the run, no longer
    // the application's points.
    const Veki_point_list& positions = *filePrimData.getCurrentLevelData()->ptLists;
    // The transforms write integer pixels whatever they read, so the float and double bits must
    // go. The other bits stay, and renderMarkerPline relies on that when it looks for colour.
    Veki_point_list run{
        .ptType = positions.ptType.without(Vek_pt_type::kFloat | Vek_pt_type::kDouble),
        .coords = pixels.data()};
    *filePrimData.newLevel(false) = {.numPtLists = 1, .ptLists = &run, .listFlag = true};

    ctx->assignCurStrokeAsMarker();
    // Each run reuses the same pixels, so it has to be sent before the next is transformed.
    swp::forEachMarkerRun(
        positions, run, [&](auto* in, auto* out) { (this->*transform)(in, out); },
        [&] { return sendRun(*this, filePrimData, tableSelector); });
  });
}

void VekSwpCtx2dDef::renderMarkerPline(const VekMarker* marker, VekPrimData* primitive,
                                       int tableSelector) {
  // The current level must hold device pixels by now, as the positions are read as Vek_pt_i2d
  // whatever type the application gave.
  const Veki_point_list& positions = *primitive->getCurrentLevelData()->ptLists;
  if (positions.ptType.hasColor()) {
    sendGlyphsAs<Vek_pt_color_i2d>(*this, *marker, positions, tableSelector);
  } else {
    sendGlyphsAs<Vek_pt_i2d>(*this, *marker, positions, tableSelector);
  }
}
