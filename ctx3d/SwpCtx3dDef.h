// The pipeline object of one 3D context.
//
// Its LI-1 operations transform, clip, cull, light and depth-cue primitives in model coordinates
// and hand them on; its LI-2 operations scan-convert them into dots, vectors and spans. All 3D
// contexts share the class statics, so the process draws one primitive at a time.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "common/ClipStatus.h"
#include "common/Scopes.h"
#include "ctx3d/Swp3dClip.h"
#include "ctx3d/Swp3dSurfaces.h"
#include "vek/Context.h"
#include "vek/Lighting.h"
#include "vek/Pipeline.h"

namespace swp {
struct RunPlace;
class DashPhase;
struct MspRun;
class MspVertexBuffers;
class SurfaceLighting;
}  // namespace swp

class VekSwpCtx3dDef final : public VekSwpCtx3d {
 public:
  // ctx3d/SwpCtx3dDef.cpp
  explicit VekSwpCtx3dDef(VekContext3d* context);  // throws std::bad_alloc
  ~VekSwpCtx3dDef() override;
  void li1NewFrame(int tableSelector) override;
  void li1GetPixel(Vek_pt_i2d* position, Vek_color* color, int* found, int tableSelector) override;

  // ctx3d/Swp3dSurfAttr.cpp
  // One side of a face, as LI-2 draws it.
  struct SwpSurfAttr {
    SwpSurfAttr(const Veki_surf_face_attr* face, const Veki_surf_face_attr_3d* face3d, bool front);

    // In this order, before a level is drawn: the first sets `texturing`, the second
    // `colorSelector`.
    void li2EvalTexturing(const VekContext3d* ctx, const VekLevel* level);
    void li2SelectColor(const VekContext3d* ctx, const VekLevel* level);

    void (VekContext3d::*assignCurStroke)();
    void (VekContext3d::*setFaceColor)(const Vek_color&);
    const Veki_surf_face_attr* faceAttr;
    const Veki_surf_face_attr_3d* faceAttr3d;
    Veki_swp_color_selector colorSelector = Veki_swp_color_selector::Surface;
    bool isFront;
    bool texturing = false;
  };

  // What a side is lit from.
  Veki_swp_color_selector li1SelectColor(Vek_pt_type ptType, const Veki_facet_list* facets,
                                         bool front) const;
  swp::NormalSource li1SelectNormal(Vek_pt_type ptType, bool front) const;

  // Fills `control` and sends it to the device, unless the side is hollow or empty.
  void setSurfSpanControl(Veki_span_control_3d& control, const SwpSurfAttr* side,
                          int tableSelector) const;

  // ctx3d/Swp3dOutlines.cpp
  // While it lives, the current level has one three-point list for each triangle of the level that
  // was current before; without memory it has none. The lists may be changed at will.
  //
  // With a selector, `colors` are the points' as far as it asks for them, and `edgeColors` the
  // depth-cued edge colours. Without one, `colors` are the edge colours. What is absent is null.
  class [[nodiscard]] TriangleOutlines : swp::Scope {
   public:
    TriangleOutlines(VekSwpCtx3dDef& pipeline, VekPrimData& primitive,
                     const Veki_swp_color_selector* selector);
    ~TriangleOutlines();

    std::span<Veki_point_list> lists() const { return lists_; }

   private:
    VekSwpCtx3dDef& pipeline_;
    VekPrimData& primitive_;
    swp::TriangleListLoan loan_;
    std::span<Veki_point_list> lists_;
  };

  // Saves the level and opens that of the outlines. TriangleOutlines calls it and undoes it.
  swp::TriangleListLoan cvtLi2Tri2Lines(VekPrimData* primitive,
                                        const Veki_swp_color_selector* selector);
  std::unique_ptr<swp::TriangleLists> createLi2TriPtList(size_t triangles);  // or null
  void destroyLi2TriPtList(std::unique_ptr<swp::TriangleLists>& lists);

  // ctx3d/Swp3dClipPgon.cpp
  // Clips model points or, without `transform`, homogeneous device points. `out` gets its count,
  // and its components are pointed into `storage`: device points with w, flag words, and the
  // colours, data values and lighting components that `in` has. Its type is the caller's to set.
  // The count is 0 when nothing is left, when a point is not finite, and when memory runs out.
  // What is clipped is taken for a fill unless `reach` says otherwise. In pick mode it is clipped
  // at the edge pixels' centres; where an outline may be drawn, what lies beyond them is no edge.
  void clipPolygon(const Veki_point_list* in, Veki_point_list* out, swp::ClipStorage& storage,
                   bool transform, bool negate,
                   swp::ClipReach reach = swp::ClipReach::PixelOuterSides);

