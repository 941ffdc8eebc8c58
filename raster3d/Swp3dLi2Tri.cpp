// Triangle strips, stars and independent triangles in device coordinates: interiors, hollow
// outlines and edges.
//
// With a z-buffer, or without edges, all interiors are drawn first and then all edges at once.
// Otherwise each triangle is followed by its own edges, so that later triangles cover them.
#include <array>

#include "common/Failure.h"
#include "common/ScopeExit.h"
#include "ctx3d/TriangleOrder.h"
#include "raster3d/Face.h"
#include "raster3d/Li2Rules.h"
#include "raster3d/TextureInterp.h"

namespace {

using swp::SwpSurfAttr;
using swp::TriangleOrder;
using Pipeline = VekSwpCtx3dDef;
using Selector = Veki_swp_color_selector;

// Draws strips, stars and independent triangles by sending each triangle's corners, colours and
// lights to one span generator. The li2 entry points pick and evaluate the side, then hand
// TriangleFace two callbacks: one fills all interiors, the other fills and edges triangle by
// triangle. Both build an Interiors object, which settles colours, lighting and generator before
// its first triangle. Edges and hollow faces go through an OutlinePen, which draws from the
// primitive's current level, so TriangleOutlines has to exist first, and OutlineCursor narrows
// that level when triangles take turns.
enum class Texturing { Off, On };

// Returns a pointer to member, so the choice is made once and the triangle loop just calls through
// it. Texturing outranks the other tests: a textured face gets the same generator with or without
// a z-buffer. For example, an untextured, shaded face on an RGB device with a z-buffer gets
// processInterpRgbZbufTri, and the same face with a flat colour gets processNoInterpZbufTri.
Pipeline::SpanGenerator Pipeline::*chooseGenerator(const VekContext3d& context, Texturing texturing,
                                                   bool shaded) {
  const bool depth = context.zBufferMode;
  if (texturing == Texturing::On) return &Pipeline::processTextMapTri;
  if (!shaded) return depth ? &Pipeline::processNoInterpZbufTri : &Pipeline::processNoInterpTri;
  if (context.device->isRgb()) {
    return depth ? &Pipeline::processInterpRgbZbufTri : &Pipeline::processInterpRgbTri;
  }
  return depth ? &Pipeline::processInterpIdxZbufTri : &Pipeline::processInterpIdxTri;
}

// Narrows a level of outlines to one at a time.
class OutlineCursor {
 public:
  // Takes the whole span first, then overwrites the level's list pointer with null and its count
  // with one. Until moveTo succeeds, the level therefore has no outline to draw.
  explicit OutlineCursor(VekLevel& level)
      : level_(level),
        all_(level.lists()),
        lists_(level.ptLists, {}),
        count_(level.numPtLists, 1) {}

  // False when there is no such outline, as memory ran out in the conversion.
  bool moveTo(size_t index) {
    if (index >= all_.size()) return false;
    level_.ptLists = &all_[index];
    return true;
  }

 private:
  VekLevel& level_;
  // Has to stay declared before lists_ and count_. Members are initialised in declaration order,
  // and those two overwrite the fields that describe the full set of outlines.
  std::span<Veki_point_list> all_;
  swp::ScopedValue<Veki_point_list*> lists_;
  swp::ScopedValue<uint32_t> count_;
};

// The interiors of one level's triangles. Everything is chosen once, up front: a wide edge comes
// back through the triangle operations and has the front side evaluated anew.
template <TriangleOrder kOrder, Texturing kTexturing>
class Interiors {
 public:
  // The initialisers build on each other in declaration order: selector_ decides flatColors_, and
  // flatColors_ decides generator_. A PerVertex selector on points without colours becomes Surface
  // here, so the face gets a flat colour and a non-interpolating generator instead of reading
  // colours that the points do not have.
  Interiors(Pipeline& pipeline, const VekLevel& level, SwpSurfAttr& side, float zOffset,
            int tableSelector)
      : pipeline_(pipeline),
        points_(*level.ptLists),
        side_(side),
        selector_(side.colorSelector == Selector::PerVertex && !swp::hasPointColors(level.lists())
                      ? Selector::Surface
                      : side.colorSelector),
        flatColors_(swp::flatColorsOf(level, side, selector_)),
        lights_(*side.faceAttr3d, points_, level.facets),
        generator_(chooseGenerator(*pipeline.ctx, kTexturing, !flatColors_)),
        zOffset_(zOffset),
        tableSelector_(tableSelector) {
    pipeline.setSurfSpanControl(spanControl_, &side, tableSelector);
  }

