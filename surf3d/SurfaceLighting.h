// Lighting of surfaces in model coordinates: where colours and normals come from, and the calls
// that turn them into lit colours or, for a textured side, into the two components of the light.
//
// `side` is always the attributes that draw a facet, and `isFront` the side of it that is seen.
#pragma once

#include <cstdint>

#include "ctx3d/SwpCtx3dDef.h"

namespace swp {

// Entry i of each belongs to result i: to point i under lighting per vertex, else to facet i.
struct LightSources {
  vek::Strided<const Vek_color> colors;  // of stride 0 when one colour serves all
  vek::Strided<const Vek_pt_f3d> normals;
  vek::Strided<const Vek_pt_f3d> points;
  bool reversed = false;  // the normals are to be negated
};

// The sources for the points of a list, or for the facets that begin at them. Points that lack a
// component take the first facet's. Only normals used per vertex follow `reverseNormals`.
LightSources lightSourcesOf(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d& side,
                            const Veki_point_list& points, const Veki_facet_list& facets);

// Whether the whole face is drawn in the colour of its first point. A clip may remove that point,
// so the clipper is given its colour at every point.
inline bool takesFirstPointColor(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d& side,
                                 const Veki_point_list& points, const Veki_facet_list& facet) {
  return pipeline.li1SelectColor(points.ptType, &facet, side.isFront) ==
         Veki_swp_color_selector::OnePoint;
}

// The lights, the view and both sides' materials, made ready once for a primitive.
class SurfaceLighting {
 public:
  // Brings the context's cached lights up to date. Throws std::bad_alloc.
  explicit SurfaceLighting(const VekSwpCtx3dDef& pipeline);

  // One call of the lighting function that fits.
  void light(const Veki_surf_attr_3d& side, bool isFront, const LightSources& sources,
             uint32_t count, vek::Strided<Vek_color> out) const;

 private:
  const VekSwpCtx3dDef& pipeline_;
  uint32_t lightFnIndex_ = 0;  // the bits that hold for the whole primitive
  const VekExponentTable *frontExponents_ = nullptr, *backExponents_ = nullptr;
};

// Only an RGB device has components: on any other this writes nothing, and returns false.
[[nodiscard]] bool lightComponents(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d& side,
                                   bool isFront, const LightSources& sources, uint32_t count,
                                   vek::Strided<Vek_color> first, vek::Strided<Vek_color> second);

inline bool isLitPerVertex(const Veki_surf_attr_3d& side) {
  return side.faceAttr3d->illumination == vek::Illumination::PerVertex;
}

}  // namespace swp
