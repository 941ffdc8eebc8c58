// Clipping: one drawing, first faintly over the whole raster and then in colour within a rectangle.
// Whatever is clipped must carry on exactly from its ghost outside.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;

// The order is xmin, xmax, ymin, ymax, unlike the rectangle in draw, which takes corner by corner.
constexpr Vek_bounds_i2d kWindow{190, 800, 130, 490};
constexpr float kPi = std::numbers::pi_v<float>;

Vek_color faded(Vek_color color, float strength) {
  // Strength 1 returns the colour itself and 0 the backdrop. At 0.22 a red of 0.96 becomes 0.07 +
  // 0.22 * 0.89, about 0.27. The result is an opaque colour, so parts cover one another alike in
  // both passes.
  const auto mix = [strength](float own, float behind) {
    return behind + strength * (own - behind);
  };
  return {mix(color.r, kBackdrop.r), mix(color.g, kBackdrop.g), mix(color.b, kBackdrop.b)};
}

// A wheel of `teeth` points between two radii.
std::vector<Vek_pt_f2d> cog(Vek_pt_f2d center, float inner, float outer, int teeth) {
  std::vector<Vek_pt_f2d> points;
  for (int i = 0; i < 2 * teeth; ++i) {
    // Even points lie on the outer radius and odd ones on the inner, pi / teeth apart. Equal radii
    // give a regular polygon: three teeth make a hexagon.
    const float radius = i % 2 ? inner : outer, angle = kPi * i / teeth;
    points.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
  }
  return points;
}

void drawPolygons(VekContext2d& ctx, float strength) {
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeWidth = 3;
  ctx.surfEdgeColor = faded(kPaper, strength);
  ctx.surfFrontAttr.color = faded(kCoral, strength);
  ctx.polygon(vek::pointList(cog({210, 150}, 60, 130, 9)));
  ctx.surfFrontAttr.color = faded(kSky, strength);
  // Both outlines are named because the point lists in the next call refer to them.
  const auto wheel = cog({780, 470}, 120, 145, 18), hub = cog({780, 470}, 62, 62, 3);
  ctx.polygon({{vek::pointList(wheel), vek::pointList(hub)}});
  ctx.surfEdgeFlag = false;
}

void drawDashes(VekContext2d& ctx, float strength) {
  constexpr std::array<float, 4> kDashes{22, 8, 4, 8};
  VekLinePattern pattern(kDashes);
  pattern.style = Vek_lpat_style::Centered;
  ctx.line = {
      .color = faded(kMint, strength), .style = Vek_line_style::Dashed, .pattern = &pattern};
  for (int i = -3; i <= 3; ++i) {
    // The rays run from x = 30 to x = 930, past both sides of the window, so each is cut at two
    // ends, where its dashes must still line up with the ghost.
    const std::array<Vek_pt_i2d, 2> ray{{{30, 330 + 8 * i}, {930, 270 + 22 * i}}};
    ctx.polyline(vek::pointList(ray));
  }
}

void drawArcs(VekContext2d& ctx, float strength) {
  vek::Matrix shear;
  // This term adds -0.7 y to x, so a point at y = 100 moves 70 to the left.
  shear[1][0] = -0.7;
  ctx.setModelTransform(shear * vek::translate(250, 480));
  ctx.arcFillStyle = Vek_arc_fill_style::Pie;
  ctx.surfFrontAttr.color = faded(kAmber, strength);
  ctx.multiArc(vek::shapeList(std::array{Vek_arc_2d<float>{{}, 1, 100, 0.3f * kPi, 1.9f * kPi}}));

  ctx.setModelTransform(vek::scale(1, 0.45) * vek::rotateZ(-0.5) * vek::translate(740, 150));
  ctx.arcFillStyle = Vek_arc_fill_style::Open;
  ctx.line = {.color = faded(kViolet, strength), .width = 5};
  for (const float radius : {70, 120, 170})
    ctx.multiArc(vek::shapeList(std::array{Vek_arc_2d<float>{{}, 1, radius, 0, 1.75f * kPi}}));
  // The image and the dashes follow with raster coordinates, and the last arc's transform would
  // otherwise still apply to them.
  ctx.setModelTransform({});
}

void drawImage(VekContext2d& ctx, float strength) {
  VekRaster tiles(144, 168);
  for (int y = 0; y < 168; ++y) {
    for (int x = 0; x < 144; ++x)
      tiles.pixel(x, y) = tiles.pixelOf(faded((x / 24 + y / 24) % 2 ? kPaper : kSlate, strength));
  }
  ctx.image({440, 410}, tiles);
}

void drawAll(VekContext2d& ctx, float strength) {
  // The order decides what covers what: later parts are painted over earlier ones.
  for (const auto part : {drawPolygons, drawArcs, drawImage, drawDashes}) part(ctx, strength);
}

void draw(VekContext2d& ctx) {
  drawAll(ctx, 0.22f);
  ctx.surfFrontAttr.color = {};
  // This wipes the ghost inside the window before the clip is set, so that only the second pass
  // shows there. drawPolygons has switched edges off by now, which leaves the rectangle without an
  // outline.
  ctx.multiRectangle(vek::shapeList(
      std::array{Vek_rect_2d<int32_t>{kWindow.xmin, kWindow.ymin, 0, kWindow.xmax, kWindow.ymax}}));
  ctx.setDcViewport(kWindow);
  drawAll(ctx, 1);
}

const Scene scene("clipping_2d", 960, 640, draw);

}  // namespace