  void fill() {
    for (uint32_t i = 0, n = count(); i < n; ++i) fillTriangle(i);
  }

  // The primitive's current level holds the outlines of these triangles.
  void fillWithEdges(VekPrimData& primitive) {
    const VekContext3d& context = *pipeline_.ctx;
    // With OnePoint colouring, stepping by triangle index would give each triangle of a star a
    // different point's colour, so the first colour is made to serve them all. Depth cueing is
    // excluded because it has already produced a separate colour for each triangle.
    if (kOrder == TriangleOrder::Star && selector_ == Selector::OnePoint && !context.depthCueMode) {
      flatColors_ = flatColors_.repeating();  // the hub's, as in a hollow star
    }
    const bool wideEdges = swp::isWide(context, context.surfEdgeWidth);
    const swp::OutlinePen pen(pipeline_, primitive, tableSelector_);
    // Narrows the primitive's current level, which holds the outlines. The triangles are still
    // reached through points_, bound in the constructor to the level that was passed in.
    OutlineCursor outline(*primitive.getCurrentLevelData());

    for (uint32_t i = 0, n = count(); i < n; ++i) {
      // The pieces of a wide edge send a span control of their own.
      if (wideEdges) pipeline_.dpCtx->table(tableSelector_).li3SetSpanControl(&spanControl_);
      fillTriangle(i);
      // If the conversion yielded fewer outlines than there are triangles, the rest are still
      // filled and just go without edges.
      if (outline.moveTo(i)) pen.drawEdges();
    }
  }

 private:
  uint32_t count() const { return swp::triangleCount(kOrder, points_.numPts); }

  // Points args_ at the three corners in place, without copying vertices, and calls the generator.
  // Point data is found by corner index, the flat colour by triangle index, and lights by whatever
  // index LightColors derives from both.
  void fillTriangle(uint32_t index) {
    constexpr bool kTextured = kTexturing == Texturing::On;
    const auto corners = swp::triangleCorners(kOrder, index);
    for (size_t k = 0; k < corners.size(); ++k) {
      args_.pts[k] = &points_.template point<Vek_pt_f3h>(corners[k]);
      // Skipped when there are flat colours, so the generator then receives null vertex colours
      // and takes the single colour passed further on.
      if (!flatColors_) args_.colors[k] = &points_.colors[corners[k]];
      if constexpr (kTextured) {
        // The light colours can be laid out differently from the points, so the corner index must
        // not be used on them directly.
        const size_t lit = lights_.indexOf(index, corners[k]);
        args_.data[k] = &points_.dataValues[corners[k]];
        args_.lights1[k] = (lights_.first + lit).data();
        args_.lights2[k] = (lights_.second + lit).data();
      }
    }
    (pipeline_.*generator_)(args_.pts.data(), args_.colors.data(), args_.data.data(),
                            side_.faceAttr3d, args_.lights1.data(), args_.lights2.data(),
                            kTextured ? lights_.mode : Veki_lighting_mode::None,
                            (flatColors_ + index).data(), zOffset_, tableSelector_);
  }

  // The pointers handed to the generator. They are set anew for each triangle, and those that the
  // level does not use stay null throughout.
  struct Corners {
    std::array<const Vek_pt_f3h*, 3> pts{};
    std::array<const Vek_color*, 3> colors{}, lights1{}, lights2{};
    std::array<const float*, 3> data{};
  };

