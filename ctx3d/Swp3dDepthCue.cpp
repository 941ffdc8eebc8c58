// The loop over a list around the core's depth cue of one colour.
#include "ctx3d/Swp3dDepthCue.h"

#include <array>
#include <span>
#include <utility>

#include "common/Failure.h"
#include "common/MarkerRuns.h"
#include "ctx3d/Swp3dClip.h"
#include "raster3d/PolylineWalk.h"
#include "vek/Lighting.h"

namespace swp {
namespace {

// The depths at the ends of an edge's part as drawn, by a wide line or a thin one.
std::pair<float, float> drawnDepths(const Veki_edge_cut& edge, bool wide) {
  if (wide) return {edge.wide.wholeFrom.z, edge.wide.wholeTo.z};
  return {edge.whole.from.z, edge.whole.to.z};
}

}  // namespace

DepthCuer::DepthCuer(VekContext3d* ctx, VekViewGrp3dItf* view)
    : ctx_(ctx), view_(view), rgb_(ctx->device->isRgb()) {}

Vek_color DepthCuer::operator()(const Vek_color& source, float z) const {
  Vek_color cued;
  if (rgb_) {
    VekiUtCalcDcueRgb(ctx_, view_, &source, z, &cued);
  } else {
    VekiUtCalcDcueIndex(ctx_, view_, &source, z, &cued);
  }
  return cued;
}

void DepthCuer::cue(vek::Strided<const Vek_color> source, const Veki_point_list& list, size_t count,
                    vek::Strided<Vek_color> out) const {
  for (size_t i = 0; i < count; ++i) out[i] = (*this)(source[i], list.point<Vek_pt_f3d>(i).z);
}

void DepthCuer::cueAsWhole(vek::Strided<const Vek_color> source, const Veki_point_list& list,
                           Vek_color* out) const {
  const Veki_clip_record& clip = *list.clip;
  const std::span vertices(clip.clipVertices, clip.numClipVertices);
  const bool own = source.stride() != 0;
  for (Veki_clip_vertex& vertex : vertices) {
    vertex.cued = vertex.made ? interpolateColor(vertices[vertex.from].cued,
                                                 vertices[vertex.to].cued, vertex.t, rgb_)
                              : (*this)(own ? vertex.color : source[0], vertex.depth);
  }
  for (uint32_t i = 0; i < list.numPts; ++i) out[i] = vertices[clip.clipVertexOf[i]].cued;
}

void DepthCuer::cueStroke(Veki_point_list& list, Vek_color* colors, Vek_color* colors2) const {
  const Veki_stroke& stroke = ctx_->curStroke;
  const bool own = list.ptType.hasColor();
  const bool cut = isCutPiece(list);
  // A piece cut out of a segment is cued at the segment's drawn ends too, as the whole segment is.
  std::array<Vek_color, 2> wholeEnds{stroke.color, stroke.color};
  if (cut && own) wholeEnds = {colorBefore(list), colorAfter(list)};
  if (own) {
    cue(list.colors, list, list.numPts, colors);
  } else {
    cue(stroke.color, list, colors);
  }
  list.colors = colors;
  list.ptType = list.ptType.with(Vek_pt_type::kColor);
  if (cut) {
    colorBefore(list) = (*this)(wholeEnds[0], list.pointBefore<Vek_pt_f3d>().z);
    colorAfter(list) = (*this)(wholeEnds[1], list.pointAfter<Vek_pt_f3d>().z);
  }
  cueSecondColors(list, stroke.style, stroke.color2, colors2);
}

void DepthCuer::cueEdges(Veki_point_list& list, Vek_color* edgeColors, Vek_color* colors2) const {
  const Vek_color& source = ctx_->surfEdgeColor;
  cue(source, list, edgeColors);
  list.edgeColors = edgeColors;
  // An edge that the clip cut takes the colours at the ends of its part as drawn, as the whole
  // edge does: cued at their depths, not blended between those of the clipped contour's points.
  const bool wide = isWide(*ctx_, ctx_->surfEdgeWidth);
  const bool twoColor = ctx_->surfEdgeStyle == Vek_line_style::TwoColor;
  for (Veki_edge_cut& edge : list.edgeCuts()) {
    const auto [from, to] = drawnDepths(edge, wide);
    edge.wholeStartColor = (*this)(source, from);
    edge.wholeEndColor = (*this)(source, to);
    if (twoColor) {
      edge.wholeStartGapColor = (*this)(ctx_->surfEdgeAltColor, from);
      edge.wholeEndGapColor = (*this)(ctx_->surfEdgeAltColor, to);
    }
  }
  cueSecondColors(list, ctx_->surfEdgeStyle, ctx_->surfEdgeAltColor, colors2);
}

void DepthCuer::cueOutline(Veki_point_list& list, vek::Strided<const Vek_color> source,
                           bool perVertex, std::optional<float> depth) const {
  const std::span edges = list.edgeCuts();
  // A face of one colour cued by one point takes the colour at the whole fill's first point.
  if (!perVertex) {
    const Veki_lead_point* lead = list.leadPoint();
    const Vek_color color = (*this)(source[0], depth ? *depth : lead ? lead->depth : 0);
    for (Veki_edge_cut& edge : edges) {
      edge.outlineStartColor = edge.outlineEndColor = color;
      edge.outlineCued = true;
    }
    return;
  }
  // Points of their own colours: those at the ends of each edge's drawn part are known from its
  // corners while nothing has lit them since the clip.
  const bool own = source.stride() != 0;
  const bool known = !own || !(list.compFlags & Veki_point_list::kColors);
  const bool wide = isWide(*ctx_, Veki_stroke{}.width);
  for (Veki_edge_cut& edge : edges) {
    edge.outlineCued = known;
    if (!known) continue;
    const auto [from, to] = drawnDepths(edge, wide);
    edge.outlineStartColor = (*this)(own ? edge.wholeStartColor : source[0], from);
    edge.outlineEndColor = (*this)(own ? edge.wholeEndColor : source[0], to);
  }
}

void DepthCuer::cueSecondColors(Veki_point_list& list, Vek_line_style style,
                                const Vek_color& source, Vek_color* colors2) const {
  list.colors2 = style == Vek_line_style::TwoColor ? colors2 : nullptr;
  if (!list.colors2) return;
  cue(source, list, colors2);
  if (isCutPiece(list)) {
    gapColorBefore(list) = (*this)(source, list.pointBefore<Vek_pt_f3d>().z);
    gapColorAfter(list) = (*this)(source, list.pointAfter<Vek_pt_f3d>().z);
  }
}

}  // namespace swp

