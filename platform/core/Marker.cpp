/*
 * Builds the predefined markers as constants, from points through lists to `kMarkers`, in a unit
 * square centred on the origin. The public pointers pick their entries by index, so both must keep
 * the same order.
 */
#include "vek/Marker.h"

#include <span>

namespace {

using Point = Vek_pt_f2d;
constexpr float kHalf = 0.5f;

constexpr Point kAcross[] = {{-kHalf, 0}, {kHalf, 0}};
constexpr Point kDown[] = {{0, -kHalf}, {0, kHalf}};
constexpr Point kFalling[] = {{-kHalf, -kHalf}, {kHalf, kHalf}};
constexpr Point kRising[] = {{-kHalf, kHalf}, {kHalf, -kHalf}};
// The first point is repeated at the end to close the outline, here and in the diamond.
constexpr Point kSquare[] = {
    {-kHalf, -kHalf}, {kHalf, -kHalf}, {kHalf, kHalf}, {-kHalf, kHalf}, {-kHalf, -kHalf}};
constexpr Point kDiamond[] = {{0, -kHalf}, {kHalf, 0}, {0, kHalf}, {-kHalf, 0}, {0, -kHalf}};

constexpr Vek_pt_list kPlusLists[] = {vek::pointList(kAcross), vek::pointList(kDown)};
constexpr Vek_pt_list kCrossLists[] = {vek::pointList(kFalling), vek::pointList(kRising)};
constexpr Vek_pt_list kSquareLists[] = {vek::pointList(kSquare)};
constexpr Vek_pt_list kDiamondLists[] = {vek::pointList(kDiamond)};

constexpr VekMarker markerOf(std::span<const Vek_pt_list> lists) {
  VekMarker marker{static_cast<uint32_t>(lists.size()), 0, lists.data()};
  // Sums the points over all lists, so the plus counts 2 + 2 = 4 and the square 5.
  for (const Vek_pt_list& list : lists) marker.numPts += list.numPts;
  return marker;
}

constexpr VekMarker kMarkers[] = {{},
                                  markerOf(kPlusLists),
                                  markerOf(kCrossLists),
                                  markerOf(kSquareLists),
                                  markerOf(kDiamondLists)};

}  // namespace

const VekMarker* const vek_marker_dot = &kMarkers[0];
const VekMarker* const vek_marker_plus = &kMarkers[1];
const VekMarker* const vek_marker_cross = &kMarkers[2];
const VekMarker* const vek_marker_square = &kMarkers[3];
const VekMarker* const vek_marker_diamond = &kMarkers[4];