  Pipeline& pipeline_;
  const Veki_point_list& points_;
  const SwpSurfAttr& side_;
  // Can differ from side_.colorSelector after the fallback in the constructor, so code in this
  // class should test this one.
  const Selector selector_;
  vek::Strided<const Vek_color> flatColors_;  // null when the vertices' colours are interpolated
  const swp::LightColors lights_;
  Pipeline::SpanGenerator Pipeline::*const generator_;
  const float zOffset_;
  const int tableSelector_;
  Veki_span_control_3d spanControl_;
  Corners args_;
};

// The road of one level, given the two ways to fill it.
class TriangleFace {
 public:
  TriangleFace(Pipeline& pipeline, VekPrimData& primitive, SwpSurfAttr& side, TriangleOrder order,
               int tableSelector)
      : pipeline_(pipeline),
        context_(*pipeline.ctx),
        primitive_(primitive),
        level_(*primitive.getCurrentLevelData()),
        side_(side),
        order_(order),
        edges_(swp::edgesWanted(context_, primitive)),
        interleaved_(edges_ && !context_.zBufferMode),
        pen_(pipeline, primitive, tableSelector) {}

  // Splits into four cases after hollow faces are gone. Filled without edges: fill alone. Filled
  // with edges and a z-buffer: fill, then all edges. Filled with edges but no z-buffer:
  // fillWithEdges does both. Neither filled nor hollow: edges alone, if wanted.
  template <class Fill, class FillWithEdges>
  void draw(Fill fill, FillWithEdges fillWithEdges) const {
    const vek::InteriorStyle style = side_.faceAttr->interiorStyle;
    if (style == vek::InteriorStyle::Hollow) return drawHollow();

    const bool filled = swp::isFilled(style);
    const float zOffset = context_.surfZOffset ? swp::depthOffset(context_) : 0;
    if (filled && !interleaved_) fill(level_, zOffset);
    if (!edges_) return;

    // Made after the return above, so a face without edges needs no outlines. It has to stay alive
    // through the drawing below, which reads the outlines from the primitive's current level. The
    // fill callback has to run before this point or be given level_, as here.
    const Pipeline::TriangleOutlines outlines(pipeline_, primitive_, nullptr);
    if (filled && interleaved_) return fillWithEdges(level_);
    pen_.drawEdges();
  }

 private:
  // Draws the outlines in the interior's colour, either all in one call or one by one when their
  // colours differ or edges must follow each triangle.
  void drawHollow() const {
    const Selector selector = side_.colorSelector;
    const vek::Strided<const Vek_color> colors = swp::flatColorsOf(level_, side_, selector);
    const Pipeline::TriangleOutlines outlines(pipeline_, primitive_, &selector);
    const std::span lists = outlines.lists();

    // An outline takes its first corner's colour, but depth cueing has made one for each triangle.
    const bool byPoint = selector == Selector::OnePoint && swp::hasPointColors(lists);
    // Has to come before the first colorOf call, which reads the colour back from an outline's
    // first point.
    if (byPoint && context_.depthCueMode) paintOutlines(lists, colors);
    const auto colorOf = [&](size_t i) {
      return byPoint ? &lists[i].colors[0] : (colors + i).data();
    };
    // Tells whether one colour fits all outlines. With OnePoint that holds for a star, whose
    // triangles share the hub, but not for a strip, where each triangle starts at another point.
    // Among the other selectors, just Facet varies by triangle.
    const bool oneColor = selector == Selector::OnePoint ? order_ == TriangleOrder::Star
                                                         : selector != Selector::Facet;

    if (oneColor && !interleaved_) {
      // With no outlines, colorOf(0) would index an empty span, so null is passed instead.
      pen_.drawHollow(side_, lists.empty() ? nullptr : colorOf(0));
    } else {
      OutlineCursor outline(*primitive_.getCurrentLevelData());
      // Ends at the first index without an outline, so lists[i] in colorOf stays within range.
      for (size_t i = 0; outline.moveTo(i); ++i) {
        pen_.drawHollow(side_, colorOf(i));
        if (interleaved_) pen_.drawEdgesOfFace();
      }
    }
    // The cursor has gone out of scope by now, so the level again lists all outlines and one call
    // covers their edges.
    if (edges_ && !interleaved_) pen_.drawEdgesOfFace();
  }

