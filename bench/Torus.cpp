// A torus in a parallel view, depth-tested: as strips that are lit per vertex, and as thin lines.
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/Workload.h"

namespace {

using Stage = bench::Stage<VekContext3d>;

constexpr double kFullTurn = 2 * std::numbers::pi;

struct Torus {
  int around, across;  // quadrilaterals about the z axis, and about the tube

  // The modulo makes index `around` or `across` return exactly the point of index 0, so seams
  // close without a rounding gap. At (0, 0) the position is (0.93, 0, 0) and the normal (1, 0, 0).
  Vek_pt_normal_f3d at(int i, int j) const {
    constexpr float kRadius = 0.65f, kTubeRadius = 0.28f;
    const auto u = static_cast<float>(kFullTurn * (i % around) / around);
    const auto v = static_cast<float>(kFullTurn * (j % across) / across);
    const float reach = kRadius + kTubeRadius * std::cos(v);
    return {reach * std::cos(u),
            reach * std::sin(u),
            kTubeRadius * std::sin(v),
            {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)}};
  }
};

void showTorus(VekContext3d& ctx) {
  ctx.setModelTransform(vek::rotateX(kFullTurn / 6));
  ctx.zBufferMode = true;
}

void drawLitStrips(benchmark::State& state, const char* name, Torus torus) {
  // One strip for each step about the tube, running around the z axis. At 512 by 256 each has 2 *
  // 513 = 1026 points, which make 1024 triangles.
  std::vector<std::vector<Vek_pt_normal_f3d>> strips(torus.across);
  for (int j = 0; j < torus.across; ++j) {
    for (int i = 0; i <= torus.around; ++i) {
      // Putting j + 1 before j makes a strip's first triangle counter-clockwise seen from outside
      // the tube, in agreement with the normals; swapping the two would reverse that.
      strips[j].insert(strips[j].end(), {torus.at(i, j + 1), torus.at(i, j)});
    }
  }

  Stage stage;
  VekContext3d& ctx = stage.ctx;
  showTorus(ctx);
  const vek::Light lights[] = {{.kind = vek::Light::Kind::Ambient, .color = {0.2f, 0.2f, 0.2f}},
                               {.kind = vek::Light::Kind::Directional,
                                .color = {0.8f, 0.8f, 0.8f},
                                .direction = {1, -1, -2}}};
  ctx.setLights(lights);
  ctx.surfFrontAttr.color = {1, 0.6f, 0.3f};
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  stage.run(state, name, [&] {
    ctx.newFrame();
    for (const auto& strip : strips) ctx.triangleStrip(vek::pointList(strip));
  });
}

void triangles_small(benchmark::State& state) {
  // A frame is 256 strips of 1024 triangles, 262,144 in all.
  drawLitStrips(state, "triangles_small", {512, 256});
}
WORKLOAD(triangles_small);

// A frame is 16 strips of 64 triangles, 1,024 in all.
void triangles_large(benchmark::State& state) { drawLitStrips(state, "triangles_large", {32, 16}); }
WORKLOAD(triangles_large);

void lines_3d(benchmark::State& state) {
  constexpr Torus kTorus{512, 256};
  std::vector<std::vector<Vek_pt_f3d>> rings(kTorus.across);
  for (int j = 0; j < kTorus.across; ++j) {
    // The last point repeats the first, so the polyline closes its ring of 512 segments.
    for (int i = 0; i <= kTorus.around; ++i) {
      const Vek_pt_normal_f3d point = kTorus.at(i, j);
      rings[j].push_back({point.x, point.y, point.z});
    }
  }

  Stage stage;
  VekContext3d& ctx = stage.ctx;
  showTorus(ctx);
  stage.run(state, "lines_3d", [&] {
    ctx.newFrame();
    for (const auto& ring : rings) ctx.polyline(vek::pointList(ring));
  });
}
WORKLOAD(lines_3d);

}  // namespace
