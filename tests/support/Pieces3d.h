// Copies of the polylines and dots that a 3D context hands to LI-2, and views to make them in.
#pragma once

#include <random>
#include <vector>

#include "ctx3d/SwpCtx3dDef.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"

namespace test {

inline VekSwpCtx3dDef& pipelineOf(const VekContext3d& context) {
  return static_cast<VekSwpCtx3dDef&>(context.pipeline());
}

// From now on, points are given in device coordinates.
inline void useDeviceCoordinates(VekContext3d& context) {
  context.viewGroup.viewCache.setCurCoordSys(Vek_coord_sys_3d::Device);
}

// An eye at the origin that looks down the negative z axis, from z = -1 to z = -10.
inline void usePerspective(VekContext3d& context) {
  context.setViewTransform(vek::perspective(1.2, 1, 1, 10));
}

inline float uniform(std::mt19937& random, double low, double high) {
  return static_cast<float>(low + (high - low) * (static_cast<double>(random()) / random.max()));
}

template <class Points>
Veki_point_list listOf(const Points& points, uint32_t numDataValues = 0) {
  return Veki_point_list::of(vek::pointList(points, numDataValues));
}

// One point list. What it lacks is empty.
struct Piece {
  explicit Piece(const Veki_point_list& list)
      : points(copy(list.coords.as<Vek_pt_f3d>(), list.numPts)),
        colors(copy(list.colors, list.ptType.hasColor() ? list.numPts : 0)),
        colors2(copy(list.colors2, list.numPts)),
        edgeColors(copy(list.edgeColors, list.numPts)),
        flags(copy(list.flags, list.ptType.hasFlag() ? list.numPts : 0)),
        patternState(list.patternState),
        dashOffset(list.dashOffset) {}

  std::vector<Vek_pt_f3d> points;
  std::vector<Vek_color> colors, colors2, edgeColors;
  std::vector<uint32_t> flags;
  bool patternState;
  uint32_t dashOffset;

 private:
  template <class T>
  static std::vector<T> copy(vek::Strided<T> component, size_t count) {
    std::vector<T> values;
    for (size_t i = 0; component && i < count; ++i) values.push_back(component[i]);
    return values;
  }
};

// Takes the place of an LI-2 entry, and keeps every list that it is given.
template <class Entry>
class PieceRecorder : public Replaced<Entry> {
 public:
  explicit PieceRecorder(Entry& entry)
      : Replaced<Entry>(entry, [this](VekPrimData* data, int) {
          for (const auto& list : data->getCurrentLevelData()->lists()) pieces.emplace_back(list);
        }) {}

  std::vector<size_t> sizes() const {
    std::vector<size_t> counts;
    for (const Piece& piece : pieces) counts.push_back(piece.points.size());
    return counts;
  }

  std::vector<Piece> pieces;
};

}  // namespace test
