// The depth cue of what strips and stars hand on. Their lighting is declared with the pipeline.
#pragma once

#include "ctx3d/Swp3dSurfaces.h"
#include "vek/Context.h"

namespace swp {

// What a device list stands for: a triangle for each point but the last two, or one clipped face.
enum class DeviceShape { Triangles, Polygon };

}  // namespace swp

// Points the colours and edge colours of a lit device list of at most one batch at depth-cued ones,
// which the next call overwrites. The colours of a textured side are left to the device. Cued by
// one point, the first triangle of the list, or the piece of one, takes the colour and depth of
// `ownPoint` where it is given.
void veki_swp_depth_cue_tstrip(VekContext3d* ctx, VekViewGrp3dItf* view,
                               const Veki_surf_attr_3d& side, Veki_point_list& list,
                               const Veki_facet_list& facets, swp::DeviceShape shape, bool textured,
                               const std::optional<Veki_lead_point>& ownPoint = std::nullopt);
