// Arcs, circles and rectangles as points in model coordinates, on their way back into LI-1.
//
// Nothing is transformed or clipped here: the polyline or polygon operation that gets the points
// does all that, and the lighting and picking too.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "common/Failure.h"
#include "vek/ShapeFrame.h"

namespace swp {

// The core's step-count routines for one kind of list.
template <class List>
struct StepRoutines {
  using Routine = uint32_t (*)(VekContext3d*, VekViewGrp3dItf*, const List*);
  Routine model, vdc, pixels;

  uint32_t stepCount(VekContext3d* ctx, VekViewGrp3dItf* view, const List* list) const {
    return vek::stepCount(*ctx, [&](vek::ApproxSpace space) {
      using enum vek::ApproxSpace;
      return (space == Model ? model : space == Vdc ? vdc : pixels)(ctx, view, list);
    });
  }
};

// The shapes of one call: a list of flagged points and a facet normal for each.
class ModelShapes {
 public:
  // All storage is obtained here. Throws std::bad_alloc.
  ModelShapes(const VekContext3d& ctx, ReportSite site, uint32_t count, uint64_t mostPointsEach);

  // Reports each direction that is too short. A shape without a frame is to be left out.
  template <class Real>
  std::optional<vek::ShapeFrame<Real>> frameOf(const Vek_shape_plane<Real>& plane) const {
    return vek::frameOf(plane, [this](size_t direction) { reportShort(direction); });
  }

  // Points go to the shape begun last.
  void begin(const Vek_pt_f3d& normal);
  void add(const Vek_pt_flag_f3d& point) {
    points_.push_back(point);
    ++lists_.back().numPts;
  }

  std::span<Vek_pt_list> lists() { return lists_; }
  Vek_facet_list facets() const { return vek::facetList(normals_); }

 private:
  void reportShort(size_t direction) const;

  const VekContext3d& ctx_;
  ReportSite site_;
  std::vector<Vek_pt_flag_f3d> points_;
  std::vector<Vek_pt_f3d> normals_;
  std::vector<Vek_pt_list> lists_;
};

// `flags` are those of vek::polygon_flag.
void handOverPolygons(const VekOpTable& table, uint32_t flags, Vek_bbox* bbox,
                      std::span<Vek_pt_list> lists, Vek_facet_list facets);

// Open arcs go on as polylines, and filled ones as convex polygons: even a pie of more than half a
// turn is a fan about its first point.
void handOverArcs(const VekOpTable& table, Vek_arc_fill_style fill, Vek_bbox* bbox,
                  std::span<Vek_pt_list> lists, Vek_facet_list facets);

}  // namespace swp
