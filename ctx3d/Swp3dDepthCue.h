// Depth cueing of device points: each colour fades by the depth of its point.
//
// Whoever marks a component of a list as present fills every entry of it. A component that is not
// made is null, and LI-2 then takes the colour of the stroke or face.
#pragma once

#include <cstddef>
#include <vector>

#include "vek/Context.h"

namespace swp {

class DepthCuer {
 public:
  DepthCuer(VekContext3d* ctx, VekViewGrp3dItf* view);

  Vek_color operator()(const Vek_color& source, float z) const;

  // The loop behind all the others: `out[i]` is `source[i]` at the depth of point i of `list`, for
  // the first `count` points. `out` may be `source`.
  void cue(vek::Strided<const Vek_color> source, const Veki_point_list& list, size_t count,
           vek::Strided<Vek_color> out) const;

  // The same for one colour at every point of the list.
  void cue(Vek_color source, const Veki_point_list& list, vek::Strided<Vek_color> out) const {
    cue({&source, 0}, list, list.numPts, out);
  }

  // Gives a polyline or dots new colours, from their own or else from the current stroke's, and
  // second colours when the stroke has two-colour dashes and `colors2` is not null.
  void cueStroke(Veki_point_list& list, Vek_color* colors, Vek_color* colors2) const;

  // Gives a face edge colours, and second colours when its edges have two-colour dashes.
  void cueEdges(Veki_point_list& list, Vek_color* edgeColors, Vek_color* colors2) const;

 private:
  void cueSecondColors(Veki_point_list& list, Vek_line_style style, const Vek_color& source,
                       Vek_color* colors2) const;

  VekContext3d* ctx_;
  VekViewGrp3dItf* view_;
  bool rgb_;
};

// The colours that depth-cued lists point at.
struct CuedColors {
  std::vector<Vek_color> colors, colors2;
};

}  // namespace swp

// Cues polylines of `numPoints` points together. Without memory they keep their own colours.
[[nodiscard]] swp::CuedColors veki_swp_depth_cue_plists(VekContext3d* ctx, VekViewGrp3dItf* view,
                                                        Veki_point_list* lists,
                                                        unsigned long numLists,
                                                        unsigned long numPoints);

// Cues one run of dot markers, into buffers that the next call uses again.
void veki_swp_depth_cue_points(VekContext3d* ctx, VekViewGrp3dItf* view, Veki_point_list* list);
