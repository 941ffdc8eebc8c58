// Elliptical arcs in 3D: open, as pies or as chords.
//
// The core makes the points of those in model coordinates, which go on as circular arcs do; when it
// fails, the list is dropped without a report.
#include "ctx3d/AnnotationRoad.h"
#include "ctx3d/ModelShapes.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

struct EllipticalArcLayout : swp::ArcLayoutBase {
  static constexpr auto kKind = Vek_bbox_primitive::EllipticalArc;

  EllipticalArcLayout(VekContext3d* ctx, const Vek_ell_list* arcs)
      : ArcLayoutBase(ctx, arcs, VekiUtAnnEllArcApprox) {}

  // The ellipse is scaled first and rotated afterwards: from the device's x axis toward its y axis.
  template <class Real>
  void layOut(const Vek_ell_annot<Real>& arc, swp::AnnotationPen& pen) const {
    const double rotation = static_cast<float>(arc.rotation);
    const double cosine = std::cos(rotation), sine = std::sin(rotation);
    const auto rounded = [](double x, double y) {
      return Vek_pt_f2d{static_cast<float>(x), static_cast<float>(y)};
    };
    const auto [a, b] = pen.extent(arc.a, arc.b);
    pen.addArc({rounded(a * cosine, a * sine), rounded(-b * sine, b * cosine)}, arc, table_, fill_);
  }
};

}  // namespace

void VekSwpCtx3dDef::li1MultiEllipticalArc(Vek_ell_list* arcs, int tableSelector) {
  if (ctx->arcFillStyle == Vek_arc_fill_style::Open) ctx->assignCurStrokeAsLine();
  if (arcs->count == 0) return;
  if (arcs->isAnnotation()) return handleAnnotEllArc(arcs, tableSelector);

  swp::whileMemoryLasts([&] {
    vek::OwnedLists points;
    Vek_facet_list facets;
    if (!VekiUtMellaToPline(ctx, viewGroup, arcs, &points, &facets)) return;
    swp::handOverArcs(dpCtx->table(tableSelector), ctx->arcFillStyle, arcs->bbox, points.lists(),
                      facets);
  });
}

void VekSwpCtx3dDef::handleAnnotEllArc(Vek_ell_list* arcs, int tableSelector) {
  static VekPrimData filePrimData;
  swp::drawAnnotations<Vek_ell_annot, EllipticalArcLayout>(
      *this, filePrimData, *arcs, tableSelector, {"Swp3dLi1Mella", __LINE__});
}
