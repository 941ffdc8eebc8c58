// Graphics contexts: the attributes that a pipeline reads, and the calls that an application makes.
//
// An application assigns to the attributes directly, except where a setter is offered. Every
// drawing call makes the line stroke current and then goes through the operation table. Nothing
// that a call is given is changed, or kept after it returns.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "vek/Attributes.h"
#include "vek/Marker.h"
#include "vek/OpTable.h"
#include "vek/Pipeline.h"
#include "vek/PrimData.h"
#include "vek/Raster.h"
#include "vek/Shapes.h"
#include "vek/SysState.h"
#include "vek/Text.h"
#include "vek/ViewGroup.h"

class VekGcache;

namespace vek {

class MemoryDevice2d;
class MemoryDevice3d;
class LightCache;

enum class Dimension : int32_t { Two = 1, Three = 2 };
enum class VdcExtent : int32_t { Window = 0, Pixels = 3 };
enum class YAxis { Down, Up };
enum class Side { Front, Back };

// An image is written as it stands only in the mode Replace.
enum class ImageWriteMode : int32_t { Attributes = 0, Replace = 2 };
enum class ImageVariant : int32_t { Off = 0, On = 4 };

enum class TextureGate : int32_t { Closed = 0, Open = 2 };

// Per vertex, the core turns texels into vertex colours and no span is textured.
enum class TextureStage : int32_t { PerPixel = 0, PerVertex = 3 };

struct PickHit {
  uint32_t id1 = 0, id2 = 0;
  bool operator==(const PickHit&) const = default;
};

}  // namespace vek

class VekContext {
 public:
  VekContext(const VekContext&) = delete;
  VekContext& operator=(const VekContext&) = delete;

  void multiPolyline(std::span<const Vek_pt_list> lists, Vek_bbox* bbox = nullptr);
  void polyline(Vek_pt_list points) { multiPolyline({&points, 1}); }
  void multiMarker(Vek_pt_list points);
  void polygon(std::span<const Vek_pt_list> contours, Vek_facet_list facet = {},
               Vek_bbox* bbox = nullptr);
  void polygon(Vek_pt_list contour, Vek_facet_list facet = {}) { polygon({&contour, 1}, facet); }
  // `flags` are those of vek::polygon_flag.
  void multiSimplePolygon(uint32_t flags, std::span<const Vek_pt_list> polygons,
                          Vek_facet_list facets = {}, Vek_bbox* bbox = nullptr);
  void multiArc(Vek_arc_list arcs);
  void multiCircle(Vek_circle_list circles);
  void multiRectangle(Vek_rect_list rectangles);
  void nurbsCurve(Vek_nurbs_curve& curve, Vek_bounds_f1d* range = nullptr,
                  Vek_curve_color_spline* colors = nullptr);
  void setMultiPixel(std::span<const Vek_pt_i2d> positions, const Vek_color* colors);
  void setPixelRow(uint32_t x, uint32_t y, std::span<const Vek_color> colors);

  // Returns a Vek_gcache_test. A cache that fails the test is not drawn.
  int displayGcache(VekGcache& cache, bool test = false, bool draw = true);

  // Clears the raster to `backgroundColor`, and its depths.
  void newFrame();

  // Each makes `curStroke` a copy of those attributes as they are now.
  void assignCurStrokeAsLine() { curStroke = line; }
  void assignCurStrokeAsText() { curStroke = text; }
  void assignCurStrokeAsMarker();
  void assignCurStrokeAsEdge();

  void setSurfFrontColor(const Vek_color& color) { surfFrontAttr.color = color; }

  // A repeat of the last record is ignored.
  void addPickToBuffer(uint32_t id1, uint32_t id2);
  void clearPickHits();

  VekSysState* const sysState;
  VekRaster* const raster;
  VekDevice* const device;
  const vek::Dimension dimension;

  Vek_color backgroundColor;
  uint32_t rasterOp = vek::raster_op::kCopy;
  uint32_t viewClipPlanes = vek::clip_plane::kAll;
  vek::VdcExtent vdcExtentMode = vek::VdcExtent::Window;
  float bboxThreshold = 0;  // in pixels: a box that is smaller counts as too small

  Veki_stroke line;
  Veki_stroke text;
  Veki_stroke curStroke;

