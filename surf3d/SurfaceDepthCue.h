// The depth cue of surfaces that are lit and on the device: every point of a list gets a cued
// colour, and an edge colour when edges may be drawn.
//
// A textured face keeps its colours: the device cues it pixel by pixel.
#pragma once

#include <optional>

#include "ctx3d/Swp3dDepthCue.h"
#include "ctx3d/Swp3dSurfaces.h"

namespace swp {

// Cues the lists of one hand-over, which one side draws.
class SurfaceCuer {
 public:
  // Room for one colour of each kind at every point.
  struct Room {
    Vek_color *colors = nullptr, *edgeColors = nullptr, *edgeColors2 = nullptr;
  };

  SurfaceCuer(VekContext3d* ctx, VekViewGrp3dItf* view, const Veki_surf_attr_3d& side,
              Vek_pt_type type, const Veki_facet_list& facets, bool textured);
  SurfaceCuer(VekContext3d* ctx, VekViewGrp3dItf* view, const VekLevel& level, bool textured)
      : SurfaceCuer(ctx, view, *level.surfAttrs, level.ptLists->ptType, level.facets, textured) {}

  // `contour` belongs to the facet of that index, whose first point has `firstColor`.
  void cueContour(Veki_point_list& contour, size_t facet, vek::Strided<const Vek_color> firstColor,
                  const Room& room) const;

  // A strip or star. Where LI-2 does not interpolate, triangle k takes colour k.
  // The first triangle takes `ownPoint`'s colour at its depth where that is given.
  void cueTriangles(Veki_point_list& list, const Room& room,
                    const std::optional<Veki_lead_point>& ownPoint = std::nullopt) const;

  // What the view leaves of one triangle of a strip or star, which goes on as a polygon: cued by
  // one point, in one colour, that of the whole triangle's first corner, as the triangle would be,
  // or that of `ownPoint` at its depth where the triangle takes a point of its own.
  void cuePiece(Veki_point_list& piece, const Room& room,
                const std::optional<Veki_lead_point>& ownPoint = std::nullopt) const;

 private:
  vek::Strided<const Vek_color> sourceColors(const Veki_point_list& list, size_t facet) const;
  void finish(Veki_point_list& list, const Room& room) const;

  const VekContext3d& ctx_;
  DepthCuer cuer_;
  const Veki_surf_attr_3d& side_;
  vek::Strided<const Vek_color> facetColors_;
  Veki_swp_color_selector source_;
  bool textured_;
};

}  // namespace swp
