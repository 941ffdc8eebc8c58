// The replay of a geometry cache, as far as 2D and 3D contexts have it in common: the recorded
// geometry goes back through the operation table as the primitive that it is to be shown as.
//
// A polygon that was cut into triangles is filled from those, but a hollow or edged one takes its
// outline from the polygon as it was given.
#pragma once

#include "pipelib/NurbsEntry.h"
#include "vek/Gcache.h"

namespace swp {

struct GcacheVerdict {
  Vek_gcache_test result = vekGcacheNotTested;
  bool replay = false;
};

// What a display returns, and whether it draws.
GcacheVerdict judgeGcache(VekContext& context, const VekGcache& cache, bool test, bool draw);

class GcacheReplay {
 public:
  GcacheReplay(VekContext& context, const VekOpTable& table, VekGcache& cache)
      : context_(context), table_(table), cache_(cache), data_(*cache.cacheData) {}

  void markers() const;
  void polylines() const;
  void outlines() const;
  void simplePolygons(bool hollow) const;
  void polygon(bool hollow) const;

  // Draws nothing when the box test gives one of the bits `rejected` of Vek_bbox::Status.
  void strokeText(uint32_t rejected) const;

  // Compiles the curve at its first replay, and leaves the handle in the cache.
  template <class Context>
  void nurbsCurve(Context& context) const {
    if (!data_.curveHandle) {
      const Vek_nurbs_curve& curve = *data_.curveData.curve;
      if (isOnlyPoints(curve)) return markControlPoints(context, table_, curve.ctrlPts);
      data_.curveHandle =
          tessellatorFor(context).setUsrData(&data_.curveData, data_.nurbsMode, /*keep=*/true);
    }
    context.assignCurStrokeAsLine();
    if (data_.curveHandle) table_.li1NurbsCurve(nullptr, nullptr, nullptr, data_.curveHandle, 0);
  }

 private:
  void decomposedPolygon() const;
  void polygonOutline() const;
  void sendPolygon(const Vek_pt_list_list& contours) const;
  void sendSimplePolygons(uint32_t flags, const Vek_facet_list_list& facets,
                          const Vek_pt_list_list& polygons, Vek_bbox* bbox = nullptr) const;

  VekContext& context_;
  const VekOpTable& table_;
  const VekGcache& cache_;
  VekGcacheData& data_;
};

}  // namespace swp
