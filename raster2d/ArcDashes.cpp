// An ellipse's four quadrants have one length, and the odd ones are the first run backward, so a
// table of the first serves every angle.
#include "raster2d/ArcDashes.h"

#include <cmath>

#include "raster2d/DegreeTrig.h"

namespace swp {
namespace {

// No arc ends after this many quadrants: it starts within one turn and goes at most another.
constexpr int32_t kMaxQuadrants = 8;

// The angle is not negative.
double dashAngleToLength(int32_t angle, const DashLengthMap& map) {
  const int32_t quadrants = angle / kQuarterTurn, rest = angle % kQuarterTurn;
  const bool odd = quadrants % 2 != 0;
  const int32_t folded = odd ? kQuarterTurn - rest : rest, excess = folded % kUnitsPerDegree;
  const auto degree = static_cast<size_t>(folded / kUnitsPerDegree);
  double length = map[degree];
  if (excess > 0) length += (map[degree + 1] - map[degree]) * excess / kUnitsPerDegree;
  return quadrants * map.back() + (odd ? map.back() - length : length);
}

// Beyond every arc's end when the length is, or when the ellipse is a point.
int32_t dashLengthToAngle(double length, const DashLengthMap& map) {
  int32_t quadrants = 0;
  for (; length >= map.back(); length -= map.back()) {
    if (++quadrants > kMaxQuadrants) return quadrants * kQuarterTurn;
  }
  const bool odd = quadrants % 2 != 0;
  if (odd) length = map.back() - length;

  const auto above = std::lower_bound(map.begin() + 1, map.end() - 1, length), below = above - 1;
  const int32_t folded = static_cast<int32_t>(below - map.begin()) * kUnitsPerDegree +
                         vek::saturate((length - *below) / (*above - *below) * kUnitsPerDegree);
  return quadrants * kQuarterTurn + (odd ? kQuarterTurn - folded : folded);
}

}  // namespace

DashLengthMap buildDashLengthMap(const Veki_arc& arc) {
  static const auto kUnitCircle = [] {
    std::array<PlanePoint, DashLengthMap().size()> points;
    for (size_t i = 0; i < points.size(); ++i) {
      points[i] = {cosDegrees(double(i)), sinDegrees(double(i))};
    }
    return points;
  }();
  const PlanePoint half = halfSizeOf(arc);
  DashLengthMap map{};
  for (size_t i = 1; i < map.size(); ++i) {
    const PlanePoint from = kUnitCircle[i - 1], to = kUnitCircle[i];
    map[i] =
        map[i - 1] + std::hypot(half.x * to.x - half.x * from.x, half.y * to.y - half.y * from.y);
  }
  return map;
}

int32_t advanceDashAngle(int32_t start, int32_t end, const DashLengthMap& map, DashCursor& cursor) {
  if (end < start) {
    return kFullTurn - advanceDashAngle(kFullTurn - start, kFullTurn - end, map, cursor);
  }
  const double before = dashAngleToLength(start, map);
  const int32_t reached = dashLengthToAngle(before + cursor.left(), map);
  if (reached > end) {
    cursor.consume(std::trunc(dashAngleToLength(end, map) - before));
    return end;
  }
  cursor.nextDash();
  return std::max(reached, start + 1);
}

}  // namespace swp
