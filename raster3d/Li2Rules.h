// The few readings of a level and a context on which all 3D raster operations must agree.
#pragma once

#include <span>

#include "vek/Context.h"

namespace swp {

// The first list's type is that of all.
inline Vek_pt_type pointTypeOf(std::span<const Veki_point_list> lists) {
  return lists.empty() ? Vek_pt_type{} : lists.front().ptType;
}

inline bool hasPointColors(std::span<const Veki_point_list> lists) {
  return pointTypeOf(lists).hasColor() && lists.front().colors;
}

// The distance, in device depth units, by which offset surfaces and lines are moved.
inline float depthOffset(const VekContext3d& context) {
  return static_cast<float>(context.zOffsetFactor * context.device->maxDepth);
}

// Whether a line of this width is drawn as surface pieces rather than as vectors.
inline bool isWide(const VekContext3d& context, float width) {
  constexpr float kLeastWideWidth = 2;
  const bool widening = context.lineWidenA != 0 || context.lineWidenB != 0;
  return widening ? width != 0 : width >= kLeastWideWidth;
}

// For a hit that the device has reported, once its bracket is closed.
inline void recordDeviceHit(VekContext& context) {
  if (context.pickMode) context.addPickToBuffer(context.pickId1, context.pickId2);
}

}  // namespace swp
