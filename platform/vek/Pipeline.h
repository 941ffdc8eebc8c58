// What the core asks of a pipeline library: its entry, its library object, and one pipeline object
// for each context.
//
// An operation calls through `opTable` when its last argument, the table selector, is 0, and
// through `opTableAlt` otherwise.
#pragma once

#include "vek/OpTable.h"

// Sets the abstract boundary between the core and a pipeline library. Control enters at
// `veki_create_PipeLib`, whose library object then makes a 2D or a 3D pipeline object, chosen by
// the type of context passed to `createSwpCtx`. Drawing goes through the virtuals of that object:
// the `li1` operations take the arguments of a call as they are, and the `li2` operations take a
// carrier such as `VekPrimData`. A pure virtual must be supplied by the library, while the others
// have a body that it may inherit.
class VekContext2d;
class VekContext3d;
class VekViewGrp2dItf;
class VekViewGrp3dItf;

class VekPipeCtx2d {
 public:
  // The view group is not passed in, yet `viewGroup` is a const member without an initializer, so
  // the constructor must set it itself. A derived class supplies the context alone.
  explicit VekPipeCtx2d(VekContext2d* context);
  VekPipeCtx2d(const VekPipeCtx2d&) = delete;
  VekPipeCtx2d& operator=(const VekPipeCtx2d&) = delete;
  virtual ~VekPipeCtx2d();

  // The pointer is const, not what it points at: a pipeline object stays with one context for
  // life, but may change that context's state.
  VekContext2d* const ctx;
  VekViewGrp2dItf* const viewGroup;
};

class VekSwpCtx2d : public VekPipeCtx2d {
 public:
  using VekPipeCtx2d::VekPipeCtx2d;

  // The order of the virtuals here decides their slots in the virtual table under the usual ABIs,
  // so a library must be rebuilt with the core when one is added, removed or moved.
  virtual void li1NewFrame(int) = 0;
  virtual void li1CopyBuffer(Vek_bounds_i2d* source, Vek_pt_i2d* position, VekRaster* raster, int);
  virtual void li1GetPixel(Vek_pt_i2d* position, Vek_color* color, int* found, int);
  virtual void li1Image(Vek_pt_f2d*, Vek_bounds_i2d*, VekRaster*, int) = 0;
  virtual void li1SetMultiPixel(unsigned long, Vek_pt_i2d*, Vek_color*, int) = 0;
  virtual void li1SetPixel(Vek_pt_i2d* position, Vek_color* color, int);
  virtual void li1SetPixelRow(unsigned long, unsigned long, unsigned long, Vek_color*, int) = 0;
  virtual void li1AnnotationText(void*, Vek_pt_f2d*, Vek_pt_f2d*, int) = 0;
  virtual int li1DisplayGcache(void*, int, int, int) = 0;
  virtual void li1MultiArc(Vek_arc_list*, int) = 0;
  virtual void li1MultiCircle(Vek_circle_list*, int) = 0;
  virtual void li1MultiMarker(Vek_pt_list*, int) = 0;
  virtual void li1MultiPolyline(Vek_bbox*, unsigned long, Vek_pt_list*, int) = 0;
  // The two `unsigned long` arguments have no names and one type, so the compiler cannot catch a
  // swap. The second goes with the point lists, as in `li1MultiPolyline`.
  virtual void li1MultiSimplePolygon(unsigned long, Vek_facet_list*, Vek_bbox*, unsigned long,
                                     Vek_pt_list*, int) = 0;
  virtual void li1MultiRectangle(Vek_rect_list*, int) = 0;
  virtual void li1NurbsCurve(Vek_nurbs_curve*, Vek_bounds_f1d*, Vek_curve_color_spline*, void*,
                             int) = 0;
  virtual void li1Polygon(Vek_facet_type, Vek_facet*, Vek_bbox*, unsigned long, Vek_pt_list*,
                          int) = 0;
  virtual void li1StrokeText(void*, Vek_pt_f2d*, Vek_pt_f3d*, int) = 0;
  // Does nothing unless overridden, so a library that holds nothing back can leave it alone.
  virtual void li1Flush(unsigned long, int) {}
  virtual void li1PickBufferFlush(int) {}

  // The carrier holds views that are valid for this call alone, so an implementation that defers
  // work must copy the points, not just the list records.
  virtual void li2MultiSimplePolygon(VekPrimData*, int) = 0;
  virtual void li2GeneralPolygon(VekPrimData*, int) = 0;
  virtual void li2MultiPolyline(VekPrimData*, int) = 0;
  virtual void li2MultiDot(VekPrimData*, int) = 0;
  // The rectangles to draw are those of the carrier's `current()` level. Their far edges are
  // exclusive: x1 = 2 and x2 = 5 cover columns 2, 3 and 4, and x1 = x2 covers none.
  virtual void li2MultiRect(VekRectData2d*, int) = 0;
  virtual void li2MultiEllipse(VekConicData2d*, int) = 0;
  virtual void li2MultiEllipticalArc(VekConicData2d*, int) = 0;

  // Still null while the constructors run, so a derived constructor cannot call through it.
  VekDpCtx2d* dpCtx = nullptr;  // set by the core
};

// Shares no base with `VekPipeCtx2d`, so code that serves both needs a template or two versions.
class VekPipeCtx3d {
 public:
  explicit VekPipeCtx3d(VekContext3d* context);
  VekPipeCtx3d(const VekPipeCtx3d&) = delete;
  VekPipeCtx3d& operator=(const VekPipeCtx3d&) = delete;
  virtual ~VekPipeCtx3d();

