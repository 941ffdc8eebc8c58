// Circles in 3D, in model coordinates or as annotations.
//
// A circle is a polygon whatever the fill style of arcs: the surface attributes decide whether it
// is filled, hollow or empty.
#include "ctx3d/AnnotationRoad.h"
#include "ctx3d/ModelShapes.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

// Approximates circles by points on an ellipse or on annotation axes, both read from a table of
// one turn of the unit circle. Model circles are placed in the frame of their plane, gathered in a
// ModelShapes and handed over together as convex polygons. Annotation circles leave early for
// drawAnnotations, which works with CircleLayout and its own table. Each road fixes its step count
// for the whole list before the first circle is laid out.
constexpr const char* kFile = "Swp3dLi1Mcir";
constexpr swp::StepRoutines<Vek_circle_list> kStepRoutines{
    VekiUtWcCircleApprox, VekiUtVdcCircleApprox, VekiUtDcCircleApprox};

// One turn of the unit circle, whose last point lies on its first.
class CircleTable {
 public:
  explicit CircleTable(uint32_t steps) : steps_(steps), table_(vek::arrayLength<float>(2, steps)) {
    VekiUtCalcSingleCircle(table_.data(), static_cast<long>(steps));
  }

  uint32_t steps() const { return steps_; }
  float cosine(uint32_t k) const { return table_[k]; }
  // The sines follow all the cosines in the same array: with 9 steps, point 3 has its cosine at
  // entry 3 and its sine at entry 12.
  float sine(uint32_t k) const { return table_[steps_ + k]; }

 private:
  uint32_t steps_;
  std::vector<float> table_;
};

template <class Real>
void addCircle(const Vek_circle_3d<Real>& circle, const CircleTable& table,
               swp::ModelShapes& shapes) {
  const auto frame = shapes.frameOf(circle.plane);
  if (!frame) return;
  const vek::ModelEllipse<Real> ellipse = vek::ellipseOf(circle, *frame);
  shapes.begin(frame->normal);
  // The table's last point repeats its first, so it is left out here: with 9 steps, k runs from 0
  // to 7 and the polygon gets 8 points. Comparing k + 1 instead of subtracting from the unsigned
  // count keeps a count of 0 from wrapping round.
  for (uint32_t k = 0; k + 1 < table.steps(); ++k) {
    shapes.add(vek::flagged(ellipse.at(table.cosine(k), table.sine(k)), circle.flag));
  }
}

// Unlike a model circle, an annotation circle repeats its first point.
class CircleLayout {
 public:
  static constexpr auto kKind = Vek_bbox_primitive::Circle;

  // The space that stepCount passes in is ignored, because the annotation approximation gives the
  // same answer for whichever one is asked about.
  CircleLayout(VekContext3d* ctx, const Vek_circle_list* circles)
      : table_(vek::stepCount(
            *ctx, [&](vek::ApproxSpace) { return VekiUtAnnCircleApprox(ctx, circles); })) {}

  // layOut adds exactly this many points, the repeated one included, so the two must change
  // together.
  uint64_t mostPoints() const { return table_.steps(); }
  bool isOpen() const { return false; }

  template <class Real>
  void layOut(const Vek_circle_annot<Real>& circle, swp::AnnotationPen& pen) const {
    const swp::AnnotationPen::Axes axes = pen.circleAxes(circle.radius);
    for (uint32_t k = 0; k < table_.steps(); ++k) pen.add(axes, table_.cosine(k), table_.sine(k));
  }

 private:
  CircleTable table_;
};

}  // namespace

void VekSwpCtx3dDef::li1MultiCircle(Vek_circle_list* circles, int tableSelector) {
  if (circles->count == 0) return;
  if (circles->isAnnotation()) return handleAnnotCircle(circles, tableSelector);

  swp::reportingOutOfMemory(*ctx, {kFile, __LINE__}, [&] {
    const uint32_t steps = kStepRoutines.stepCount(ctx, viewGroup, circles);
    // This asks for one point more per circle than addCircle adds, since that leaves out the
    // closing point.
    swp::ModelShapes shapes(*ctx, {kFile, __LINE__}, circles->count, steps);
    const CircleTable table(steps);
    vek::withRecords<Vek_circle_3d>(*circles, [&](auto records) {
      for (const auto& circle : records) addCircle(circle, table, shapes);
    });
    swp::handOverPolygons(dpCtx->table(tableSelector), vek::polygon_flag::kConvex, circles->bbox,
                          shapes.lists(), shapes.facets());
  });
}

void VekSwpCtx3dDef::handleAnnotCircle(Vek_circle_list* circles, int tableSelector) {
  static VekPrimData filePrimData;
  swp::drawAnnotations<Vek_circle_annot, CircleLayout>(*this, filePrimData, *circles, tableSelector,
                                                       {kFile, __LINE__});
}