  uint32_t stextFlags = vek::text_flag::kSingleFont;
  std::array<const VekSfont*, 4> stextFonts{vek_sfont_simplex, vek_sfont_simplex, vek_sfont_simplex,
                                            vek_sfont_simplex};  // never null
  vek::TextSpacing stextWords;
  vek::TextLayout strokeTextLayout;  // model coordinates
  vek::TextLayout textAttrWords;     // of annotation text; view coordinates
  vek::AnnotationStyle annotTextStyle = vek::AnnotationStyle::Plain;

  const VekMarker* markerType = vek_marker_dot;
  Vek_color markerColor{1, 1, 1};
  vek::StrokeColor markerColorSelector = vek::StrokeColor::Context;
  float markerScale = 8;
  vek::Blend markerBlend;
  float markerAttrWord = 0;  // the markers' transparency

  Veki_surf_face_attr surfFrontAttr;
  Vek_arc_fill_style arcFillStyle = Vek_arc_fill_style::Open;

  bool surfEdgeFlag = false;
  Vek_color surfEdgeColor{1, 1, 1};
  Vek_color surfEdgeAltColor;
  float surfEdgeWidth = 1;
  Vek_line_style surfEdgeStyle = Vek_line_style::Solid;
  VekLinePattern* surfEdgePattern = nullptr;
  Vek_line_cap surfEdgeCap = Vek_line_cap::Butt;
  Vek_line_join surfEdgeJoin = Vek_line_join::Bevel;
  vek::ZOffset surfEdgeZOffset = vek::ZOffset::None;

  Vek_curve_approx curveApproxType = Vek_curve_approx::RelativePixels;
  float curveApproxValue = 0.5f;
  uint32_t curveMinSteps = 1, curveMaxSteps = 64;
  vek::SurfaceApprox surfApprox;

  vek::ImageWriteMode imageWriteMode = vek::ImageWriteMode::Attributes;
  const vek::ImageWriteMode& imageWriteModeState = imageWriteMode;  // the mode in force
  vek::ImageVariant imageVariantMode = vek::ImageVariant::Off;

  bool pickMode = false;
  bool pickVisibleOnly = false;
  uint32_t pickId1 = 0, pickId2 = 0;
  bool pickHitListOn = true;
  std::vector<vek::PickHit> pickHitList;
  uint32_t pickHitCount = 0;

 protected:
  VekContext(VekSysState& system, VekRaster& target, vek::Dimension dimensions, VekOpTable& table);
  ~VekContext() = default;

  // The table for an application's call.
  const VekOpTable& beginCall() {
    assignCurStrokeAsLine();
    return table_;
  }

  // A thin solid stroke that leaves out the edges made by cutting.
  void assignCurStrokeAsOutline(const Vek_color& color);

  static Vek_facet_list* orNull(Vek_facet_list& facets) {
    return facets.facetType == Vek_facet_type::None ? nullptr : &facets;
  }

 private:
  const VekOpTable& table_;
};

// Until it is given a window, its view coordinates are pixels.
class VekContext2d : public VekContext {
 public:
  // Throws std::bad_alloc.
  VekContext2d(VekSysState& system, VekRaster& target);
  ~VekContext2d();

  // A text is a string, or a Vek_stext_list when `stextFlags` says so.
  void strokeText(const void* string, Vek_pt_f2d position) {
    strokeText(string, position, uprightText());
  }
  void strokeText(const void* string, Vek_pt_f2d position, vek::TextDirections directions);
  void annotationText(const void* string, Vek_pt_f2d reference, Vek_pt_f2d offset = {});
  vek::TextDirections uprightText() const {
    return {{{1, 0, 0}, {0, textAttrWords.mirrored ? 1.0f : -1.0f, 0}}};
  }

  void image(Vek_pt_f2d position, VekRaster& source, Vek_bounds_i2d* rectangle = nullptr);

  void setModelTransform(const vek::Matrix& matrix) { viewGroup.change().model = matrix; }
  void setViewTransform(const vek::Matrix& matrix) { viewGroup.change().view = matrix; }
  void setVdcWindow(const Vek_bounds_d2d& window, vek::YAxis yAxis = vek::YAxis::Up);

