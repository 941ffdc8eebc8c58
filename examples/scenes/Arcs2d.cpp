// Circles and arcs: filled, thin, wide and dashed; open, pie and chord; flat and rotated.
//
// A 2D context draws only circular arcs. An ellipse is a circle under a model transform.
#include <array>
#include <numbers>

#include "examples/Scene.h"

namespace {

using namespace gallery;
using Fill = Vek_arc_fill_style;

constexpr float kDegree = std::numbers::pi_v<float> / 180;
constexpr std::array kPalette{kCoral, kAmber, kMint, kSky, kViolet};
constexpr std::array kDashes{16.0f, 12.0f};

// Makes the middle of a cell of the picture the origin, with y upward, and resets the attributes.
void enterCell(VekContext2d& ctx, int column, int row, const vek::Matrix& shape = {}) {
  // Factors apply from left to right: the shape acts round the origin, then y is flipped, then the
  // cell is placed. Column 3 of row 0 is centred on (840, 120).
  ctx.setModelTransform(shape * vek::scale(1, -1) *
                        vek::translate(120 + 240 * column, 120 + 240 * row));
  // Attributes stay set in the context, so without this reset the edge of one cell would show up
  // in the next.
  ctx.line = {};
  ctx.surfFrontAttr = {};
  ctx.surfEdgeFlag = false;
  ctx.surfEdgeStyle = Vek_line_style::Solid;
}

void arc(VekContext2d& ctx, Fill fill, float radius, float fromDegrees, float toDegrees) {
  const std::array arcs{
      Vek_arc_2d<float>{{}, 1, radius, fromDegrees * kDegree, toDegrees * kDegree}};
  ctx.arcFillStyle = fill;
  ctx.multiArc(vek::shapeList(arcs));
}

void circle(VekContext2d& ctx, float radius) {
  const std::array circles{Vek_circle_2d<float>{{}, 1, radius}};
  ctx.multiCircle(vek::shapeList(circles));
}

void setEdge(VekContext2d& ctx, const Vek_color& color, float width) {
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeColor = color;
  ctx.surfEdgeWidth = width;
}

void drawFilled(VekContext2d& ctx) {
  // Six bounds make five slices, and the last is the first plus a full turn: 380 = 20 + 360.
  constexpr std::array kSlices{20.0f, 135.0f, 200.0f, 290.0f, 335.0f, 380.0f};
  // The overlap exceeds three of those 1/64 steps, so truncating a slice's end cannot open a gap
  // before the next one.
  constexpr float kOverlap = 0.05f;  // angles reach the device truncated to 1/64 degree
  for (size_t i = 0; i < kPalette.size(); ++i) {
    const auto step = static_cast<float>(i);
    enterCell(ctx, 0, 0);
    ctx.setSurfFrontColor(kPalette[i]);
    // Radii shrink from 96 to 20, so each disc must be drawn after the larger one that it partly
    // covers.
    circle(ctx, 96 - 19 * step);

    enterCell(ctx, 1, 0);
    ctx.setSurfFrontColor(kPalette[i]);
    arc(ctx, Fill::Pie, 96 - 6 * step, kSlices[i], kSlices[i + 1] + kOverlap);

    enterCell(ctx, 2, 0);
    ctx.setSurfFrontColor(kPalette[i]);
    // The span closes in on 240 degrees from both sides, from 70..410 at the first step to
    // 182..298 at the last, and each smaller segment is painted over the previous one.
    arc(ctx, Fill::Chord, 96, 70 + 28 * step, 410 - 28 * step);

    // The ellipses go from wide and flat, 1 by 0.2, to narrow and tall, 0.24 by 1.
    enterCell(ctx, 3, 0, vek::scale(1 - 0.19 * step, 0.2 + 0.2 * step));
    ctx.setSurfFrontColor(kPalette[i]);
    setEdge(ctx, kBackdrop, 3);
    circle(ctx, 100);
  }
}

void drawOpen(VekContext2d& ctx, VekLinePattern& dashes) {
  for (size_t i = 0; i < kPalette.size(); ++i) {
    const auto step = static_cast<float>(i);
    enterCell(ctx, 0, 1, vek::scale(1, 1 - 0.24 * step));
    ctx.line = {.color = kPalette[i], .width = 0};
    arc(ctx, Fill::Open, 96, 0, 360);

    enterCell(ctx, 1, 1);
    ctx.line = {.color = kPalette[i], .width = 14 - 2 * step, .cap = Vek_line_cap::Round};
    arc(ctx, Fill::Open, 92 - 18 * step, 150 + 35 * step, 90);

    enterCell(ctx, 2, 1);
    const auto style = i % 2 == 0 ? Vek_line_style::Dashed : Vek_line_style::TwoColor;
    // Here i / 2 gives the caps 0, 0, 1, 1, 2, so the first four arcs form two pairs that share a
    // cap and differ in style.
    ctx.line = {kPalette[i], kSlate, 8, style, &dashes, Vek_line_cap(i / 2)};
    arc(ctx, Fill::Open, 92 - 17 * step, -50, 230);
  }
  enterCell(ctx, 3, 1, vek::scale(1, 0.55));
  ctx.line = {.color = kSky, .width = 22, .cap = Vek_line_cap::Projecting};
  arc(ctx, Fill::Open, 90, 40, 320);
  enterCell(ctx, 3, 1, vek::scale(1, 0.1));
  ctx.line = {.color = kAmber, .width = 5};
  arc(ctx, Fill::Open, 60, 0, 360);
}

void drawEdgedAndRotated(VekContext2d& ctx, VekLinePattern& dashes) {
  enterCell(ctx, 0, 2);
  ctx.setSurfFrontColor(kAmber);
  setEdge(ctx, kPaper, 5);
  arc(ctx, Fill::Pie, 92, 35, 325);

  enterCell(ctx, 1, 2, vek::scale(0.75, 1));
  ctx.setSurfFrontColor(kSlate);
  setEdge(ctx, kMint, 6);
  ctx.surfEdgeStyle = Vek_line_style::TwoColor;
  ctx.surfEdgeAltColor = kPaper;
  ctx.surfEdgePattern = &dashes;
  arc(ctx, Fill::Chord, 96, -30, 240);

  for (size_t i = 0; i < kPalette.size(); ++i) {
    const double turn = 36 * kDegree * static_cast<double>(i);
    // Flattening must come before turning: a circle that is turned first looks the same, and all
    // five ellipses would coincide. Steps of 36 degrees fill the half turn after which an ellipse
    // repeats.
    enterCell(ctx, 2, 2, vek::scale(1, 0.3) * vek::rotateZ(turn));
    ctx.line = {.color = kPalette[i], .width = 4, .join = Vek_line_join::Round};
    arc(ctx, Fill::Open, 100, 0, 360);

    // The step is doubled to 72 degrees because a pie, unlike an ellipse, repeats only after a
    // full turn. Halving y narrows each 80 degree pie to about 46, which keeps neighbours apart.
    enterCell(ctx, 3, 2, vek::scale(1, 0.5) * vek::rotateZ(2 * turn + 0.3));
    ctx.setSurfFrontColor(kPalette[i]);
    arc(ctx, Fill::Pie, 100, -40, 40);
  }
}

void draw(VekContext2d& ctx) {
  VekLinePattern dashes(kDashes);
  drawFilled(ctx);
  drawOpen(ctx, dashes);
  drawEdgedAndRotated(ctx, dashes);
}

const Scene scene("arcs_2d", 960, 720, draw);

}  // namespace
