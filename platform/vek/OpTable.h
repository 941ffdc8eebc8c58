// The operation tables, through which every hand-over passes: from the application to LI-1, from
// one operation to another, and from LI-2 to the device.
//
// An entry leads either to the pipeline's operation or to one of the device's own, and is replaced
// by assignment. LI-1 and LI-2 entries end in a table selector; the device entries of LI-3 do not.
#pragma once

#include <cstdint>

#include "vek/DeviceRecords.h"
#include "vek/Geometry.h"
#include "vek/Nurbs.h"
#include "vek/Shapes.h"

class VekConicData2d;
class VekPixRectMem;
class VekPrimData;
class VekRaster;
class VekRectData2d;

template <int kEntry, class Signature>
class VekOp;

// A numbered reference to something callable, which must outlive it.
template <int kEntry, class Result, class... Args>
class VekOp<kEntry, Result(Args...)> {
 public:
  static constexpr int kNumber = kEntry;
  using Signature = Result(Args...);

  template <auto kMethod, class Object>
  void bind(Object& object) {
    target_ = &object;
    call_ = [](void* target, Args... args) -> Result {
      return (static_cast<Object*>(target)->*kMethod)(args...);
    };
  }

  template <class Function>
  void bind(Function& function) {
    target_ = &function;
    call_ = [](void* target, Args... args) -> Result {
      return (*static_cast<Function*>(target))(args...);
    };
  }

  Result operator()(Args... args) const { return call_(target_, args...); }

 private:
  void* target_ = nullptr;
  Result (*call_)(void*, Args...) = nullptr;
};

// The entries that are alike in 2D and 3D.
struct VekOpTable {
  VekOp<0, void(int)> li1NewFrame;
  VekOp<1, void(Vek_bounds_i2d*, Vek_pt_i2d*, VekRaster*, int)> li1CopyBuffer;
  VekOp<2, void(Vek_pt_i2d*, Vek_color*, int)> li1SetPixel;
  VekOp<3, void(Vek_pt_i2d*, Vek_color*, int*, int)> li1GetPixel;
  VekOp<4, void(unsigned long, Vek_pt_i2d*, Vek_color*, int)> li1SetMultiPixel;
  VekOp<5, void(unsigned long, unsigned long, unsigned long, Vek_color*, int)> li1SetPixelRow;
  VekOp<8, int(void*, int, int, int)> li1DisplayGcache;
  VekOp<9, void(unsigned long, int)> li1Flush;
  VekOp<10, void(int)> li1PickBufferFlush;
  VekOp<11, void(Vek_pt_list*, int)> li1MultiMarker;
  VekOp<12, void(Vek_bbox*, unsigned long, Vek_pt_list*, int)> li1MultiPolyline;
  VekOp<13, void(Vek_nurbs_curve*, Vek_bounds_f1d*, Vek_curve_color_spline*, void*, int)>
      li1NurbsCurve;
  VekOp<14, void(Vek_arc_list*, int)> li1MultiArc;
  VekOp<15, void(Vek_circle_list*, int)> li1MultiCircle;
  VekOp<16, void(Vek_rect_list*, int)> li1MultiRectangle;
  VekOp<17, void(Vek_facet_type, Vek_facet*, Vek_bbox*, unsigned long, Vek_pt_list*, int)>
      li1Polygon;
  VekOp<18, void(unsigned long, Vek_facet_list*, Vek_bbox*, unsigned long, Vek_pt_list*, int)>
      li1MultiSimplePolygon;

  VekOp<27, void(VekPrimData*, int)> li2GeneralPolygon;
  VekOp<28, void(VekPrimData*, int)> li2MultiDot;
  VekOp<32, void(VekPrimData*, int)> li2MultiPolyline;
  VekOp<33, void(VekPrimData*, int)> li2MultiSimplePolygon;

  // Copies a rectangle of the memory pixels to a position in a buffer. The information may be null.
  VekOp<37, void(const Vek_bounds_i2d*, const Vek_pt_i2d*, long, const VekPixRectMem*,
                 const Veki_image_info*)>
      li3WritePixRect;
  VekOp<47, void(Veki_li3_kind)> li3Begin;
  VekOp<48, void(Veki_li3_kind)> li3End;
};