  // The part of the raster that the window is mapped onto, and everything is clipped to.
  void setDcViewport(const Vek_bounds_i2d& viewport);
  Vek_bounds_d2d getDcViewport() const { return viewGroup.getDcClipBounds(); }

  void assignCurStrokeAsSurfFront() { assignCurStrokeAsOutline(surfFrontAttr.color); }

  VekViewGrp2dItf viewGroup;
  Vek_bounds_d2d vdcWindow;     // set through setVdcWindow
  Vek_bounds_d2d pickAperture;  // device coordinates

  const std::unique_ptr<VekDpCtx2d> dpCtx;
  VekSwpCtx2d& pipeline() const { return *pipeline_; }

 private:
  VekContext2d(VekSysState& system, VekRaster& target, std::unique_ptr<VekDpCtx2d> tables);
  const VekOpTable2d& beginCall2d() { return static_cast<const VekOpTable2d&>(beginCall()); }

  std::unique_ptr<vek::MemoryDevice2d> memoryDevice_;
  std::unique_ptr<VekSwpCtx2d> pipeline_;
};

// It starts with a parallel view of the cube from -1 to 1, y up and z toward the viewer.
class VekContext3d : public VekContext {
 public:
  // Throws std::bad_alloc.
  VekContext3d(VekSysState& system, VekRaster& target);
  ~VekContext3d();

  void triangleStrip(Vek_pt_list points, Vek_facet_list facets = {});
  // `flags` are those of vek::triangle_flag.
  void triangleList(uint32_t flags, Vek_pt_list points, Vek_facet_list facets = {});
  void quadrilateralMesh(uint32_t rows, uint32_t columns, Vek_pt_list points,
                         Vek_facet_list facets = {});
  void multiEllipticalArc(Vek_ell_list arcs);
  void nurbsSurface(Vek_nurbs_surf& surface, Vek_trim_loop_list* trimming = nullptr,
                    Vek_nurbs_surf_simple_geom* hint = nullptr,
                    Vek_surf_color_spline* colors = nullptr,
                    Vek_surf_data_spline_list* data = nullptr);
  // A text is a string, or a Vek_stext_list when `stextFlags` says so.
  void strokeText(const void* string, Vek_pt_f3d position,
                  vek::TextDirections directions = vek::kAlongXUpY);
  void annotationText(const void* string, Vek_pt_f3d reference, Vek_pt_f3d offset = {});
  void image(Vek_pt_f3d position, VekRaster& source, Vek_bounds_i2d* rectangle = nullptr);
  void clearAccumulation(Vek_color color);
  void accumulate(Vek_bounds_i2d source, Vek_pt_i2d position, float sourceWeight,
                  float accumulationWeight, Vek_buffer_id resultBuffer = vekNoBuffer);

  void setModelTransform(const vek::Matrix& matrix) { viewGroup.change().model = matrix; }
  void setViewTransform(const vek::Matrix& matrix) { viewGroup.change().view = matrix; }
  void setVdcWindow(const Vek_bounds_d3d& window, vek::YAxis yAxis = vek::YAxis::Up);

  // The part of the raster that the window is mapped onto, and everything is clipped to.
  void setDcViewport(const Vek_bounds_i2d& viewport);
  Vek_bounds_d3d getDcViewport() const { return viewGroup.getDcClipBounds(); }

  // World coordinates. Those beyond vek::kMaxModelClipPlanes are ignored.
  void setModelClipPlanes(std::span<const Veki_plane> planes);

  void setLights(std::span<const vek::Light> newLights);
  std::span<const vek::Light> lights() const { return lights_; }
  void getLightSwitches(int* switches) const;

  // Brings the lights into the coordinates in which the lighting functions use them.
  void calcCachedLights(VekViewGrp3dItf* view);
  vek::LightCache& lightCache() const { return *lightCache_; }

  // The maps must outlive their use. Without switches, all are on.
  void setTextures(vek::Side side, std::span<VekTmap* const> maps,
                   std::span<const int> switches = {});
  void getSurfFrontTxMap(VekTmap** maps) const;
  void getSurfBackTxMap(VekTmap** maps) const;
  void getSurfFrontTxMapSwitches(int* switches) const;
  void getSurfBackTxMapSwitches(int* switches) const;

