// Geometry caches: a primitive that the core has recorded, for a pipeline to replay.
//
// A cache keeps its own copy of points and facets. NURBS records are the exception: they, and all
// that they point to, must outlive the cache. A cache must not outlive its system state.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "vek/Context.h"
#include "vek/Nurbs.h"
#include "vek/OwnedLists.h"
#include "vek/PlManager.h"

enum class Vek_gcache_prim_type : int32_t {
  None = 0,
  Markers = 1,
  Polylines = 2,
  NurbsCurve = 3,
  Outlines = 7,  // convex shapes: shown as Polylines or as SimplePolygons
  SimplePolygons = 8,
  Polygon = 9,  // shown as SimplePolygons when it has a decomposition
  TriangleLists = 10,
  TriangleStrips = 11,
  NurbsSurface = 13,
  StrokeText = 14,
};

// What a display says of the test that it was asked to make.
enum Vek_gcache_test : int { vekGcacheNotTested = 0, vekGcachePassed = 1, vekGcacheFailed = 2 };

// Triangle strips have a facet list each; simple polygons have one for all, or none.
struct Vek_facet_list_list {
  uint32_t count = 0;
  Vek_facet_list* lists = nullptr;
};

class VekGcacheData {
 public:
  VekGcacheData() = default;
  VekGcacheData(const VekGcacheData&) = delete;
  VekGcacheData& operator=(const VekGcacheData&) = delete;
  virtual ~VekGcacheData() = default;

  // Whether the geometry suits the context: it has the same dimension and, when the geometry is
  // model-clipped, the same planes.
  virtual bool checkContext(VekContext* context) const = 0;

  bool hasGeometry = false;
  bool replayOff = false;
  bool modelClipped = false;
  vek::Dimension dimension = vek::Dimension::Two;  // of the context that recorded it

  Vek_gcache_nurbs_mode nurbsMode = Vek_gcache_nurbs_mode::Compiled;
  VekPlManager textPlm;
  VekNurbsCurveData curveData;
  void* curveHandle = nullptr;  // the pipeline's, from the first replay on
  VekNurbsSurfData surfData;
  void* surfHandle = nullptr;

  Vek_pt_list_list altLists;  // the polygons as given, when the main lists are their triangles
  Vek_pt_list_list* mainLists = nullptr;  // never null
  Vek_facet_list_list altFacets;
  Vek_facet_list_list* mainFacets = nullptr;  // never null
  uint32_t fillFlags = 0, edgeFlags = 0;      // see vek::polygon_flag

  VekPlManager decompPlm;  // a polygon's triangles; `mainFacets` has a facet for each
  Vek_facet_list singleFacets;
  Vek_facet* pgonFacets = nullptr;
  Vek_facet_type pgonFacetType = Vek_facet_type::None;
  Vek_pt_list_list* pgonLists = nullptr;  // never null
  bool decompAsSimple = false;            // the polygon is its own decomposition

  uint32_t tlistFlags = 0;
};

// Each recording replaces the one before it, and may throw std::bad_alloc.
class VekGcache : public VekApiObject {
 public:
  explicit VekGcache(VekSysState& system) : system_(system) {}
  ~VekGcache() override;

  // Has polygons cut into triangles when they are recorded. Contours must not cross.
  void setDoPolygonDecomp(bool on) { decompose_ = on; }
  void setBypassModelClip(bool on) { bypassModelClip = on; }

  void cacheMarkers(VekContext* context, const Vek_pt_list& points);
  void cachePolylines(VekContext* context, std::span<const Vek_pt_list> lists);
  void cacheOutlines(VekContext* context, std::span<const Vek_pt_list> lists, Vek_facet_list facets,
                     bool filled);
  void cacheSimplePolygons(VekContext* context, uint32_t flags, std::span<const Vek_pt_list> lists,
                           Vek_facet_list facets = {});
  // In 3D the polygon is clipped against the active model clip planes.
  void cachePolygon(VekContext* context, Vek_facet_type facetType, Vek_facet* facet, Vek_bbox* bbox,
                    unsigned long numLists, Vek_pt_list* lists);
  void cacheTriangleLists(VekContext3d* context, uint32_t flags,
                          std::span<const Vek_pt_list> lists);
  // There is a facet list for every strip, all of one type, or none at all.
  void cacheTriangleStrips(VekContext3d* context, std::span<const Vek_pt_list> strips,
                           std::span<const Vek_facet_list> facets = {});
  void cacheStrokeText(VekContext2d* context, const char* text, Vek_pt_f2d position);
  void cacheStrokeText(VekContext3d* context, const char* text, Vek_pt_f3d position,
                       vek::TextDirections directions = vek::kAlongXUpY);
  void cacheNurbsCurve(VekContext* context, const VekNurbsCurveData& curve,
                       Vek_gcache_nurbs_mode mode);
  void cacheNurbsSurface(VekContext3d* context, const VekNurbsSurfData& surface,
                         Vek_gcache_nurbs_mode mode);

  Vek_gcache_prim_type getOrigPrimType() const { return recordedType_; }
  Vek_gcache_prim_type getDisplayPrimType() const { return displayType_; }

  VekGcacheData* cacheData = nullptr;  // null until something is recorded
  bool altPolygonSet = false;
  bool hasPolygonDecomp = false;
  bool decompFillOnly = false;  // a decomposed polygon is neither hollow nor edged
  bool bypassModelClip = false;

 private:
  class Record;

  Record& beginRecord(VekContext* context, Vek_gcache_prim_type type);
  void dropRecord();

  VekSysState& system_;
  std::unique_ptr<VekGcacheData> record_;
  Vek_gcache_prim_type recordedType_ = Vek_gcache_prim_type::None;
  Vek_gcache_prim_type displayType_ = Vek_gcache_prim_type::None;
  bool decompose_ = false;
};
