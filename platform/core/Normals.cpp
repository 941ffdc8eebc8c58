// Normals are formed in double precision, so that neither tiny nor huge facets lose them.
#include "vek/Normals.h"

#include <algorithm>

#include "vek/Vector.h"

namespace {

using Points = vek::Strided<const Vek_pt_f3d>;
using vek::cross;
using vek::dot;
using vek::toDouble;

Points coordinatesOf(const Veki_point_list& list) { return list.coords.as<Vek_pt_f3d>(); }

// All lists are stepped by the single point size in the api data, not by a size of their own.
Points coordinatesOf(const Veki_api_data& data, size_t list) {
  return {data.apiPtLists[list].pts, data.apiPtSize};
}

// Points along the normal of a counterclockwise triangle, with twice its area as length: (0, 0,
// 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1).
Vek_pt_d3d doubledArea(const Vek_pt_f3d& a, const Vek_pt_f3d& b, const Vek_pt_f3d& c) {
  return cross(toDouble(b) - toDouble(a), toDouble(c) - toDouble(a));
}

// Sums the fan from the first point. Triangles that fall outside a concave contour count
// negatively, so the sum still gives the whole contour's direction.
Vek_pt_d3d doubledArea(Points contour, uint32_t count) {
  Vek_pt_d3d sum;
  for (uint32_t i = 2; i < count; ++i)
    sum = sum + doubledArea(contour[0], contour[i - 1], contour[i]);
  return sum;
}

Vek_pt_f3d asNormal(Vek_pt_d3d area, bool negate, bool normalize) {
  if (normalize) area = vek::normalized(area);
  return vek::toFloat(negate ? -area : area);
}

// Negative when the normal points toward the viewer.
double alongSight(const Vek_pt_f3d& normal, const Vek_pt_f3d& point, VekViewGrp3dItf& view) {
  const Vek_pt_d3d& eye = view.getMcEyePoint();
  // In a parallel view the eye point is used as the direction of sight. Otherwise sight runs from
  // the eye to the point: eye (0, 0, 5), the origin and normal (0, 0, 1) give -5, which faces the
  // viewer.
  return dot(toDouble(normal), view.isViewParallel() ? eye : toDouble(point) - eye);
}

}  // namespace

// Writes numPts - 2 normals. A strip too short for a triangle succeeds and writes none; only
// missing points give false.
bool VekiUtPdComputeTstripFnPl(bool geomNormal, bool normalize, const Veki_point_list* strip,
                               uint32_t, Vek_pt_f3d* normals) {
  const Points p = coordinatesOf(*strip);
  if (!p) return false;
  // Must come before p[1] is read and before the unsigned numPts - 2, which would wrap around.
  if (strip->numPts < 3) return true;
  // Each point is widened once and kept for the two triangles that follow. The triangles go in
  // pairs, whose second is turned the other way.
  Vek_pt_d3d a = toDouble(p[0]), b = toDouble(p[1]);
  const auto next = [&](size_t i, bool negate) {
    const Vek_pt_d3d c = toDouble(p[i + 2]);
    normals[i] = asNormal(cross(b - a, c - a), negate, normalize);
    a = b;
    b = c;
  };
  const size_t count = strip->numPts - 2;
  size_t i = 0;
  for (; i + 1 < count; i += 2) {
    next(i, geomNormal);
    next(i + 1, !geomNormal);
  }
  // An odd count leaves one triangle over. Its index is even, so it is turned like the first of a
  // pair.
  if (i < count) next(i, geomNormal);
  return true;
}

bool VekiUtPdComputeIndepTriFnPl(bool geomNormal, bool normalize, const Veki_point_list* triangles,
                                 uint32_t, Vek_pt_f3d* normals) {
  const Points p = coordinatesOf(*triangles);
  if (!p) return false;
  // One or two points left over at the end are ignored: eight points give two normals.
  for (size_t i = 0; i < triangles->numPts / 3; ++i)
    normals[i] = asNormal(doubledArea(p + 3 * i, 3), geomNormal, normalize);
  return true;
}

bool VekiUtPdComputeTstarFnPl(bool geomNormal, bool normalize, const Veki_point_list* star,
                              const Veki_point_list* center, uint32_t, Vek_pt_f3d* normals) {
  // Without a separate center the star's first point is the hub. The rim is read from p[1] on in
  // either case.
  const Points p = coordinatesOf(*star), hub = center ? coordinatesOf(*center) : p;
  if (!p || !hub) return false;
  // Adding 2 to i, not subtracting it from numPts, keeps the unsigned comparison right for stars
  // of fewer than two points.
  for (uint32_t i = 0; i + 2 < star->numPts; ++i)
    normals[i] = asNormal(doubledArea(hub[0], p[i + 1], p[i + 2]), geomNormal, normalize);
  return true;
}

