// Copying control points, knots, trim loops and hints, with all parameters mapped to [0, 1].
#include "nurbs/driver/NurbsIntake.h"

#include <algorithm>
#include <climits>
#include <span>

#include "nurbs/patch/NuSurfPrim.h"
#include "nurbs/trim/NuTrimLoop.h"
#include "vek/Vector.h"

namespace swp {
namespace {

// Turns curve and surface records into compiled handles: points, knots, trim loops and hint are
// read into local objects, which are then given to the handle's constructor. Curve ranges are
// mapped by the curve's knots, and trim points by those of the surface they lie on. A reader that
// rejects its input leaves an array without points, and the handle is built all the same. Point
// counts are capped at INT_MAX because the arrays count in int.
int pointCount(const Vek_pt_list& list) {
  return static_cast<int>(std::min<uint32_t>(list.numPts, INT_MAX));
}

// Compares the size of one point, not of the list: four floats need 16 bytes, so a point of 12
// bytes fails for per_point 4.
bool holdsFloats(const Vek_pt_list& list, int per_point) {
  return vek::PointLayout(list).size >= static_cast<size_t>(per_point) * sizeof(float);
}

// ---- Curves

bool isCurvePointType(Vek_pt_type type, bool is_3d) {
  const Vek_pt_type plain = type.without(Vek_pt_type::kW);
  return is_3d ? plain == Vek_pt_f3d::kType
               : plain == Vek_pt_f2d::kType || plain == Vek_pt_i2d::kType;
}

void readCurvePoints(const Vek_pt_list& list, bool is_3d, VekNuPointArr& points) {
  const Vek_pt_type type = list.ptType;
  if (!isCurvePointType(type, is_3d)) return;
  // The weight counts as one more coordinate: a 3D point with w gives dimension 4, a plain 2D
  // point 2.
  points.set_dim(static_cast<int>(type.dimension()) + type.hasW(), type.hasW(), pointCount(list));
  const auto convert = [&](const auto* values) {
    // Reads count * dim values in a row, which works because the type check has let through only
    // coordinates with an optional w. Integer coordinates are converted by value.
    std::transform(values, values + points.count * points.dim, points.points().first,
                   [](auto value) { return static_cast<float>(value); });
  };
  type.isFloat() ? convert(static_cast<const float*>(list.pts))
                 : convert(static_cast<const int32_t*>(list.pts));
}

// In raw knot values. A curve with fewer knots than its order has none, and fails its checks.
Vek_bounds_f1d wholeRange(int order, const VekFloatArr& knots) {
  // The check keeps both indices inside the array. For order 4 and the knots 0 0 0 0 1 1 1 1 the
  // range runs from knots[3] = 0 to knots[4] = 1.
  if (order < 1 || order > knots.count) return {};
  return {knots[order - 1], knots[knots.count - order]};
}

// ---- Surfaces

// The record has u varying fastest, and the net v.
void readNet(const Vek_nurbs_surf& surface, VekNuPointArr& net) {
  const Vek_pt_list& list = surface.ctrlPts;
  // Worked out in 64 bits, so that fewer knots than the order gives a negative count, which the
  // check below rejects.
  const int64_t columns = int64_t{surface.numKnotsU} - surface.orderU;
  const int64_t rows = int64_t{surface.numKnotsV} - surface.orderV;
  const bool rational = list.ptType != Vek_pt_f3d::kType;
  const int dim = rational ? 4 : 3;
  // Dividing avoids a product of columns and rows, and rows is known to be at least 1 by then. A
  // net of 5 by 4 with 19 points fails, since 19 / 4 is 4; with 20 points it passes. Passing also
  // means that both counts fit the int casts below.
  if (columns < 1 || rows < 1 || columns > pointCount(list) / rows || !holdsFloats(list, dim))
    return;

  net.set_dim(dim, rational, static_cast<int>(columns), static_cast<int>(rows));
  const auto* next = static_cast<const float*>(list.pts);
  for (int j = 0; j < net.dim2; ++j) {
    // The source pointer runs on from row to row: with 3 columns, the fourth point read lands at i
    // = 0, j = 1.
    for (int i = 0; i < net.dim1; ++i, next += dim) std::copy_n(next, dim, net.coords(i, j));
  }
}

std::unique_ptr<VekNuSurfPrim> readHint(const Vek_nurbs_surf_simple_geom* hint) {
  // A missing hint is treated as General, which ends in the default case and gives null.
  switch (hint ? hint->type : Vek_nurbs_surf_type::General) {
    case Vek_nurbs_surf_type::Flat: {
      const auto& [x, y, z] = hint->flat.normal;
      return std::make_unique<VekNuSurfFlat>(vek::toFloat({x, y, z}));
    }
    case Vek_nurbs_surf_type::Cylinder: {
      const auto& [point, axis, radius, outward] = hint->cylinder;
      // The record says whether the surface faces outward; the primitive takes the opposite flag,
      // here and for the cone and the sphere.
      return std::make_unique<VekNuSurfCyl>(point, axis, radius, outward == 0);
    }
    case Vek_nurbs_surf_type::Cone: {
      const auto& [apex, axis, half_angle, outward] = hint->cone;
      return std::make_unique<VekNuSurfCone>(apex, axis, half_angle, outward == 0);
    }
    case Vek_nurbs_surf_type::Sphere: {
      const auto& [center, radius, outward] = hint->sphere;
      return std::make_unique<VekNuSurfSphere>(center, radius, outward == 0);
    }
    default: return nullptr;
  }
}

// From the surface's knot values to its unit square.
struct SquareScale {
  VekNuKnotScale u, v;
};

void readTrimPoints(const Vek_pt_list& list, const SquareScale& scale, VekNuPointArr& points) {
  const bool rational = list.ptType != Vek_pt_f2d::kType;
  const int dim = rational ? 3 : 2;
  // Points too small for their type leave a plain 2D array of length zero, so the trim curve is
  // still made, but without points.
  if (!holdsFloats(list, dim)) return points.set_dim(2, false, 0);

  points.set_dim(dim, rational, pointCount(list));
  const auto* next = static_cast<const float*>(list.pts);
  for (int i = 0; i < points.count; ++i, next += dim) {
    // A point without a weight counts as w = 1; the weight goes into both scales and is itself
    // stored unscaled.
    const float w = rational ? next[2] : 1;
    points.set_point(i, VekNuPoint(scale.u(next[0], w), scale.v(next[1], w), w));
  }
}

std::unique_ptr<VekNuTrimCurve> readTrimCurve(const Vek_trim_curve& curve,
                                              const SquareScale& scale) {
  VekFloatArr knots(curve.knots, curve.numKnots);
  VekNuPointArr points;
  readTrimPoints(curve.ctrlPts, scale, points);
  // Built from the trim curve's own knots, because its range is given in them. The points above
  // use the surface's scale instead, and the two must not be swapped.
  const VekNuKnotScale normalised(knots);
  const VekNuStepTCurve approximation(curve.approxType, curve.approxValue);
  return std::make_unique<VekNuTrimCurve>(
      curve.order, &points, &knots, normalised(curve.range.bmin), normalised(curve.range.bmax),
      curve.visible != 0, &approximation);
}

// Null when there is no loop.
std::unique_ptr<VekNuTrimLoopList> readTrimLoops(const Vek_trim_loop_list* list,
                                                 const SquareScale& scale) {
  if (!list || list->numLoops == 0) return nullptr;
  auto loops = std::make_unique<VekNuTrimLoopList>();
  for (const Vek_trim_loop& record : std::span(list->loops, list->numLoops)) {
    // The list takes ownership; the pointer serves only to fill the loop. A record with no curves
    // still adds an empty loop.
    VekNuTrimLoop* const loop = loops->add(std::make_unique<VekNuTrimLoop>());
    for (const Vek_trim_curve& curve : std::span(record.curves, record.numCurves)) {
      loop->add(readTrimCurve(curve, scale));
    }
  }
  return loops;
}

}  // namespace

std::unique_ptr<VekNuCurveGcache> compileCurve(const VekNurbsCurveData& data, bool is_3d,
                                               Vek_gcache_nurbs_mode mode, bool keep) {
  const Vek_nurbs_curve& curve = *data.curve;
  const VekFloatArr knots(curve.knots, curve.numKnots);
  VekNuPointArr points;
  readCurvePoints(curve.ctrlPts, is_3d, points);
  const VekNuKnotScale normalised(knots);
  // Both sources are in raw knot values, so the same scale applies to either when the handle is
  // built.
  const Vek_bounds_f1d range = data.range ? *data.range : wholeRange(curve.order, knots);

  auto handle = std::make_unique<VekNuCurveGcache>(
      mode, curve.order, points, knots, normalised(range.bmin), normalised(range.bmax), keep);
  handle->color_spline = data.colorSpline;
  return handle;
}

std::unique_ptr<SurfaceHandle> compileSurface(const VekNurbsSurfData& data,
                                              Vek_gcache_nurbs_mode mode, bool keep) {
  const Vek_nurbs_surf& surface = *data.surface;
  const VekFloatArr u_knots(surface.knotsU, surface.numKnotsU);
  const VekFloatArr v_knots(surface.knotsV, surface.numKnotsV);
  const auto hint = readHint(data.hint);
  VekNuPointArr net;
  readNet(surface, net);
  // Without trimming or a hint these pointers are null, and the constructor receives null for
  // them.
  const auto loops =
      readTrimLoops(data.trimLoops, {VekNuKnotScale(u_knots), VekNuKnotScale(v_knots)});

  auto handle = std::make_unique<SurfaceHandle>(mode, surface.orderU, surface.orderV, &net,
                                                &u_knots, &v_knots, loops.get(), hint.get(), keep);
  // Only the pointer is kept, so the colour spline must stay alive while the handle's users read
  // it. Of the data splines just their presence is noted.
  handle->color_spline = data.colorSpline;
  handle->has_data_splines = data.dataSplines != nullptr;
  return handle;
}

}  // namespace swp
