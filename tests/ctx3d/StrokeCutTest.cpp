// A 3D stroke that the view cuts shows inside the view what it shows drawn whole on a larger view,
// moved by whole pixels: a cut moves neither its dashes nor its edges nor a thin line's pixels, and
// a line whose centre passes outside the view still shows the edge that reaches into it.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Stage.h"

namespace {

using Cap = Vek_line_cap;
using Style = Vek_line_style;
using Points = std::vector<Vek_pt_f3d>;

constexpr int kSmall = 100, kShift = 150, kLarge = kSmall + 2 * kShift;

// A parallel view in which a model unit is a pixel, on a raster of kLarge pixels a side. The
// viewport begins `at` pixels in on both axes and is `size` pixels wide and high, and the model's
// origin lies at pixel (kShift, kShift). The two views below map every point to the same place.
std::unique_ptr<test::Stage3d> pixelView(int at, int size) {
  auto stage = std::make_unique<test::Stage3d>(kLarge, kLarge);
  stage->ctx.setDcViewport({at, at + size - 1, at, at + size - 1});
  const double low = at - kShift, high = low + size - 1;
  stage->ctx.setVdcWindow({low, high, low, high, -1, 1}, vek::YAxis::Down);
  return stage;
}

std::unique_ptr<test::Stage3d> smallView() { return pixelView(kShift, kSmall); }
std::unique_ptr<test::Stage3d> largeView() { return pixelView(0, kLarge); }

struct Trial {
  Veki_stroke line;
  std::vector<float> dashes;
  VekLinePattern pattern;
  Points points;