  // The same for the first three points of `window`, with the coordinates of `hub`'s first point
  // in place of its own. It clips a fill.
  void clipTstar(const Veki_point_list* window, const Veki_point_list* hub, Veki_point_list* out,
                 swp::ClipStorage& storage, bool transform, bool negate);

  // ctx3d/Swp3dClipPline.cpp
  // Clips the segment between two model points into `out`'s own room for two points and, when the
  // segment has them, two colours. The count is 2 or 0. `out` has room for a point before the first
  // and one after the last too, and likewise for colours, which it fills when it sets
  // `cutFromSegment`. With `centered`, or with `patternState` and the phase at the segment's start
  // in `dashOffset`, it writes the phase that the piece starts with.
  void clipPline(const Veki_point_list* segment, Veki_point_list* out, bool negate, bool centered,
                 const VekLinePattern* pattern);

  // ctx3d/Swp3dPick.cpp
  // Each says whether device points touch the pick aperture, and has then recorded the hit. Under
  // the depth test the interior of a polygon is recorded by LI-2, and gives false. Surfaces pass
  // points with w. Nothing is hit without memory, nor where a point is not finite.
  bool pickMarker(const Veki_point_list* points);
  bool pickPolyline(const Veki_point_list* points, bool closed);
  bool pickPolygon(const Veki_surf_attr_3d* side, unsigned long numLists,
                   const Veki_point_list* lists);
  bool pickTristrip(const Veki_surf_attr_3d* side, const Veki_point_list* strip);
  bool pickTristar(const Veki_surf_attr_3d* side, const Veki_point_list* star);

  // ctx3d/Swp3dTransform.cpp
  // The first of each family chooses among the others: "UseW" reads the points' own w, and
  // "ClipNeg" is for views that also show what lies at negative w. All write three floats a point.
  template <class Variant>
  Variant variantFor(Vek_pt_type type, Variant plain, Variant useW, Variant clipNeg,
                     Variant useWClipNeg) const {
    if (ctx->skipNegWClip) return type.hasW() ? useW : plain;
    return type.hasW() ? useWClipNeg : clipNeg;
  }

  // Gives every point of the lists its outcode and device point, and every list the state Inside
  // or Crossing. Returns 0.
  using MPlineTransform = unsigned long(unsigned long numLists, const Veki_point_list* lists,
                                        uint32_t* outcodes, swp::ClipStatus* states,
                                        Vek_pt_f3d* dcPts, unsigned long* insideCount);
  MPlineTransform transformMPline3d, transformMPline3dDef, transformMPline3dUseW,
      transformMPline3dClipNeg, transformMPline3dUseWClipNeg;

  // Writes the leading inside points, if any, and their count. At Crossing, `in`'s count is that of
  // the points from the start of the first segment that needs clipping; otherwise it is 0.
  using RunTransform = swp::ClipStatus(Veki_point_list* in, Veki_point_list* out);
  RunTransform transformPline3d, transformPline3dDef, transformPline3dUseW, transformPline3dClipNeg,
      transformPline3dUseWClipNeg;

  // See swp::transformMarkerRun.
  RunTransform transformMarker3d, transformMarker3dDef, transformMarker3dUseW,
      transformMarker3dClipNeg, transformMarker3dUseWClipNeg;

  // ctx3d/Swp3dLi1Mpl.cpp
  void li1MultiPolyline(Vek_bbox* bbox, unsigned long numLists, Vek_pt_list* lists,
                        int tableSelector) override;

  // ctx3d/Swp3dLi1Mmk.cpp
  void li1MultiMarker(Vek_pt_list* points, int tableSelector) override;
  void renderMarkerPline(const VekMarker* marker, VekPrimData* primitive, int tableSelector);

  // ctx3d/Swp3dLi1{Marc,Mcir,Mella,Mrect}.cpp
  void li1MultiArc(Vek_arc_list* arcs, int tableSelector) override;
  void li1MultiCircle(Vek_circle_list* circles, int tableSelector) override;
  void li1MultiEllipticalArc(Vek_ell_list* arcs, int tableSelector) override;
  void li1MultiRectangle(Vek_rect_list* rectangles, int tableSelector) override;

