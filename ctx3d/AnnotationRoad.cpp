// The open and the filled road of annotation shapes.
//
// An open shape goes out in short runs, piece by piece in the order of its points, and allocates
// nothing. A filled one goes out whole, as a general polygon with the front attributes.
#include "ctx3d/AnnotationRoad.h"

#include <algorithm>
#include <numeric>

#include "common/Dashes.h"
#include "ctx3d/Swp3dDepthCue.h"
#include "ctx3d/Swp3dTransform.h"
#include "raster3d/Li2Rules.h"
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

// Where a running pattern is measured at point k of a run placed at `placed`: as the clip measures
// it, which beyond the whole pixels of single precision takes the exact point rounded once, where
// every view puts it alike.
Vek_pt_f3d steadyPoint(VekViewGrp3dItf& view, const Veki_point_list& run, uint32_t k,
                       const Vek_pt_f3d& placed) {
  if (!liesBeyondWholePixels(placed)) return placed;
  return steadyDevicePoint(
      placed, loadExactPoint(run.ptType, run.coords, k, &view.getDvmTrans()->matrix(), false));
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
  const VekLinePattern* pattern = ctx_.curStroke.pattern;
  running_ = ctx_.curStroke.style != Vek_line_style::Solid && pattern && !isCentered(pattern) &&
             wholePixels(pattern->length) > 0;
  carried_ = running_ ? static_cast<uint32_t>(vek::saturate(pattern->offset)) : 0;
  goesOn_ = false;
  for (size_t first = 0; first + 1 < points.size(); first += kAnnotationRun - 1) {
    const std::span run(&points[first], std::min(points.size() - first, kAnnotationRun));
    const bool last = first + run.size() == points.size();
    if (sendRun(Veki_point_list::of(vek::pointList(run)), last)) return true;
  }
  return false;
}

// Every road puts a point where the transform puts it. A running pattern moves on along each
// segment as the rasterizer walks it.
void AnnotationRoad::placeRun(const Veki_point_list& run) {
  const Projector projector(*pipeline_.viewGroup);
  for (uint32_t i = 0; i < run.numPts; ++i) {
    devicePoints_[i] = projector.toDevice(projector.toClip(run.point<Vek_pt_f3h>(i)));
  }
  if (!running_) return;
  const uint32_t period = wholePixels(ctx_.curStroke.pattern->length);
  const bool wide = isWide(ctx_, ctx_.curStroke.width);
  phases_[0] = carried_;
  Vek_pt_f3d from = steadyPoint(*pipeline_.viewGroup, run, 0, devicePoints_[0]);
  for (uint32_t i = 1; i < run.numPts; ++i) {
    const Vek_pt_f3d to = steadyPoint(*pipeline_.viewGroup, run, i, devicePoints_[i]);
    phases_[i] = advancePhase(phases_[i - 1], patternRun3d(from, to, wide), period);
    from = to;
  }
  carried_ = phases_[run.numPts - 1];
}

// A piece goes on into the next one where it ends on a point of the shape that is not its last,
// and the next one starts there: so runs and cuts join as the whole shape does.
void AnnotationRoad::link(Veki_point_list& piece, bool goesOn) {
  if (piece.numPts < 2) return;
  const Vek_pt_f3d& first = piece.point<Vek_pt_f3d>(0);
  piece.joinsBefore = goesOn_ && first.x == end_.x && first.y == end_.y;
  piece.joinsAfter = goesOn;
  goesOn_ = goesOn;
  end_ = piece.point<Vek_pt_f3d>(piece.numPts - 1);
}

// In turn, the stretch that is inside and the segment that crosses the border after it. Segments
// that the transform passes over beyond a side go to the clipper too where a stroke's pixels may
// reach into the view from there.
bool AnnotationRoad::sendRun(Veki_point_list rest, bool lastRun) {
  placeRun(rest);
  const Veki_point_list run = rest;
  const uint32_t total = rest.numPts;
  const bool wide = isWide(ctx_, ctx_.curStroke.width) && !ctx_.pickMode;
  const double reach = wide ? wideReachOf(ctx_.curStroke) : 0;
  const Vek_bounds_d3d& view = pipeline_.viewGroup->getDcClipBounds();
  const auto goesOnFrom = [&](uint32_t index) { return !lastRun || index + 1 < total; };
  const auto sendCut = [&](uint32_t from) {
    if (isOutOfSight(view, devicePoints_[from], devicePoints_[from + 1], reach)) {
      goesOn_ = false;
      return false;
    }
    Veki_point_list segment = run;
    segment.advance(from);
    segment.numPts = 2;
    return sendClipped(segment, from, goesOnFrom(from + 1));
  };
  while (rest.numPts > 1) {
    const uint32_t count = rest.numPts, first = total - count;
    Veki_point_list piece = emptyRun();
    piece.patternState = running_;
    piece.dashOffset = phases_[first];
    const ClipStatus status = pipeline_.transformPline3d(&rest, &piece);
    link(piece, goesOnFrom(first + piece.numPts - 1));
    if (emitPolyline(piece)) return true;
    if (status != ClipStatus::Crossing) {
      // A run that lies wholly beyond a side.
      if (status == ClipStatus::Outside) {
        for (uint32_t from = first; from + 1 < total; ++from) {
          if (sendCut(from)) return true;
        }
      }
      break;
    }
    const uint32_t crossing = total - rest.numPts;
    if (piece.numPts == 0) {
      for (uint32_t from = first; from < crossing; ++from) {
        if (sendCut(from)) return true;
      }
    }
    if (sendCut(crossing)) return true;
    rest.advance(count - rest.numPts + 1);
    rest.numPts = total - crossing - 1;
  }
  return false;
}

// A segment that crosses a side, or that may show from beyond one: the piece of it that the view
// shows, which goes on into the next where it ends on the segment's own end.
bool AnnotationRoad::sendClipped(const Veki_point_list& segment, uint32_t from, bool goesOn) {
  const VekLinePattern* pattern = ctx_.curStroke.pattern;
  const bool centered = ctx_.curStroke.style != Vek_line_style::Solid && isCentered(pattern);
  Veki_point_list piece = emptyCut();
  piece.patternState = running_ || centered;
  piece.dashOffset = phases_[from];
  pipeline_.clipPline(&segment, &piece, /*negate=*/false, centered,
                      running_ || centered ? pattern : nullptr);
  if (piece.numPts < 2) {
    goesOn_ = false;
    return false;
  }
  const Vek_pt_f3d &start = piece.point<Vek_pt_f3d>(0), &end = piece.point<Vek_pt_f3d>(1);
  const auto isAt = [](const Vek_pt_f3d& p, const Vek_pt_f3d& q) {
    return p.x == q.x && p.y == q.y;
  };
  if (!isAt(start, devicePoints_[from])) goesOn_ = false;
  link(piece, goesOn && isAt(end, devicePoints_[from + 1]));
  return emitPolyline(piece);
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

  // Beyond the view, the shape's outline may still reach into it.
  const ClipStatus status = pipeline_.transformPgon3d(&shape, &polygon);
  if (status == ClipStatus::Crossing ||
      (status == ClipStatus::Outside && outlineMayReachIntoView(ctx_))) {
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