// A colour argument is the colour of everything; with null, each point or span has its own.
struct VekOpTable2d : VekOpTable {
  VekOp<6, void(Vek_pt_f2d*, Vek_bounds_i2d*, VekRaster*, int)> li1Image;
  VekOp<7, void(void*, Vek_pt_f2d*, Vek_pt_f2d*, int)> li1AnnotationText;
  VekOp<23, void(void*, Vek_pt_f2d*, Vek_pt_f3d*, int)> li1StrokeText;

  VekOp<29, void(VekRectData2d*, int)> li2MultiRect;
  VekOp<30, void(VekConicData2d*, int)> li2MultiEllipse;
  VekOp<31, void(VekConicData2d*, int)> li2MultiEllipticalArc;

  VekOp<38, void(VekPrimData*, const Vek_color*)> li3MultiDot;
  VekOp<39, uint32_t(const Veki_vector_2d*, const Vek_color*)> li3Vector;
  VekOp<40, void(const Veki_span_list_2d*, const Vek_color*)> li3MultiSpan;
  VekOp<44, void(const Veki_vector_attr_2d*)> li3SetVectorAttr;
  VekOp<46, void(const Veki_fill_attr_2d*)> li3SetSpanControl;
};

// In pick mode the device writes nothing, and sets the last argument of a drawing entry when a
// pixel in the aperture passes the depth test. Otherwise it never touches it.
struct VekOpTable3d : VekOpTable {
  VekOp<6, void(Vek_pt_f3d*, Vek_bounds_i2d*, VekRaster*, int)> li1Image;
  VekOp<7, void(void*, Vek_pt_f3d*, Vek_pt_f3d*, int)> li1AnnotationText;
  VekOp<19, void(Vek_facet_list*, Vek_pt_list*, int)> li1TriangleStrip;
  VekOp<20, void(Vek_facet_list*, Vek_pt_list*, unsigned long, int)> li1TriangleList;
  VekOp<21, void(unsigned long, unsigned long, Vek_facet_list*, Vek_pt_list*, int)>
      li1QuadrilateralMesh;
  VekOp<22, void(Vek_nurbs_surf*, Vek_trim_loop_list*, Vek_nurbs_surf_simple_geom*,
                 Vek_surf_color_spline*, Vek_surf_data_spline_list*, void*, int)>
      li1NurbsSurf;
  VekOp<23, void(void*, Vek_pt_f3d*, Vek_pt_f3d*, int)> li1StrokeText;
  VekOp<24, void(Vek_ell_list*, int)> li1MultiEllipticalArc;
  VekOp<25, void(Vek_bounds_i2d*, Vek_pt_i2d*, float, float, long, int)> li1Accumulate;
  VekOp<26, void(Vek_color*, int)> li1ClearAccumulation;

  VekOp<34, void(VekPrimData*, int)> li2TriangleStrip;
  VekOp<35, void(VekPrimData*, int)> li2TriangleList;

  // Copies a rectangle of a buffer to a position in the memory pixels.
  VekOp<36, void(const Vek_bounds_i2d*, const Vek_pt_i2d*, long, VekPixRectMem*)> li3ReadPixRect;
  VekOp<38, void(VekPrimData*, const Vek_color*, int*)> li3MultiDot;
  VekOp<39, uint32_t(const Veki_vector_3d*, const Vek_color*, int*)> li3Vector;
  VekOp<40, void(const Veki_span_list_3d*, const Vek_color*, int*)> li3MultiSpan;
  VekOp<42, void(const Veki_dot_attr_3d*)> li3SetDotAttr;
  VekOp<44, void(const Veki_vector_attr_3d*)> li3SetVectorAttr;
  VekOp<45, const Veki_span_control_3d*()> li3GetSpanControl;
  VekOp<46, void(const Veki_span_control_3d*)> li3SetSpanControl;
};

// The device pipeline context of one graphics context. The three tables start out alike.
template <class Table>
struct VekDpCtx {
  Table opTable;
  Table opTableAlt;
  Table opTableAttr;  // the first attribute call of 3D dots and thin lines

  const Table& table(int tableSelector) const { return tableSelector == 0 ? opTable : opTableAlt; }
};

using VekDpCtx2d = VekDpCtx<VekOpTable2d>;
using VekDpCtx3d = VekDpCtx<VekOpTable3d>;
