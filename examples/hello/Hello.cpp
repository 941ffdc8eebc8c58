/*
 * Lights one triangle, draws it into a small raster and prints that as text, one character per
 * pixel.
 */
#include <vek/Context.h>

#include <cstdio>

int main() {
  VekSysState system;
  VekRaster raster(60, 24);
  VekContext3d ctx(system, raster);

  const vek::Light sun{.kind = vek::Light::Kind::Directional, .direction = {-1, 0, -1}};
  ctx.setLights({&sun, 1});
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;

  const Vek_pt_normal_f3d triangle[] = {
      {-0.9f, -0.9f, 0, {-1, 0, 1}}, {0.9f, -0.9f, 0, {1, 0, 1}}, {0, 0.9f, 0, {0, 1, 1}}};
  ctx.triangleStrip(vek::pointList(triangle));

  for (int y = 0; y < 24; ++y, std::puts("")) {
    // The low byte divided by 32 indexes the eight characters: 200 gives 6, a '*'.
    for (int x = 0; x < 60; ++x) std::putchar(" .:-=+*#"[raster.pixel(x, y) % 256 / 32]);
  }
}
