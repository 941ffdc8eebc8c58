// Annotation text, which 2D and 3D contexts lay out alike.
//
// The text lies in the plane of the screen, in view coordinates, at an offset from its anchor. It
// is dropped whole, with its leader line, when the anchor is outside a side of the view that clips.
#pragma once

#include <span>

#include "common/Failure.h"
#include "common/Scopes.h"
#include "vek/Text.h"
#include "vek/Vector.h"

namespace swp {

// Whether a point in view coordinates is beyond one of the `planes` of vek::clip_plane.
bool isClippedAway(Vek_pt_f3d point, const Vek_bounds_d3d& window, uint32_t planes);

class AnnotationLayout {
 public:
  AnnotationLayout(const VekContext& context, Vek_pt_f3d anchor);

  // False when the annotation is not to be drawn at all: its fonts or its size forbid it.
  bool set(const void* text);

  // The strokes at `offset` from the anchor, as points of `type`. None for a text without any.
  vek::OwnedLists strokes(Vek_pt_f3d offset, Vek_pt_type type) const;

 private:
  bool setString(const char* string);
  bool setList(const Vek_stext_list& list);
  bool hasSize() const { return attributes_.layout.up.x != 0 || attributes_.layout.up.y != 0; }

  Vek_Att_stext attributes_;
  Vek_stextobj object_;
  int numPaths_ = 0;
};

template <class Point>
Point asPoint(Vek_pt_f3d point) {
  if constexpr (std::is_same_v<Point, Vek_pt_f2d>) {
    return {point.x, point.y};
  } else {
    return point;
  }
}

// Draws the leader line and the text at an anchor in view coordinates. `Point` is the context's
// kind of float point. Without memory, what is not yet drawn is dropped.
template <class Point, class System>
void drawAnnotation(VekContext& context, vek::ViewCache<System>& viewCache, const VekOpTable& table,
                    const void* text, Vek_pt_f3d anchor, Vek_pt_f3d offset) {
  const auto send = [&](std::span<Vek_pt_list> lists) {
    const CoordSysScope inView(viewCache, System::View);
    table.li1MultiPolyline(nullptr, lists.size(), lists.data(), 0);
  };
  whileMemoryLasts([&] {
    AnnotationLayout layout(context, anchor);
    if (!layout.set(text)) return;

    const bool isOffset = offset.x != 0 || offset.y != 0 || offset.z != 0;
    if (context.annotTextStyle == vek::AnnotationStyle::Leader && isOffset) {
      const Point ends[] = {asPoint<Point>(anchor), asPoint<Point>(anchor + offset)};
      Vek_pt_list leader = vek::pointList(ends);
      context.assignCurStrokeAsLine();
      send({&leader, 1});
    }

    vek::OwnedLists strokes = layout.strokes(offset, Point::kType);
    if (strokes.empty()) return;
    context.assignCurStrokeAsText();
    send(strokes.lists());
  });
}

}  // namespace swp
