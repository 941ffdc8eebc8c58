// Many small shapes of ten random points, each its own call in its own colour.
#include <array>
#include <vector>

#include "bench/Workload.h"

namespace {

using Shape = std::array<Vek_pt_f2d, 10>;

// The generator starts afresh in each call, so equal arguments give equal shapes. Points stay
// within `reach` of a shared centre on each axis: a reach of 64 gives coordinates from 16 to 1008.
std::vector<Shape> scatter(size_t count, double reach) {
  bench::Random random;
  std::vector<Shape> shapes(count);
  for (Shape& shape : shapes) {
    const Vek_pt_f2d center = random.center();
    for (Vek_pt_f2d& point : shape) {
      // Braces evaluate their parts left to right, so x takes its number before y; that order
      // fixes the shapes.
      point = {center.x + random(-reach, reach), center.y + random(-reach, reach)};
    }
  }
  return shapes;
}

void polygons_2d(benchmark::State& state) {
  const std::vector<Shape> shapes = scatter(10'000, 32);
  bench::Stage<VekContext2d> stage;
  VekContext2d& ctx = stage.ctx;
  // Random outlines cross themselves, and this rule leaves areas enclosed an even number of times
  // unfilled.
  ctx.surfFrontAttr.fillRule = vek::FillRule::EvenOdd;
  stage.run(state, "polygons_2d", [&] {
    for (size_t i = 0; i < shapes.size(); ++i) {
      ctx.surfFrontAttr.color = bench::colorOf(i);
      ctx.polygon(vek::pointList(shapes[i]));
    }
  });
}
WORKLOAD(polygons_2d);

void wide_lines_2d(benchmark::State& state) {
  const std::vector<Shape> shapes = scatter(2'000, 64);
  bench::Stage<VekContext2d> stage;
  VekContext2d& ctx = stage.ctx;
  ctx.line.width = 5;
  ctx.line.cap = Vek_line_cap::Round;
  ctx.line.join = Vek_line_join::Round;
  stage.run(state, "wide_lines_2d", [&] {
    for (size_t i = 0; i < shapes.size(); ++i) {
      ctx.line.color = bench::colorOf(i);
      ctx.polyline(vek::pointList(shapes[i]));
    }
  });
}
WORKLOAD(wide_lines_2d);

}  // namespace
