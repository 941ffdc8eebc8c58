// The road of markers, in 2D and 3D. A marker is never cut: its position is visible or it is not.
//
// Visible positions go on in runs of neighbours, so a run's colours and flag words are a stretch of
// the application's own and are never copied. A glyph is polylines in device coordinates.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/ClipStatus.h"
#include "common/Failure.h"
#include "common/Scopes.h"
#include "vek/Marker.h"
#include "vek/PrimData.h"

namespace swp {

inline constexpr uint32_t kMarkerBatch = 1024;

// The body of a marker transform variant: takes the leading run of `in`, either visible positions
// into `out` or hidden ones to nowhere, and leaves in `in.numPts` how many follow that run.
//
//   toDevice(index) -> std::optional<DevicePoint>, empty for a hidden position
template <class DevicePoint, class ToDevice>
ClipStatus transformMarkerRun(Veki_point_list& in, Veki_point_list& out, ToDevice toDevice) {
  uint32_t taken = 0;
  for (; taken < in.numPts; ++taken) {
    const auto position = toDevice(taken);
    if (!position) break;
    out.point<DevicePoint>(taken) = *position;
  }
  const bool visible = taken > 0;
  if (visible) {
    out.numPts = taken;
  } else if (in.numPts > 0) {
    do ++taken;
    while (taken < in.numPts && !toDevice(taken));
  }
  in.numPts -= taken;
  if (in.numPts > 0) return ClipStatus::Crossing;
  return visible ? ClipStatus::Inside : ClipStatus::Outside;
}

// Puts every run of visible `positions` into `out` in turn. `out` comes with its point type and
// room for kMarkerBatch points, and is set back to that for each run.
//
//   transform(Veki_point_list* in, Veki_point_list* out)     send() -> true to stop at a pick hit
template <class Transform, class Send>
void forEachMarkerRun(Veki_point_list positions, Veki_point_list& out, Transform transform,
                      Send send) {
  const Veki_point_list blank = out;
  for (uint32_t remaining = positions.numPts; remaining > 0;) {
    const uint32_t batch = std::min(remaining, kMarkerBatch);
    positions.numPts = batch;
    out = blank;
    out.colors = positions.colors;
    out.flags = positions.flags;
    transform(&positions, &out);

    // The position that ended a visible run is known to be hidden.
    const bool endsAtHidden = out.numPts > 0 && positions.numPts > 0;
    const uint32_t consumed = batch - positions.numPts + endsAtHidden;
    if (out.numPts > 0 && send()) return;
    positions.advance(consumed);
    remaining -= consumed;
  }
}

// Room for glyph records: an array that all contexts share, or the heap when that is too small.
template <class T, size_t kShared>
class GlyphBuffer {
 public:
  explicit GlyphBuffer(uint64_t count) {
    if (count > heap_.max_size()) throw std::bad_alloc();
    if (count > kShared) heap_.resize(static_cast<size_t>(count));
  }
  T* data() { return heap_.empty() ? shared_.data() : heap_.data(); }

 private:
  static inline std::array<T, kShared> shared_;
  std::vector<T> heap_;
};

// Sends the glyph of `marker` at each of `positions` to the polyline entry, as points of type
// `Point`. One with a colour takes its position's. Without memory, nothing is drawn.
//
//   place(index of the position, const Vek_pt_f2d& glyphPoint) -> Point
template <class Point, class System, class Place>
void sendGlyphs(const VekMarker& marker, const Veki_point_list& positions,
                vek::ViewCache<System>& viewCache, const VekOpTable& table, Place place) {
  constexpr size_t kSharedLists = 256, kSharedPoints = 1024;
  whileMemoryLasts([&] {
    const uint64_t count = positions.numPts;
    GlyphBuffer<Vek_pt_list, kSharedLists> lists(count * marker.numLists);
    GlyphBuffer<Point, kSharedPoints> points(count * marker.numPts);

    Vek_pt_list* list = lists.data();
    Point* point = points.data();
    for (uint32_t i = 0; i < count; ++i) {
      for (const Vek_pt_list& stroke : std::span(marker.lists, marker.numLists)) {
        *list++ = {Point::kType, nullptr, stroke.numPts, 0, point};
        for (Vek_pt_f2d glyphPoint :
             std::span(static_cast<Vek_pt_f2d*>(stroke.pts), stroke.numPts)) {
          *point = place(i, glyphPoint);
          if constexpr (Point::kType.hasColor()) point->color = positions.colors[i];
          ++point;
        }
      }
    }

    const CoordSysScope onDevice(viewCache, System::Device);
    table.li1MultiPolyline(nullptr, static_cast<unsigned long>(list - lists.data()), lists.data(),
                           0);
  });
}

}  // namespace swp