  // Writes colour i to every point of outline i, replacing the colours the outline had.
  static void paintOutlines(std::span<Veki_point_list> outlines,
                            vek::Strided<const Vek_color> colors) {
    for (size_t i = 0; i < outlines.size(); ++i) {
      for (uint32_t k = 0; k < outlines[i].numPts; ++k) outlines[i].colors[k] = colors[i];
    }
  }

  Pipeline& pipeline_;
  const VekContext3d& context_;
  VekPrimData& primitive_;
  // Bound before TriangleOutlines is made, so it keeps naming the triangles while the primitive's
  // current level holds their outlines.
  VekLevel& level_;
  SwpSurfAttr& side_;
  const TriangleOrder order_;
  const bool edges_;
  const bool interleaved_;  // each triangle is followed by its edges, and has no z-offset
  const swp::OutlinePen pen_;
};

// Returns early for a strip too short to form a triangle, before any edge or outline work.
// Interiors are built inside the callbacks, so a hollow or empty face never builds one.
template <Texturing kTexturing>
void renderStrip(Pipeline& pipeline, VekPrimData& primitive, SwpSurfAttr& side, int tableSelector) {
  using Strip = Interiors<TriangleOrder::Strip, kTexturing>;
  const Veki_point_list& points = *primitive.getCurrentLevelData()->ptLists;
  if (swp::triangleCount(TriangleOrder::Strip, points.numPts) == 0) return;

  const auto fill = [&](VekLevel& level, float zOffset) {
    Strip(pipeline, level, side, zOffset, tableSelector).fill();
  };
  // The offset is zero because this path is taken without a z-buffer, where drawing order alone
  // decides what covers what.
  const auto fillWithEdges = [&](VekLevel& level) {
    Strip(pipeline, level, side, 0, tableSelector).fillWithEdges(primitive);
  };
  TriangleFace(pipeline, primitive, side, TriangleOrder::Strip, tableSelector)
      .draw(fill, fillWithEdges);
}

// Keeps the two drivers together so that both agree on triangle order and texturing.
struct FillDrivers {
  Pipeline::FillDriver Pipeline::*fill;
  Pipeline::EdgeFillDriver Pipeline::*fillWithEdges;
};

// Anything but a star is treated as independent triangles, so strips have to be diverted
// beforehand, as li2TriangleList does.
FillDrivers chooseDrivers(TriangleOrder order, bool textured) {
  if (order == TriangleOrder::Star) {
    if (textured) return {&Pipeline::li2TriStarFillTextMap, &Pipeline::li2TriStarFillEdgeTextMap};
    return {&Pipeline::li2TriStarFill, &Pipeline::li2TriStarFillEdge};
  }
  if (textured) {
    return {&Pipeline::li2TriRestartFillTextMap, &Pipeline::li2TriRestartFillEdgeTextMap};
  }
  return {&Pipeline::li2TriRestartFill, &Pipeline::li2TriRestartFillEdge};
}

// An empty interior needs no evaluated colours, but its side is still returned because edges may
// have to be drawn.
SwpSurfAttr& sideToDraw(Pipeline& pipeline, VekLevel& level) {
  SwpSurfAttr& side = swp::sideOf(pipeline, level);
  if (side.faceAttr->interiorStyle != vek::InteriorStyle::Empty) {
    swp::evaluateSide(side, pipeline.ctx, &level);
  }
  return side;
}

}  // namespace

