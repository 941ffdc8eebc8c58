// What the attributes of a side decide: colours, normals, span control and blend passes.
#include <gmock/gmock.h>

#include <string>

#include "ctx3d/Swp3dUtBlend.h"
#include "tests/support/Pieces3d.h"
#include "tests/support/StateCheck.h"

namespace {

using namespace test;
using vek::BlendMethod;
using vek::BlendPass;
using vek::InteriorStyle;

// Runs the pipeline's selectors over a table of back-side settings and compares the choices as
// strings of digits. The fixture holds one point list and one facet, which tests alter between
// tables. Each table entry writes an illumination and a colour source into the shared context,
// then asks a selector for its answer. The later tests set the side's attributes directly and
// check the span control, then the blend gate over its passes.
struct SurfaceSide : testing::Test, Stage3d {
  SurfaceSide() {
    level.numPtLists = 1;
    // The level holds the address of the points, so a later change of ptType shows in the next
    // table without another set-up.
    level.ptLists = &points;
    level.facets.numFacets = 1;
  }

  // One digit for each colour source, in one group for each illumination.
  template <class Select>
  std::string tabulate(Select select) {
    std::string digits;
    for (int illumination = 0; illumination < 4; ++illumination) {
      if (illumination > 0) digits += ' ';
      for (int source = 0; source < 5; ++source) {
        // These writes outlast the table: afterwards the context keeps illumination 3 and colour
        // source 4.
        ctx.surfBackAttr3d.illumination = vek::Illumination{illumination};
        ctx.surfBackAttr.colorSelector = vek::ColorSource{source};
        digits += static_cast<char>('0' + static_cast<int>(select()));
      }
    }
    return digits;
  }
  std::string li1Colors() {
    return tabulate([&] { return pipeline.li1SelectColor(points.ptType, &level.facets, false); });
  }
  std::string li2Colors() {
    return tabulate([&] {
      back.li2EvalTexturing(&ctx, &level);
      // The choice is left in the side's attributes instead of being returned, so it is read back
      // after both calls.
      back.li2SelectColor(&ctx, &level);
      return back.colorSelector;
    });
  }

