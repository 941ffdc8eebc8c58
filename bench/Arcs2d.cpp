// Filled circles and wide arcs, each a call of its own in a colour of its own.
#include <numbers>
#include <span>
#include <vector>

#include "bench/Workload.h"

namespace {

void circles_2d(benchmark::State& state) {
  bench::Random random;
  std::vector<Vek_circle_2d<float>> circles(10000);
  for (auto& circle : circles) {
    const auto [x, y] = random.center();
    // Centres lie between 80 and 944, so a radius of up to 32 keeps a circle within 48 to 976,
    // inside the raster's side of 1024.
    circle = {.center = {x, y}, .radius = random(4, 32)};
  }
  bench::Stage<VekContext2d> stage;
  stage.run(state, "circles_2d", [&] {
    for (size_t i = 0; i < circles.size(); ++i) {
      stage.ctx.setSurfFrontColor(bench::colorOf(i));
      stage.ctx.multiCircle(vek::shapeList(std::span(&circles[i], 1)));
    }
  });
}
WORKLOAD(circles_2d);

void wide_arcs_2d(benchmark::State& state) {
  bench::Random random;
  std::vector<Vek_arc_2d<float>> arcs(2000);
  for (auto& arc : arcs) {
    const auto [x, y] = random.center();
    // The widest reach is 64 plus half the line width of 5, which keeps an arc within 13.5 to
    // 1010.5.
    arc = {
        .center = {x, y}, .radius = random(16, 64), .stop_angle = 1.5f * std::numbers::pi_v<float>};
  }
  bench::Stage<VekContext2d> stage;
  stage.ctx.line = {.width = 5, .cap = Vek_line_cap::Round};
  stage.run(state, "wide_arcs_2d", [&] {
    for (size_t i = 0; i < arcs.size(); ++i) {
      // Only the colour changes from call to call; width and cap stay as set before the run.
      stage.ctx.line.color = bench::colorOf(i);
      stage.ctx.multiArc(vek::shapeList(std::span(&arcs[i], 1)));
    }
  });
}
WORKLOAD(wide_arcs_2d);

}  // namespace
