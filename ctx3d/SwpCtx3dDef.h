// The pipeline object of one 3D context.
//
// Its LI-1 operations transform, clip, cull, light and depth-cue primitives in model coordinates
// and hand them on; its LI-2 operations scan-convert them into dots, vectors and spans. All 3D
// contexts share the class statics, so the process draws one primitive at a time.
#pragma once

#include "vek/Context.h"
#include "vek/Pipeline.h"

class VekSwpCtx3dDef final : public VekSwpCtx3d {
 public:
  // ctx3d/SwpCtx3dDef.cpp
  explicit VekSwpCtx3dDef(VekContext3d* context);
  ~VekSwpCtx3dDef() override;
  void li1NewFrame(int tableSelector) override;
  void li1GetPixel(Vek_pt_i2d* position, Vek_color* color, int* found, int tableSelector) override;

  // ctx3d/: polylines and markers
  void li1MultiPolyline(Vek_bbox* bbox, unsigned long numLists, Vek_pt_list* lists,
                        int tableSelector) override;
  void li1MultiMarker(Vek_pt_list* points, int tableSelector) override;

  // ctx3d/: arcs, circles and rectangles
  void li1MultiArc(Vek_arc_list* arcs, int tableSelector) override;
  void li1MultiCircle(Vek_circle_list* circles, int tableSelector) override;
  void li1MultiEllipticalArc(Vek_ell_list* arcs, int tableSelector) override;
  void li1MultiRectangle(Vek_rect_list* rectangles, int tableSelector) override;

  // ctx3d/: text, pixels, NURBS and caches
  void li1AnnotationText(void* text, Vek_pt_f3d* reference, Vek_pt_f3d* offset,
                         int tableSelector) override;
  void li1SetMultiPixel(unsigned long count, Vek_pt_i2d* positions, Vek_color* colors,
                        int tableSelector) override;
  void li1SetPixelRow(unsigned long x, unsigned long y, unsigned long count, Vek_color* colors,
                      int tableSelector) override;
  void li1Image(Vek_pt_f3d* position, Vek_bounds_i2d* source, VekRaster* raster,
                int tableSelector) override;
  void li1Accumulate(Vek_bounds_i2d* source, Vek_pt_i2d* position, float sourceWeight,
                     float accumulationWeight, long resultBuffer, int tableSelector) override;
  void li1ClearAccumulation(Vek_color* color, int tableSelector) override;
  void li1NurbsCurve(Vek_nurbs_curve* curve, Vek_bounds_f1d* range, Vek_curve_color_spline* colors,
                     void* handle, int tableSelector) override;
  void li1NurbsSurf(Vek_nurbs_surf* surface, Vek_trim_loop_list* trimming,
                    Vek_nurbs_surf_simple_geom* hint, Vek_surf_color_spline* colors,
                    Vek_surf_data_spline_list* data, void* handle, int tableSelector) override;
  int li1DisplayGcache(void* cache, int test, int draw, int tableSelector) override;

  // raster3d/
  void li2TriangleStrip(VekPrimData* primitive, int tableSelector) override;
  void li2TriangleList(VekPrimData* primitive, int tableSelector) override;
  void li2GeneralPolygon(VekPrimData* primitive, int tableSelector) override;
  void li2MultiSimplePolygon(VekPrimData* primitive, int tableSelector) override;
  void li2MultiPolyline(VekPrimData* primitive, int tableSelector) override;
  void li2MultiDot(VekPrimData* primitive, int tableSelector) override;

  // surf3d/: strips, triangle lists and meshes
  void li1TriangleStrip(Vek_facet_list* facets, Vek_pt_list* points, int tableSelector) override;
  void li1TriangleList(Vek_facet_list* facets, Vek_pt_list* points, unsigned long flags,
                       int tableSelector) override;
  void li1QuadrilateralMesh(unsigned long rows, unsigned long columns, Vek_facet_list* facets,
                            Vek_pt_list* points, int tableSelector) override;

  // surf3d/: polygons
  void li1Polygon(Vek_facet_type facetType, Vek_facet* facet, Vek_bbox* bbox,
                  unsigned long numLists, Vek_pt_list* lists, int tableSelector) override;
  void li1MultiSimplePolygon(unsigned long flags, Vek_facet_list* facets, Vek_bbox* bbox,
                             unsigned long numLists, Vek_pt_list* lists,
                             int tableSelector) override;

  // surf3d/: text
  void li1StrokeText(void* text, Vek_pt_f3d* position, Vek_pt_f3d* directions,
                     int tableSelector) override;
};
