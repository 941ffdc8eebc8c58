// What the depth cue of a surface starts from, and at which depths it is taken.
#include "surf3d/SurfaceDepthCue.h"

#include <algorithm>

namespace swp {
namespace {

using Source = Veki_swp_color_selector;

// OnePoint is the source of an unlit side that does not interpolate.
Source sourceOf(const Veki_surf_attr_3d& side, bool pointColors, bool facetColors) {
  using enum Veki_swp_color_selector;
  const vek::ColorSource source = side.faceAttr->colorSelector;
  const bool fromPoints = source == vek::ColorSource::Vertex;
  const bool mayInterpolate = fromPoints || source == vek::ColorSource::VertexIfInterpolated;
  // Facet colours also serve a selector that asks for point colours. With both kinds present under
  // None, VertexIfInterpolated ends at Facet and Vertex at OnePoint; under NoneInterpolated both
  // end at PerVertex.
  const bool fromFacets = facetColors && (mayInterpolate || source == vek::ColorSource::Facet);

  switch (side.faceAttr3d->illumination) {
    case vek::Illumination::None:
      return pointColors && fromPoints ? OnePoint : fromFacets ? Facet : Surface;
    case vek::Illumination::NoneInterpolated:
      return pointColors && mayInterpolate ? PerVertex : fromFacets ? Facet : Surface;
    // From here on the selector no longer counts: lighting has applied it already, and the colours
    // found now are its results.
    case vek::Illumination::PerFacet:
      return facetColors ? Facet : pointColors ? PerVertex : Surface;
    case vek::Illumination::PerVertex: return pointColors ? PerVertex : Surface;
  }
  return Surface;
}

}  // namespace

// The source is settled once, for all lists that follow. The context, the side and the facet
// colours are referred to, not copied, so they must outlive the cuer.
SurfaceCuer::SurfaceCuer(VekContext3d* ctx, VekViewGrp3dItf* view, const Veki_surf_attr_3d& side,
                         Vek_pt_type type, const Veki_facet_list& facets, bool textured)
    : ctx_(*ctx),
      cuer_(ctx, view),
      side_(side),
      facetColors_(facets.colors),
      source_(sourceOf(side, type.hasColor(), facets.hasColors())),
      textured_(textured) {}

void SurfaceCuer::cueContour(Veki_point_list& contour, size_t facet,
                             vek::Strided<const Vek_color> firstColor, const Room& room) const {
  if (!textured_) {
    const bool ownColors = source_ == Source::PerVertex;
    // The contour may be a later one of its face, whose own first point is not the face's, so
    // OnePoint relies on the colour handed in.
    const auto colors = source_ == Source::OnePoint ? firstColor : sourceColors(contour, facet);
    cueFace(cuer_, ownColors ? colors : colors.repeating(), ownColors || ctx_.depthCuePerVertex,
            contour, room.colors);
  }
  finish(contour, room);
}

// Cued per vertex, triangles that differ in colour come one at a time: such a list is a contour.
void SurfaceCuer::cueTriangles(Veki_point_list& list, const Room& room,
                               const std::optional<Veki_lead_point>& ownPoint) const {
  if (textured_ || ctx_.depthCuePerVertex) return cueContour(list, 0, list.colors, room);

  const bool fromPoints = source_ == Source::PerVertex || source_ == Source::OnePoint;
  // Facet colours end with the last triangle: 5 points make 3 triangles, so only colours 0 to 2
  // may be read. The list must have at least 3 points.
  const uint32_t count = fromPoints ? list.numPts : list.numPts - 2;
  cuer_.cue(sourceColors(list, 0), list, count, room.colors);
  // Only the first triangle changes. This comes before the fill, because with a single triangle
  // entry 0 is also the one that the fill repeats.
  if (ownPoint) [[unlikely]]
    room.colors[0] =
        cuer_(fromPoints ? ownPoint->color : sourceColors(list, 0)[0], ownPoint->depth);
  // The list is about to be marked as coloured at every point, so the last two entries need a
  // value as well. With point colours nothing is left to fill.
  std::fill(room.colors + count, room.colors + list.numPts, room.colors[count - 1]);
  finish(list, room);
}

void SurfaceCuer::cuePiece(Veki_point_list& piece, const Room& room,
                           const std::optional<Veki_lead_point>& ownPoint) const {
  if (textured_ || ctx_.depthCuePerVertex) return cueContour(piece, 0, piece.colors, room);
  const bool fromPoints = source_ == Source::PerVertex || source_ == Source::OnePoint;
  // The point given by the caller goes before the piece's own lead point; with neither, the
  // piece's first source colour is used.
  const Veki_lead_point* lead = ownPoint ? &*ownPoint : piece.leadPoint();
  const Vek_color first = fromPoints && lead ? lead->color : sourceColors(piece, 0)[0];
  cueFace(cuer_, {&first, 0}, /*perVertex=*/false, piece, room.colors,
          ownPoint ? std::optional(ownPoint->depth) : std::nullopt);
  finish(piece, room);
}

vek::Strided<const Vek_color> SurfaceCuer::sourceColors(const Veki_point_list& list,
                                                        size_t facet) const {
  switch (source_) {
    case Source::Surface: return {&side_.faceAttr->color, 0};
    // Steps on from `facet`, one colour per facet; a caller that wants one colour for a whole face
    // has to repeat it.
    case Source::Facet: return facetColors_ + facet;
    default: return list.colors;
  }
}

// Silhouettes are drawn even when edges are off.
void SurfaceCuer::finish(Veki_point_list& list, const Room& room) const {
  // The list's colours are replaced only here, after the cue has read them. Edges are cued for
  // textured lists too.
  if (!textured_) {
    list.colors = room.colors;
    list.ptType = list.ptType.with(Vek_pt_type::kColor);
  }
  if (ctx_.surfEdgeFlag || ctx_.silhouetteEdges) {
    cuer_.cueEdges(list, room.edgeColors, room.edgeColors2);
  }
}

}  // namespace swp
