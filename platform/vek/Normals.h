// Facet normals, and which way a face is turned.
//
// The normal of a triangle is (P1 - P0) x (P2 - P0), alternating along a strip, and negated by
// `geomNormal`. An input w is ignored, and a facet without area gets a zero normal. The routines
// that compute normals fail only when there are no points or facets to read.
#pragma once

#include <cstdint>

#include "vek/Context.h"

// One normal for each triangle. The flags of the call change nothing.
bool VekiUtPdComputeTstripFnPl(bool geomNormal, bool normalize, const Veki_point_list* strip,
                               uint32_t flags, Vek_pt_f3d* normals);
bool VekiUtPdComputeIndepTriFnPl(bool geomNormal, bool normalize, const Veki_point_list* triangles,
                                 uint32_t flags, Vek_pt_f3d* normals);
// The first point of `center`, when there is such a list, stands in for the star's own.
bool VekiUtPdComputeTstarFnPl(bool geomNormal, bool normalize, const Veki_point_list* star,
                              const Veki_point_list* center, uint32_t flags, Vek_pt_f3d* normals);

// One normal for the polygon, from its first contour that has an area.
bool VekiUtPdComputePolygonFn(bool geomNormal, bool normalize, const Veki_api_data* polygon,
                              Vek_pt_f3d* normal);
// One normal for each list, of which only the first three or four points count when the flags of
// the call say triangles or quadrilaterals.
bool VekiUtPdComputeMspFn(bool geomNormal, bool normalize, const Veki_api_data* polygons,
                          Vek_pt_f3d* normals);

// The first `count` normals of the facet list, negated.
bool VekiUtPdComputeFnReverse(const Veki_api_data* data, uint32_t count, Vek_pt_f3d* normals);

// The context's front record when the normal points against the line of sight, else the back one.
const Veki_surf_attr_3d* VekiUtFaceDistinguish(const VekContext3d* context,
                                               const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                                               VekViewGrp3dItf* view);

// For each point, 1 when its normal faces the viewer or is edge-on, else 0. Returns whether both
// occur. Points without normals all face the viewer.
bool VekiUtPdVertexOrientation(const Veki_point_list* points, VekViewGrp3dItf* view,
                               int* orientations, bool reverse);

namespace vek::polygon_class {
inline constexpr uint32_t kConvex = 0x02;
inline constexpr uint32_t kConcave = 0x04;
inline constexpr uint32_t kTriangle = 0x10;
inline constexpr uint32_t kConvexQuadrilateral = 0x20;
}  // namespace vek::polygon_class

// The shape of the first list, seen along the normal. The stand-in says convex or concave only.
uint32_t VekiUtPdClassifyPgon(const Veki_api_data* polygon, const Vek_pt_f3d* normal);