  // The share of the background that shows through a side, from 0 to 1.
  void setTransparency(vek::Side side, float transparency);

  void assignCurStrokeAsSurfFront() { assignCurStrokeAsSurface(surfFrontAttrs); }
  void assignCurStrokeAsSurfBack() { assignCurStrokeAsSurface(surfBackAttrs); }
  void setSurfBackColor(const Vek_color& color) { surfBackAttr.color = color; }

  // Set while a cache is replayed whose geometry was model-clipped when it was recorded.
  void setGcacheModelClippedFlag(bool clipped) { gcacheModelClipped = clipped; }

  VekViewGrp3dItf viewGroup{*this};
  Vek_bounds_d3d vdcWindow;  // set through setVdcWindow
  const Vek_bounds_d3d& viewClipBounds = vdcWindow;
  Vek_bounds_d3d pickAperture{.zmax = VekDevice::kMaxDepth};  // device coordinates
  bool skipNegWClip = true;  // off: what lies at negative w is drawn too
  uint32_t modelClipPlaneCount = 0;
  bool gcacheModelClipped = false;

  Veki_surf_face_attr surfBackAttr;
  Veki_surf_face_attr_3d surfFrontAttr3d;
  Veki_surf_face_attr_3d surfBackAttr3d;
  const Veki_surf_attr_3d surfFrontAttrs{&surfFrontAttr, &surfFrontAttr3d, true};
  const Veki_surf_attr_3d surfBackAttrs{&surfBackAttr, &surfBackAttr3d, false};

  vek::CullMode faceCullMode = vek::CullMode::None;
  bool faceDistinguish = false;  // back faces take the back attributes
  bool geomNormal = false;       // off: (P1 - P0) x (P2 - P0), alternating along a strip
  bool reverseNormals = false;
  bool lightBackRef = true;  // a back face is lit with its normal turned round
  bool silhouetteEdges = false;
  bool stripEdgeFlags = false;  // the pipeline's own: every edge of the strips is drawn
  std::array<uint32_t, 2> edgeCvtWords{};
  double lineWidenA = 0, lineWidenB = 0;

  bool zBufferMode = false;  // the test passes on less-or-equal
  bool surfZOffset = false;
  float zOffsetFactor = 0.001f;  // of the greatest depth

  uint32_t numLights = 0;
  bool lightsChanged = true;

  bool depthCueMode = false;
  bool depthCuePerVertex = true;
  vek::DepthCue depthCue;

  // On an index device, every colour is the brightest of a ramp of this many indices up from a
  // multiple of it. Lighting and depth cue step down the ramp.
  uint32_t indexRampSize = 16;

  vek::BlendMethod blendMethod = vek::BlendMethod::None;
  vek::BlendEquation blendParam = vek::BlendEquation::Over;
  vek::BlendPass blendPass = vek::BlendPass::Single;
  bool frontTransparency = false, backTransparency = false;
  float frontBlendValue = 0, backBlendValue = 0;

  vek::TextureGate txGateMode = vek::TextureGate::Open;
  vek::TextureStage txInhibitMode = vek::TextureStage::PerPixel;
  uint32_t frontTxMapCount = 0, backTxMapCount = 0;  // attached
  uint32_t numFrontTxMaps = 0, numBackTxMaps = 0;    // switched on

  Vek_buffer_id accumBufferMode = vekAccumulationBuffer;

  const std::unique_ptr<VekDpCtx3d> dpCtx;
  VekSwpCtx3d& pipeline() const { return *pipeline_; }

 private:
  struct Textures {
    std::vector<VekTmap*> maps;
    std::vector<int> switches;
  };

  VekContext3d(VekSysState& system, VekRaster& target, std::unique_ptr<VekDpCtx3d> tables);
  void assignCurStrokeAsSurface(const Veki_surf_attr_3d& side);
  const VekOpTable3d& beginCall3d() { return static_cast<const VekOpTable3d&>(beginCall()); }

  std::vector<vek::Light> lights_;
  std::unique_ptr<vek::LightCache> lightCache_;
  Textures frontTextures_, backTextures_;
  std::unique_ptr<vek::MemoryDevice3d> memoryDevice_;
  std::unique_ptr<VekSwpCtx3d> pipeline_;
};