swp::CuedColors veki_swp_depth_cue_plists(VekContext3d* ctx, VekViewGrp3dItf* view,
                                          Veki_point_list* lists, unsigned long numLists,
                                          unsigned long numPoints) {
  // Every list has room for the colours at the ends of the segment that it may be cut from.
  const size_t room = numPoints + 2 * numLists;
  swp::CuedColors cued;
  swp::whileMemoryLasts([&] {
    cued.colors.resize(room);
    if (ctx->curStroke.style == Vek_line_style::TwoColor) cued.colors2.resize(room);
  });
  if (cued.colors.empty()) return cued;

  const swp::DepthCuer cuer(ctx, view);
  size_t first = 1;
  for (Veki_point_list& list : std::span(lists, numLists)) {
    cuer.cueStroke(list, cued.colors.data() + first,
                   cued.colors2.empty() ? nullptr : cued.colors2.data() + first);
    first += list.numPts + 2;
  }
  return cued;
}

void veki_swp_depth_cue_points(VekContext3d* ctx, VekViewGrp3dItf* view, Veki_point_list* list) {
  static std::array<Vek_color, swp::kMarkerBatch> colors, colors2;
  swp::DepthCuer(ctx, view).cueStroke(*list, colors.data(), colors2.data());
}

void veki_swp_depth_cue_ann_points(VekContext3d* ctx, VekViewGrp3dItf* view,
                                   Veki_point_list* list) {
  // With room for the colours at the ends of the segment that a piece is cut from.
  static std::array<Vek_color, swp::kAnnotationRun + 2> colors, colors2;
  swp::DepthCuer(ctx, view).cueStroke(*list, colors.data() + 1, colors2.data() + 1);
}

swp::CuedColors veki_swp_depth_cue_ann_pgon(VekContext3d* ctx, VekViewGrp3dItf* view,
                                            const Veki_surf_attr_3d* side, unsigned long numLists,
                                            Veki_point_list* in, Veki_facet_list* inFacets,
                                            Veki_point_list* out, Veki_facet_list* /*outFacets*/) {
  size_t numPoints = 0;
  for (const Veki_point_list& contour : std::span(in, numLists)) numPoints += contour.numPts;
  swp::CuedColors cued;
  cued.colors.resize(numPoints);
  if (ctx->surfEdgeFlag) {
    cued.edgeColors.resize(numPoints);
    cued.colors2.resize(numPoints);
  }

  const swp::DepthCuer cuer(ctx, view);
  const bool pointColors = numLists > 0 && in->ptType.hasColor();
  const vek::Strided<const Vek_color> faceColor(
      inFacets->hasColors() ? inFacets->colors.data() : &side->faceAttr->color, 0);
  for (size_t i = 0, first = 0; i < numLists; first += in[i++].numPts) {
    swp::cueFace(cuer, pointColors ? in[i].colors : faceColor,
                 pointColors || ctx->depthCuePerVertex, in[i], cued.colors.data() + first);
    out[i].colors = cued.colors.data() + first;
    out[i].ptType = out[i].ptType.with(Vek_pt_type::kColor);
    out[i].compFlags |= Veki_point_list::kColors;
    if (ctx->surfEdgeFlag) {
      cuer.cueEdges(out[i], cued.edgeColors.data() + first, cued.colors2.data() + first);
    }
  }
  return cued;
}