  // Each takes a list of at least one annotation shape.
  void handleAnnotArc(Vek_arc_list* arcs, int tableSelector);
  void handleAnnotCircle(Vek_circle_list* circles, int tableSelector);
  void handleAnnotEllArc(Vek_ell_list* arcs, int tableSelector);
  void handleAnnotRect(Vek_rect_list* rectangles, int tableSelector);

  // ctx3d/Swp3dLi1{AnnotText,Image,Accum,Bspl,DispGcache}.cpp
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

  // raster3d/TriangleSpans.cpp
  // Each turns one triangle into spans. `colors` are read when `flatColor` is null; w, `data`, the
  // face and the lighting colours (one pair, or one for each vertex) only for texturing.
  using SpanGenerator = void(const Vek_pt_f3h* const* pts, const Vek_color* const* colors,
                             const float* const* data, const Veki_surf_face_attr_3d* faceAttr3d,
                             const Vek_color* const* lightColors1,
                             const Vek_color* const* lightColors2, Veki_lighting_mode lightingMode,
                             const Vek_color* flatColor, float zOffset, int tableSelector);
  SpanGenerator processNoInterpTri, processNoInterpZbufTri, processInterpIdxTri,
      processInterpIdxZbufTri, processInterpRgbTri, processInterpRgbZbufTri, processTextMapTri;

  // raster3d/Swp3dLi2Tri.cpp
  void li2TriangleStrip(VekPrimData* primitive, int tableSelector) override;
  void li2TriangleList(VekPrimData* primitive, int tableSelector) override;
  void li2RenderTstrip(VekPrimData* primitive, SwpSurfAttr* side, int tableSelector);
  void li2RenderTstripTextMap(VekPrimData* primitive, SwpSurfAttr* side, int tableSelector);

  using FillDriver = void(VekLevel* level, SwpSurfAttr* side, float zOffset, int tableSelector);
  FillDriver li2TriStarFill, li2TriRestartFill, li2TriStarFillTextMap, li2TriRestartFillTextMap;

  // Each follows every triangle of `level` with its edges, from the current level of `outlines`.
  using EdgeFillDriver = void(VekPrimData* outlines, VekLevel* level, SwpSurfAttr* side,
                              float zOffset, int tableSelector);
  EdgeFillDriver li2TriStarFillEdge, li2TriRestartFillEdge, li2TriStarFillEdgeTextMap,
      li2TriRestartFillEdgeTextMap;

  // raster3d/Swp3dLi2Pgon.cpp
  void li2GeneralPolygon(VekPrimData* primitive, int tableSelector) override;
  void li2MultiSimplePolygon(VekPrimData* primitive, int tableSelector) override;

  // raster3d/PolygonScan.cpp
  // With a null `color` the points' colours are interpolated. False when the polygon was dropped:
  // it is off the pixel grid, or memory ran out.
  bool renderGeneralPolygon(uint32_t count, const Veki_point_list* lists,
                            const Veki_facet_list* facets, const Vek_color* color,
                            const SwpSurfAttr* side, int tableSelector);

  // raster3d/Swp3dLi2Mpl.cpp, raster3d/Swp3dLi2Dot.cpp
  void li2MultiPolyline(VekPrimData* primitive, int tableSelector) override;
  void li2MultiDot(VekPrimData* primitive, int tableSelector) override;

  // raster3d/WideLine.cpp
  // One segment. `color` and `color2` are those of dashes and gaps; where they are null, the
  // vector's own serve with `perVertexColors`, and the stroke's without. A patterned segment moves
  // `phase` on, and returns its length in whole pixels.
  void wideSolidVector(const Veki_vector_3d& vector, swp::RunPlace place, bool perVertexColors,
                       int tableSelector);
  uint32_t widePatternVector(const Veki_vector_3d& vector, swp::RunPlace place,
                             bool perVertexColors, const Vek_color* color, const Vek_color* color2,
                             swp::DashPhase& phase, int tableSelector);
  void drawWidePattern(const Veki_vector_3d& vector, swp::RunPlace place, bool perVertexColors,
                       const Vek_color* color, const Vek_color* color2, swp::DashPhase& phase,
                       float ox, float oy, int tableSelector);