bool VekiUtPdComputePolygonFn(bool geomNormal, bool normalize, const Veki_api_data* polygon,
                              Vek_pt_f3d* normal) {
  if (!polygon->apiPtLists) return false;
  Vek_pt_d3d area;
  // The first contour with any area decides the normal; empty and collapsed ones are passed over.
  for (uint32_t i = 0; i < polygon->apiNumLists && dot(area, area) == 0; ++i) {
    area = doubledArea(coordinatesOf(*polygon, i), polygon->apiPtLists[i].numPts);
  }
  *normal = asNormal(area, geomNormal, normalize);
  return true;
}

bool VekiUtPdComputeMspFn(bool geomNormal, bool normalize, const Veki_api_data* polygons,
                          Vek_pt_f3d* normals) {
  if (!polygons->apiPtLists) return false;
  // With a triangle or quadrilateral flag only the first three or four points of a list count, and
  // triangles win if both are set. Otherwise the limit has no effect.
  const uint32_t corners = polygons->apiFlags & vek::polygon_flag::kTriangles        ? 3
                           : polygons->apiFlags & vek::polygon_flag::kQuadrilaterals ? 4
                                                                                     : UINT32_MAX;
  for (uint32_t i = 0; i < polygons->apiNumLists; ++i) {
    const uint32_t count = std::min(polygons->apiPtLists[i].numPts, corners);
    normals[i] = asNormal(doubledArea(coordinatesOf(*polygons, i), count), geomNormal, normalize);
  }
  return true;
}

// The caller vouches that the facet list holds at least count normals. On false, normals is left
// as it was.
bool VekiUtPdComputeFnReverse(const Veki_api_data* data, uint32_t count, Vek_pt_f3d* normals) {
  const Veki_facet_list facets = Veki_facet_list::of(data->apiFacetList);
  if (!facets.normals) return false;
  for (uint32_t i = 0; i < count; ++i) normals[i] = -facets.normals[i];
  return true;
}

const Veki_surf_attr_3d* VekiUtFaceDistinguish(const VekContext3d* context,
                                               const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                                               VekViewGrp3dItf* view) {
  // A face seen exactly edge-on gives 0 and counts as back, whereas VekiUtPdVertexOrientation
  // counts a vertex with 0 as facing.
  return alongSight(*normal, *point, *view) < 0 ? &context->surfFrontAttrs
                                                : &context->surfBackAttrs;
}

bool VekiUtPdVertexOrientation(const Veki_point_list* points, VekViewGrp3dItf* view,
                               int* orientations, bool reverse) {
  const Points p = coordinatesOf(*points);
  const bool hasNormals = points->ptType.hasNormal() && points->normals;
  uint32_t facing = 0;
  for (uint32_t i = 0; i < points->numPts; ++i) {
    orientations[i] = !hasNormals || alongSight(reverse ? -points->normals[i] : points->normals[i],
                                                p[i], *view) <= 0;
    facing += static_cast<uint32_t>(orientations[i]);
  }
  // True only when some vertices face the viewer and some do not. Without normals all of them
  // count as facing, so the answer is false.
  return facing > 0 && facing < points->numPts;
}

// A contour is convex when it always turns the same way, and its fan from the first point does too:
// the second test tells a star that winds twice.
uint32_t VekiUtPdClassifyPgon(const Veki_api_data* polygon, const Vek_pt_f3d* normal) {
  const Points p = coordinatesOf(*polygon, 0);
  const size_t count = polygon->apiPtLists[0].numPts;
  bool left = false, right = false;
  for (size_t i = 0; i < count; ++i) {
    const Vek_pt_f3d &a = p[i], &b = p[(i + 1) % count], &c = p[(i + 2) % count];
    for (const Vek_pt_d3d& area : {doubledArea(a, b, c), doubledArea(p[0], a, b)}) {
      // A straight run gives 0 and counts for neither side. With normal (0, 0, 1), the contour (0,
      // 0), (4, 0), (1, 1), (0, 4) turns by 4 at its second point and by -8 at its third, so it is
      // concave.
      const double turn = dot(area, toDouble(*normal));
      left |= turn > 0;
      right |= turn < 0;
    }
  }
  return left && right ? vek::polygon_class::kConcave : vek::polygon_class::kConvex;
}
