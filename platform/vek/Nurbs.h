// NURBS curves and surfaces as an application describes them.
//
// A B-spline of order k with p control points has p + k knots, which never decrease. Rational
// points are homogeneous: (x·w, y·w, z·w, w). The records own nothing; whoever keeps one in a
// geometry cache also keeps alive everything that it points to.
#pragma once

#include <cstdint>

#include "vek/Geometry.h"

// What a geometry cache keeps of a curve or surface between displays.
enum class Vek_gcache_nurbs_mode : int32_t {
  Compiled = 0,  // the Bézier pieces, tessellated anew at every display
  PerPiece = 1,  // also each piece's tessellation, for as long as its step counts stay the same
  Whole = 2,     // one tessellation, made when the cache is
  Uncached = 3,  // nothing
};

// ---- Curves

// The control points are 2D (integer or float) or 3D (float), with or without w.
struct Vek_nurbs_curve {
  int32_t order = 0;
  int32_t numKnots = 0;
  float* knots = nullptr;
  Vek_pt_list ctrlPts;
};

// A homogeneous control colour of a colour spline.
struct Vek_color_homogeneous {
  float r = 0;
  float g = 0;
  float b = 0;
  float w = 0;
};

// Colour along a curve, over the curve's knots mapped to [0, 1]. White outside its own knots.
struct Vek_curve_color_spline {
  int32_t order = 0;
  int32_t numKnots = 0;
  float* knots = nullptr;
  Vek_color_homogeneous* colors = nullptr;  // numKnots - order of them
};

struct VekNurbsCurveData {
  VekNurbsCurveData(Vek_nurbs_curve* curve = nullptr, Vek_bounds_f1d* range = nullptr,
                    Vek_curve_color_spline* colorSpline = nullptr)
      : curve(curve), range(range), colorSpline(colorSpline) {}

  Vek_nurbs_curve* curve;
  Vek_bounds_f1d* range;  // in knot values; null for the whole curve
  Vek_curve_color_spline* colorSpline;
};

// ---- Surfaces

// The control points are Vek_pt_f3d or Vek_pt_f3h, row after row with u varying fastest. The front
// is the side of Su × Sv.
struct Vek_nurbs_surf {
  int32_t orderU = 0;
  int32_t orderV = 0;
  int32_t numKnotsU = 0;
  float* knotsU = nullptr;
  int32_t numKnotsV = 0;
  float* knotsV = nullptr;
  Vek_pt_list ctrlPts;
};

enum class Vek_trim_curve_approx : int32_t {
  Fixed = 0,     // the value is the number of segments per knot span
  Adaptive = 1,  // follows the surface's own steps; the value runs from 0 (coarse) to 1 (fine)
};

// A curve in the surface's own knot values: points (u, v), or (u·w, v·w, w).
struct Vek_trim_curve {
  int32_t order = 0;
  int32_t numKnots = 0;
  float* knots = nullptr;
  Vek_bounds_f1d range;
  Vek_pt_list ctrlPts;
  int32_t visible = 0;  // non-zero: drawn as an edge of the surface
  Vek_trim_curve_approx approxType = Vek_trim_curve_approx::Fixed;
  float approxValue = 0;
};

// Curves joined end to end into a closed loop. What lies to its left is kept.
struct Vek_trim_loop {
  uint32_t numCurves = 0;
  Vek_trim_curve* curves = nullptr;
};

struct Vek_trim_loop_list {
  uint32_t numLoops = 0;
  Vek_trim_loop* loops = nullptr;
};

enum class Vek_nurbs_surf_type : int32_t { General = 0, Flat, Cylinder, Cone, Sphere };

// The application's word that a surface lies on a simple shape, whose exact normals are then used.
// A non-zero `outward` turns the normals away from the axis or the centre.
struct Vek_nurbs_surf_simple_geom {
  struct Flat {
    double point[3];
    double normal[3];
  };
  struct Cylinder {
    Vek_pt_f3d axisPoint;
    Vek_pt_f3d axisDirection;
    float radius;
    int32_t outward;
  };
  struct Cone {
    Vek_pt_f3d apex;
    Vek_pt_f3d axisDirection;
    float halfAngle;  // radians
    int32_t outward;
  };
  struct Sphere {
    Vek_pt_f3d center;
    float radius;
    int32_t outward;
  };

  Vek_nurbs_surf_type type = Vek_nurbs_surf_type::General;
  union {
    Flat flat = {};
    Cylinder cylinder;
    Cone cone;
    Sphere sphere;
  };
};

// Colour over a surface, over the surface's knots mapped to [0, 1]². White outside its own knots.
struct Vek_surf_color_spline {
  int32_t orderU = 0;
  int32_t orderV = 0;
  int32_t numKnotsU = 0;
  float* knotsU = nullptr;
  int32_t numKnotsV = 0;
  float* knotsV = nullptr;
  Vek_color_homogeneous* colors = nullptr;  // row after row, u varying fastest
};

// Only its presence matters: it makes the tessellator work out each vertex's surface parameters.
struct Vek_surf_data_spline_list {};

struct VekNurbsSurfData {
  VekNurbsSurfData(Vek_nurbs_surf* surface = nullptr, Vek_trim_loop_list* trimLoops = nullptr,
                   Vek_nurbs_surf_simple_geom* hint = nullptr,
                   Vek_surf_color_spline* colorSpline = nullptr,
                   Vek_surf_data_spline_list* dataSplines = nullptr)
      : surface(surface),
        trimLoops(trimLoops),
        hint(hint),
        colorSpline(colorSpline),
        dataSplines(dataSplines) {}

  Vek_nurbs_surf* surface;
  Vek_trim_loop_list* trimLoops;
  Vek_nurbs_surf_simple_geom* hint;
  Vek_surf_color_spline* colorSpline;
  Vek_surf_data_spline_list* dataSplines;
};
