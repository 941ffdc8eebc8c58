// The pipeline object of one 2D context.
//
// Its LI-1 operations take primitives in model coordinates, transform and clip them, and hand them
// on; its LI-2 operations scan-convert them into dots, vectors and spans. All 2D contexts share one
// batch of spans, so the process draws one primitive at a time.
#pragma once

#include <vector>

#include "common/ClipStatus.h"
#include "pipelib/ContourStorage.h"
#include "pipelib/DeviceEllipse.h"
#include "raster2d/ArcOutline.h"
#include "raster2d/SpanBatch.h"
#include "vek/Context.h"
#include "vek/Pipeline.h"

class VekSwpCtx2dDef final : public VekSwpCtx2d {
 public:
  // pipelib/SwpCtx2dDef.cpp
  explicit VekSwpCtx2dDef(VekContext2d* context);
  [[gnu::visibility("hidden")]] ~VekSwpCtx2dDef() override;
  void li1NewFrame(int tableSelector) override;

  static Veki_span_2d span[swp::SpanBatch::kCapacity];
  static Veki_span_list_2d spanList;

  // A transform variant takes model points to pixels. There is one for integer and one for float
  // points, each without w and with it.
  using Transform = swp::ClipStatus(Veki_point_list* in, Veki_point_list* out);

  // pipelib/Swp2dLi1Mpl.cpp
  void li1MultiPolyline(Vek_bbox* bbox, unsigned long numLists, Vek_pt_list* lists,
                        int tableSelector) override;

  // Writes the leading inside points, if any, and their count. At Crossing, `in`'s count is that of
  // the points from the start of the first segment that needs clipping; otherwise it is 0.
  Transform transformPlineI2d, transformPlineI2dUseW, transformPlineF2d, transformPlineF2dUseW;

  // pipelib/Swp2dClipPline.cpp
  // Clips the segment between two model points into `out`'s own room for four pixels and, when
  // the segment has them, two colours. The count is 2 or 0; a thin segment that is cut short also
  // leaves the pixels of its own ends after the two (`isCut`). With `centered`, it writes the dash
  // offset; under a running pattern, it moves on the offset that `out` brings for the segment's
  // start.
  void clipPline(const Veki_point_list* segment, Veki_point_list* out, bool centered,
                 const VekLinePattern* pattern, float width);

  // pipelib/Swp2dLi1Mmk.cpp
  void li1MultiMarker(Vek_pt_list* points, int tableSelector) override;
  void renderMarkerPline(const VekMarker* marker, VekPrimData* primitive, int tableSelector);

  // See swp::transformMarkerRun.
  Transform transformMarkerI2d, transformMarkerI2dUseW, transformMarkerF2d, transformMarkerF2dUseW;

  // pipelib/Swp2dLi1Pgon.cpp
  void li1Polygon(Vek_facet_type facetType, Vek_facet* facet, Vek_bbox* bbox,
                  unsigned long numLists, Vek_pt_list* lists, int tableSelector) override;

  // `out` gets its count only when the whole contour is inside.
  Transform transformPgonI2d, transformPgonI2dUseW, transformPgonI2dFlag, transformPgonI2dFlagUseW,
      transformPgonF2d, transformPgonF2dUseW, transformPgonF2dFlag, transformPgonF2dFlagUseW;

  // pipelib/Swp2dClipPgon.cpp
  // Clips a contour of model points for what the front face shows (swp::clipUseOf). `out` gets its
  // count, and its pixels and flag words are pointed into `storage`. The count is 0 when nothing is
  // left, when a point is not finite, and when the clipper's own memory runs out. Throws
  // std::bad_alloc when `storage` cannot grow.
  void clipPolygon(const Veki_point_list* in, Veki_point_list* out, swp::ContourStorage& storage);

  // pipelib/Swp2dLi1Msp.cpp, pipelib/Swp2dLi1Mrect.cpp
  void li1MultiSimplePolygon(unsigned long flags, Vek_facet_list* facets, Vek_bbox* bbox,
                             unsigned long numLists, Vek_pt_list* lists,
                             int tableSelector) override;
  void handleMspsFast(VekPrimData* primitive, unsigned long flags, int tableSelector);
  void handleCvxMspsFast(VekPrimData* primitive, unsigned long flags, int tableSelector);
  void li1MultiRectangle(Vek_rect_list* rectangles, int tableSelector) override;

