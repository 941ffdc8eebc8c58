// Circular arcs in 3D: open, as pies or as chords.
//
// An arc in model coordinates becomes points and goes back into LI-1 as a polyline or a polygon; an
// annotation arc takes the road of annotation shapes.
#include "ctx3d/AnnotationRoad.h"
#include "ctx3d/ModelShapes.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

// Turns a list of arcs into point lists and hands them to the table that the selector picks. Model
// arcs share one step count and one arc table, are traced one by one in the frame of their own
// plane, and gather in a ModelShapes until a single hand-over sends them all. Annotation arcs
// branch off before that and are laid out by ArcLayout through an AnnotationPen.
constexpr const char* kFile = "Swp3dLi1Marc";
constexpr swp::StepRoutines<Vek_arc_list> kStepRoutines{VekiUtWcArcApprox, VekiUtVdcArcApprox,
                                                        VekiUtDcArcApprox};

template <class Real>
void addArc(const Vek_arc_3d<Real>& arc, const vek::ArcTable& table, Vek_arc_fill_style fill,
            swp::ModelShapes& shapes) {
  const auto frame = shapes.frameOf(arc.plane);
  const auto angles = vek::ArcAngles<Real>::of(arc.start_angle, arc.stop_angle);
  // An arc that yields no frame or no angles is skipped before begin, so it starts no shape and
  // the arcs after it still go on.
  if (!frame || !angles) return;
  shapes.begin(frame->normal);
  vek::ellipseOf(arc, *frame).trace(table, *angles, fill, arc.flag, [&](Vek_pt_flag_f3d point) {
    shapes.add(point);
  });
}

struct ArcLayout : swp::ArcLayoutBase {
  static constexpr auto kKind = Vek_bbox_primitive::Arc;

  ArcLayout(VekContext3d* ctx, const Vek_arc_list* arcs)
      : ArcLayoutBase(ctx, arcs, VekiUtAnnArcApprox) {}

  template <class Real>
  void layOut(const Vek_arc_annot<Real>& arc, swp::AnnotationPen& pen) const {
    pen.addArc(pen.circleAxes(arc.radius), arc, table_, fill_);
  }
};

}  // namespace

void VekSwpCtx3dDef::li1MultiArc(Vek_arc_list* arcs, int tableSelector) {
  const Vek_arc_fill_style fill = ctx->arcFillStyle;
  // This stands before the early returns, so open annotation arcs find the line stroke assigned
  // too, and even an empty list changes the current stroke.
  if (fill == Vek_arc_fill_style::Open) ctx->assignCurStrokeAsLine();
  if (arcs->count == 0) return;
  if (arcs->isAnnotation()) return handleAnnotArc(arcs, tableSelector);

  swp::reportingOutOfMemory(*ctx, {kFile, __LINE__}, [&] {
    // The count is taken once from the whole list, which lets a single table serve every arc and
    // bounds the points that each of them may add.
    const uint32_t steps = kStepRoutines.stepCount(ctx, viewGroup, arcs);
    swp::ModelShapes shapes(*ctx, {kFile, __LINE__}, arcs->count, vek::ArcTable::mostPoints(steps));
    const vek::ArcTable table(steps);
    vek::withRecords<Vek_arc_3d>(*arcs, [&](auto records) {
      for (const auto& arc : records) addArc(arc, table, fill, shapes);
    });
    swp::handOverArcs(dpCtx->table(tableSelector), fill, arcs->bbox, shapes.lists(),
                      shapes.facets());
  });
}

void VekSwpCtx3dDef::handleAnnotArc(Vek_arc_list* arcs, int tableSelector) {
  static VekPrimData filePrimData;
  swp::drawAnnotations<Vek_arc_annot, ArcLayout>(*this, filePrimData, *arcs, tableSelector,
                                                 {kFile, __LINE__});
}
