// What the depth cue of a surface starts from, once lighting has put its colours in place.
#pragma once

#include "ctx3d/Swp3dDepthCue.h"
#include "ctx3d/Swp3dSurfaces.h"

namespace swp {

// The colours that are cued. OnePoint is that of an unlit side which does not interpolate.
inline Veki_swp_color_selector depthCueSourceOf(const Veki_surf_attr_3d& side, bool pointColors,
                                                bool facetColors) {
  using enum Veki_swp_color_selector;
  const vek::ColorSource source = side.faceAttr->colorSelector;
  const bool fromPoints = source == vek::ColorSource::Vertex;
  const bool mayInterpolate = fromPoints || source == vek::ColorSource::VertexIfInterpolated;
  const bool fromFacets = facetColors && (mayInterpolate || source == vek::ColorSource::Facet);

  switch (side.faceAttr3d->illumination) {
    case vek::Illumination::None:
      return pointColors && fromPoints ? OnePoint : fromFacets ? Facet : Surface;
    case vek::Illumination::NoneInterpolated:
      return pointColors && mayInterpolate ? PerVertex : fromFacets ? Facet : Surface;
    case vek::Illumination::PerFacet:
      return facetColors ? Facet : pointColors ? PerVertex : Surface;
    case vek::Illumination::PerVertex: return pointColors ? PerVertex : Surface;
  }
  return Surface;
}

// Whether a surface needs DepthCuer::cueEdges. Silhouettes are drawn even when edges are off.
inline bool hasCuedEdges(const VekContext3d& ctx) {
  return ctx.surfEdgeFlag || ctx.silhouetteEdges;
}

}  // namespace swp
