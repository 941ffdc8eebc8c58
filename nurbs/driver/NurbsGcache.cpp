// Storing point lists, and replaying them through the operation table.
#include "nurbs/driver/NurbsGcache.h"

#include <cstring>

#include "nurbs/driver/NurbsHandOver.h"
#include "nurbs/driver/NurbsVertex.h"

namespace swp {

// Keeps point lists as records in one vector and the bytes they own in another, so that a whole
// cache can be passed on as one array of records. Growing the outer vector moves the inner ones
// without moving their bytes, which keeps the records' pointers valid. The triangle cache extends
// a single list, the mesh cache pairs each list with a shape, and the wire cache either copies or
// borrows. A cache is reset by init, filled, trimmed by done and then replayed by tessellate.
void PointListStore::reset(size_t capacity) {
  lists_.clear();
  points_.clear();
  lists_.reserve(std::min(capacity, lists_.max_size()));
}

void PointListStore::shrink_to_fit() {
  lists_.shrink_to_fit();
  if (lists_.empty() || points_.empty()) return;
  // Only the last list can have been extended.
  const bool is_last = lists_.back().pts == points_.back().data();
  // Shrinking may move the bytes, so the record is pointed at them again. The comparison has to
  // come first, while the old address still holds; it fails for a borrowed last list, which must
  // keep its own pointer.
  points_.back().shrink_to_fit();
  if (is_last) lists_.back().pts = points_.back().data();
}

Vek_pt_list& PointListStore::add_blank(Vek_pt_type type, size_t count) {
  std::byte* const points = points_.emplace_back(bytesOfPoints(type, count)).data();
  return lists_.emplace_back(outputList(type, count, points));
}

// The source must not be a record of this same store: add_blank may reallocate the records before
// the source's pointer is read.
void PointListStore::add_copy(const Vek_pt_list& list) {
  add_blank(list.ptType, list.numPts);
  std::copy_n(static_cast<const std::byte*>(list.pts), points_.back().size(),
              points_.back().data());
}

void PointListStore::add_borrowed(const Vek_pt_list& list) { lists_.push_back(list); }

void PointListStore::extend(const Vek_pt_list& list) {
  if (lists_.empty()) return add_copy(list);
  const size_t count = size_t{lists_.back().numPts} + list.numPts;
  const size_t added = bytesOfPoints(list.ptType, list.numPts);
  std::vector<std::byte>& points = points_.back();
  // With 30 points stored and 12 added, the buffer grows to 42 and the copy starts 12 points
  // before its end. The new list's type sizes the whole buffer, so both lists must share one
  // layout. The resize may move the bytes, hence the rebuilt record.
  points.resize(bytesOfPoints(list.ptType, count));
  std::memcpy(points.data() + points.size() - added, list.pts, added);
  lists_.back() = outputList(list.ptType, count, points.data());
}

}  // namespace swp

void VekNurbsTriGcache::tessellate(int) {
  for (Vek_pt_list& triangles : store_.lists()) swp::replayTriangles(triangles);
}

void VekNurbsQuadGcache::init(size_t capacity) {
  shapes_.clear();
  store_.reset(capacity);
}

void VekNurbsQuadGcache::done() {
  store_.shrink_to_fit();
  shapes_.shrink_to_fit();
}

void VekNurbsQuadGcache::add_tess(int columns, int rows, const Vek_pt_list& vertices) {
  // Sized from the lists before the new one goes in, so that shapes_[i] belongs to list i.
  shapes_.resize(store_.lists().size() + 1);
  shapes_.back() = {columns, rows};
  store_.add_copy(vertices);
}

void VekNurbsQuadGcache::tessellate(int) {
  const std::span<Vek_pt_list> meshes = store_.lists();
  for (size_t i = 0; i < meshes.size(); ++i) {
    swp::replayMesh(shapes_[i].columns, shapes_[i].rows, meshes[i]);
  }
}

void VekNurbsWireGcache::add_tess(const Vek_pt_list& polyline) {
  // Borrowed points must stay alive and unchanged for as long as this cache is replayed.
  owns_points ? store_.add_copy(polyline) : store_.add_borrowed(polyline);
}

// Owned by the store whatever owns_points says. The span survives further additions, but not init
// or done, which may free or move the bytes.
std::span<Vek_pt_f3d> VekNurbsWireGcache::open_polyline(size_t count) {
  return {static_cast<Vek_pt_f3d*>(store_.add_blank(Vek_pt_f3d::kType, count).pts), count};
}

void VekNurbsWireGcache::add_gcache(const VekNuWireGcache& other) {
  const swp::PointListStore& others = static_cast<const VekNurbsWireGcache&>(other).store_;
  // Adding to this cache can reallocate its records, so the other cache must not be this one.
  for (const Vek_pt_list& polyline : others.lists()) add_tess(polyline);
}

void VekNurbsWireGcache::tessellate(int) {
  // The replay looks at the first polyline to choose between 2D and 3D, so an empty cache has to
  // stop here.
  if (!store_.lists().empty()) swp::replayPolylines(store_.lists());
}
