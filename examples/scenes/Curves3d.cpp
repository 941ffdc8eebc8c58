// An orrery of arcs, circles, rectangles, lines and markers that fade with depth, and labels of
// annotation shapes and text that face the viewer and keep their size.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "../Scene.h"

namespace {

using namespace gallery;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kEdge = vek::vertex_flag::kEdge;
// The second axis is -z, so angles in this plane agree with Planet::position(): 0 points along x
// and a quarter turn along -z.
constexpr Vek_shape_plane<float> kLevel{.dir = {{1, 0, 0}, {0, 0, -1}}};

struct Planet {
  const char* name;
  Vek_color color;
  // The angle is in radians, and the share is the part of a full turn that the label's pie fills.
  float orbit, angle, share;

  Vek_pt_f3d position() const { return {orbit * std::cos(angle), 0, -orbit * std::sin(angle)}; }
};

constexpr Planet kPlanets[] = {{"Ember", kCoral, 1.3f, 6.1f, 0.3f},
                               {"Moss", kMint, 2.0f, 4.2f, 0.7f},
                               {"Tide", kSky, 2.7f, 1.0f, 0.55f},
                               {"Dusk", kViolet, 3.4f, 2.65f, 0.85f}};

void drawFloor(VekContext3d& ctx) {
  std::vector<Vek_rect_f3d> tiles;
  for (float x = -12; x < 12; ++x) {
    // Tiles start one unit apart but measure 0.93, which leaves gaps of 0.07 between them.
    for (float z = -9; z < 6; ++z) tiles.push_back({{x, -0.9f, z}, kEdge, 0.93f, 0.93f, kLevel});
  }
  ctx.surfFrontAttr.color = {0.15f, 0.17f, 0.23f};
  ctx.multiRectangle(vek::shapeList(tiles));
}

// A sun in a cage of meridians, and a dial of markers round everything.
void drawFrame(VekContext3d& ctx) {
  ctx.surfFrontAttr.color = kAmber;
  ctx.multiCircle(vek::shapeList(std::array{Vek_circle_f3d{{}, 0, kLevel, 0.5f}}));

  std::vector<Vek_arc_f3d> meridians;
  // Six planes, 30 degrees apart, cover half a turn; a further half would repeat the same circles.
  for (float angle = 0.2f; angle < kPi; angle += kPi / 6) {
    meridians.push_back({{}, 0, {{{std::cos(angle), 0, std::sin(angle)}, {0, 1, 0}}}, 0.7f, 0, 0});
  }
  ctx.line = {.color = kAmber};
  ctx.multiArc(vek::shapeList(meridians));

  std::vector<Vek_pt_f3d> dial;
  // A throwaway Planet turns polar coordinates into a point: 72 markers, 5 degrees apart, outside
  // the widest orbit of 3.4.
  for (float k = 0; k < 72; ++k) dial.push_back(Planet{"", {}, 3.9f, k * kPi / 36, 0}.position());
  ctx.markerType = vek_marker_plus;
  ctx.markerColor = kPaper;
  ctx.multiMarker(vek::pointList(dial));
}

// A thin orbit, a wide trail, a plumb line and its foot.
void drawPath(VekContext3d& ctx, const Planet& planet) {
  Vek_arc_f3d arc{{}, 0, kLevel, planet.orbit, planet.angle, planet.angle - 1.3f};
  ctx.line = {.color = planet.color};
  ctx.multiArc(vek::shapeList(std::array{arc}));
  // Swapping the ends selects the rest of the same circle: the thin line takes the long way round,
  // and the wide trail covers the 1.3 radians that end at the planet.
  std::swap(arc.start_angle, arc.stop_angle);
  ctx.line = {.color = planet.color, .width = 5, .join = Vek_line_join::Round};
  ctx.multiArc(vek::shapeList(std::array{arc}));

  // The foot lies 0.02 above the floor at -0.9, so that the depth test does not have to choose
  // between two discs of equal depth.
  const Vek_pt_f3d top = planet.position(), foot{top.x, -0.88f, top.z};
  ctx.line.width = 1;
  ctx.polyline(vek::pointList(std::array{top, foot}));
  ctx.surfFrontAttr.color = planet.color;
  ctx.multiCircle(vek::shapeList(std::array{Vek_circle_f3d{foot, 0, kLevel, 0.13f}}));
}

// The sun is at one focus of the tilted ellipse.
void drawComet(VekContext3d& ctx) {
  const float dashes[] = {9, 6};
  VekLinePattern pattern(dashes);
  ctx.line = {.color = kPaper, .width = 2, .style = Vek_line_style::Dashed, .pattern = &pattern};
  const Vek_shape_plane<float> tilted{.dir = {{0.48f, 0.36f, -0.8f}, {-0.8f, 0, -0.48f}}};
  // The centre is 1.8 along the first axis, which equals the focal distance, the root of 2.8² -
  // 2.145². Changing a radius means moving the centre too, or the sun leaves the focus.
  const Vek_ell_3d<float> orbit{{0.864f, 0.648f, -1.44f}, 0, tilted, 2.8f, 2.145f};
  ctx.multiEllipticalArc(vek::shapeList(std::array{orbit}));
}

// A disc with a pie chart, a ring, and a name on a bar.
void drawLabel(VekContext3d& ctx, const Planet& planet) {
  const Vek_pt_f3d at = planet.position();
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeColor = planet.color;
  ctx.surfFrontAttr.color = kBackdrop;
  ctx.multiRectangle(vek::shapeList(std::array{Vek_rect_annot<float>{at, kEdge, 0.4f, 0.11f}}));
  ctx.multiCircle(vek::shapeList(std::array{Vek_circle_annot<float>{at, kEdge, 0.07f}}));
  // The edge belongs to the bar and the disc only, so it is switched off before the pie.
  ctx.surfEdgeFlag = false;

  ctx.surfFrontAttr.color = planet.color;
  ctx.arcFillStyle = Vek_arc_fill_style::Pie;
  // The pie starts at the top: a share of 0.3 runs from 90 to 198 degrees.
  const Vek_arc_annot<float> pie{at, 0, 0.058f, kPi / 2, kPi / 2 + 2 * kPi * planet.share};
  ctx.multiArc(vek::shapeList(std::array{pie}));

  // The ring needs Open, and so do the meridians and orbits, which are drawn without setting a
  // fill style themselves.
  ctx.arcFillStyle = Vek_arc_fill_style::Open;
  ctx.line = {.color = kPaper};
  const Vek_ell_annot<float> ring{at, 0, 0.125f, 0.035f, 0.35f, 2.1f, 1.04f};
  ctx.multiEllipticalArc(vek::shapeList(std::array{ring}));

  ctx.text.color = kPaper;
  ctx.textAttrWords.height = 0.05f;
  // The offset starts the name to the right of the disc, whose radius is 0.07, and 0.03 + 0.05
  // keeps its height within the 0.11 of the bar.
  ctx.annotationText(planet.name, at, {0.12f, 0.03f, 0});
}

void draw(VekContext3d& ctx) {
  // The window is 3 by 2, the proportions of the 960 by 640 picture, so circles stay round while
  // the perspective keeps an aspect of 1.
  ctx.setVdcWindow({-1.5, 1.5, -1, 1, -1, 1});
  ctx.setViewTransform(vek::lookAt({0, 4.2, 8.5}, {0, -0.2, 0}, {0, 1, 0}) *
                       vek::perspective(0.62, 1, 4, 20));
  // Curves are split finely enough to stray at most 0.15 pixel, within a limit of 256 steps.
  ctx.curveApproxType = Vek_curve_approx::DeviationPixels;
  ctx.curveApproxValue = 0.15f;
  ctx.curveMaxSteps = 256;
  ctx.zBufferMode = ctx.depthCueMode = true;
  ctx.depthCue = {kBackdrop, 0.68f * VekDevice::kMaxDepth, 0.98f * VekDevice::kMaxDepth};

  drawFloor(ctx);
  drawFrame(ctx);
  for (const Planet& planet : kPlanets) drawPath(ctx, planet);
  drawComet(ctx);

  // Without the depth test, labels cover whatever was drawn before them, even when their planet is
  // behind it. Among themselves they stack in table order.
  ctx.zBufferMode = false;
  for (const Planet& planet : kPlanets) drawLabel(ctx, planet);
}

const Scene scene("curves_3d", 960, 640, draw);

}  // namespace
