// The two rules of colour that single polygons and batches of them share: what a face of one colour
// keeps through a clip, and what the depth cue makes of a contour.
#pragma once

#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/SurfaceDepthCue.h"

namespace swp {

// Whether the whole face is drawn in the colour of its first point. A clip may remove that point,
// so the clipper is given its colour at every point.
inline bool takesFirstPointColor(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d& side,
                                 const Veki_point_list& points, const Veki_facet_list& facet) {
  return pipeline.li1SelectColor(points.ptType, &facet, side.isFront) ==
         Veki_swp_color_selector::OnePoint;
}

// Depth-cues the contours of faces that one side draws, once they are lit and on the device.
class ContourCuer {
 public:
  // Room for one colour of each kind at every point.
  struct Room {
    Vek_color *colors = nullptr, *edgeColors = nullptr, *edgeColors2 = nullptr;
  };

  // A textured face keeps its colours: the device cues it pixel by pixel.
  ContourCuer(const VekSwpCtx3dDef& pipeline, const VekLevel& level, bool textured)
      : ctx_(*pipeline.ctx),
        cuer_(pipeline.ctx, pipeline.viewGroup),
        level_(level),
        source_(depthCueSourceOf(*level.surfAttrs, level.ptLists->ptType.hasColor(),
                                 level.facets.hasColors())),
        textured_(textured) {}

  // `contour` belongs to the level's facet of that index, whose first point has `firstColor`.
  void cue(Veki_point_list& contour, size_t facet, vek::Strided<const Vek_color> firstColor,
           const Room& room) const {
    if (!textured_) {
      const bool perVertex = ctx_.depthCuePerVertex || source_ == Source::PerVertex;
      cueFace(cuer_, colorsOf(contour, facet, firstColor), perVertex, contour, room.colors);
      contour.colors = room.colors;
      contour.ptType = contour.ptType.with(Vek_pt_type::kColor);
    }
    if (hasCuedEdges(ctx_)) cuer_.cueEdges(contour, room.edgeColors, room.edgeColors2);
  }

 private:
  using Source = Veki_swp_color_selector;

  vek::Strided<const Vek_color> colorsOf(const Veki_point_list& contour, size_t facet,
                                         vek::Strided<const Vek_color> firstColor) const {
    switch (source_) {
      case Source::PerVertex: return contour.colors;
      case Source::OnePoint: return firstColor.repeating();
      case Source::Facet: return level_.facets.colors.repeating(facet);
      default: return {&level_.surfAttrs->faceAttr->color, 0};
    }
  }

  const VekContext3d& ctx_;
  DepthCuer cuer_;
  const VekLevel& level_;
  Source source_;
  bool textured_;
};

}  // namespace swp
