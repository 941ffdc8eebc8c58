// The choice among the core's lighting functions, and the loop around its two-component form.
#include "surf3d/SurfaceLighting.h"

#include "vek/Vector.h"

namespace swp {

namespace index_bit = vek::lighting_index;

LightSources lightSourcesOf(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d& side,
                            const Veki_point_list& points, const Veki_facet_list& facets) {
  const bool perVertex = isLitPerVertex(side);
  // Under lighting per vertex, result i belongs to point i, and facet i would be the wrong one, so
  // facet 0 is repeated for all points.
  const auto ofFacets = [perVertex](auto values) {
    return perVertex ? values.repeating() : values;
  };

  LightSources sources;
  sources.points = points.coords.as<Vek_pt_f3d>();
  switch (pipeline.li1SelectColor(points.ptType, &facets, side.isFront)) {
    case Veki_swp_color_selector::Surface: sources.colors = {&side.faceAttr->color, 0}; break;
    case Veki_swp_color_selector::Facet: sources.colors = ofFacets(facets.colors); break;
    default: sources.colors = points.colors;
  }
  const NormalSource normals = pipeline.li1SelectNormal(points.ptType, side.isFront);
  sources.normals = normals == NormalSource::Facet ? ofFacets(facets.normals) : points.normals;
  // A facet's normal is left out: the single polygon's road has already turned a given one in
  // `findNormal`, and a second turn would undo that.
  sources.reversed = normals == NormalSource::PerVertex && pipeline.ctx->reverseNormals;
  return sources;
}

SurfaceLighting::SurfaceLighting(const VekSwpCtx3dDef& pipeline) : pipeline_(pipeline) {
  VekContext3d& ctx = *pipeline.ctx;
  VekViewGrp3dItf& view = *pipeline.viewGroup;
  // `|=` keeps a change that is already flagged and still calls `takeChanges` every time.
  ctx.lightsChanged |= view.takeChanges(*pipeline.viewConcern);
  if (ctx.lightsChanged) ctx.calcCachedLights(&view);
  // Cleared only after the lights are computed, so that if this throws, the next primitive
  // computes them again.
  ctx.lightsChanged = false;

  if (ctx.device->isRgb()) lightFnIndex_ |= index_bit::kRgb;
  if (!view.isViewParallel()) lightFnIndex_ |= index_bit::kPerspective;
  if (!(view.getMNormInvTrans()->props & VekTransform::kIsotropic)) {
    lightFnIndex_ |= index_bit::kNonIsotropic;
  }
  frontExponents_ = VekiUtGetExponentTable(ctx.surfFrontAttr3d.specularExp);
  backExponents_ = VekiUtGetExponentTable(ctx.surfBackAttr3d.specularExp);
}

void SurfaceLighting::light(const Veki_surf_attr_3d& side, bool isFront,
                            const LightSources& sources, uint32_t count,
                            vek::Strided<Vek_color> out) const {
  // The two reasons to turn a normal cancel out: reversed normals on a facet seen from behind,
  // with `lightBackRef` set, leave `kBack` off.
  const bool turnedRound = !isFront && pipeline_.ctx->lightBackRef;
  uint32_t index = lightFnIndex_;
  if (sources.colors.stride() == 0) index |= index_bit::kConstantColor;
  if (sources.reversed != turnedRound) index |= index_bit::kBack;
  // The exponents follow the side that draws, not the one that is seen. Without `faceDistinguish`,
  // a facet seen from behind is lit with the front's material and exponents, though its normal may
  // be turned.
  pipeline_.lightFn[index](pipeline_.ctx, pipeline_.viewGroup, sources.colors, sources.normals,
                           sources.points, count, &side,
                           side.isFront ? frontExponents_ : backExponents_, out);
}

bool lightComponents(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d& side, bool isFront,
                     const LightSources& sources, uint32_t count, vek::Strided<Vek_color> first,
                     vek::Strided<Vek_color> second) {
  // Callers store this result as the flag that says whether the component arrays hold anything.
  if (!pipeline.ctx->device->isRgb()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // `sources.colors` is not read here. The reversal is applied to a copy of each normal, while
    // the seen side goes to the core function as `isFront`.
    const Vek_pt_f3d normal = sources.reversed ? -sources.normals[i] : sources.normals[i];
    VekiUtCalcLightingCompRgb(pipeline.ctx, pipeline.viewGroup, &normal, &sources.points[i], &side,
                              isFront, &first[i], &second[i]);
  }
  return true;
}

}  // namespace swp
