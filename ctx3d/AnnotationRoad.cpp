// The open and the filled road of annotation shapes.
//
// An open shape goes out in short runs, piece by piece in the order of its points, and allocates
// nothing. A filled one goes out whole, as a general polygon with the front attributes.
#include "ctx3d/AnnotationRoad.h"

#include <algorithm>
#include <numeric>

#include "ctx3d/Swp3dDepthCue.h"
#include "vek/ModelClip.h"

namespace swp {
namespace {

// An empty list over the room for one run.
Veki_point_list emptyRun() {
  static std::array<Vek_pt_f3d, kAnnotationRun> room;
  Veki_point_list run;
  run.ptType = Vek_pt_f3d::kType;
  run.coords = room.data();
  return run;
}

// An empty list over the room for a cut segment, with a point before it and one after it for the
// ends of the segment that it was cut out of.
Veki_point_list emptyCut() {
  static std::array<Vek_pt_f3d, 4> room;
  Veki_point_list cut;
  cut.ptType = Vek_pt_f3d::kType;
  cut.coords = room.data() + 1;
  return cut;
}

VekLevel& openLevelOver(VekPrimData& primitive, Veki_point_list& list) {
  VekLevel& level = *primitive.newLevel(false);
  level.numPtLists = 1;
  level.ptLists = &list;
  return level;
}

}  // namespace

uint32_t annotationBoxStatus(const VekSwpCtx3dDef& pipeline, Vek_bbox_primitive kind,
                             const Vek_bbox* bbox) {
  if (!bbox) return 0;
  if (bbox->type == Vek_bbox::Type::Status) return bbox->status;
  return VekiUt3dCheckBbox(pipeline.ctx, kind, bbox, pipeline.viewGroup);
}

AnnotationRoad::AnnotationRoad(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector,
                               Vek_bbox* bbox, std::vector<Vek_pt_flag_f3d> references)
    : pipeline_(pipeline),
      ctx_(*pipeline.ctx),
      table_(pipeline.dpCtx->table(tableSelector)),
      primitive_(primitive),
      references_(std::move(references)),
      referenceList_(vek::pointList(references_)) {
  referenceList_.bbox = bbox;
  primitive.setApiData(1, 0, 0, bbox, &referenceList_, nullptr);
}

std::vector<uint32_t> AnnotationRoad::survivors(bool modelClip) const {
  std::vector<uint32_t> indices(references_.size());
  std::iota(indices.begin(), indices.end(), 0u);
  if (!modelClip || ctx_.modelClipPlaneCount == 0) return indices;

  // One marker at a time, since the clip does not say which of several it has kept.
  vek::OwnedLists kept;
  const auto isCut = [&](uint32_t index) {
    Vek_pt_list marker = vek::pointList(std::span(&references_[index], 1));
    Veki_api_data data = primitive_;
    data.apiPtLists = &marker;
    VekiUtPdModelClipMarker(&ctx_, pipeline_.viewGroup, &data, &kept);
    return kept.lists().front().numPts == 0;
  };
  if (!whileMemoryLasts([&] { std::erase_if(indices, isCut); })) indices.clear();
  return indices;
}

// Consecutive runs share a point.
bool AnnotationRoad::sendOpen(const std::vector<Vek_pt_f3h>& points) {
  for (size_t first = 0; first + 1 < points.size(); first += kAnnotationRun - 1) {
    const std::span run(&points[first], std::min(points.size() - first, kAnnotationRun));
    if (sendRun(Veki_point_list::of(vek::pointList(run)))) return true;
  }
  return false;
}

// In turn, the stretch that is inside and the segment that crosses the border after it.
bool AnnotationRoad::sendRun(Veki_point_list rest) {
  while (rest.numPts > 1) {
    const uint32_t count = rest.numPts;
    Veki_point_list piece = emptyRun();
    const ClipStatus status = pipeline_.transformPline3d(&rest, &piece);
    if (emitPolyline(piece)) return true;
    if (status != ClipStatus::Crossing) break;

    rest.advance(count - rest.numPts);
    piece = emptyCut();
    pipeline_.clipPline(&rest, &piece, /*negate=*/false, /*centered=*/false, nullptr);
    if (emitPolyline(piece)) return true;
    rest.advance(1);
    --rest.numPts;
  }
  return false;
}

bool AnnotationRoad::emitPolyline(Veki_point_list& polyline) {
  if (polyline.numPts == 0) return false;
  if (ctx_.pickMode) return pipeline_.pickPolyline(&polyline, /*closed=*/false);
  if (ctx_.depthCueMode) veki_swp_depth_cue_ann_points(&ctx_, pipeline_.viewGroup, &polyline);

  const LevelScope levels(primitive_);
  openLevelOver(primitive_, polyline).listFlag = true;
  table_.li2MultiPolyline(&primitive_, 0);
  return false;
}

bool AnnotationRoad::sendFilled(const std::vector<Vek_pt_f3h>& points, uint32_t flag) {
  Veki_point_list shape = Veki_point_list::of(vek::pointList(points));
  shape.ptType = shape.ptType.with(Vek_pt_type::kFlag);
  shape.flags = {&flag, 0};

  // The clipper makes more room if it must, but has no way to tell that it could not.
  constexpr uint32_t kRoomPerPoint = 3;
  Veki_point_list polygon;
  polygon.ptType = shape.ptType;
  polygonRoom_.provide(polygon, vek::arrayLength<Vek_pt_f3h>(kRoomPerPoint, points.size()), shape);
  std::fill_n(polygon.flags.data(), points.size(), flag);

  if (pipeline_.transformPgon3d(&shape, &polygon) == ClipStatus::Crossing) {
    pipeline_.clipPolygon(&shape, &polygon, polygonRoom_, /*transform=*/true, /*negate=*/false);
  }
  return polygon.numPts > 0 && emitPolygon(polygon);
}

bool AnnotationRoad::emitPolygon(Veki_point_list& polygon) {
  const Veki_surf_attr_3d* side = &ctx_.surfFrontAttrs;
  if (ctx_.pickMode) return pipeline_.pickPolygon(side, 1, &polygon);

  const LevelScope levels(primitive_);
  VekLevel& level = openLevelOver(primitive_, polygon);
  level.surfAttrs = side;
  CuedColors cued;
  if (ctx_.depthCueMode) {
    cued = veki_swp_depth_cue_ann_pgon(&ctx_, pipeline_.viewGroup, side, 1, &polygon, &level.facets,
                                       &polygon, &level.facets);
  }
  table_.li2GeneralPolygon(&primitive_, 0);
  return false;
}

}  // namespace swp
