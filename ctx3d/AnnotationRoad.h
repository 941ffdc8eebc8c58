// The road of annotation arcs, circles and rectangles, from their records to LI-2 or the pick test.
//
// Only a shape's reference point is model-clipped and transformed as geometry: the shape keeps its
// size and orientation on the screen. It is never lit or culled, and is drawn in both passes of
// blending.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "common/Failure.h"
#include "ctx3d/AnnotationPen.h"
#include "ctx3d/Swp3dDepthCue.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "vek/BoundingBox.h"
#include "vek/ShapeFrame.h"

namespace swp {

// The shapes of one call. Sending one returns true at a pick hit, which ends the list.
class AnnotationRoad {
 public:
  // Throws std::bad_alloc.
  AnnotationRoad(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector,
                 Vek_bbox* bbox, std::vector<Vek_pt_flag_f3d> references);

  // The indices of the shapes that are drawn: with `modelClip`, those whose reference point the
  // model clip planes keep, and none when that clip fails. Throws std::bad_alloc.
  std::vector<uint32_t> survivors(bool modelClip) const;

  Vek_pt_f3d reference(uint32_t index) const {
    return {references_[index].x, references_[index].y, references_[index].z};
  }

  bool sendOpen(const std::vector<Vek_pt_f3h>& points);

  // Every edge gets the flag word. Throws std::bad_alloc.
  bool sendFilled(const std::vector<Vek_pt_f3h>& points, uint32_t flag);

 private:
  bool sendRun(Veki_point_list rest, bool lastRun);
  bool sendClipped(const Veki_point_list& segment, uint32_t from, bool goesOn);
  void placeRun(const Veki_point_list& run);
  void link(Veki_point_list& piece, bool goesOn);
  bool emitPolyline(Veki_point_list& polyline);
  bool emitPolygon(Veki_point_list& polygon);

  VekSwpCtx3dDef& pipeline_;
  VekContext3d& ctx_;
  const VekOpTable3d& table_;
  VekPrimData& primitive_;
  const std::vector<Vek_pt_flag_f3d> references_;
  // Under a running pattern, the phase at each point of the run being sent, which carries on from
  // run to run and across the view's cuts as the rasterizer walks the whole shape.
  std::array<uint32_t, kAnnotationRun> phases_{};
  uint32_t carried_ = 0;  // at the last point of the run before
  bool running_ = false;
  // The device points of the run being sent, and where the piece sent last ended, if the shape
  // goes on from there.
  std::array<Vek_pt_f3d, kAnnotationRun> devicePoints_{};
  Vek_pt_f3d end_;
  bool goesOn_ = false;
  Vek_pt_list referenceList_;
  ClipStorage polygonRoom_;
};

// The bits of Vek_bbox::Status for a list's box, which may be null.
uint32_t annotationBoxStatus(const VekSwpCtx3dDef& pipeline, Vek_bbox_primitive kind,
                             const Vek_bbox* bbox);

template <class Record>
std::vector<Vek_pt_flag_f3d> referencesOf(std::span<const Record> records) {
  std::vector<Vek_pt_flag_f3d> references;
  references.reserve(records.size());
  for (const Record& record : records) {
    if constexpr (requires { record.corner; }) {
      references.push_back(vek::flagged(record.corner, record.flag));
    } else {
      references.push_back(vek::flagged(record.center, record.flag));
    }
  }
  return references;
}

// Draws or picks a list of annotation shapes. A `Layout` is made from the context and the list,
// and says what differs from one kind of shape to another:
//
//   kKind                  what the list's box is around
//   mostPoints()           of one shape
//   isOpen()               whether the shapes are polylines, not polygons
//   layOut(record, pen)    adds the points of one shape, or none to leave it out
template <template <class> class Record, class Layout, class List>
void drawAnnotations(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, const List& list,
                     int tableSelector, ReportSite site) {
  const uint32_t status = annotationBoxStatus(pipeline, Layout::kKind, list.bbox);
  if (status & (Vek_bbox::kOutsideView | Vek_bbox::kOutsideModelClip)) return;

  const auto draw = [&](auto records) {
    // Where the whole list is a speck, one shape stands for all.
    if (status & Vek_bbox::kTooSmall) records = records.first(1);
    const Layout layout(pipeline.ctx, &list);
    AnnotationPen pen(*pipeline.viewGroup, layout.mostPoints());
    AnnotationRoad road(pipeline, primitive, tableSelector, list.bbox, referencesOf(records));

    for (const uint32_t i : road.survivors(!(status & Vek_bbox::kInsideModelClip))) {
      pen.beginShape(road.reference(i));
      layout.layOut(records[i], pen);
      const bool picked = layout.isOpen() ? road.sendOpen(pen.points())
                                          : road.sendFilled(pen.points(), records[i].flag);
      if (picked) return;
    }
  };
  reportingOutOfMemory(*pipeline.ctx, site, [&] { vek::withRecords<Record>(list, draw); });
}

// What the layouts of circular and elliptical arcs share.
class ArcLayoutBase {
 public:
  uint64_t mostPoints() const { return vek::ArcTable::mostPoints(steps_); }
  bool isOpen() const { return fill_ == Vek_arc_fill_style::Open; }

 protected:
  template <class List>
  ArcLayoutBase(VekContext3d* ctx, const List* list, uint32_t (*approx)(VekContext3d*, const List*))
      : fill_(ctx->arcFillStyle),
        steps_(vek::stepCount(*ctx, [&](vek::ApproxSpace) { return approx(ctx, list); })),
        table_(steps_) {}

  Vek_arc_fill_style fill_;
  uint32_t steps_;
  vek::ArcTable table_;
};

}  // namespace swp
