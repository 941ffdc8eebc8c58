// Depth cueing of device points: each colour fades by the depth of its point.
//
// Whoever marks a component of a list as present fills every entry of it. A component that is not
// made is null, and LI-2 then takes the colour of the stroke or face.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "vek/Context.h"

namespace swp {

class DepthCuer {
 public:
  DepthCuer(VekContext3d* ctx, VekViewGrp3dItf* view);

  Vek_color operator()(const Vek_color& source, float z) const;

  // Whether a face is cued by one point, and filled in that point's colour.
  bool takesOnePoint() const { return !ctx_->depthCuePerVertex; }

  // The loop behind all the others: `out[i]` is `source[i]` at the depth of point i of `list`, for
  // the first `count` points. `out` may be `source`.
  void cue(vek::Strided<const Vek_color> source, const Veki_point_list& list, size_t count,
           vek::Strided<Vek_color> out) const;

  // The same for all points of a fill that the view's sides cut, from the list's clip vertices:
  // those of the whole fill are cued at their depths, and those that the sides made blend between
  // them, as the whole fill does.
  void cueAsWhole(vek::Strided<const Vek_color> source, const Veki_point_list& list,
                  Vek_color* out) const;

  // The same for one colour at every point of the list.
  void cue(Vek_color source, const Veki_point_list& list, vek::Strided<Vek_color> out) const {
    cue({&source, 0}, list, list.numPts, out);
  }

  // Gives a polyline or dots new colours, from their own or else from the current stroke's, and
  // second colours when the stroke has two-colour dashes and `colors2` is not null. A piece cut out
  // of a segment also gets the colours at that segment's ends, in the entry before the first of
  // `colors` (and of `colors2`) and the one after its last, which the caller leaves room for.
  void cueStroke(Veki_point_list& list, Vek_color* colors, Vek_color* colors2) const;

  // Gives a face edge colours, and second colours when its edges have two-colour dashes.
  void cueEdges(Veki_point_list& list, Vek_color* edgeColors, Vek_color* colors2) const;

  // Gives each edge that the clip cut the colours of the hollow outline at the ends of its part as
  // drawn, from `source` as `cueFace` cues the face's points. Before `cueEdges`, whose colours
  // take the place of the uncued ones that this starts from.
  void cueOutline(Veki_point_list& list, vek::Strided<const Vek_color> source, bool perVertex,
                  std::optional<float> depth = std::nullopt) const;

 private:
  void cueSecondColors(Veki_point_list& list, Vek_line_style style, const Vek_color& source,
                       Vek_color* colors2) const;

  VekContext3d* ctx_;
  VekViewGrp3dItf* view_;
  bool rgb_;
};

// Gives every point of `list` its entry of `out`, from `source`: that of the first point for a face
// of one colour. Unless `perVertex`, the first point's depth and colour serve them all. The edges
// that the clip cut get the outline's colours. Where the view moved the first point, the whole
// fill's first point stands in for it wherever one point serves: here, and where the cueing takes
// one point and the face is filled in the colour of its first. A face of one colour is cued at
// `depth` where that is given.
inline void cueFace(const DepthCuer& cuer, vek::Strided<const Vek_color> source, bool perVertex,
                    Veki_point_list& list, Vek_color* out,
                    std::optional<float> depth = std::nullopt) {
  if (!list.edgeCuts().empty()) [[unlikely]]
    cuer.cueOutline(list, source, perVertex, depth);
  if (list.numPts == 0) return;
  if (perVertex) {
    if (list.clip && list.clip->clipVertices) [[unlikely]]
      cuer.cueAsWhole(source, list, out);
    else
      cuer.cue(source, list, list.numPts, out);
    const Veki_lead_point* lead = list.leadPoint();
    if (lead && cuer.takesOnePoint()) [[unlikely]]
      out[0] = cuer(source.stride() != 0 ? lead->color : source[0], lead->depth);
    return;
  }
  const Veki_lead_point* lead = list.leadPoint();
  if (!depth) depth = lead ? lead->depth : list.point<Vek_pt_f3d>(0).z;
  std::fill_n(out, list.numPts, cuer(source[0], *depth));
}

// The most points of an open annotation shape that go on together.
inline constexpr size_t kAnnotationRun = 64;

// The colours that depth-cued lists point at.
struct CuedColors {
  std::vector<Vek_color> colors, colors2, edgeColors;
};

}  // namespace swp

// Cues polylines of `numPoints` points together. Without memory they keep their own colours.
[[nodiscard]] swp::CuedColors veki_swp_depth_cue_plists(VekContext3d* ctx, VekViewGrp3dItf* view,
                                                        Veki_point_list* lists,
                                                        unsigned long numLists,
                                                        unsigned long numPoints);

// Cues one run of dot markers, into buffers that the next call uses again.
void veki_swp_depth_cue_points(VekContext3d* ctx, VekViewGrp3dItf* view, Veki_point_list* list);

// The same for one run of an open annotation shape.
void veki_swp_depth_cue_ann_points(VekContext3d* ctx, VekViewGrp3dItf* view, Veki_point_list* list);

// Cues the contours of a filled annotation shape, and its edges when they are on. It starts from
// the points' colours, else the first facet's, else the face's. `out` has the points of `in`, and
// may be `in`. Throws std::bad_alloc.
[[nodiscard]] swp::CuedColors veki_swp_depth_cue_ann_pgon(
    VekContext3d* ctx, VekViewGrp3dItf* view, const Veki_surf_attr_3d* side, unsigned long numLists,
    Veki_point_list* in, Veki_facet_list* inFacets, Veki_point_list* out,
    Veki_facet_list* outFacets);
