// NURBS curves. Above, in 2D: a rational circle at several approximations, conics from one control
// triangle, and a range of a cubic. Below, in 3D: a knot and a helix under colour splines.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;
using enum Vek_curve_approx;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kCornerWeight = std::numbers::sqrt2_v<float> / 2;

// Evenly spaced from 0 to 1, with the ends repeated so that a curve starts and ends on its polygon.
std::vector<float> clampedKnots(int order, int numPoints) {
  std::vector<float> knots;
  // The number of points must be at least the order, or there is no span to divide by. Order 4
  // with 8 points has 5 spans and gives 0 0 0 0 0.2 0.4 0.6 0.8 1 1 1 1, which is points plus
  // order, 12 knots.
  const int spans = numPoints - order + 1;
  for (int i = 1 - order; i < numPoints + 1; ++i) {
    knots.push_back(static_cast<float>(std::clamp(i, 0, spans)) / static_cast<float>(spans));
  }
  return knots;
}

template <class Points>
void drawCurve(VekContext& context, int order, std::vector<float> knots, const Points& points,
               Vek_bounds_f1d* range = nullptr, Vek_curve_color_spline* colors = nullptr) {
  // The curve record refers to the knots and points by address. The knots are taken by value, so
  // they live until the call below returns.
  Vek_nurbs_curve curve{order, static_cast<int32_t>(knots.size()), knots.data(),
                        vek::pointList(points)};
  context.nurbsCurve(curve, range, colors);
}

// The colour selector and interpolation are not touched, so what drawInSpace sets for them stays
// in force.
void setPen(VekContext& context, Vek_color color, float width) {
  context.line.color = color;
  context.line.width = width;
  context.line.cap = Vek_line_cap::Round;
  context.line.join = Vek_line_join::Round;
}

void approximate(VekContext& context, Vek_curve_approx type, float value) {
  context.curveApproxType = type;
  context.curveApproxValue = value;
}

// Quarter circles are quadratics whose corner point has the weight cos 45°.
std::vector<float> quarterCircleKnots(int quarters) {
  std::vector<float> knots{0};
  // Every whole number appears twice, and the ends a third time: four quarters give 0 0 0 1 1 2 2
  // 3 3 4 4 4, 12 knots for 9 points of order 3. The double knots make the curve touch every
  // second point, where the quarters meet.
  for (int i = 0; i <= quarters; ++i) knots.insert(knots.end(), 2, static_cast<float>(i));
  knots.push_back(knots.back());
  return knots;
}

Vek_pt_f2h circlePoint(int index, float radius) {
  const float w = index % 2 ? kCornerWeight : 1;
  const float angle = static_cast<float>(index) * kPi / 4;
  // The coordinates are already multiplied by the weight. A corner therefore needs no special
  // case: index 1 at radius 35 is stored as (24.75, 24.75, 0.707), which stands for (35, 35), the
  // corner of the box round the circle.
  return {radius * std::cos(angle), radius * std::sin(angle), w};
}

void drawCircles(VekContext2d& context) {
  const struct {
    float radius;
    Vek_curve_approx type;
    float value;
    Vek_color color;
  } circles[] = {{35, FixedCount, 1, kCoral},
                 {60, FixedCount, 2, kAmber},
                 {85, LengthPixels, 30, kMint},
                 {110, DeviationPixels, 0.05f, kSky}};
  context.setModelTransform(vek::translate(150, 150));
  for (const auto& circle : circles) {
    std::vector<Vek_pt_f2h> points;
    for (int i = 0; i <= 8; ++i) points.push_back(circlePoint(i, circle.radius));
    setPen(context, circle.color, 3);
    approximate(context, circle.type, circle.value);
    drawCurve(context, 3, quarterCircleKnots(4), points);
  }
}

// The middle weight draws the curve from an ellipse through a parabola to a hyperbola.
void drawConics(VekContext2d& context) {
  context.setModelTransform(vek::translate(430, 150));
  const Vek_pt_f2d triangle[] = {{-120, 110}, {0, -115}, {120, 110}};
  setPen(context, kSlate, 1);
  context.polyline(vek::pointList(triangle));

  approximate(context, RelativePixels, 0.8f);
  const std::pair<float, Vek_color> conics[] = {
      {0.15f, kViolet}, {0.45f, kSky}, {1, kPaper}, {2.2f, kAmber}, {6, kCoral}};
  for (const auto& [w, color] : conics) {
    // The apex is scaled by w so that it stays at y = -115 after the division, whatever the
    // weight. Halfway along, the curve is at y = (110 - 115w) / (1 + w): -2.5 for w = 1, and about
    // -83 for w = 6.
    const Vek_pt_f2h points[] = {{-120, 110, 1}, {0, -115 * w, w}, {120, 110, 1}};
    setPen(context, color, 3);
    drawCurve(context, 3, clampedKnots(3, 3), points);
  }
}