  // pipelib/: arcs and circles
  void li1MultiArc(Vek_arc_list* arcs, int tableSelector) override;
  void li1MultiCircle(Vek_circle_list* circles, int tableSelector) override;
  void transformUnitCircle(Veki_ellipse& ellipse, VekTransform* transform);

  // pipelib/Swp2dLi1{Text,Image,BsplCrv,DispGcache}.cpp
  void li1AnnotationText(void* text, Vek_pt_f2d* reference, Vek_pt_f2d* offset,
                         int tableSelector) override;
  void li1StrokeText(void* text, Vek_pt_f2d* position, Vek_pt_f3d* directions,
                     int tableSelector) override;
  void li1SetMultiPixel(unsigned long count, Vek_pt_i2d* positions, Vek_color* colors,
                        int tableSelector) override;
  void li1SetPixelRow(unsigned long x, unsigned long y, unsigned long count, Vek_color* colors,
                      int tableSelector) override;
  void li1Image(Vek_pt_f2d* position, Vek_bounds_i2d* source, VekRaster* raster,
                int tableSelector) override;
  void li1NurbsCurve(Vek_nurbs_curve* curve, Vek_bounds_f1d* range, Vek_curve_color_spline* colors,
                     void* handle, int tableSelector) override;
  int li1DisplayGcache(void* cache, int test, int draw, int tableSelector) override;

  // raster2d/: lines, dots and polygons
  void li2MultiPolyline(VekPrimData* primitive, int tableSelector) override;
  void li2MultiDot(VekPrimData* primitive, int tableSelector) override;
  void li2GeneralPolygon(VekPrimData* primitive, int tableSelector) override;
  void li2MultiSimplePolygon(VekPrimData* primitive, int tableSelector) override;
  void li2MultiRect(VekRectData2d* rectangles, int tableSelector) override;
  void renderGeneralPolygon(unsigned long numContours, const Veki_point_list* contours,
                            const Vek_color* color, int tableSelector);

  // raster2d/Swp2dPick.cpp: each records a hit and returns 1, or returns 0. The lists are in device
  // coordinates; the circle and the aperture's four corners are in model coordinates.
  int pickMarker(Veki_point_list* points);
  int pickPolyline(Veki_point_list* points, int closed);
  int pickPolygon(unsigned long numContours, Veki_point_list* lists);
  int pickCircle(Vek_pt_f2d* corners, Vek_pt_flag_f2d& center, float radius);

  // raster2d/: ellipses and arcs
  void li2MultiEllipse(VekConicData2d* conics, int tableSelector) override;
  void li2MultiEllipticalArc(VekConicData2d* conics, int tableSelector) override;

  // Points along an arc, counter-clockwise on the screen and about `step` pixels apart. The angles
  // count in whole degrees. `out` becomes a view of `arcPoints`, empty when memory has run out.
  void createEllipticalArc(Vek_pt_flag_f2d* center, int xRadius, int yRadius, float rotation,
                           float startAngle, float endAngle, Veki_point_list* out,
                           unsigned long step);

  // The same as a polyline for an open arc, and as a polygon for any other. Of an open arc that a
  // wide line of this half width follows, the points near the ends are kept close enough for its
  // segments to stay behind the caps.
  Vek_pt_list traceOutline(swp::ArcOutline arc, double halfWidth = 0);

  std::vector<Vek_pt_flag_i2d> arcPoints;  // of the last outline
  // Where the points of the last outline lie before their rounding, if it was rotated; else empty.
  std::vector<Vek_pt_f2d> arcDevicePoints;

 private:
  // The polygon clipper's vertices, and its two rings of their numbers. They only ever grow.
  std::vector<swp::ClipVertex2d> clipVertBuf;
  std::vector<uint32_t> clipPtrsA, clipPtrsB;
};
