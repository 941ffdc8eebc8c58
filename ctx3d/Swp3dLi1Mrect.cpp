// Rectangles in 3D, in model coordinates or as annotations.
//
// A rectangle is a polygon of four points: from its corner along its width, then along its height.
// A negative size puts it on the other side of the corner.
#include "ctx3d/AnnotationRoad.h"
#include "ctx3d/ModelShapes.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

// Builds each rectangle from a corner and two sides and passes it on as a convex quadrilateral.
// Model rectangles get their sides from the frame of their plane and gather in a ModelShapes for
// one hand-over. Annotation rectangles leave early for drawAnnotations, where RectangleLayout
// gives the same order of corners to the pen.
constexpr const char* kFile = "Swp3dLi1Mrect";
constexpr uint32_t kCorners = 4;

template <class Real>
void addRectangle(const Vek_rect_3d<Real>& rectangle, swp::ModelShapes& shapes) {
  const auto frame = shapes.frameOf(rectangle.plane);
  if (!frame) return;
  const vek::Point3d<Real> first = rectangle.corner;
  // With u along x, v along y, corner (1, 2, 0), width 4 and height -2, the points are (1, 2, 0),
  // (5, 2, 0), (5, 0, 0) and (1, 0, 0). A negative size thus also reverses the direction of
  // travel.
  const vek::Point3d<Real> across = frame->u * rectangle.width, up = frame->v * rectangle.height;
  shapes.begin(frame->normal);
  for (const auto& corner : {first, first + across, first + across + up, first + up}) {
    shapes.add(vek::flagged(corner, rectangle.flag));
  }
}

struct RectangleLayout {
  static constexpr auto kKind = Vek_bbox_primitive::Rectangle;

  // Four corners need no approximation, so both arguments go unused; they keep the constructor in
  // the form that the other layouts have.
  RectangleLayout(VekContext3d*, const Vek_rect_list*) {}

  uint64_t mostPoints() const { return kCorners; }
  bool isOpen() const { return false; }

  template <class Real>
  void layOut(const Vek_rect_annot<Real>& rectangle, swp::AnnotationPen& pen) const {
    // The size is converted once, so corners that share a side get exactly the same coordinate.
    const auto [width, height] = pen.extent(rectangle.width, rectangle.height);
    pen.add(0, 0);
    pen.add(width, 0);
    pen.add(width, height);
    pen.add(0, height);
  }
};

}  // namespace

void VekSwpCtx3dDef::li1MultiRectangle(Vek_rect_list* rectangles, int tableSelector) {
  if (rectangles->count == 0) return;
  if (rectangles->isAnnotation()) return handleAnnotRect(rectangles, tableSelector);

  swp::reportingOutOfMemory(*ctx, {kFile, __LINE__}, [&] {
    swp::ModelShapes shapes(*ctx, {kFile, __LINE__}, rectangles->count, kCorners);
    vek::withRecords<Vek_rect_3d>(*rectangles, [&](auto records) {
      for (const auto& rectangle : records) addRectangle(rectangle, shapes);
    });
    // The quadrilateral flag holds because addRectangle adds four points or, without a frame,
    // starts no shape.
    swp::handOverPolygons(dpCtx->table(tableSelector),
                          vek::polygon_flag::kConvex | vek::polygon_flag::kQuadrilaterals,
                          rectangles->bbox, shapes.lists(), shapes.facets());
  });
}

void VekSwpCtx3dDef::handleAnnotRect(Vek_rect_list* rectangles, int tableSelector) {
  static VekPrimData filePrimData;
  swp::drawAnnotations<Vek_rect_annot, RectangleLayout>(*this, filePrimData, *rectangles,
                                                        tableSelector, {kFile, __LINE__});
}
