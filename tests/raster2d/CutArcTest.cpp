// An arc of an ellipse along the axes that the view cuts: a wide one must be its stroke there, caps
// included, whether the arc converter draws it kept to the view or points on it do.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Ellipses.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"

namespace test {
namespace {

using Arc = Vek_arc_2d<float>;

// A circle's arc mapped by `linear` and then moved to `centre`: an ellipse along the axes, as
// long as `linear` scales along the axes after any turn.
struct CutArc {
  float radius, from, to;
  vek::Matrix linear;
  Xy centre;
  float width;
  Vek_line_cap cap = Vek_line_cap::Butt;
};

ExactArc exactImage(const CutArc& c, Xy shift) {
  const vek::Matrix m = c.linear * vek::translate(c.centre.x + shift.x, c.centre.y + shift.y);
  const double r = c.radius;
  return {{m[3][0], m[3][1]}, Xy{m[0][0], m[0][1]} * r, Xy{m[1][0], m[1][1]} * r, c.from, c.to};
}

// Draws the arc on a square view of `size`, moved by `shift`. Whether the arc converter drew it,
// as it does where the view holds it, or points on it did.
struct Drawn {
  std::unique_ptr<Stage2d> stage;
  bool whole = false;
};

Drawn draw(const CutArc& c, int32_t size, Xy shift) {
  Drawn drawn{std::make_unique<Stage2d>(size, size)};
  Stage2d& stage = *drawn.stage;
  const Watched whole(stage.table().li2MultiEllipticalArc);
  stage.ctx.line = {.width = c.width, .cap = c.cap, .join = Vek_line_join::Miter};
  stage.ctx.arcFillStyle = Vek_arc_fill_style::Open;
  stage.ctx.setModelTransform(c.linear *
                              vek::translate(c.centre.x + shift.x, c.centre.y + shift.y));
  const std::vector<Arc> records{{{}, 0, c.radius, c.from, c.to}};
  stage.ctx.multiArc(vek::shapeList(records));
  drawn.whole = whole.calls > 0;
  return drawn;
}

// Whether no pixel of the drawn arc lies more than a pixel on the wrong side of its exact stroke:
// lit outside or dark inside. The worst is named.
testing::AssertionResult isStroke(const CutArc& c, const Drawn& drawn, Xy shift = {}) {
  const ExactArc exact = exactImage(c, shift);
  const int32_t size = drawn.stage->raster.pixels.width;
  int wrong = 0;
  double worst = 0;
  std::ostringstream worstPixel;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const bool lit = drawn.stage->pixel(x, y) != 0;
      const double depth = strokeDepth(exact, c.width, c.cap, {double(x), double(y)});
      const double off = lit ? -depth : depth;
      if (off <= 1) continue;
      ++wrong;
      if (off > worst) {
        worst = off;
        worstPixel.str("");
        worstPixel << x << ", " << y << (lit ? " lit " : " dark ") << off << " px off";
      }
    }
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << wrong << " wrong pixels, worst " << worstPixel.str() << "; radius " << c.radius
         << " from " << c.from << " to " << c.to << " about " << c.centre << " width " << c.width
         << " cap " << int(c.cap);
}

// Whether the arc's centre line runs both inside and outside a square view of `size`.
bool cutsView(const CutArc& c, int32_t size) {
  const ExactArc exact = exactImage(c, {});
  bool inside = false, outside = false;
  for (int i = 0; i <= 200; ++i) {
    const Xy p = exact.at(exact.from + (exact.to - exact.from) * i / 200);
    (p.x >= 0 && p.y >= 0 && p.x <= size - 1 && p.y <= size - 1 ? inside : outside) = true;
  }
  return inside && outside;
}

// The view cuts these at its top and right side. Their caps stand square to the tangents at the
// exact ends, however the pixels next to the ends lie, and at width 40 the outer side of the
// circle follows the ellipse, not the stairs of its pixels. Whole in a larger view, the arc
// converter draws them, and holds the same stroke.
TEST(CutArc, WideArcAlongTheAxesIsItsStrokeWhereTheViewCutsIt) {
  const float from = float(-170 * kPi / 180), half = float(kPi);
  const vek::Matrix same = vek::scale(1, 1), flattened = vek::scale(1, 6.0f / 7);
  const CutArc arcs[] = {
      {30, from, from + half, same, {64, 23}, 21},
      {35, from, from + half, flattened, {64, 23}, 21},
      {35, from, from + half, flattened, {64, 23}, 21, Vek_line_cap::Projecting},
      {35.4159966f,
       -6.28318548f,
       -1.57079649f,
       vek::rotateZ(4.2478075f) * vek::scale(1, 0.855339468f),
       {64, 23},
       41},
      {30, 0, float(2 * kPi), same, {50, 10}, 40},
  };
  for (const CutArc& arc : arcs) {
    EXPECT_TRUE(isStroke(arc, draw(arc, 100, {})));
    const Xy shift{70, 70};
    const Drawn whole = draw(arc, 240, shift);
    EXPECT_TRUE(whole.whole);
    EXPECT_TRUE(isStroke(arc, whole, shift));
  }
}

// Arcs along the axes that the view cuts, at random: ends on the axes two times in three, widths
// up to nearly twice the tightest radius of curvature, centres on whole pixels or anywhere. The
// radii are a quarter pixel past whole ones, which the device's ellipse keeps.
TEST(CutArc, WideArcsAlongTheAxesCutByTheViewAreTheirStrokes) {
  Dice dice(23);
  const float quarter = float(kPi / 2);
  int held = 0;
  for (int round = 0; round < 160; ++round) {
    const float start = dice(0, 2) ? quarter * float(dice(-4, 4)) : dice.between(-7, 7);
    const float extent = dice(0, 2) ? quarter * float(dice(1, 3)) : dice.between(0.3, 5.5);
    const int32_t longer = dice(12, 45), shorter = dice(longer / 2, longer - 2);
    const float radius = float(longer) + 0.25f, flattening = (float(shorter) + 0.25f) / radius;
    const float turn = quarter * float(dice(0, 3)) + dice.between(-0.01, 0.01);
    Xy centre{dice.between(-20, 120), dice.between(-20, 120)};
    if (round % 2) centre = {std::round(centre.x), std::round(centre.y)};
    const double tightest = radius * flattening * flattening;
    const double widest = std::min(1.9 * tightest, double(extent) * radius * flattening);
    if (widest < 3) continue;
    const CutArc arc{radius,
                     start,
                     start + extent,
                     vek::rotateZ(turn) * vek::scale(1, flattening),
                     centre,
                     std::floor(dice.between(3, widest)),
                     Vek_line_cap(round % 3)};
    if (!cutsView(arc, 100)) continue;
    const Drawn drawn = draw(arc, 100, {});
    // The arc converter, which draws an arc along the axes whole or cut, puts a centre off the
    // pixel grid and the radii on whole pixels, so such an arc is held to the pixel only where
    // points on it draw it.
    if (round % 2 == 0 && drawn.whole) continue;
    ++held;
    EXPECT_TRUE(isStroke(arc, drawn)) << "round " << round;
  }
  EXPECT_GT(held, 40);
}

}  // namespace
}  // namespace test