  // One piece. Directions and offsets give y first.
  void joinBevelMiter(const Vek_pt_f3d* joint, float dy, float dx, bool bevel, int tableSelector);
  void capJoinRound(const Vek_pt_f3d* centre, float radius, float dirY, float dirX,
                    int tableSelector);
  void capSquare(const Vek_pt_color_flag_f3d& a, const Vek_pt_color_flag_f3d& b, float offY,
                 float offX, int tableSelector);
  void drawWideSegment(Veki_point_list& piece, int tableSelector);

  // surf3d/Swp3dLi1Tstrip.cpp
  void li1TriangleStrip(Vek_facet_list* facets, Vek_pt_list* points, int tableSelector) override;

  // Each draws the first list of the current level as a strip, and never throws. The fast one is
  // for strips of which swp::needsGeneralPath says false.
  void renderTriangleStripGen(VekPrimData* primitive, int tableSelector);
  void renderTriangleStripFast(VekPrimData* primitive, int tableSelector);

  // surf3d/Swp3dLi1Tlist.cpp
  void li1TriangleList(Vek_facet_list* facets, Vek_pt_list* points, unsigned long flags,
                       int tableSelector) override;

  // Draws the first list of the current level as a star, about the first point of `center` unless
  // that is null. False when the star was dropped for a failure. Never throws.
  bool renderTriangleStar(VekPrimData* primitive, const Veki_point_list* center, int tableSelector);

  // The same for independent triangles, and for a list whose flag words say how it continues. These
  // throw std::bad_alloc.
  bool renderIndepTriangles(VekPrimData* primitive, int tableSelector);
  void renderPerVertexTriangles(VekPrimData* primitive, int tableSelector);

  // surf3d/Swp3dLi1Qmesh.cpp
  void li1QuadrilateralMesh(unsigned long rows, unsigned long columns, Vek_facet_list* facets,
                            Vek_pt_list* points, int tableSelector) override;
  void handleQmeshSpecialColorSelector(unsigned long rows, unsigned long columns,
                                       Vek_facet_list* facets, Vek_pt_list* points,
                                       int tableSelector);

  // surf3d/TriangleTransform.cpp
  // Each works through the leading points that are all inside, or all beyond one plane, with
  // `first`, unless null, in place of point 0. If they make a triangle, they are taken off `in`'s
  // count and, when inside, are written with their w into `out`'s packed room and counted there.
  using StripTransform = swp::ClipStatus(Veki_point_list* in, Veki_point_list* out,
                                         const Vek_pt_f3d* first);
  StripTransform transformTstrip3d, transformTstrip3dUseW, transformTstrip3dClipNeg,
      transformTstrip3dUseWClipNeg;

  // surf3d/TriangleRuns.cpp
  // Each cuts a whole strip or star into runs of one side: those that culling keeps, or all of
  // them. They throw std::bad_alloc.
  using RunBuilder = void(const Veki_swp_tri_info& whole, std::vector<Veki_swp_tri_info>& runs);
  RunBuilder faceCullTstripParallel, faceCullTstripPersp, faceDistTstripParallel,
      faceDistTstripPersp, faceCullTstar;
  unsigned faceCullTstrip(Veki_swp_tri_info*, Veki_swp_tri_info*) { return 0; }  // has no caller

  // Each cuts a batch into pieces of one side, and into single triangles where the side is coloured
  // or lit from its facets. Returns their number, at most one for each triangle.
  using PieceBuilder = uint32_t(const Veki_swp_tri_info& batch, Veki_swp_dist_info* pieces);
  PieceBuilder faceDistTstrip, faceDistTstar;

  // surf3d/TriangleShading.cpp
  // Each lights at most one batch with the attributes `side`, and points the piece's lists at the
  // result, which the next call overwrites: lit colours, or for a textured side the components of
  // the light. A star's point 0 is its centre.
  void lightTstrip(const swp::SurfaceLighting& lighting, const Veki_surf_attr_3d& side,
                   Veki_swp_tri_info& piece) const;
  using PieceLighting = void(const Veki_surf_attr_3d& side, Veki_swp_tri_info& piece) const;
  PieceLighting lightTstar, calcLightTstripComp, calcLightTstarComp;

