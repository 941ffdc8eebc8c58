// What the attributes of one side of a face decide: whether it is textured, where its colours and
// normals come from, and how the device is to draw its spans.
//
// A source that the geometry lacks falls back: from the points to the facets, and from the facets
// to the colour of the side.
#include "ctx3d/SwpCtx3dDef.h"

namespace {

using Selector = Veki_swp_color_selector;
using vek::ColorSource;
using vek::Illumination;
using vek::InteriorStyle;

// The first list speaks for the whole level, so lists of differing types are judged by that one
// alone. With no lists, `ptLists` is not read.
Vek_pt_type pointTypeOf(const VekLevel& level) {
  return level.numPtLists > 0 ? level.ptLists->ptType : Vek_pt_type{};
}

Selector facetFallback(bool facetColors) {
  return facetColors ? Selector::Facet : Selector::Surface;
}

// The colours that go into lighting and texturing.
Selector selectSourceColor(ColorSource source, Illumination illumination, bool pointColors,
                           bool facetColors) {
  const bool interpolates =
      illumination == Illumination::NoneInterpolated || illumination == Illumination::PerVertex;
  // Each case that cannot be met falls to the next, so the order of the cases is the order of the
  // fallback. With colours in both points and facets, `Vertex` under `PerFacet` gives `OnePoint`,
  // while `VertexIfInterpolated` under `PerFacet` gives `Facet`.
  switch (source) {
    case ColorSource::Vertex:
      if (pointColors && !interpolates) return Selector::OnePoint;
      [[fallthrough]];
    case ColorSource::VertexIfInterpolated:
      if (pointColors && interpolates) return Selector::PerVertex;
      [[fallthrough]];
    case ColorSource::Facet: return facetFallback(facetColors);
    default: return Selector::Surface;
  }
}

// The colours that come out of lighting, which leaves them in the facets or in the points.
Selector selectLitColor(ColorSource source, Illumination illumination, bool pointColors,
                        bool facetColors) {
  // Once a side is lit, its source no longer counts: even a source of the side's own colour gives
  // `Facet` under `PerFacet` if the level has facet colours.
  switch (illumination) {
    case Illumination::None:
    case Illumination::NoneInterpolated:
      return selectSourceColor(source, illumination, pointColors, facetColors);
    case Illumination::PerVertex:
      if (pointColors) return Selector::PerVertex;
      [[fallthrough]];
    case Illumination::PerFacet: return facetFallback(facetColors);
    default: return Selector::Surface;
  }
}

void setInterior(Veki_span_control_3d& control, const Veki_surf_face_attr& face) {
  switch (face.interiorStyle) {
    case InteriorStyle::Hatched:
    case InteriorStyle::Stippled:
    // The parameters are copied for these three styles alone. A style without a case leaves both
    // fields as the device reported them.
    case InteriorStyle::Patterned: control.styleParams = face.styleParams; [[fallthrough]];
    case InteriorStyle::Solid: control.interiorStyle = face.interiorStyle; break;
    default: break;
  }
}

void setBlending(Veki_span_control_3d& control, const VekContext3d& ctx, bool isFront) {
  switch (ctx.blendMethod) {
    case vek::BlendMethod::Blended:
      control.blendParam = ctx.blendParam;
      // An equation of `None` switches blending off although the context says `Blended`. The break
      // leaves `blendValue` as it was, and keeps the last case from writing the context's method
      // over this one.
      if (ctx.blendParam == vek::BlendEquation::None) {
        control.blendMethod = vek::BlendMethod::None;
        break;
      }
      [[fallthrough]];
    case vek::BlendMethod::ScreenDoor:
      control.blendValue = isFront ? ctx.frontBlendValue : ctx.backBlendValue;
      [[fallthrough]];
    case vek::BlendMethod::None: control.blendMethod = ctx.blendMethod; break;
  }
}

}  // namespace