// Interiors come from the level's first point list, hence the check for an empty level before it
// is dereferenced. li2MultiSimplePolygon meets this by narrowing the level to one polygon before
// each call.
void VekSwpCtx3dDef::li2TriangleStrip(VekPrimData* primitive, int tableSelector) {
  VekLevel& level = *primitive->getCurrentLevelData();
  if (level.lists().empty()) return;
  SwpSurfAttr& side = sideToDraw(*this, level);
  swp::whileMemoryLasts([&] {
    if (side.texturing) return li2RenderTstripTextMap(primitive, &side, tableSelector);
    li2RenderTstrip(primitive, &side, tableSelector);
  });
}

void VekSwpCtx3dDef::li2TriangleList(VekPrimData* primitive, int tableSelector) {
  VekLevel& level = *primitive->getCurrentLevelData();
  const TriangleOrder order = swp::triangleOrder(level.levelFlags);
  if (order == TriangleOrder::Strip) return li2TriangleStrip(primitive, tableSelector);
  if (level.lists().empty()) return;

  SwpSurfAttr& side = sideToDraw(*this, level);
  // Chosen after sideToDraw, so the texturing flag is read from the side once it has been
  // evaluated.
  const FillDrivers drivers = chooseDrivers(order, side.texturing);
  const auto fill = [&](VekLevel& triangles, float zOffset) {
    (this->*drivers.fill)(&triangles, &side, zOffset, tableSelector);
  };
  // Passes both the primitive, through which the driver reaches the outlines, and the triangles'
  // own level, since the two are different levels by then.
  const auto fillWithEdges = [&](VekLevel& triangles) {
    (this->*drivers.fillWithEdges)(primitive, &triangles, &side, 0, tableSelector);
  };
  swp::whileMemoryLasts([&] {
    TriangleFace(*this, *primitive, side, order, tableSelector).draw(fill, fillWithEdges);
  });
}

void VekSwpCtx3dDef::li2RenderTstrip(VekPrimData* primitive, SwpSurfAttr* side, int tableSelector) {
  renderStrip<Texturing::Off>(*this, *primitive, *side, tableSelector);
}

void VekSwpCtx3dDef::li2RenderTstripTextMap(VekPrimData* primitive, SwpSurfAttr* side,
                                            int tableSelector) {
  renderStrip<Texturing::On>(*this, *primitive, *side, tableSelector);
}

// Defines a matching pair of drivers from one Interiors instantiation. `level` holds the
// triangles, while the current level of `outlines` must already hold their outlines when the edge
// driver is called.
#define SWP_FILL_DRIVERS(fillName, edgeFillName, order, texturing)                             \
  void VekSwpCtx3dDef::fillName(VekLevel* level, SwpSurfAttr* side, float zOffset,             \
                                int tableSelector) {                                           \
    Interiors<order, texturing>(*this, *level, *side, zOffset, tableSelector).fill();          \
  }                                                                                            \
  void VekSwpCtx3dDef::edgeFillName(VekPrimData* outlines, VekLevel* level, SwpSurfAttr* side, \
                                    float zOffset, int tableSelector) {                        \
    Interiors<order, texturing>(*this, *level, *side, zOffset, tableSelector)                  \
        .fillWithEdges(*outlines);                                                             \
  }

// These four pairs are the ones chooseDrivers can return. Strips have none, as renderStrip
// instantiates Interiors itself.
SWP_FILL_DRIVERS(li2TriStarFill, li2TriStarFillEdge, TriangleOrder::Star, Texturing::Off)
SWP_FILL_DRIVERS(li2TriStarFillTextMap, li2TriStarFillEdgeTextMap, TriangleOrder::Star,
                 Texturing::On)
SWP_FILL_DRIVERS(li2TriRestartFill, li2TriRestartFillEdge, TriangleOrder::Independent,
                 Texturing::Off)
SWP_FILL_DRIVERS(li2TriRestartFillTextMap, li2TriRestartFillEdgeTextMap, TriangleOrder::Independent,
                 Texturing::On)

#undef SWP_FILL_DRIVERS