void drawRange(VekContext2d& context) {
  context.setModelTransform(vek::translate(760, 150));
  const Vek_pt_i2d points[] = {{-160, 110}, {-150, -110}, {10, -70},  {-80, 100},
                               {110, 115},  {20, -115},   {165, -90}, {150, 80}};
  setPen(context, kSlate, 1);
  context.polyline(vek::pointList(points));

  approximate(context, DeviationPixels, 0.1f);
  // The range is in the curve's parameter, which runs from 0 to 1 with these knots. The wide
  // stroke goes first, so that the thin full curve stays visible on top of it.
  Vek_bounds_f1d middle{0.25f, 0.7f};
  setPen(context, kMint, 9);
  drawCurve(context, 4, clampedKnots(4, 8), points, &middle);
  setPen(context, kPaper, 2);
  drawCurve(context, 4, clampedKnots(4, 8), points);
}

// A closed cubic: uniform knots, and the first three points again at the end.
void drawKnot(VekContext3d& context, Vek_curve_color_spline& colors) {
  constexpr int kPoints = 36;
  std::vector<Vek_pt_f3d> points;
  std::vector<float> knots{-3, -2, -1, 0};
  // The 39 points need 43 knots, four here and one more for each point. The curve is defined from
  // knot 0 to knot 36, one span for each distinct point, and the repeated three points make it
  // close smoothly.
  for (int i = 0; i < kPoints + 3; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kPoints;
    const float radius = 0.85f + 0.4f * std::cos(5 * angle);
    points.push_back(
        {radius * std::cos(2 * angle), radius * std::sin(2 * angle), 0.4f * std::sin(5 * angle)});
    knots.push_back(static_cast<float>(i + 1));
  }
  context.setModelTransform(vek::rotateX(-0.5) * vek::translate(-1.9, 0, 0));
  drawCurve(context, 4, knots, points, nullptr, &colors);
}

void drawHelix(VekContext3d& context, Vek_curve_color_spline& colors) {
  constexpr int kQuarters = 32;
  std::vector<Vek_pt_f3h> points;
  for (int i = 0; i <= 2 * kQuarters; ++i) {
    const float along = static_cast<float>(i) / (2 * kQuarters);
    const auto [x, y, w] = circlePoint(i, 0.15f + 0.8f * std::sin(kPi * along));
    // x and y come from circlePoint with the weight in them, so z is the one left to multiply.
    // Eight turns climb from -1.6 to 1.6, widest in the middle.
    points.push_back({x, y, (3.2f * along - 1.6f) * w, w});
  }
  context.setModelTransform(vek::rotateY(0.9) * vek::rotateZ(0.2) * vek::translate(1.5, 0, 0));
  drawCurve(context, 3, quarterCircleKnots(kQuarters), points, nullptr, &colors);
}

void drawInSpace(VekContext3d& context) {
  // The viewport is 960 by 350 pixels, below the 2D curves, and the aspect ratio of the projection
  // must match it.
  context.setDcViewport({0, 959, 290, 639});
  context.setViewTransform(vek::lookAt({0, 0, 7}, {}, {0, 1, 0}) *
                           vek::perspective(0.39, 960.0 / 350, 3, 12));
  context.zBufferMode = true;
  setPen(context, kPaper, 5);
  context.line.colorSelector = vek::StrokeColor::Vertex;
  context.line.colorInterp = true;
  approximate(context, DeviationPixels, 0.1f);

  std::vector<Vek_color_homogeneous> rainbow;
  // Coral stands twice at both ends, so the colour starts and ends level, and the closed knot
  // shows no step where it meets itself.
  for (Vek_color color : {kCoral, kCoral, kAmber, kMint, kSky, kViolet, kCoral, kCoral}) {
    rainbow.push_back({color.r, color.g, color.b, 1});
  }
  std::vector<float> knots = clampedKnots(3, static_cast<int>(rainbow.size()));
  // The spline points into `knots` and `rainbow`, so both must stay alive and unchanged until the
  // knot and the helix are drawn.
  Vek_curve_color_spline colors{3, static_cast<int32_t>(knots.size()), knots.data(),
                                rainbow.data()};
  drawKnot(context, colors);
  drawHelix(context, colors);
}

void draw(VekContext2d& context) {
  drawCircles(context);
  drawConics(context);
  drawRange(context);
  // The 3D context draws into the same raster, so both halves end up in one picture.
  VekContext3d space(*context.sysState, *context.raster);
  drawInSpace(space);
}

const Scene scene("nurbs_curves", 960, 640, draw);

}  // namespace
