// Gathering polylines into batches, or passing them to a cache.
#include "nurbs/driver/NurbsWireFrame.h"

#include <algorithm>

#include "nurbs/driver/NurbsGcache.h"
#include "nurbs/driver/NurbsHandOver.h"
#include "nurbs/driver/NurbsVertex.h"

const Vek_curve_color_spline* VekSwpNurbsMpl::color_spline = nullptr;

VekSwpNurbsMpl::VekSwpNurbsMpl() : buffer_(kBufferBytes) {}

// `init` and `send_plain` cast their cache to this type without a check, so any cache handed to
// them must be a `VekNurbsWireGcache`.
std::unique_ptr<VekNuWireGcache> VekSwpNurbsMpl::new_gcache(bool owns_points) {
  return std::make_unique<VekNurbsWireGcache>(owns_points);
}

// All points of a batch are of one type, since every primitive ends with a flush. A polyline too
// long for a batch is one by itself, in a larger buffer.
template <class Point>
std::span<Point> VekSwpNurbsMpl::open_polyline(size_t count) {
  constexpr size_t kCapacity = kBufferBytes / sizeof(Point);
  // A count above the capacity fails this test even in an empty batch, and so does whatever
  // polyline follows it, which is why a long one stays alone.
  if (batch_patch_flags_ != patch_flags || num_points_ + count > kCapacity ||
      num_polylines_ == kMaxPolylines) {
    // The flush must precede the resize, which may move the storage that the batch's lists point
    // into.
    flush();
    batch_patch_flags_ = patch_flags;
    buffer_.resize(std::max(buffer_.size(), swp::bytesOfPoints(Point::kType, count)));
  }
  const std::span points(reinterpret_cast<Point*>(buffer_.data()) + num_points_, count);
  polylines_[num_polylines_++] = vek::pointList(points);
  num_points_ += count;
  return points;
}

void VekSwpNurbsMpl::init(int count) {
  // A negative count opens an empty polyline.
  const auto size = static_cast<size_t>(std::max(count, 0));
  unfilled_ = gcache ? static_cast<VekNurbsWireGcache*>(gcache)->open_polyline(size)
                     : open_polyline<Vek_pt_f3d>(size);
}

// Each call uses up one place of the span that `init` opened, so there may be no more calls than
// its count.
void VekSwpNurbsMpl::send(const VekNuOutPoint& point) {
  unfilled_.front() = point.point;
  unfilled_ = unfilled_.subspan(1);
}

template <class Point>
void VekSwpNurbsMpl::send_plain(std::span<const Point> points, VekNuWireGcache* cache) {
  if (cache) {
    static_cast<VekNurbsWireGcache*>(cache)->add_tess(vek::pointList(points));
  } else {
    std::ranges::copy(points, open_polyline<Point>(points.size()).begin());
  }
}

void VekSwpNurbsMpl::send_array(int count, const Vek_pt_f3d* points, const float* parameters,
                                VekNuWireGcache* cache) {
  const auto size = static_cast<size_t>(count);
  // A cache gets the bare points even when there is a colour spline; `parameters` is read only on
  // the coloured path.
  if (cache || !color_spline) return send_plain(std::span(points, size), cache);
  const std::span colored = open_polyline<Vek_pt_color_f3d>(size);
  for (size_t i = 0; i < size; ++i) colored[i] = {points[i].x, points[i].y, points[i].z, {}};
  VekSwpNurbs::evalCurveColor(*color_spline, count, parameters, colored.data());
}

void VekSwpNurbsMpl::send_array2d(int count, const Vek_pt_f2d* points, VekNuWireGcache* cache) {
  send_plain(std::span(points, static_cast<size_t>(count)), cache);
}

// The counts are reset before drawing, but `batch` already holds the old length, and `discard`
// leaves the lists and the points in place. Fewer than two points in all make no segment and are
// dropped.
void VekSwpNurbsMpl::flush() {
  const std::span batch(polylines_.data(), num_polylines_);
  const bool has_a_segment = num_points_ >= 2;
  discard();
  if (has_a_segment) swp::drawPolylines(batch, in_lc);
}

void VekSwpNurbsMpl::discard() { num_points_ = num_polylines_ = 0; }
