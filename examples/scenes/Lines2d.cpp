// Polylines: widths, caps and joins, dashes in one and two colours, and a colour for each point.
#include <array>
#include <cmath>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;
using Points = std::vector<Vek_pt_f2d>;

// Caps and joins are paired by index in drawCapsAndJoins, so the two arrays must keep the same
// length.
constexpr std::array kCaps{Vek_line_cap::Butt, Vek_line_cap::Round, Vek_line_cap::Projecting};
constexpr std::array kJoins{Vek_line_join::Miter, Vek_line_join::Round, Vek_line_join::Bevel};

// The whole stroke is replaced, so a field that the caller does not name falls back to its default
// and nothing leaks from the line before.
void stroke(VekContext2d& ctx, const Points& points, const Veki_stroke& line) {
  ctx.line = line;
  ctx.polyline(vek::pointList(points));
}

void drawWidths(VekContext2d& ctx) {
  for (int ray = 0; ray < 20; ++ray) {
    // Twenty rays stand 18 degrees apart, and the widths grow from 1 to 13.35.
    const float angle = ray * std::numbers::pi_v<float> / 10;
    const auto at = [angle](float radius) {
      return Vek_pt_f2d{170 + radius * std::sin(angle), 170 - radius * std::cos(angle)};
    };
    stroke(ctx, {at(55), at(135)},
           {.color = kSky, .width = 1 + ray * 0.65f, .cap = Vek_line_cap::Round});
  }
}

// The thin line on top shows where the points are.
void drawCapsAndJoins(VekContext2d& ctx) {
  constexpr std::array kColors{kCoral, kAmber, kMint};
  for (size_t i = 0; i < kCaps.size(); ++i) {
    const float x = 375 + 195.0f * i;
    const Points path{{x, 280}, {x + 35, 85}, {x + 85, 215}, {x + 140, 150}, {x + 140, 280}};
    stroke(ctx, path, {.color = kColors[i], .width = 26, .cap = kCaps[i], .join = kJoins[i]});
    stroke(ctx, path, {.color = kBackdrop});
  }
}

void drawDashes(VekContext2d& ctx) {
  // Dash and gap lengths take turns: 26 on, 9 off, 6 on, 9 off, which repeats after 50.
  constexpr std::array<float, 4> kDashDot{26, 9, 6, 9};
  VekLinePattern pattern(kDashDot);
  const auto wave = [](float y) {
    return Points{{45, y + 20}, {150, y - 20}, {255, y + 20}, {360, y - 20}, {465, y + 20}};
  };
  // The stroke holds the pattern's address, so the pattern must outlive the drawing, and the later
  // change of its style takes effect without another assignment. The fields set below carry over
  // from one wave to the next.
  Veki_stroke line{.color = kPaper, .style = Vek_line_style::Dashed, .pattern = &pattern};
  stroke(ctx, wave(380), line);

  line.width = 7;
  stroke(ctx, wave(440), line);

  line.style = Vek_line_style::TwoColor;
  line.color = kViolet;
  line.color2 = kAmber;
  line.width = 12;
  line.cap = Vek_line_cap::Round;
  line.join = Vek_line_join::Round;
  stroke(ctx, wave(505), line);

  pattern.style = Vek_lpat_style::Centered;
  line.color = kMint;
  line.color2 = kSlate;
  line.cap = Vek_line_cap::Projecting;
  line.join = Vek_line_join::Miter;
  stroke(ctx, wave(570), line);
}

void drawColoredSpiral(VekContext2d& ctx) {
  std::vector<Vek_pt_color_f2d> spiral;
  for (int i = 0; i <= 40; ++i) {
    // Steps of 1.1 radians make 44 in all, about seven turns, while the radius grows from 14 to
    // 142. Stretched by 1.35 across, the spiral reaches 192 to either side of x = 720 and so stays
    // inside the picture.
    const float t = i / 40.0f, angle = i * 1.1f, radius = 14 + 128 * t;
    spiral.push_back({720 + 1.35f * radius * std::cos(angle),
                      480 + radius * std::sin(angle),
                      {1 - 0.7f * t, 0.4f + 0.3f * t, 0.3f + 0.7f * t}});
  }
  ctx.line = {.width = 8,
              .cap = Vek_line_cap::Round,
              .join = Vek_line_join::Round,
              .colorSelector = vek::StrokeColor::Vertex};
  ctx.polyline(vek::pointList(spiral));
}

void draw(VekContext2d& ctx) {
  drawWidths(ctx);
  drawCapsAndJoins(ctx);
  drawDashes(ctx);
  drawColoredSpiral(ctx);
}

const Scene scene("lines_2d", 960, 640, draw);

}  // namespace
