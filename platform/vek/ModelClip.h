// Clipping against the context's model clip planes, in the coordinates of the points themselves.
//
// What lies on a plane is kept, so clipping twice changes nothing. Every component of a point is
// interpolated, save that a face of one colour keeps the colour of its first vertex. An edge made
// by a cut, or a diagonal of what is left, is marked as internal and is no edge. When nothing is
// left, `out` has no lists. All of these may throw std::bad_alloc.
#pragma once

#include <cstdint>

#include "vek/Context.h"
#include "vek/OwnedLists.h"

// Whether the point is kept.
bool VekiUtModelClipPoint(VekContext3d* context, VekViewGrp3dItf* view, const Vek_pt_f3d* point);

// The points of the first list that are kept. `out` always gets one list, which may be empty.
void VekiUtPdModelClipMarker(VekContext3d* context, VekViewGrp3dItf* view, const Veki_api_data* in,
                             vek::OwnedLists* out);

// Returns false, and leaves `out` alone, when nothing is cut.
bool VekiUtPdModelClipMpline(VekContext3d* context, VekViewGrp3dItf* view, const Veki_api_data* in,
                             vek::OwnedLists* out);

// Returns the number of contours left. The polygon's facet is unchanged, and is not in `out`.
uint32_t VekiUtPdModelClipPgon(VekContext3d* context, VekViewGrp3dItf* view,
                               const Veki_api_data* in, vek::OwnedLists* out);

// Returns the number of strips that the first list falls into. They keep its winding and facets.
uint32_t VekiUtPdModelClipTstrip(VekContext3d* context, VekViewGrp3dItf* view,
                                 const Veki_api_data* in, vek::OwnedLists* out);

// The triangles of a triangle list of any kind as strips, with their winding, facets and edges.
// `facets` may be null, and `flags` are those of vek::triangle_flag.
void VekiUtGetTriStrips(const Vek_facet_list* facets, const Vek_pt_list* points,
                        unsigned long flags, vek::OwnedLists* out);
