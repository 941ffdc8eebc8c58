// The cost of a frame against the amount of work in it: each family runs at two sizes, ten times
// apart, so that their times should be ten times apart too.
//
// scaling_circles: filled circles, each its own call; scaling_polyline_points: the points of one
// wide polyline; scaling_polygon_edges: the teeth of one saw-toothed polygon, whose every row
// crosses all of them; scaling_nurbs_patches: the Bézier patches of a sheet, 16 steps each.
#include <span>
#include <vector>

#include "bench/NurbsSheet.h"

namespace {

void scaling_circles(benchmark::State& state) {
  bench::Random random;
  std::vector<Vek_circle_2d<float>> circles(static_cast<size_t>(state.range(0)));
  for (auto& circle : circles) {
    const auto [x, y] = random.center();
    circle = {.center = {x, y}, .radius = random(4, 32)};
  }
  bench::Stage<VekContext2d> stage;
  stage.run(state, "scaling_circles", [&] {
    for (const auto& circle : circles) stage.ctx.multiCircle(vek::shapeList(std::span(&circle, 1)));
  });
}
WORKLOAD(scaling_circles)->Arg(1'000)->Arg(10'000);

void scaling_polyline_points(benchmark::State& state) {
  bench::Random random;
  std::vector<Vek_pt_f2d> points(static_cast<size_t>(state.range(0)));
  for (Vek_pt_f2d& point : points) point = random.center();
  bench::Stage<VekContext2d> stage;
  stage.ctx.line.width = 5;
  stage.run(state, "scaling_polyline_points", [&] { stage.ctx.polyline(vek::pointList(points)); });
}
WORKLOAD(scaling_polyline_points)->Arg(100)->Arg(1'000);

void scaling_polygon_edges(benchmark::State& state) {
  const auto teeth = static_cast<size_t>(state.range(0));
  std::vector<Vek_pt_f2d> points;
  for (size_t k = 0; k <= teeth; ++k) {
    const float x = 40 + 940.0f * static_cast<float>(k) / static_cast<float>(teeth);
    points.push_back({x, k % 2 ? 40.0f : 980.0f});
  }
  points.push_back({980, 1000});
  points.push_back({40, 1000});
  bench::Stage<VekContext2d> stage;
  stage.run(state, "scaling_polygon_edges", [&] { stage.ctx.polygon(vek::pointList(points)); });
}
WORKLOAD(scaling_polygon_edges)->Arg(50)->Arg(500);

// 13 and 41 spans a side: 169 and 1,681 patches.
void scaling_nurbs_patches(benchmark::State& state) {
  const auto spans = static_cast<int>(state.range(0));
  bench::NurbsSheet(spans + bench::NurbsSheet::kOrder - 1).run(state, "scaling_nurbs_patches");
}
WORKLOAD(scaling_nurbs_patches)->Arg(13)->Arg(41);

}  // namespace
