/*
 * Checks how the assignCurStrokeAs methods fill curStroke from the line, edge and surface
 * attributes of a context. A test sets attributes, calls one of the methods, then reads curStroke
 * or asks its draws() whether an edge with given flags is drawn. The order matters, because an
 * attribute changed after the call does not reach the stroke already made.
 */
#include <gtest/gtest.h>

#include "tests/support/Stage.h"

namespace {

using vek::ColorSource;
using vek::Illumination;

TEST(Stroke, IsACopyOfTheAttributesAsTheyWereWhenItWasMadeCurrent) {
  test::Stage2d stage;
  stage.ctx.line.width = 5;
  stage.ctx.assignCurStrokeAsLine();
  stage.ctx.line.width = 7;
  EXPECT_EQ(stage.ctx.curStroke.width, 5);

  stage.ctx.surfEdgeWidth = 3;
  stage.ctx.assignCurStrokeAsEdge();
  stage.ctx.surfEdgeWidth = 4;
  EXPECT_EQ(stage.ctx.curStroke.width, 3);
}

// Outlines of surfaces draw every edge but those that cutting made; other strokes draw the flagged
// ones, whether cut or not.
TEST(Stroke, SurfacesAloneLeaveOutTheEdgesMadeByCutting) {
  test::Stage3d stage;
  VekContext3d& ctx = stage.ctx;
  // Width 6 and dashes differ from the 1 and Solid expected below, so a surface or marker stroke
  // that borrowed them would show.
  ctx.line.width = ctx.surfEdgeWidth = 6;
  ctx.line.style = Vek_line_style::Dashed;
  const std::pair<const char*, void (VekContext3d::*)()> strokes[] = {
      {"line", &VekContext3d::assignCurStrokeAsLine},
      {"marker", &VekContext3d::assignCurStrokeAsMarker},
      {"text", &VekContext3d::assignCurStrokeAsText},
      {"edge", &VekContext3d::assignCurStrokeAsEdge},
      {"front", &VekContext3d::assignCurStrokeAsSurfFront},
      {"back", &VekContext3d::assignCurStrokeAsSurfBack}};
  for (const auto& [name, assign] : strokes) {
    (ctx.*assign)();
    const Veki_stroke& stroke = ctx.curStroke;
    // Only front and back count as surfaces here; edge, though its width comes from surfEdgeWidth,
    // obeys the edge flags as lines do.
    const bool surface = name[0] == 'f' || name[0] == 'b';
    EXPECT_TRUE(stroke.draws(vek::vertex_flag::kEdge)) << name;
    EXPECT_EQ(stroke.draws(vek::vertex_flag::kEdge | vek::vertex_flag::kInternal), !surface)
        << name;
    EXPECT_EQ(stroke.draws(0), surface) << name;
    if (surface || name[0] == 'm') {
      EXPECT_EQ(stroke.width, 1) << name;
      EXPECT_EQ(stroke.style, Vek_line_style::Solid) << name;
    }
  }
  test::Stage2d flat;
  // In 2D the outline keeps the context's colour even when the surface asks outright for the
  // colours of its points.
  flat.ctx.surfFrontAttr.colorSelector = ColorSource::Vertex;
  flat.ctx.assignCurStrokeAsSurfFront();
  EXPECT_EQ(flat.ctx.curStroke.colorSelector, vek::StrokeColor::Context);
}

// The outline of a 3D surface follows its points' colours exactly where its interior does.
TEST(Stroke, A3dSurfaceOutlineTakesItsPointsColoursWhereTheyAreInterpolated) {
  test::Stage3d stage;
  for (const Illumination illumination : {Illumination::None, Illumination::NoneInterpolated,
                                          Illumination::PerFacet, Illumination::PerVertex}) {
    for (const ColorSource source : {ColorSource::Face, ColorSource::Facet,
                                     ColorSource::VertexIfInterpolated, ColorSource::Vertex}) {
      stage.ctx.surfBackAttr3d.illumination = illumination;
      stage.ctx.surfBackAttr.colorSelector = source;
      stage.ctx.assignCurStrokeAsSurfBack();
      // Lighting per vertex gives the points colours of their own whatever the source, even Face.
      // Without lighting the source has to ask for vertex colours, and the >= relies on the order
      // of ColorSource's enumerators.
      const bool fromPoints = illumination == Illumination::PerVertex ||
                              (illumination == Illumination::NoneInterpolated &&
                               source >= ColorSource::VertexIfInterpolated);
      const Veki_stroke& stroke = stage.ctx.curStroke;
      EXPECT_EQ(stroke.colorSelector == vek::StrokeColor::Vertex, fromPoints)
          << static_cast<int>(illumination) << " " << static_cast<int>(source);
      EXPECT_EQ(stroke.colorInterp, fromPoints);
    }
  }
}

}  // namespace
