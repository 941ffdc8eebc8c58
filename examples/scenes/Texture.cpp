// A tiled floor under coloured lamps: perspective-correct, and MIP-mapped into the distance.
#include "vek/Texture.h"

#include <cmath>
#include <vector>

#include "../Scene.h"

namespace {

using namespace gallery;

struct FloorPoint {
  static constexpr Vek_pt_type kType = Vek_pt_normal_f3d::kType.with(Vek_pt_type::kData);
  Vek_pt_f3d position, normal;
  float u, v;
};

// Four tiles, light and dark, each with a ring, and the grout between them.
VekTmap tiles() {
  constexpr int kTile = 128, kSize = 2 * kTile, kGrout = 2;
  std::vector<Vek_color> texels;
  for (int i = 0; i < kSize * kSize; ++i) {
    const int x = i % kSize, y = i / kSize;
    const float dx = x % kTile - (kTile - 1) / 2.0f, dy = y % kTile - (kTile - 1) / 2.0f;
    const bool light = (x < kTile) == (y < kTile);
    const bool grout = std::max(std::abs(dx), std::abs(dy)) > kTile / 2 - kGrout;
    const bool ring = std::abs(std::hypot(dx, dy) - 36) < 5;
    texels.push_back(grout   ? kBackdrop
                     : ring  ? (light ? kCoral : kAmber)
                     : light ? kPaper
                             : kSlate);
  }
  return {kSize, kSize, texels};
}

vek::Light lamp(Vek_color color, Vek_pt_d3d position) {
  return {.kind = vek::Light::Kind::Positional,
          .color = color,
          .position = position,
          .linearAttenuation = 0.03f};
}

void draw(VekContext3d& ctx) {
  ctx.zBufferMode = true;
  ctx.setViewTransform(vek::lookAt({0, 2.4, 0}, {2, 0, -7}, {0, 1, 0}) *
                       vek::perspective(0.85, 1.5, 1, 90));
  const vek::Light lights[] = {{.color = {0.2f, 0.21f, 0.26f}},
                               lamp({1.0f, 0.85f, 0.6f}, {-0.5, 2, -5}),
                               lamp({0.4f, 0.65f, 1.0f}, {8, 2.5, -12}),
                               lamp({0.5f, 1.0f, 0.7f}, {-2, 3, -24})};
  ctx.setLights(lights);
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  ctx.surfFrontAttr3d.specular = 0.3f;

  // Perspective crowds everything far away into the last few percent of the depths.
  ctx.depthCueMode = true;
  ctx.depthCue = {.color = kBackdrop,
                  .nearZ = 0.96f * VekDevice::kMaxDepth,
                  .farZ = 0.995f * VekDevice::kMaxDepth};

  VekTmap map = tiles();
  VekTmap* const maps[] = {&map};
  ctx.setTextures(vek::Side::Front, maps);

  // Light is worked out at the vertices, so the floor is a fine mesh.
  constexpr int kReach = 160;
  constexpr float kCell = 0.5f;
  for (int row = 0; row < kReach; ++row) {
    std::vector<FloorPoint> strip;
    for (int i = 0; i < 4 * kReach; ++i) {
      const float x = kCell * (i / 2 - kReach), z = -kCell * (row + 1 - i % 2);
      strip.push_back({{x, 0, z}, {0, 1, 0}, x / 2, z / 2});
    }
    ctx.triangleStrip(vek::pointList(strip, 2));
  }
  ctx.setTextures(vek::Side::Front, {});
}

const Scene scene("texture", 960, 640, draw);

}  // namespace