  std::string describe() const {
    std::ostringstream text;
    text << "width " << line.width << " cap " << int(line.cap) << " join " << int(line.join)
         << " miter limit " << line.miterLimit << " style " << int(line.style) << " pattern style "
         << int(pattern.style) << " offset " << pattern.offset << " dashes";
    for (float d : dashes) text << ' ' << d;
    text << " points";
    for (const Vek_pt_f3d& p : points) text << ' ' << p.x << ',' << p.y;
    return text.str();
  }
};

Trial randomTrial(test::Dice& dice) {
  Trial trial;
  trial.line.width = float(dice(2, 14)) + (dice(0, 3) == 0 ? 0.5f : 0);
  trial.line.cap = Cap(dice(0, 2));
  trial.line.join = Vek_line_join(dice(0, 2));
  trial.line.miterLimit = 1 + dice(0, 40) * 0.1f;
  trial.line.color2 = test::kGreen;
  trial.line.style = Style(dice(0, 2));
  trial.dashes = {float(dice(2, 9)), float(dice(2, 9)), float(dice(2, 9)), float(dice(2, 9))};
  trial.pattern = VekLinePattern(trial.dashes);
  trial.pattern.offset = float(dice(0, 20));
  trial.pattern.style = Vek_lpat_style(dice(0, 1));
  // Points off the pixel grid, so that the segments' lengths are not whole pixels.
  const auto near = [&] { return dice.between(-60, kSmall + 60); };
  for (int n = dice(2, 5); n > 0; --n) trial.points.push_back({near(), near(), 0});
  return trial;
}

// Whether a pixel centre lies so close to a side of a segment's band that the rounding of the
// point where the view cuts the segment, a hundred-thousandth of a pixel, may decide it.
bool isOnAnEdge(const std::vector<Vek_pt_d3d>& device, float width, int x, int y) {
  constexpr double kRounding = 1e-4;
  for (size_t i = 1; i < device.size(); ++i) {
    const Vek_pt_d3d &a = device[i - 1], &b = device[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double across = ((x - a.x) * dy - (y - a.y) * dx) / std::hypot(dx, dy);
    if (std::abs(std::abs(across) - width / 2) < kRounding) return true;
  }
  return false;
}

// The pixels of the smaller view, its edge pixels too, where the two pictures differ, but for
// those that `isOnAnEdge(x, y)` leaves to rounding.
template <class OnAnEdge>
std::string differences(const test::Stage3d& small, const test::Stage3d& large,
                        OnAnEdge isOnAnEdge) {
  int differ = 0;
  std::ostringstream where;
  for (int y = kShift; y < kShift + kSmall; ++y) {
    for (int x = kShift; x < kShift + kSmall; ++x) {
      const uint32_t a = small.pixel(x, y), b = large.pixel(x, y);
      if (a == b || isOnAnEdge(x, y)) continue;
      if (differ++ < 4) where << ' ' << x << ',' << y << ':' << a << '/' << b;
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

// The same for the trial's polyline, whose wide band's sides are left to rounding.
std::string differences(const Trial& trial, test::Stage3d& small, const test::Stage3d& large) {
  const vek::Matrix& toDevice = small.ctx.viewGroup.getDvmTrans()->matrix();
  std::vector<Vek_pt_d3d> device;
  for (const Vek_pt_f3d& p : trial.points) {
    const vek::Row q = vek::Row{p.x, p.y, p.z, 1} * toDevice;
    device.push_back({q[0] / q[3], q[1] / q[3], q[2] / q[3]});
  }
  const bool wide = trial.line.width >= 2;
  return differences(small, large, [&](int x, int y) {
    return wide && isOnAnEdge(device, trial.line.width, x, y);
  });
}

const vek::Matrix kPerspective = vek::translate(0, 0, -3) * vek::perspective(1.2, 1, 1, 10) *
                                 vek::scale(60, 60, 1) * vek::translate(50, 50, 0);

// Where a stroke's points lie: about the view, some of them beyond the near plane or behind the
// eye (in perspective), or some of them far beyond the view's sides (in parallel).
enum class Reach { AboutTheView, ThroughTheNearPlane, FromFarAway };

// Points of a stroke seen in perspective, a few model units in front of the eye, at z = 3, and
// with `reach` up to 1.5 behind it.
void putInPerspective(test::Dice& dice, Trial& trial, Reach reach) {
  const double nearest = reach == Reach::ThroughTheNearPlane ? 4.5 : 1.5;
  for (Vek_pt_f3d& p : trial.points) {
    p = {dice.between(-1.2, 1.2), dice.between(-1.2, 1.2), dice.between(-1.5, nearest)};
  }
}

// Every other point 10^5 to 10^7 pixels away.
void putFarAway(test::Dice& dice, Trial& trial) {
  for (size_t i = 0; i < trial.points.size(); i += 2) {
    const double bearing = dice.between(0, 2 * std::numbers::pi);
    const double distance = std::pow(10, dice.between(5, 7));
    trial.points[i] = {float(kSmall / 2 + distance * std::cos(bearing)),
                       float(kSmall / 2 + distance * std::sin(bearing)), 0};
  }
}

// Draws the trial in the small and in the large view.
std::string drawnDifferently(const Trial& trial, bool inPerspective) {
  const auto small = smallView(), large = largeView();
  for (test::Stage3d* stage : {small.get(), large.get()}) {
    if (inPerspective) stage->ctx.setViewTransform(kPerspective);
    stage->ctx.line = trial.line;
    stage->ctx.polyline(vek::pointList(trial.points));
  }
  return differences(trial, *small, *large);
}

bool isCutInParallel(const Trial& trial) {
  return std::ranges::any_of(trial.points, [](const Vek_pt_f3d& p) {
    return p.x < 0 || p.x > kSmall - 1 || p.y < 0 || p.y > kSmall - 1;
  });
}

// Draws random strokes, every other one in perspective, with `width` or random wide widths, in
// both views and expects them to agree. Returns how many of those in parallel the view cuts.
int expectCutsAgree(uint32_t seed, int trials, std::optional<float> width,
                    Reach reach = Reach::AboutTheView) {
  test::Dice dice(seed);
  int cut = 0;
  for (int trial = 0; trial < trials; ++trial) {
    Trial t = randomTrial(dice);
    if (width) t.line.width = *width;
    t.line.pattern = &t.pattern;
    const bool inPerspective = trial % 2 != 0;
    if (inPerspective) putInPerspective(dice, t, reach);
    if (!inPerspective && reach == Reach::FromFarAway) putFarAway(dice, t);
    cut += !inPerspective && isCutInParallel(t);
    EXPECT_EQ(drawnDifferently(t, inPerspective), "") << "trial " << trial << ' ' << t.describe();
    if (testing::Test::HasFailure()) break;
  }
  return cut;
}

TEST(WideStrokeCut, ShowsInsideTheViewWhatTheStrokeShowsWhole) {
  EXPECT_GT(expectCutsAgree(23, 600, std::nullopt), 250);
}

// Oblique thin lines, solid, dashed and in two colours, with running and centred patterns.
TEST(ThinStrokeCut, LightsInsideTheViewThePixelsAndDashesOfTheWholeStroke) {
  EXPECT_GT(expectCutsAgree(41, 400, 1.0f), 150);
}

// What the depth planes, the eye plane and the far reach cut off is cut off in every view alike.
TEST(WideStrokeCut, KeepsItsDashesWhereTheDepthPlanesOrFarEndsCutIt) {
  expectCutsAgree(61, 200, std::nullopt, Reach::ThroughTheNearPlane);
  EXPECT_GT(expectCutsAgree(67, 200, std::nullopt, Reach::FromFarAway), 90);
}

TEST(ThinStrokeCut, KeepsItsPixelsWhereTheDepthPlanesOrFarEndsCutIt) {
  expectCutsAgree(71, 200, 1.0f, Reach::ThroughTheNearPlane);
  EXPECT_GT(expectCutsAgree(73, 200, 1.0f, Reach::FromFarAway), 90);
}

}  // namespace

namespace {

// The joint lies 13 pixels beyond the view's left side, and the tip of its miter 21 pixels inside.
TEST(WideStrokeCut, AMiterFromBeyondTheSideReachesIntoTheView) {
  Trial t;
  t.line = {.width = 10, .join = Vek_line_join::Miter, .miterLimit = 10};
  t.points = {{-80, 40, 0}, {-13, 50, 0}, {-80, 60, 0}};
  const auto small = smallView(), large = largeView();
  for (test::Stage3d* stage : {small.get(), large.get()}) {
    stage->ctx.line = t.line;
    stage->ctx.polyline(vek::pointList(t.points));
  }
  EXPECT_NE(large->pixel(kShift + 15, kShift + 50), 0u);
  EXPECT_EQ(differences(t, *small, *large), "");
}

}  // namespace

namespace {

// An annotation arc large enough to go out in many runs of points, and to leave the view and come
// back, keeps its pattern running across the runs and the cuts: it shows in the small view what
// it shows in the large one, thin or wide, under running and centred patterns.
TEST(AnnotationArcCut, ShowsInsideTheViewWhatTheArcShowsWhole) {
  constexpr double kRadius = 3000;
  test::Dice dice(5);
  for (int trial = 0; trial < 24; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = trial % 2 ? 6 : 1;
    t.line.style = trial % 3 ? Style::Dashed : Style::TwoColor;
    t.line.pattern = &t.pattern;
    // The arc passes through the small view, about whose middle its centre lies on a bearing.
    const double bearing = dice.between(0, 2 * std::numbers::pi);
    const double through = kRadius + dice.between(-40, 40);
    const Vek_pt_f3d centre{float(kSmall / 2 - through * std::cos(bearing)),
                            float(kSmall / 2 - through * std::sin(bearing)), 0};
    const float start = float(bearing - 0.15), stop = float(bearing + 0.15);
    const std::vector<Vek_arc_annot<float>> arcs{{centre, 0, float(kRadius), start, stop}};
    const auto small = smallView(), large = largeView();
    for (test::Stage3d* stage : {small.get(), large.get()}) {
      stage->ctx.line = t.line;
      stage->ctx.curveMinSteps = stage->ctx.curveMaxSteps = 800;
      stage->ctx.multiArc(vek::shapeList(arcs));
    }
    // The chords, a pixel long, lie within 1e-4 pixels of the circle.
    const auto isOnAnEdge = [&](int x, int y) {
      constexpr double kRounding = 2e-4;
      const double fromCentre = std::hypot(x - kShift - centre.x, y - kShift - centre.y);
      return std::abs(std::abs(fromCentre - kRadius) - t.line.width / 2) < kRounding;
    };
    t.points.clear();
    ASSERT_EQ(differences(*small, *large, isOnAnEdge), "")
        << "trial " << trial << ' ' << t.describe() << " bearing " << bearing;
  }
}

}  // namespace
