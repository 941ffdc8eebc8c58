// The sheet inside its border loop, with nine round holes whose curves follow the surface's steps.
#include <array>

#include "bench/NurbsSheet.h"

namespace {

constexpr float kSide = bench::NurbsSheet::kSpans;
// Centres fall at 2.5, 6.5 and 10.5, so the holes cover 1.2 to 11.8 of the 0 to 13 range, and
// neighbours stay 1.4 apart.
constexpr float kRadius = 1.3f, kFirstCenter = 2.5f, kPitch = 4;
constexpr int kHolesPerSide = 3, kHoles = kHolesPerSide * kHolesPerSide;

// Clockwise, as (uw, vw, w).
std::vector<Vek_pt_f3d> holeAt(float u, float v) {
  constexpr Vek_pt_f2d kBox[] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
                                 {-1, 1}, {0, 1},  {1, 1},  {1, 0}};
  std::vector<Vek_pt_f3d> points;
  for (const Vek_pt_f2d& p : kBox) {
    // The size before the push is the point's index: odd ones are box corners, whose weight of cos
    // 45° bends each three-point piece into a quarter circle.
    const float w = points.size() % 2 ? std::numbers::sqrt2_v<float> / 2 : 1;
    points.push_back({(u + kRadius * p.x) * w, (v + kRadius * p.y) * w, w});
  }
  return points;
}

// The curve points into the caller's knots, so they must outlive it. Knots number points plus
// order: 5 + 2 = 7 for the border, 9 + 3 = 12 for a hole.
Vek_trim_curve curveOf(int32_t order, std::span<float> knots, Vek_pt_list points) {
  return {order, static_cast<int32_t>(knots.size()), knots.data(), {0, knots.back()}, points,
          1,     Vek_trim_curve_approx::Adaptive,    0.5f};
}

void nurbs_trimmed(benchmark::State& state) {
  float squareKnots[] = {0, 0, 1, 2, 3, 4, 4};
  float circleKnots[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  std::vector<Vek_pt_f2d> border{{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}, {0, 0}};
  std::array<std::vector<Vek_pt_f3d>, kHoles> holes;

  std::vector<Vek_trim_curve> curves{curveOf(2, squareKnots, vek::pointList(border))};
  for (int k = 0; k < kHoles; ++k) {
    holes[k] = holeAt(kFirstCenter + kPitch * static_cast<float>(k % kHolesPerSide),
                      kFirstCenter + kPitch * static_cast<float>(k / kHolesPerSide));
    curves.push_back(curveOf(3, circleKnots, vek::pointList(holes[k])));
  }

  std::vector<Vek_trim_loop> loops;
  // Loops keep addresses of elements in `curves`, so this waits until no push_back can move them.
  for (Vek_trim_curve& curve : curves) loops.push_back({1, &curve});
  Vek_trim_loop_list list{static_cast<uint32_t>(loops.size()), loops.data()};
  bench::NurbsSheet().run(state, "nurbs_trimmed", &list);
}
WORKLOAD(nurbs_trimmed);

}  // namespace