// The member pointers are chosen once, so that later code need not ask which side it has. The
// attributes are held by pointer and must outlive this object.
VekSwpCtx3dDef::SwpSurfAttr::SwpSurfAttr(const Veki_surf_face_attr* face,
                                         const Veki_surf_face_attr_3d* face3d, bool front)
    : assignCurStroke(front ? &VekContext3d::assignCurStrokeAsSurfFront
                            : &VekContext3d::assignCurStrokeAsSurfBack),
      setFaceColor(front ? &VekContext3d::setSurfFrontColor : &VekContext3d::setSurfBackColor),
      faceAttr(face),
      faceAttr3d(face3d),
      isFront(front) {}

void VekSwpCtx3dDef::SwpSurfAttr::li2EvalTexturing(const VekContext3d* ctx, const VekLevel* level) {
  const Vek_pt_type type = pointTypeOf(*level);
  // Every condition must hold. This has to be settled before `li2SelectColor` runs, because that
  // reads `texturing`.
  texturing = (isFront ? ctx->numFrontTxMaps : ctx->numBackTxMaps) > 0 &&
              ctx->txGateMode == vek::TextureGate::Open &&
              ctx->txInhibitMode != vek::TextureStage::PerVertex && swp::hasInterior(*faceAttr) &&
              type.hasData() && type.hasW();
}

void VekSwpCtx3dDef::SwpSurfAttr::li2SelectColor(const VekContext3d* ctx, const VekLevel* level) {
  // Depth cueing of an untextured side takes the colours from the points, whatever the source, the
  // illumination or the point type say.
  if (ctx->depthCueMode && !texturing) {
    colorSelector = ctx->depthCuePerVertex ? Selector::PerVertex : Selector::OnePoint;
    return;
  }
  // Texturing needs the colours from before lighting. For a source of `Vertex` under `PerFacet`,
  // with colours in points and facets, a textured side gets `OnePoint` and an untextured one
  // `Facet`.
  const auto select = texturing ? selectSourceColor : selectLitColor;
  colorSelector = select(faceAttr->colorSelector, faceAttr3d->illumination,
                         pointTypeOf(*level).hasColor(), level->facets.hasColors());
}

// Reads the context's current attributes rather than a `SwpSurfAttr`. A list that declares colours
// but holds no facets counts as having none; `facets` itself must not be null.
Veki_swp_color_selector VekSwpCtx3dDef::li1SelectColor(Vek_pt_type ptType,
                                                       const Veki_facet_list* facets,
                                                       bool front) const {
  const Veki_surf_attr_3d& side = front ? ctx->surfFrontAttrs : ctx->surfBackAttrs;
  return selectSourceColor(side.faceAttr->colorSelector, side.faceAttr3d->illumination,
                           ptType.hasColor(), facets->hasColors() && facets->numFacets > 0);
}

swp::NormalSource VekSwpCtx3dDef::li1SelectNormal(Vek_pt_type ptType, bool front) const {
  const Veki_surf_attr_3d& side = front ? ctx->surfFrontAttrs : ctx->surfBackAttrs;
  const ColorSource source = side.faceAttr->colorSelector;
  const Illumination illumination = side.faceAttr3d->illumination;
  // The range test relies on the order of the enumerators in `ColorSource`: a source moved out of
  // the span from `Face` to `Vertex` would lose its point normals.
  if (!ptType.hasNormal() || source < ColorSource::Face || source > ColorSource::Vertex) {
    return swp::NormalSource::Facet;
  }
  if (illumination == Illumination::PerVertex) return swp::NormalSource::PerVertex;
  return illumination == Illumination::PerFacet && source == ColorSource::Vertex
             ? swp::NormalSource::OnePoint
             : swp::NormalSource::Facet;
}

void VekSwpCtx3dDef::setSurfSpanControl(Veki_span_control_3d& control, const SwpSurfAttr* side,
                                        int tableSelector) const {
  const VekOpTable3d& table = dpCtx->table(tableSelector);
  // Starting from the device's own control keeps the fields that are not set below. A side without
  // an interior returns with that copy in `control` and sends nothing back.
  control = *table.li3GetSpanControl();
  if (!swp::hasInterior(*side->faceAttr)) return;

  setInterior(control, *side->faceAttr);
  setBlending(control, *ctx, side->isFront);
  control.interpColor = side->faceAttr3d->isLit();
  control.texturing = side->texturing;
  table.li3SetSpanControl(&control);
}