  VekSwpCtx3dDef& pipeline = pipelineOf(ctx);
  // Bound through pipeline, which must therefore be declared first.
  VekSwpCtx3dDef::SwpSurfAttr& back = pipeline.backSurfAttr;
  Veki_point_list points;
  VekLevel level;
};

TEST_F(SurfaceSide, ColoursFallBackFromPointsToFacetsToTheSide) {
  EXPECT_EQ(li1Colors(), "00000 00000 00000 00000");
  EXPECT_EQ(li2Colors(), "00000 00000 00000 00000");
  level.facets.flags = Veki_facet_list::kColors;
  EXPECT_EQ(li1Colors(), "01110 01110 01110 01110");
  EXPECT_EQ(li2Colors(), "01110 01110 11111 11111");
  points.ptType = Vek_pt_color_f3d::kType;
  // Source 1 stays with the facets (1), while source 3 moves to the points: 2 in the first and
  // third groups, 3 in the others.
  EXPECT_EQ(li1Colors(), "01120 01330 01120 01330");
  EXPECT_EQ(li2Colors(), "01120 01330 11111 33333");
  level.facets.numFacets = 0;
  // The colour flag is still set, but with no facets each 1 drops to 0, and the point choices
  // stay.
  EXPECT_EQ(li1Colors(), "00020 00330 00020 00330");
}

TEST_F(SurfaceSide, DepthCueTakesPointColoursUnlessTheFaceIsTextured) {
  ctx.depthCueMode = true;
  ctx.numBackTxMaps = 1;
  points.ptType = Vek_pt_color_f3d::kType.with(Vek_pt_type::kData);
  EXPECT_EQ(li2Colors(), "33333 33333 33333 33333");
  ctx.depthCuePerVertex = false;
  points.ptType = points.ptType.with(Vek_pt_type::kW);
  EXPECT_EQ(li2Colors(), "00020 00330 00020 00330");
  ctx.txInhibitMode = vek::TextureStage::PerVertex;
  EXPECT_EQ(li2Colors(), "22222 22222 22222 22222");
}

TEST_F(SurfaceSide, PointNormalsServeOnlyWhereTheyAreAskedFor) {
  const auto normals = [&](Vek_pt_type type) {
    return tabulate([&] { return pipeline.li1SelectNormal(type, false); });
  };
  EXPECT_EQ(normals(Vek_pt_f3d::kType), "11111 11111 11111 11111");
  // Only the last two groups react: source 3 alone gives 2 in the third, and sources 0 to 3 give 3
  // in the fourth.
  EXPECT_EQ(normals(Vek_pt_normal_f3d::kType), "11111 11111 11121 33331");
}

TEST_F(SurfaceSide, SpanControlDescribesTheSideThroughTheSelectedTable) {
  const Replaced sent(ctx.dpCtx->opTableAlt.li3SetSpanControl);
  ctx.surfBackAttr.interiorStyle = InteriorStyle::Stippled;
  ctx.surfBackAttr.styleParams = {1, 2, 3};
  ctx.surfBackAttr3d.illumination = vek::Illumination::PerFacet;
  ctx.blendMethod = BlendMethod::Blended;
  ctx.backBlendValue = 0.25f;

  Veki_span_control_3d control;
  pipeline.setSurfSpanControl(control, &back, 1);
  EXPECT_EQ(control.interiorStyle, InteriorStyle::Stippled);
  EXPECT_THAT(control.styleParams, testing::ElementsAre(1, 2, 3));
  EXPECT_EQ(control.blendMethod, BlendMethod::Blended);
  EXPECT_EQ(control.blendValue, 0.25f);
  EXPECT_TRUE(control.interpColor);

  ctx.blendParam = vek::BlendEquation::None;
  pipeline.setSurfSpanControl(control, &back, 1);
  // The context's blendMethod is still Blended; the None equation overrides it.
  EXPECT_EQ(control.blendMethod, BlendMethod::None);

  ctx.surfBackAttr.interiorStyle = InteriorStyle::Hollow;
  pipeline.setSurfSpanControl(control, &back, 1);
  // Three calls were made, but only two may reach the replaced entry.
  EXPECT_EQ(sent.calls, 2u);
}

TEST_F(SurfaceSide, TwoPassesFillEachFaceOnceAndDrawItsEdgesOnce) {
  ctx.surfEdgeFlag = true;
  ctx.surfBackAttr.interiorStyle = InteriorStyle::Hatched;
  for (const BlendMethod method :
       {BlendMethod::None, BlendMethod::ScreenDoor, BlendMethod::Blended}) {
    for (const bool transparent : {false, true}) {
      for (const Veki_surf_attr_3d* side : {&ctx.surfFrontAttrs, &ctx.surfBackAttrs}) {
        for (const BlendPass pass :
             {BlendPass::Single, BlendPass::Opaque, BlendPass::Transparent}) {
          ctx.blendMethod = method;
          ctx.blendPass = pass;
          // With Blended, an opaque face keeps its interior in the Opaque pass and loses it in the
          // Transparent one; a transparent face does the reverse.
          const bool gated = method != BlendMethod::ScreenDoor && pass != BlendPass::Single;
          const StateCheck state(ctx);
          // Declared after the state check, so the gate is destroyed first.
          const swp::BlendScope gate(&ctx, transparent, side->isFront);
          EXPECT_EQ(swp::hasInterior(*side->faceAttr),
                    !gated || transparent == (pass == BlendPass::Transparent));
          EXPECT_EQ(ctx.surfEdgeFlag, !gated || pass == BlendPass::Transparent);
        }
      }
    }
  }
}

}  // namespace