  // surf3d/PgonTransform.cpp
  // At Inside, `out`'s own packed room holds every point with its w, and `out` has their count.
  // Nothing else of `out` changes. A contour without points is Outside.
  using ContourTransform = swp::ClipStatus(const Veki_point_list* in, Veki_point_list* out);
  ContourTransform transformPgon3d, transformPgon3dDef, transformPgon3dUseW, transformPgon3dClipNeg,
      transformPgon3dUseWClipNeg;

  // surf3d/Swp3dLi1Pgon.cpp
  void li1Polygon(Vek_facet_type facetType, Vek_facet* facet, Vek_bbox* bbox,
                  unsigned long numLists, Vek_pt_list* lists, int tableSelector) override;

  // The two components of the light on a textured polygon: for each point of `out` or once for
  // `outFacets`, in the room that they point at. Only an RGB device has any.
  void calcLightPgonComp(const Veki_surf_attr_3d* side, bool isFront, const Veki_point_list* in,
                         const Veki_facet_list* inFacets, Veki_point_list* out,
                         Veki_facet_list* outFacets) const;

  // surf3d/Swp3dLi1Msp.cpp
  void li1MultiSimplePolygon(unsigned long flags, Vek_facet_list* facets, Vek_bbox* bbox,
                             unsigned long numLists, Vek_pt_list* lists,
                             int tableSelector) override;

  // Each draws the polygons of the carrier's level 0, and may throw std::bad_alloc.
  using MspHandler = void(VekPrimData* primitive, unsigned long flags, int tableSelector);
  MspHandler renderMspSilhouetteEdges;

  // surf3d/MspHandlers.cpp
  // "Cvx" is for convex polygons, the others for triangles and quadrilaterals; "Fast" for sets that
  // are neither textured nor transparent.
  MspHandler handleMspsGen, handleMspsFast, handleCvxMspsGen, handleCvxMspsFast;

  // surf3d/MspBatch.cpp
  // Lit colours or, for a textured run, the two components of the light; then the depth cue.
  void lightMsps(const swp::MspRun& run, const swp::SurfaceLighting& lighting) const;
  void calcMspsLightingComp(const swp::MspRun& run) const;
  void handleMspsDcue(VekPrimData* primitive, bool textured,
                      const swp::MspVertexBuffers& buffers) const;

  // surf3d/Swp3dLi1StrokeText.cpp
  void li1StrokeText(void* text, Vek_pt_f3d* position, Vek_pt_f3d* directions,
                     int tableSelector) override;

  // Shared by all 3D contexts.
  static constexpr size_t kSpanBatch = 100;
  static std::array<Veki_span_3d, kSpanBatch> span;
  static Veki_span_list_3d spanList;
  static const std::array<float, 9> qtrCircleTable;  // sin(k pi / 16)
  static bool tlist_called_di;  // a triangle list is handing a strip to the table
  static bool tlist_do_mclip;   // off while it hands on strips that are model-clipped already
  static bool do_vert_tmap;     // off while a surface sends itself again with per-vertex texels

  SwpSurfAttr backSurfAttr, frontSurfAttr;

  uint32_t li2TriPtListCount = 0;  // the context's own array of lists, and the further ones
  bool li2TriPtListInUse = false;
  std::unique_ptr<swp::TriangleLists> li2TriPtList;

  std::vector<Veki_swp_tri_info> triInfoBuf;

  // Wide lines hand their pieces on one at a time, each as the one star of this carrier's level.
  VekPrimData primData;
  std::array<Vek_pt_color_flag_f3d, 4> wideQuadPts{};
  std::array<Vek_pt_color_flag_f3d, 10> wideCapJoinPts{};
  swp::ClipStorage wideClipPts;
  Veki_point_list wideQuadList, wideCapJoinList, wideClipList;
  bool triangleHit = false;  // the device has reported a pick hit on a triangle's spans

  // Indexed by the bits of vek::lighting_index.
  const std::array<VekLightingFunction*, vek::lighting_index::kCount> lightFn =
      vekLightingFunctions;

  // The changes of the view after which the cached lights are out of date.
  const Veki_view_flag_3d viewFlag{8, 0, 3};
  const VekViewConcern3d* const viewConcern;

 private:
  void clipCorners(const swp::PolygonClipper::Polygon& polygon, Veki_point_list& out,
                   swp::ClipStorage& storage, bool transform, bool negate, swp::ClipReach reach);

  swp::PolygonClipper clipper;
};
