// Caches that store a tessellation in place of drawing it, and replay it later.
//
// There is one kind for each generator, which makes and fills it. Cached points are in model
// coordinates, so a replay is right under any later view.
#pragma once

#include <memory>

// The shape that the three kinds share.
template <class Kind>
class VekNuGcachePart {
 public:
  explicit VekNuGcachePart(bool owns_points) : owns_points(owns_points) {}
  VekNuGcachePart(const VekNuGcachePart&) = delete;
  VekNuGcachePart& operator=(const VekNuGcachePart&) = delete;
  virtual ~VekNuGcachePart() = default;

  // Empties the cache and makes room for so many lists.
  virtual void init(size_t capacity) = 0;
  virtual void add_gcache(const Kind& other) = 0;
  // Gives back the room that was not used.
  virtual void done() = 0;
  // Draws what is stored, in the context of the primitive in progress.
  virtual void tessellate(int patch_flags) = 0;

  // Whether polylines are copied, or stay the caller's.
  const bool owns_points;
};

class VekNuTriGcache : public VekNuGcachePart<VekNuTriGcache> {
  using VekNuGcachePart::VekNuGcachePart;
};

class VekNuQuadGcache : public VekNuGcachePart<VekNuQuadGcache> {
  using VekNuGcachePart::VekNuGcachePart;
};

class VekNuWireGcache : public VekNuGcachePart<VekNuWireGcache> {
  using VekNuGcachePart::VekNuGcachePart;
};

// One cache of each kind, for a surface or for one patch of it.
class VekNuTessGcache {
 public:
  explicit VekNuTessGcache(bool owns_points = true);
  virtual ~VekNuTessGcache();

  void init(int patches);
  void add_gcache(const VekNuTessGcache& other);
  void done();
  void tessellate(int patch_flags);

  // Directs the three generators into `cache`, or with null to the context, where `in_lc` says that
  // their points are in lighting coordinates. What they still hold goes to their old target first.
  static void set_curr_gcache(VekNuTessGcache* cache, bool in_lc);

 private:
  std::unique_ptr<VekNuWireGcache> wire_;
  std::unique_ptr<VekNuQuadGcache> quad_;
  std::unique_ptr<VekNuTriGcache> tri_;
};
