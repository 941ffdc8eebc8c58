// The accumulation buffer: sixteen frames, each shifted by a fraction of a pixel, add up to a
// smooth one. The left half shows a single frame.
#include <array>

#include "examples/Scene.h"

namespace {

using namespace gallery;

// The frames number kGrid squared, here 16, and the loop in draw gives each the same weight, so
// changing kGrid needs no other edit.
constexpr int kWidth = 960, kHeight = 640, kGrid = 4;

void drawFloor(VekContext3d& ctx) {
  ctx.surfFrontAttr3d.illumination = vek::Illumination::None;
  for (int i = 0; i < 40 * 40; ++i) {
    // Integer division and remainder turn i into a tile: x runs from -20 to 19, z from -32 to 7.
    const float x = i % 40 - 20, z = i / 40 - 32;
    const std::array<Vek_pt_f3d, 4> tile{
        {{x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z}, {x + 1, 0, z + 1}}};
    // A row has an even 40 tiles, so i alone would give stripes. Adding the row number shifts each
    // row by one: tile 0 is slate, tile 40 is paper.
    ctx.surfFrontAttr.color = (i + i / 40) % 2 ? kPaper : kSlate;
    ctx.triangleStrip(vek::pointList(tile));
  }
}

void drawSpire(VekContext3d& ctx, float x, float z, Vek_color color) {
  // The apex comes first because a star shares its first point among all triangles. The first base
  // corner is repeated at the end to close the fourth side.
  const std::array<Vek_pt_f3d, 6> spire{{{x, 3, z},
                                         {x + 0.7f, 0, z},
                                         {x, 0, z - 0.7f},
                                         {x - 0.7f, 0, z},
                                         {x, 0, z + 0.7f},
                                         {x + 0.7f, 0, z}}};
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerFacet;
  ctx.surfFrontAttr.color = color;
  ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(spire));
}

void drawFrame(VekContext3d& ctx, double shiftX, double shiftY) {
  ctx.newFrame();
  // The shift is in pixels, and the projected picture is 2 units across, hence 2 / kWidth. It
  // comes after the perspective so that near and far points move equally.
  ctx.setViewTransform(vek::lookAt({0, 2.6, 7}, {0, 0.6, 0}, {0, 1, 0}) *
                       vek::perspective(0.75, 1.5, 1, 60) *
                       vek::translate(2 * shiftX / kWidth, 2 * shiftY / kHeight));
  drawFloor(ctx);
  for (const float side : {-1, 1}) {
    drawSpire(ctx, 2.6f * side, 0.5f, kCoral);
    drawSpire(ctx, 1.6f * side, -4, kAmber);
    drawSpire(ctx, 1.0f * side, -12, kMint);
  }
}

void draw(VekContext3d& ctx) {
  ctx.zBufferMode = true;
  ctx.setLights(std::array{vek::Light{.color{0.35f, 0.35f, 0.35f}},
                           vek::Light{.kind = vek::Light::Kind::Directional,
                                      .color{0.8f, 0.8f, 0.8f},
                                      .direction{1, -0.6, -0.7}}});
  ctx.clearAccumulation({});
  for (int i = 0; i < kGrid * kGrid; ++i) {
    // The shifts are centred on zero: -0.375, -0.125, 0.125 and 0.375 of a pixel.
    drawFrame(ctx, (i % kGrid + 0.5) / kGrid - 0.5, (i / kGrid + 0.5) / kGrid - 0.5);
    const bool last = i + 1 == kGrid * kGrid;
    ctx.accumulate({kWidth / 2, kWidth - 1, 0, kHeight - 1}, {kWidth / 2, 0},
                   1.0f / (kGrid * kGrid), 1, last ? vekDisplayedBuffer : vekNoBuffer);
  }
}

const Scene scene("accumulation", kWidth, kHeight, draw);

}  // namespace
