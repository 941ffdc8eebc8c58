// Nested shells with a wedge cut out by model clipping. Their back faces have a colour of their
// own, and the labels are stroke text that stands in the scene.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "../Scene.h"
#include "vek/Vector.h"

namespace {

using namespace gallery;

constexpr double kPi = std::numbers::pi;
constexpr Vek_pt_d3d kEye{2.6, 2.5, 5.2};

// A sphere of quadrilaterals, counter-clockwise from outside.
void drawSphere(VekContext3d& ctx, float radius) {
  constexpr int kRings = 48, kSectors = 96;
  const auto at = [radius](int ring, int sector) {
    const double down = kPi * ring / kRings, around = 2 * kPi * sector / kSectors;
    const Vek_pt_f3d n = vek::toFloat(
        {std::sin(down) * std::sin(around), std::cos(down), std::sin(down) * std::cos(around)});
    return Vek_pt_normal_f3d{radius * n.x, radius * n.y, radius * n.z, n};
  };
  std::vector<std::array<Vek_pt_normal_f3d, 4>> quads;
  for (int i = 0; i < kRings * kSectors; ++i) {
    const int r = i / kSectors, s = i % kSectors;
    quads.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)});
  }
  std::vector<Vek_pt_list> lists;
  for (const auto& quad : quads) lists.push_back(vek::pointList(quad));
  ctx.multiSimplePolygon(vek::polygon_flag::kQuadrilaterals | vek::polygon_flag::kConvex, lists);
}

// The planes keep what is inside all of them, so a shell that lacks a wedge is drawn in two parts:
// all that lies below `cut`, and what lies above it at the back.
void drawShell(VekContext3d& ctx, float radius, double cut, Vek_color outside, Vek_color inside) {
  ctx.surfFrontAttr.color = outside;
  ctx.surfBackAttr.color = inside;
  const Veki_plane below[] = {{{0, cut, 0}, {0, -1, 0}}};
  const Veki_plane aboveAndBehind[] = {{{0, cut, 0}, {0, 1, 0}}, {{0, 0, cut}, {0, 0, -1}}};
  ctx.setModelClipPlanes(below);
  drawSphere(ctx, radius);
  ctx.setModelClipPlanes(aboveAndBehind);
  drawSphere(ctx, radius);
  ctx.setModelClipPlanes({});
}

// A line from `target` to `place`, which goes on under the text and away from the middle.
void label(VekContext3d& ctx, const char* text, Vek_pt_f3d target, Vek_pt_f3d place) {
  const Vek_pt_f3d up{0, 1, 0}, across = vek::normalized(vek::cross(up, vek::toFloat(kEye)));
  const bool left = vek::dot(place, across) < 0;
  const Vek_pt_f3d leader[] = {target, place, place + across * (left ? -0.72f : 0.72f)};
  ctx.polyline(vek::pointList(leader));
  ctx.strokeTextLayout.horizontal =
      left ? vek::HorizontalAlignment::Right : vek::HorizontalAlignment::Left;
  ctx.strokeText(text, place + up * 0.06f, {across, up});
}

void draw(VekContext3d& ctx) {
  ctx.zBufferMode = true;
  ctx.setViewTransform(vek::lookAt(kEye, {}, {0, 1, 0}) * vek::perspective(0.5, 1.5, 3, 10));
  using enum vek::Light::Kind;
  const vek::Light lights[] = {
      {.color = {0.3f, 0.3f, 0.34f}},
      {.kind = Directional, .color = {0.75f, 0.72f, 0.66f}, .direction = {0.5, -0.7, -0.8}},
      {.kind = Directional, .color = {0.2f, 0.24f, 0.32f}, .direction = {-1, 0.2, -0.3}}};
  ctx.setLights(lights);
  ctx.faceDistinguish = true;
  ctx.surfFrontAttr3d.illumination = ctx.surfBackAttr3d.illumination = vek::Illumination::PerVertex;
  ctx.surfFrontAttr3d.specular = 0.35f;

  drawShell(ctx, 1.25f, -0.15, kSky, kAmber);
  drawShell(ctx, 0.85f, 0, kMint, kViolet);
  ctx.surfFrontAttr.color = kCoral;
  drawSphere(ctx, 0.4f);

  ctx.line.color = ctx.text.color = kPaper;
  ctx.strokeTextLayout.height = 0.095f;
  label(ctx, "front face", {0.95f, -0.6f, 0.55f}, {1.3f, -1.05f, -0.3f});
  label(ctx, "back face", {-0.85f, 0.75f, -0.5f}, {-0.85f, 1.1f, 0.7f});
  label(ctx, "unclipped", {0.25f, 0.25f, 0.19f}, {1.2f, 1.0f, -0.3f});
}

const Scene scene("cutaway", 960, 640, draw);

}  // namespace
