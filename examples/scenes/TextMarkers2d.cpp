// Stroke text, markers and annotations: a chart whose data is in model coordinates.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;

// Series 0 is undamped. For t from 0 up the value stays within -1 to 1, the span of the grid;
// series 2 at t = 6.2 gives about 0.23.
Vek_pt_f2d sample(int series, float t) { return {t, std::exp(-0.12f * series * t) * std::cos(t)}; }

// This runs before the model transform is set, since the positions are in the scene's 960 by 640
// units. The later lines change single fields, so centring carries over to all three texts and the
// slant to the last two.
void drawTitles(VekContext2d& ctx) {
  ctx.text = {
      .color = kPaper, .width = 3, .cap = Vek_line_cap::Round, .join = Vek_line_join::Round};
  ctx.strokeTextLayout = {.height = 34, .horizontal = vek::HorizontalAlignment::Center};
  ctx.strokeText("Damped oscillations", {480, 70});
  ctx.text.width = 1;
  ctx.strokeTextLayout.height = 15;
  ctx.strokeTextLayout.slant = 0.25f;
  ctx.strokeText("time", {500, 612});
  ctx.strokeTextLayout.up = {-1, 0};
  ctx.strokeText("displacement", {45, 340});
}

void drawGrid(VekContext2d& ctx) {
  ctx.line.color = kSlate;
  ctx.textAttrWords = {.height = 12, .horizontal = vek::HorizontalAlignment::Center};
  for (int t = 0; t <= 12; t += 2) {
    const std::array<Vek_pt_i2d, 2> rule{{{t, -1}, {t, 1}}};
    ctx.polyline(vek::pointList(rule));
    ctx.annotationText(std::to_string(t).c_str(), {static_cast<float>(t), -1}, {0, 28});
  }
  for (int level = -1; level <= 1; ++level) {
    const std::array<Vek_pt_i2d, 2> rule{{{0, level}, {12, level}}};
    ctx.polyline(vek::pointList(rule));
    ctx.annotationText(std::to_string(level).c_str(), {0, static_cast<float>(level)}, {-28, 6});
  }
}

void drawSeries(VekContext2d& ctx, int series, const VekMarker* marker, Vek_color color) {
  std::vector<Vek_pt_f2d> points;
  for (int i = 0; i <= 60; ++i) points.push_back(sample(series, 0.2f * i));
  ctx.markerType = marker;
  ctx.markerColor = ctx.line.color = ctx.text.color = color;
  ctx.multiMarker(vek::pointList(points));

  ctx.annotTextStyle = vek::AnnotationStyle::Leader;
  // The fresh struct also discards the centring that `drawGrid` asked for.
  ctx.textAttrWords = {.height = 14};
  // The percentage repeats the 0.12 factor in `sample`, so the two must change together.
  const std::string label = " damping " + std::to_string(12 * series) + "%";
  // t = 6.2 is close to the crest at two pi, and higher series get a longer offset: -20 for series
  // 0, -52 for series 4.
  ctx.annotationText(label.c_str(), sample(series, 6.2f), {110, -20 - 8.0f * series});
}

void draw(VekContext2d& ctx) {
  drawTitles(ctx);
  // Scaling comes first, then the shift: t = 12 lands at 12 * 67 + 100 = 904, and the levels 1 and
  // -1 at 140 and 550.
  ctx.setModelTransform(vek::scale(67, -205) * vek::translate(100, 345));
  drawGrid(ctx);
  drawSeries(ctx, 0, vek_marker_plus, kSky);
  drawSeries(ctx, 1, vek_marker_diamond, kMint);
  drawSeries(ctx, 2, vek_marker_cross, kAmber);
  drawSeries(ctx, 4, vek_marker_square, kCoral);
}

const Scene scene("text_markers_2d", 960, 640, draw);

}  // namespace
