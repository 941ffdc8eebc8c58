// The three tessellation caches as lists of the core's points, ready to be handed over again.
//
// A cache keeps the vertex layout of the moment it was filled. Triangles replay with their flagged
// edges only, and curves without their colours.
#pragma once

#include <span>
#include <vector>

#include "nurbs/driver/NuTessGcache.h"
#include "vek/Geometry.h"

namespace swp {

// Point lists side by side, as one call takes them, and the points of those that it owns.
class PointListStore {
 public:
  void reset(size_t capacity);
  void shrink_to_fit();

  // A list of `count` points for the caller to fill.
  Vek_pt_list& add_blank(Vek_pt_type type, size_t count);
  void add_copy(const Vek_pt_list& list);
  void add_borrowed(const Vek_pt_list& list);
  // Appends to the last list, which is owned, or starts the first.
  void extend(const Vek_pt_list& list);

  std::span<Vek_pt_list> lists() { return lists_; }
  std::span<const Vek_pt_list> lists() const { return lists_; }

 private:
  std::vector<Vek_pt_list> lists_;
  std::vector<std::vector<std::byte>> points_;
};

}  // namespace swp

// All the triangles of a tessellation, as one flagged list.
class VekNurbsTriGcache final : public VekNuTriGcache {
 public:
  using VekNuTriGcache::VekNuTriGcache;

  void init(size_t) override { store_.reset(0); }
  void add_gcache(const VekNuTriGcache&) override {}
  void done() override { store_.shrink_to_fit(); }
  void tessellate(int patch_flags) override;

  void add_tess(const Vek_pt_list& vertices) { store_.extend(vertices); }

 private:
  swp::PointListStore store_;
};

class VekNurbsQuadGcache final : public VekNuQuadGcache {
 public:
  using VekNuQuadGcache::VekNuQuadGcache;

  void init(size_t capacity) override;
  void add_gcache(const VekNuQuadGcache&) override {}
  void done() override;
  void tessellate(int patch_flags) override;

  void add_tess(int columns, int rows, const Vek_pt_list& vertices);

 private:
  struct Shape {
    int columns = 0;
    int rows = 0;
  };

  swp::PointListStore store_;
  std::vector<Shape> shapes_;
};

// The polylines of one cache are all 2D or all 3D.
class VekNurbsWireGcache final : public VekNuWireGcache {
 public:
  using VekNuWireGcache::VekNuWireGcache;

  void init(size_t capacity) override { store_.reset(capacity); }
  void add_gcache(const VekNuWireGcache& other) override;
  void done() override { store_.shrink_to_fit(); }
  void tessellate(int patch_flags) override;

  void add_tess(const Vek_pt_list& polyline);
  // A polyline that the caller fills in.
  std::span<Vek_pt_f3d> open_polyline(size_t count);

 private:
  swp::PointListStore store_;
};