  VekContext3d* const ctx;
  VekViewGrp3dItf* const viewGroup;
};

class VekSwpCtx3d : public VekPipeCtx3d {
 public:
  using VekPipeCtx3d::VekPipeCtx3d;

  virtual void li1Accumulate(Vek_bounds_i2d*, Vek_pt_i2d*, float, float, long, int) = 0;
  virtual void li1ClearAccumulation(Vek_color*, int) = 0;
  virtual void li1NewFrame(int) = 0;
  virtual void li1CopyBuffer(Vek_bounds_i2d* source, Vek_pt_i2d* position, VekRaster* raster, int);
  // Pure here, whereas the 2D class has a body to inherit: a 3D pipeline must write its own.
  virtual void li1GetPixel(Vek_pt_i2d*, Vek_color*, int*, int) = 0;
  virtual void li1Image(Vek_pt_f3d*, Vek_bounds_i2d*, VekRaster*, int) = 0;
  virtual void li1SetMultiPixel(unsigned long, Vek_pt_i2d*, Vek_color*, int) = 0;
  virtual void li1SetPixel(Vek_pt_i2d* position, Vek_color* color, int);
  virtual void li1SetPixelRow(unsigned long, unsigned long, unsigned long, Vek_color*, int) = 0;
  virtual void li1AnnotationText(void*, Vek_pt_f3d*, Vek_pt_f3d*, int) = 0;
  virtual int li1DisplayGcache(void*, int, int, int) = 0;
  virtual void li1MultiArc(Vek_arc_list*, int) = 0;
  virtual void li1MultiCircle(Vek_circle_list*, int) = 0;
  virtual void li1MultiEllipticalArc(Vek_ell_list*, int) = 0;
  virtual void li1MultiMarker(Vek_pt_list*, int) = 0;
  virtual void li1MultiPolyline(Vek_bbox*, unsigned long, Vek_pt_list*, int) = 0;
  virtual void li1MultiSimplePolygon(unsigned long, Vek_facet_list*, Vek_bbox*, unsigned long,
                                     Vek_pt_list*, int) = 0;
  virtual void li1MultiRectangle(Vek_rect_list*, int) = 0;
  virtual void li1NurbsCurve(Vek_nurbs_curve*, Vek_bounds_f1d*, Vek_curve_color_spline*, void*,
                             int) = 0;
  virtual void li1NurbsSurf(Vek_nurbs_surf*, Vek_trim_loop_list*, Vek_nurbs_surf_simple_geom*,
                            Vek_surf_color_spline*, Vek_surf_data_spline_list*, void*, int) = 0;
  virtual void li1Polygon(Vek_facet_type, Vek_facet*, Vek_bbox*, unsigned long, Vek_pt_list*,
                          int) = 0;
  virtual void li1QuadrilateralMesh(unsigned long, unsigned long, Vek_facet_list*, Vek_pt_list*,
                                    int) = 0;
  virtual void li1StrokeText(void*, Vek_pt_f3d*, Vek_pt_f3d*, int) = 0;
  virtual void li1TriangleList(Vek_facet_list*, Vek_pt_list*, unsigned long, int) = 0;
  virtual void li1TriangleStrip(Vek_facet_list*, Vek_pt_list*, int) = 0;
  virtual void li1Flush(unsigned long, int) {}
  virtual void li1PickBufferFlush(int) {}

  virtual void li2GeneralPolygon(VekPrimData*, int) = 0;
  virtual void li2MultiDot(VekPrimData*, int) = 0;
  virtual void li2MultiPolyline(VekPrimData*, int) = 0;
  virtual void li2MultiSimplePolygon(VekPrimData*, int) = 0;
  virtual void li2TriangleList(VekPrimData*, int) = 0;
  virtual void li2TriangleStrip(VekPrimData*, int) = 0;

  VekDpCtx3d* dpCtx = nullptr;  // set by the core
};

// The root of the core's objects.
class VekDbgObject {
 public:
  // Has to be spelled out, because declaring the copy constructor, even as deleted, suppresses the
  // implicit default one.
  VekDbgObject() = default;
  VekDbgObject(const VekDbgObject&) = delete;
  VekDbgObject& operator=(const VekDbgObject&) = delete;
  // Virtual, so that deleting through a pointer to this root runs the destructor of the actual
  // class.
  virtual ~VekDbgObject();
};

// An object that the core makes for an application.
class VekApiObject : public VekDbgObject {};

class VekPipeLib : public VekDbgObject {
 public:
  // Takes the common base, so one virtual serves every kind of `VekApiObject`, and a library can
  // override it.
  virtual void destroyApiObject(VekApiObject* object);
};

// The core owns what `createSwpCtx` returns, which is null when memory has run out. It destroys
// every pipeline object and NURBS handle before the library object.
class VekSwpLib : public VekPipeLib {
 public:
  // Overloaded on the context's type, so a literal `nullptr` is ambiguous. A class that overrides
  // just one of the two stays abstract.
  virtual VekSwpCtx2d* createSwpCtx(VekContext2d* context) = 0;
  virtual VekSwpCtx3d* createSwpCtx(VekContext3d* context) = 0;
  // Curve and surface handles are both `void*`, so only the caller can see to it that each goes to
  // its own function.
  virtual void destroyNurbsCurveGcache(void* handle) = 0;
  virtual void destroyNurbsSurfGcache(void* handle) = 0;
};

// A pipeline library's one entry. It returns a new library object, or null.
extern "C" VekSwpLib* veki_create_PipeLib();
