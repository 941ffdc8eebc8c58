// Thin, wide and patterned lines in space, with their caps and joins, passing behind a globe.
#include <cmath>
#include <numbers>
#include <vector>

#include "../Scene.h"

namespace {

using namespace gallery;

constexpr float kPi = std::numbers::pi_v<float>;

// The points of a curve at `steps` + 1 even steps from 0 to 1.
template <class Curve>
auto sampled(int steps, Curve curve) {
  // The element type is whatever the curve returns, so the same helper makes plain points and
  // coloured ones.
  std::vector<decltype(curve(0.0f))> points;
  for (int i = 0; i <= steps; ++i) points.push_back(curve(static_cast<float>(i) / steps));
  return points;
}

// The y axis runs through the poles. Latitude may go beyond a quarter turn: the cosine then turns
// negative and the point comes down on the far side, which lets a meridian be drawn as one full
// circle.
Vek_pt_f3d onSphere(float radius, float longitude, float latitude) {
  const float across = radius * std::cos(latitude);
  return {across * std::cos(longitude), radius * std::sin(latitude), across * std::sin(longitude)};
}

void drawGlobe(VekContext3d& ctx) {
  const vek::Light lights[] = {{.color = {0.3f, 0.3f, 0.35f}},
                               {.kind = vek::Light::Kind::Directional, .direction = {1, -1, -1}}};
  ctx.setLights(lights);
  ctx.surfFrontAttr.color = kSlate;
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;

  constexpr int kBands = 48, kSectors = 96;
  for (int band = 0; band < kBands; ++band) {
    std::vector<Vek_pt_normal_f3d> strip;
    // Even indices lie on the lower edge of the band and odd ones on the upper, so i = 0, 1, 2
    // gives sector 0 below, sector 0 above, sector 1 below. The extra pair repeats the first
    // sector to close the band.
    for (int i = 0; i < 2 * (kSectors + 1); ++i) {
      const Vek_pt_f3d p =
          onSphere(1, 2 * kPi * (i / 2) / kSectors, kPi * (band + i % 2) / kBands - kPi / 2);
      // On a sphere of radius 1 about the origin the point is its own normal.
      strip.push_back({p.x, p.y, p.z, p});
    }
    ctx.triangleStrip(vek::pointList(strip));
  }
}

// Thin lines: solid meridians and dashed parallels.
void drawGraticule(VekContext3d& ctx) {
  ctx.line = {.color = kSky};
  // Each curve is a whole circle through both poles, so twelve of them show 24 meridians, 15
  // degrees apart. The radius of 1.015 keeps the lines just clear of the globe, which would
  // otherwise hide parts of them in the depth test.
  for (int i = 0; i < 12; ++i) {
    ctx.polyline(vek::pointList(
        sampled(96, [i](float t) { return onSphere(1.015f, i * kPi / 12, 2 * kPi * t); })));
  }
  const float dashes[] = {5, 4};
  VekLinePattern pattern(dashes);
  ctx.line = {.color = kPaper, .style = Vek_line_style::Dashed, .pattern = &pattern};
  // The parallels are 18 degrees apart and stop at 72 degrees north and south.
  for (int i = -4; i <= 4; ++i) {
    ctx.polyline(vek::pointList(
        sampled(96, [i](float t) { return onSphere(1.015f, 2 * kPi * t, i * kPi / 10); })));
  }
}

// Wide lines: one shaded from end to end, and one in two-colour dashes.
void drawOrbits(VekContext3d& ctx) {
  ctx.line = {.width = 11,
              .cap = Vek_line_cap::Round,
              .join = Vek_line_join::Round,
              .colorSelector = vek::StrokeColor::Vertex,
              .colorInterp = true};
  ctx.polyline(vek::pointList(sampled(200, [](float t) {
    // The path winds a little over three times round the globe while it climbs from latitude -1.15
    // to 1.15 radians.
    const Vek_pt_f3d p = onSphere(1.25f, 1 + 6.3f * kPi * t, 2.3f * (t - 0.5f));
    return Vek_pt_color_f3d{p.x, p.y, p.z, {0.98f, 0.35f + 0.5f * t, 0.4f - 0.2f * t}};
  })));

  const float dashes[] = {22, 12};
  VekLinePattern pattern(dashes);
  // The fields go by position here: colour, second colour, width, style, pattern. Replacing the
  // whole stroke also drops the vertex colours and round caps of the first orbit.
  ctx.line = {kMint, kPaper, 6, Vek_line_style::TwoColor, &pattern};
  ctx.setModelTransform(vek::rotateZ(0.35));
  ctx.polyline(
      vek::pointList(sampled(72, [](float t) { return onSphere(1.75f, 2 * kPi * t, 0); })));
  // Without this reset the zigzags would be tilted too.
  ctx.setModelTransform({});
}

// Each cap with its join, on zigzags that pass behind the globe.
void drawZigzags(VekContext3d& ctx) {
  const float dashes[] = {64, 12};
  VekLinePattern pattern(dashes);
  pattern.style = Vek_lpat_style::Centered;  // one gap in each leg, and none at a corner
  pattern.balDash = Vek_lpat_bal_dash::FirstGap;
  const Veki_stroke strokes[] = {
      {.color = kCoral,
       .width = 20,
       .style = Vek_line_style::Dashed,
       .pattern = &pattern,
       .join = Vek_line_join::Bevel},
      {.color = kSky, .width = 20, .cap = Vek_line_cap::Round, .join = Vek_line_join::Round},
      {.color = kViolet, .width = 20, .cap = Vek_line_cap::Projecting}};
  float y = 0.55f;
  for (const Veki_stroke& stroke : strokes) {
    std::vector<Vek_pt_f3d> zigzag;
    // The points run from x = -3 to 3 at z = -2.2, behind the unit globe, so the depth test lets
    // the globe cover the lines. The three zigzags start at y = 0.55, -0.8 and -2.15.
    for (int i = 0; i <= 12; ++i) zigzag.push_back({0.5f * (i - 6), y + 0.45f * (i % 2), -2.2f});
    ctx.line = stroke;
    ctx.polyline(vek::pointList(zigzag));
    y -= 1.35f;
  }
}

void draw(VekContext3d& ctx) {
  ctx.zBufferMode = true;
  ctx.setViewTransform(vek::lookAt({0, 1.8, 7}, {0, 0, 0}, {0, 1, 0}) *
                       vek::perspective(0.52, 1.5, 3, 14));
  drawGlobe(ctx);
  drawGraticule(ctx);
  drawOrbits(ctx);
  drawZigzags(ctx);
}

const Scene scene("lines_3d", 960, 640, draw);

}  // namespace
