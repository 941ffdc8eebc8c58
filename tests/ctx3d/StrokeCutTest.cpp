// A 3D stroke that the view cuts shows inside the view what it shows drawn whole on a larger view,
// moved by whole pixels: a cut moves neither its dashes nor its edges nor a thin line's pixels, and
// a line whose centre passes outside the view still shows the edge that reaches into it.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Pieces3d.h"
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

// The trial's points to the last digit, for a failure message.
std::string exactPoints(const Trial& trial) {
  std::ostringstream exact;
  exact.precision(12);
  exact << " exactly";
  for (const Vek_pt_f3d& p : trial.points) exact << ' ' << p.x << ',' << p.y;
  return exact.str();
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

// A parallel view of the whole of a raster `size` pixels a side, in which a model unit is a pixel
// and the model's origin lies at pixel (origin, origin).
std::unique_ptr<test::Stage3d> viewFrom(int origin, int size) {
  auto stage = std::make_unique<test::Stage3d>(size, size);
  const double low = -origin, high = low + size - 1;
  stage->ctx.setVdcWindow({low, high, low, high, -1, 1}, vek::YAxis::Down);
  return stage;
}

// Thin strokes whose points lie off the pixel grid on both sides of the raster's origin: a device
// point's pixel is its coordinates rounded down, which a pan by whole pixels moves along with it,
// so the raster shows the pixels and dashes that a larger one whose origin lies farther off shows
// there.
TEST(ThinStrokeCut, PointsOnEitherSideOfTheOriginShowWhatTheirPanShows) {
  test::Dice dice(1717);
  for (int trial = 0; trial < 200; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.pattern = &t.pattern;
    t.points.clear();
    const auto near = [&] { return float(dice(-20, kSmall + 20)) + float(dice(0, 7)) / 8; };
    for (int n = dice(2, 6); n > 0; --n) t.points.push_back({near(), near(), 0});
    const auto small = viewFrom(0, kSmall), large = viewFrom(kShift, kLarge);
    for (test::Stage3d* stage : {small.get(), large.get()}) {
      stage->ctx.line = t.line;
      stage->ctx.polyline(vek::pointList(t.points));
    }
    int differ = 0;
    for (int y = 0; y < kSmall; ++y) {
      for (int x = 0; x < kSmall; ++x)
        differ += small->pixel(x, y) != large->pixel(x + kShift, y + kShift);
    }
    EXPECT_EQ(differ, 0) << "trial " << trial << ' ' << t.describe();
  }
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

namespace {

// A thin two-coloured line that wanders in and out of the view, with sharp turns whose segments
// share pixels: where they do, the later segment shows, in the view as on the whole line.
TEST(ThinStrokeCut, ShowsTheLaterSegmentWhereTwoShareAPixel) {
  test::Dice dice(907);
  for (int trial = 0; trial < 120; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.style = Style::TwoColor;
    t.line.pattern = &t.pattern;
    t.points.clear();
    for (int n = dice(5, 130); n > 0; --n) {
      t.points.push_back({dice.between(-20, kSmall + 20), dice.between(-20, kSmall + 20), 0});
    }
    const bool inPerspective = trial % 2 != 0;
    if (inPerspective) putInPerspective(dice, t, Reach::AboutTheView);
    ASSERT_EQ(drawnDifferently(t, inPerspective), "") << "trial " << trial << ' ' << t.describe();
  }
}

}  // namespace

namespace {

// A thin line whose joint lies less than a pixel beyond a side lights the joint's pixel, in the
// view, once: in the next segment's phase, as the whole line does.
TEST(ThinStrokeCut, LeavesAJointJustBeyondASideToTheSegmentAfterIt) {
  test::Dice dice(911);
  int cut = 0;
  for (int trial = 0; trial < 300; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.pattern = &t.pattern;
    t.points.clear();
    const float side = dice(0, 1) ? -dice.between(0, 1) : kSmall - 1 + dice.between(0, 1);
    const float along = dice.between(0, kSmall - 1);
    const auto inside = [&] { return dice.between(0, kSmall - 1); };
    const auto outside = [&] { return dice(0, 1) ? dice.between(-40, 0) : dice.between(99, 140); };
    t.points = {{inside(), inside(), 0}, {side, along, 0}, {outside(), outside(), 0}};
    if (dice(0, 1)) {
      for (Vek_pt_f3d& p : t.points) std::swap(p.x, p.y);
    }
    if (dice(0, 1)) std::swap(t.points.front(), t.points.back());
    cut += isCutInParallel(t);
    ASSERT_EQ(drawnDifferently(t, false), "")
        << "trial " << trial << ' ' << t.describe() << exactPoints(t);
  }
  EXPECT_GT(cut, 250);
}

}  // namespace

namespace {

// The pixels of the smaller view whose depths differ from the larger one's.
std::string depthDifferences(const test::Stage3d& small, const test::Stage3d& large) {
  int differ = 0;
  std::ostringstream where;
  for (int y = kShift; y < kShift + kSmall; ++y) {
    for (int x = kShift; x < kShift + kSmall; ++x) {
      const uint32_t a = small.raster.depth(x, y), b = large.raster.depth(x, y);
      if (a != b && differ++ < 4) where << ' ' << x << ',' << y << ':' << a << '/' << b;
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ in depth:" + where.str();
}

// Draws `points` under the trial's stroke in both views, into a depth buffer, and returns where
// the views differ in colour or in depth.
template <class Point>
std::string drawnWithDepthsDifferently(const Trial& trial, const std::vector<Point>& points) {
  const auto small = smallView(), large = largeView();
  for (test::Stage3d* stage : {small.get(), large.get()}) {
    stage->ctx.line = trial.line;
    stage->ctx.zBufferMode = true;
    stage->raster.clearDepth();
    stage->ctx.polyline(vek::pointList(points));
  }
  return differences(trial, *small, *large) + depthDifferences(*small, *large);
}

// A thin line that the view cuts leaves in the depth buffer the depths of the whole line, so that
// what is drawn after it at the same depth is hidden or shown alike in every view, moved nearer or
// farther by the line's depth offset alike. The points lie on a grid that both views map to the
// same device points, to the last bit.
TEST(ThinStrokeCut, LeavesTheDepthsOfTheWholeStroke) {
  test::Dice dice(313);
  for (int trial = 0; trial < 400; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.pattern = &t.pattern;
    t.line.zOffsetMode =
        std::array{vek::ZOffset::None, vek::ZOffset::Nearer, vek::ZOffset::Farther}[trial % 3];
    for (Vek_pt_f3d& p : t.points) {
      p = {std::round(p.x * 8) / 8, std::round(p.y * 8) / 8, dice(-60, 60) / 64.0f};
    }
    ASSERT_EQ(drawnWithDepthsDifferently(t, t.points), "")
        << "trial " << trial << ' ' << t.describe();
  }
}

}  // namespace

namespace {

// The model point that the perspective view shows at device point (x, y), `w` in front of the eye
// (behind it where `w` is negative): on the eye's ray through that point, where the view's
// distance from the eye is `w`.
Vek_pt_f3d onEyeRay(double x, double y, double w) {
  const auto stage = largeView();
  stage->ctx.setViewTransform(kPerspective);
  const vek::Matrix& toDevice = stage->ctx.viewGroup.getDvmTrans()->matrix();
  const vek::Matrix fromDevice = vek::inverse(toDevice);
  const auto modelAt = [&](double z) {
    const vek::Row p = vek::Row{x, y, z, 1} * fromDevice;
    return vek::Row{p[0] / p[3], p[1] / p[3], p[2] / p[3], 1};
  };
  const vek::Row a = modelAt(0.25 * VekDevice::kMaxDepth), b = modelAt(0.75 * VekDevice::kMaxDepth);
  const auto wOf = [&](const vek::Row& p) { return (p * toDevice)[3]; };
  const double u = (w - wOf(a)) / (wOf(b) - wOf(a));
  return {float(a[0] + u * (b[0] - a[0])), float(a[1] + u * (b[1] - a[1])),
          float(a[2] + u * (b[2] - a[2]))};
}

// A thin dashed line from between the eye and the near plane whose image runs close to a diagonal,
// where counting the steps from its start straight to a pixel and counting them to where the near
// plane cuts it and on along what is drawn can differ by one: its dashes lie where they lie in the
// larger view.
TEST(ThinStrokeCut, KeepsItsDashesWhereTheNearPlaneCutsItCloseToADiagonal) {
  Trial seen;
  seen.line.width = 1;
  seen.line.style = Style::TwoColor;
  seen.line.color2 = test::kGreen;
  seen.dashes = {6, 8, 8, 6};
  seen.pattern = VekLinePattern(seen.dashes);
  seen.pattern.offset = 2;
  seen.points = {{-1.18085861f, 1.10012054f, 2.805336f},
                 {-0.884225488f, -0.35376206f, 0.0161590576f}};
  seen.line.pattern = &seen.pattern;
  EXPECT_EQ(drawnDifferently(seen, true), "") << seen.describe();

  test::Dice dice(419);
  for (int trial = 0; trial < 300; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.style = dice(0, 1) ? Style::Dashed : Style::TwoColor;
    t.line.pattern = &t.pattern;
    const double bx = kShift + dice.between(5, kSmall - 5),
                 by = kShift + dice.between(5, kSmall - 5);
    const double reach = dice.between(150, 1500), slant = 1 + dice.between(-0.01, 0.01);
    const double sx = dice(0, 1) ? 1 : -1, sy = dice(0, 1) ? 1 : -1;
    t.points = {onEyeRay(bx + sx * reach, by + sy * reach * slant, dice.between(0.05, 0.95)),
                onEyeRay(bx, by, dice.between(1.5, 4))};
    if (dice(0, 1)) std::swap(t.points[0], t.points[1]);
    ASSERT_EQ(drawnDifferently(t, true), "") << "trial " << trial << ' ' << t.describe();
  }
}

}  // namespace

namespace {

// The colours of row `y` from `from` to `to`, both included, in either direction.
std::vector<uint32_t> rowOf(const test::Stage3d& stage, int y, int from, int to) {
  std::vector<uint32_t> row;
  for (int x = from;; x += to > from ? 1 : -1) {
    row.push_back(stage.pixel(x, y));
    if (x == to) return row;
  }
}

// A two-colour line from behind the eye to a point in front and on along one row of pixels: the
// part in front of the eye comes in from the near plane and the pattern runs on across the joint
// as along any line, so the row holds the pattern at one phase from its first lit pixel to the
// line's end. That phase is found by drawing the row's pixels with each phase in turn.
TEST(ThinStrokeCut, RunsItsPatternFromBehindTheEyeIntoTheSegmentAfter) {
  test::Dice dice(421);
  for (int trial = 0; trial < 40; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.style = Style::TwoColor;
    t.line.pattern = &t.pattern;
    t.pattern.style = Vek_lpat_style::Running;
    const int y = kShift + dice(5, kSmall - 5);
    const double row = y + 0.5, bx = kShift + dice.between(20, kSmall - 20);
    const double toward = dice(0, 1) ? 1 : -1;  // where the point behind the eye shows
    const double cx = bx + toward * dice.between(3, 15);
    t.points = {onEyeRay(bx + toward * dice.between(5, 400), row, -dice.between(0.1, 3)),
                onEyeRay(bx, row, dice.between(1.5, 4)), onEyeRay(cx, row, dice.between(1.5, 4))};
    const auto large = largeView();
    large->ctx.setViewTransform(kPerspective);
    large->ctx.line = t.line;
    large->ctx.polyline(vek::pointList(t.points));
    const int end = int(cx);
    int start = end;
    while (start - toward >= 0 && start - toward < kLarge && large->pixel(start - toward, y) != 0) {
      start -= int(toward);
    }
    ASSERT_GT(std::abs(end - start), 3) << "trial " << trial << ' ' << t.describe();
    bool somePhase = false;
    for (int phase = 0; phase < int(t.pattern.length) && !somePhase; ++phase) {
      test::Stage3d pattern(kLarge, kLarge);
      test::useDeviceCoordinates(pattern.ctx);
      pattern.ctx.line = t.line;
      VekLinePattern shifted = t.pattern;
      shifted.offset = float(phase);
      pattern.ctx.line.pattern = &shifted;
      pattern.ctx.polyline(vek::pointList(
          Points{{start + 0.25f, float(row), 0.5f}, {end + 0.25f, float(row), 0.5f}}));
      somePhase = rowOf(pattern, y, start, end) == rowOf(*large, y, start, end);
    }
    EXPECT_TRUE(somePhase) << "trial " << trial << ' ' << t.describe() << " row " << y << " from "
                           << start << " to " << end;
  }
}

}  // namespace

namespace {

// A wide two-colour line along one row of pixels, in perspective: its segment from a point behind
// the eye comes in from where the depth planes cut it, ends at `joint` and goes on along the row
// to `end`. In some lines a segment from a point in front, above the row, runs to the point behind
// the eye first; it goes off upwards and leaves the row alone.
struct FromBehindTheEye {
  Trial trial;
  int y = 0;
  double toward = 1;          // the way the line runs along the row
  double cut = 0;             // where the segment from behind the eye begins to be drawn, in x
  double joint = 0, end = 0;  // in x
};

// The model points and where the larger view puts them, in double precision before the divide.
std::vector<vek::Row> homogeneousOf(const Points& points) {
  const auto stage = largeView();
  stage->ctx.setViewTransform(kPerspective);
  const vek::Matrix& toDevice = stage->ctx.viewGroup.getDvmTrans()->matrix();
  std::vector<vek::Row> device;
  for (const Vek_pt_f3d& p : points) device.push_back(vek::Row{p.x, p.y, p.z, 1} * toDevice);
  return device;
}

// Where the segment from `behind`, behind the eye, to `front` enters the view's depth range, as a
// fraction of the way, or nothing where `front` lies outside it.
std::optional<double> depthEntry(const vek::Row& behind, const vek::Row& front) {
  const Vek_bounds_d3d box = largeView()->ctx.viewGroup.getDcClipBounds();
  double entry = 0;
  for (const auto& [bound, below] : {std::pair{box.zmin, true}, std::pair{box.zmax, false}}) {
    const double from = behind[2] - bound * behind[3], to = front[2] - bound * front[3];
    const auto outside = [below](double d) { return below ? d < 0 : d > 0; };
    if (outside(to)) return std::nullopt;
    if (outside(from)) entry = std::max(entry, from / (from - to));
  }
  return entry;
}

// One such line, or nothing where the depth planes do not cut its segment from behind the eye or
// cut it far off, or where the length of one of its drawn segments lies too close to a whole number
// of pixels to say how many it counts.
std::optional<FromBehindTheEye> lineFromBehindTheEye(test::Dice& dice, bool afterASegment) {
  FromBehindTheEye line;
  Trial& t = line.trial;
  t = randomTrial(dice);
  t.line.width = float(dice(2, 14)) + (dice(0, 3) == 0 ? 0.5f : 0);
  t.line.cap = Cap::Butt;
  t.line.join = dice(0, 1) ? Vek_line_join::Miter : Vek_line_join::Bevel;
  t.line.style = Style::TwoColor;
  line.y = kShift + dice(5, kSmall - 5);
  const double row = line.y, bx = kShift + dice.between(20, kSmall - 20);
  line.toward = dice(0, 1) ? 1 : -1;  // where the point behind the eye shows
  const double cx = bx + line.toward * dice.between(3, 60);
  t.points = {onEyeRay(bx + line.toward * dice.between(5, 400), row, -dice.between(0.1, 3)),
              onEyeRay(bx, row, dice.between(1.5, 4)), onEyeRay(cx, row, dice.between(1.5, 4))};
  if (afterASegment) {
    const double above = row - dice.between(20, 60);
    t.points.insert(t.points.begin(),
                    onEyeRay(dice.between(kShift, kShift + kSmall), above, dice.between(1.5, 4)));
  }
  const std::vector<vek::Row> device = homogeneousOf(t.points);
  const size_t behind = afterASegment ? 1 : 0;
  const vek::Row &from = device[behind], &joint = device[behind + 1], &end = device[behind + 2];
  const std::optional<double> entry = depthEntry(from, joint);
  if (!entry || *entry == 0) return std::nullopt;
  const auto at = [&](int axis) { return from[axis] + *entry * (joint[axis] - from[axis]); };
  line.cut = at(0) / at(3);
  line.joint = joint[0] / joint[3];
  line.end = end[0] / end[3];
  const auto closeToWhole = [](double length) {
    return std::abs(length - std::round(length)) < 1e-3;
  };
  if (std::abs(line.cut) > 1e5 || closeToWhole(std::abs(line.joint - line.cut)) ||
      closeToWhole(std::abs(line.end - line.joint))) {
    return std::nullopt;
  }
  return line;
}

// The element of `dashes` in which a place `at` pixels into the pattern lies, and how far into the
// pattern's period it and the place lie.
struct PatternPlace {
  size_t element = 0;
  double start = 0, end = 0, at = 0;
};

PatternPlace placeInPattern(const std::vector<float>& dashes, double at) {
  double period = 0;
  for (const float d : dashes) period += d;
  at = std::fmod(at, period);
  if (at < 0) at += period;
  double end = 0;
  for (size_t i = 0; i < dashes.size(); ++i) {
    const double start = std::exchange(end, end + dashes[i]);
    if (at < end) return {i, start, end, at};
  }
  return {0, 0, dashes[0], 0};
}

// The element, or nothing where the place lies so close to a boundary that the rounding of the
// corners may decide.
std::optional<size_t> elementAt(const std::vector<float>& dashes, double at) {
  constexpr double kTie = 0.02;
  const PatternPlace place = placeInPattern(dashes, at);
  if (place.at - place.start < kTie || place.end - place.at < kTie) return std::nullopt;
  return place.element;
}

// The lit pixels of the line's row that pattern phase `phase` at the joint does not explain. A
// wide segment stretches its dashes to fit its length in whole pixels: u units along it lie
// u * length / whole pixels along. Pixel centres lie on whole device coordinates.
std::string unexplained(const FromBehindTheEye& line, const test::Stage3d& stage, double phase) {
  const double before = std::abs(line.joint - line.cut), after = std::abs(line.end - line.joint);
  const double lowest = std::min(line.cut, line.end), highest = std::max(line.cut, line.end);
  int wrong = 0;
  std::ostringstream where;
  for (int x = std::max(0, int(std::ceil(lowest))); x < std::min(kLarge, int(highest) + 1); ++x) {
    if (x - lowest < 0.5 || highest - x < 0.5) continue;  // the ends, left to rounding
    const double s = (x - line.joint) * line.toward;
    const double units = s * (s < 0 ? std::trunc(before) / before : std::trunc(after) / after);
    const std::optional<size_t> element = elementAt(line.trial.dashes, phase + units);
    if (!element) continue;
    const uint32_t expected = vek::packPixel(*element % 2 ? test::kGreen : test::kWhite);
    if (stage.pixel(x, line.y) != expected && wrong++ < 8) where << ' ' << x;
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " wrong:" + where.str();
}

// Under the trial's own pattern, wherever the trial has been moved to.
std::unique_ptr<test::Stage3d> drawnLarge(Trial& trial) {
  trial.line.pattern = &trial.pattern;
  auto large = largeView();
  large->ctx.setViewTransform(kPerspective);
  large->ctx.line = trial.line;
  large->ctx.polyline(vek::pointList(trial.points));
  return large;
}

// The running pattern of a wide line reaches the end of a segment from behind the eye in the phase
// that the segment after it starts with, as on a thin line, so that one phase at the joint explains
// every lit pixel of the row, on both sides of it.
TEST(WideStrokeCut, RunsItsPatternFromBehindTheEyeIntoTheSegmentAfter) {
  test::Dice dice(437);
  for (int trial = 0; trial < 80;) {
    std::optional<FromBehindTheEye> line = lineFromBehindTheEye(dice, trial % 2 == 1);
    if (!line) continue;
    line->trial.pattern.style = Vek_lpat_style::Running;
    const auto large = drawnLarge(line->trial);
    std::string nearest;
    for (int phase = 0; phase < int(line->trial.pattern.length); ++phase) {
      const std::string wrong = unexplained(*line, *large, phase);
      if (wrong.empty()) {
        nearest.clear();
        break;
      }
      if (nearest.empty() || std::stoi(wrong) < std::stoi(nearest)) {
        nearest = wrong + " at phase " + std::to_string(phase);
      }
    }
    EXPECT_EQ(nearest, "") << "trial " << trial << ' ' << line->trial.describe() << " row "
                           << line->y << " cut at " << line->cut << " joint " << line->joint;
    ++trial;
  }
}

// A centred pattern is centred on the part of the segment from behind the eye that is drawn, the
// same in every view: the middle of its first dash, or of its first gap, lies within about a pixel
// of that part's midpoint. The point behind the eye, which the divide puts on the far side of the
// picture, has no place to measure from.
TEST(WideStrokeCut, CentresItsPatternOnThePartOfASegmentFromBehindTheEyeThatIsDrawn) {
  test::Dice dice(439);
  for (int trial = 0; trial < 60;) {
    std::optional<FromBehindTheEye> line = lineFromBehindTheEye(dice, trial % 2 == 1);
    if (!line) continue;
    Trial& t = line->trial;
    t.dashes = {float(dice(6, 14)), float(dice(6, 14)), float(dice(2, 9)), float(dice(2, 9))};
    t.pattern = VekLinePattern(t.dashes);
    t.pattern.style = Vek_lpat_style::Centered;
    t.pattern.balDash = Vek_lpat_bal_dash(trial % 2);
    const double middle = (line->cut + line->joint) / 2;
    const size_t element = trial % 2;
    const double reach = t.dashes[element] / 2 - 1.5;
    // The element's pixels must all lie in the raster.
    if (middle - reach < 0 || middle + reach >= kLarge ||
        std::abs(line->joint - line->cut) < t.dashes[element] + 4) {
      continue;
    }
    const auto large = drawnLarge(t);
    const uint32_t expected = vek::packPixel(element ? test::kGreen : test::kWhite);
    int wrong = 0;
    for (int x = int(std::ceil(middle - reach)); x <= middle + reach; ++x) {
      wrong += large->pixel(x, line->y) != expected;
    }
    EXPECT_EQ(wrong, 0) << "trial " << trial << ' ' << t.describe() << " row " << line->y
                        << " cut at " << line->cut << " joint " << line->joint;
    ++trial;
  }
}

}  // namespace

namespace {

// How far a place `at` pixels into the pattern lies from an element of kind `kind`, a dash (0) or a
// gap (1), along the pattern. Dashes and gaps take turns.
double unitsToKind(const std::vector<float>& dashes, double at, size_t kind) {
  const PatternPlace place = placeInPattern(dashes, at);
  return place.element % 2 == kind ? 0 : std::min(place.at - place.start, place.end - place.at);
}

// Wide two-colour lines from 2 * 10^6 to 10^9 pixels away through the view, whose part as drawn
// begins where the segment crosses the far reach: every pixel more than a pixel inside the band
// shows a dash or a gap that the whole segment has within a pixel of it along the line, its
// pattern laid out from the segment's start and stretched to fit its length in whole pixels.
TEST(WideStrokeCut, KeepsTheDashesOfASegmentFromFarBeyondTheFarReach) {
  test::Dice dice(443);
  for (int trial = 0; trial < 100; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = float(dice(3, 12));
    t.line.style = Style::TwoColor;
    t.line.pattern = &t.pattern;
    t.pattern.style = Vek_lpat_style::Running;
    const double cx = dice.between(0, kSmall), cy = dice.between(0, kSmall);
    const double bearing = dice.between(0, 2 * std::numbers::pi);
    const double ux = std::cos(bearing), uy = std::sin(bearing);
    const double before = std::pow(10, dice.between(6.3, 9));
    const double after = dice(0, 1) ? dice.between(20, 150) : std::pow(10, dice.between(6.3, 9));
    t.points = {{float(cx - before * ux), float(cy - before * uy), 0},
                {float(cx + after * ux), float(cy + after * uy), 0}};
    const auto large = largeView();
    large->ctx.line = t.line;
    large->ctx.polyline(vek::pointList(t.points));

    const vek::Matrix& toDevice = large->ctx.viewGroup.getDvmTrans()->matrix();
    const auto onDevice = [&](const Vek_pt_f3d& p) {
      const vek::Row q = vek::Row{p.x, p.y, p.z, 1} * toDevice;
      return std::array{q[0] / q[3], q[1] / q[3]};
    };
    const auto [ax, ay] = onDevice(t.points[0]);
    const auto [bx, by] = onDevice(t.points[1]);
    const double length = std::hypot(bx - ax, by - ay), units = std::trunc(length) / length;
    const double dx = (bx - ax) / length, dy = (by - ay) / length;
    int wrong = 0;
    std::ostringstream where;
    for (int y = 0; y < kLarge; ++y) {
      for (int x = 0; x < kLarge; ++x) {
        const double along = (x - ax) * dx + (y - ay) * dy;
        const double across = (y - ay) * dx - (x - ax) * dy;
        if (std::abs(across) > t.line.width / 2 - 1 || along < 1 || along > length - 1) continue;
        const uint32_t pixel = large->pixel(x, y);
        const bool dash = pixel == vek::packPixel(test::kWhite);
        const double off =
            dash || pixel == vek::packPixel(test::kGreen)
                ? unitsToKind(t.dashes, t.pattern.offset + along * units, dash ? 0 : 1) / units
                : INFINITY;
        if (off > 1 && wrong++ < 4) where << ' ' << x << ',' << y << ": " << off << " px";
      }
    }
    EXPECT_EQ(wrong, 0) << "trial " << trial << ' ' << t.describe() << where.str();
  }
}

}  // namespace

namespace {

// Lists of one call in colours of their own, crossing each other, some of them cut by the view:
// where they cross, the later list shows, in the view as on the whole drawing.
TEST(StrokeCut, ShowsTheLaterOfTwoListsWhereTheyCross) {
  test::Dice dice(431);
  for (int trial = 0; trial < 60; ++trial) {
    Trial t = randomTrial(dice);
    if (trial % 2 == 0) t.line.width = 1;
    t.line.pattern = &t.pattern;
    t.line.colorSelector = vek::StrokeColor::Vertex;
    std::vector<std::vector<Vek_pt_color_f3d>> lists(dice(2, 4));
    const Vek_color colors[] = {test::kRed, test::kBlue, test::kWhite, {1, 1, 0}};
    t.points.clear();
    for (size_t i = 0; i < lists.size(); ++i) {
      // Some lists lie inside the small view, some leave it.
      const double low = dice(0, 1) ? 10 : -40, high = kSmall - 1 - (low > 0 ? 10 : -40);
      for (int n = dice(2, 4); n > 0; --n) {
        lists[i].push_back({dice.between(low, high), dice.between(low, high), 0, colors[i]});
        t.points.push_back({lists[i].back().x, lists[i].back().y, 0});
      }
    }
    std::vector<Vek_pt_list> call;
    for (const auto& list : lists) call.push_back(vek::pointList(list));
    const auto small = smallView(), large = largeView();
    for (test::Stage3d* stage : {small.get(), large.get()}) {
      stage->ctx.line = t.line;
      stage->ctx.multiPolyline(call);
    }
    // The band edges of every segment, the ones between lists too, are left to rounding.
    ASSERT_EQ(differences(t, *small, *large), "") << "trial " << trial << ' ' << t.describe();
  }
}

}  // namespace

namespace {

// The trial's points moved onto the grid that both views map to the same device points, at random
// depths, each with a random colour.
std::vector<Vek_pt_color_f3d> coloredOnGrid(test::Dice& dice, Trial& trial) {
  std::vector<Vek_pt_color_f3d> points;
  for (Vek_pt_f3d& p : trial.points) {
    p = {std::round(p.x * 8) / 8, std::round(p.y * 8) / 8, dice(-60, 60) / 64.0f};
    const Vek_color color{dice(0, 255) / 255.0f, dice(0, 255) / 255.0f, dice(0, 255) / 255.0f};
    points.push_back({p.x, p.y, p.z, color});
  }
  return points;
}

// A thin line with a colour at every point, in one colour per segment (its end point's) or blended
// from one end to the other, that the view cuts: each pixel inside the view has the colour and the
// depth that the whole line gives it, solid, dashed and in two colours. The points lie on the grid
// that both views map to the same device points.
void expectColoursOfTheWholeStroke(uint32_t seed, bool blended) {
  test::Dice dice(seed);
  int cut = 0;
  for (int trial = 0; trial < 200; ++trial) {
    Trial t = randomTrial(dice);
    t.line.width = 1;
    t.line.pattern = &t.pattern;
    t.line.colorSelector = vek::StrokeColor::Vertex;
    t.line.colorInterp = blended;
    const std::vector<Vek_pt_color_f3d> points = coloredOnGrid(dice, t);
    cut += isCutInParallel(t);
    ASSERT_EQ(drawnWithDepthsDifferently(t, points), "")
        << "trial " << trial << (t.line.colorInterp ? " blended " : " per segment ")
        << t.describe();
  }
  EXPECT_GT(cut, 75);
}

TEST(ThinStrokeCut, LeavesTheColourOfTheWholeSegmentWhereEachHasOne) {
  expectColoursOfTheWholeStroke(317, false);
}

TEST(ThinStrokeCut, LeavesTheBlendedColoursOfTheWholeStroke) {
  expectColoursOfTheWholeStroke(331, true);
}

}  // namespace

namespace {

// A depth-cued line that the view cuts, thin and wide, in the stroke's colour or in colours of its
// own, blended or one per segment, cued per point or not: each pixel inside the view has the colour
// and the depth that the whole line gives it, solid, dashed and in two colours.
TEST(StrokeCut, KeepsTheCuedColoursOfTheWholeStroke) {
  struct Case {
    float width;
    bool ownColors, blended, perVertex;
  };
  std::vector<Case> cases;
  for (float width : {1.0f, 5.0f}) {
    for (bool own : {false, true}) {
      for (bool blended : {false, true}) {
        for (bool perVertex : {false, true}) cases.push_back({width, own, blended, perVertex});
      }
    }
  }
  test::Dice dice(337);
  int cut = 0;
  for (int trial = 0; trial < 240; ++trial) {
    const Case& c = cases[trial % cases.size()];
    Trial t = randomTrial(dice);
    t.line.width = c.width;
    t.line.pattern = &t.pattern;
    t.line.colorSelector = c.ownColors ? vek::StrokeColor::Vertex : vek::StrokeColor::Context;
    t.line.colorInterp = c.blended;
    const std::vector<Vek_pt_color_f3d> points = coloredOnGrid(dice, t);
    cut += isCutInParallel(t);
    const auto small = smallView(), large = largeView();
    for (test::Stage3d* stage : {small.get(), large.get()}) {
      stage->ctx.line = t.line;
      stage->ctx.depthCueMode = true;
      stage->ctx.depthCuePerVertex = c.perVertex;
      stage->ctx.zBufferMode = true;
      stage->raster.clearDepth();
      stage->ctx.polyline(vek::pointList(points));
    }
    EXPECT_EQ(differences(t, *small, *large) + depthDifferences(*small, *large), "")
        << "trial " << trial << (c.ownColors ? " own" : " stroke") << " colours"
        << (c.blended ? " blended" : " per segment") << (c.perVertex ? " cued per point " : " ")
        << t.describe();
  }
  EXPECT_GT(cut, 200);
}

// Strokes through points on pixel centres and half pixels about the view's sides, its first and
// last rows and columns, with segments of a pixel or less among longer ones, and strokes from
// exactly 2^20 pixels and more away along those lines: where a cut lands on a tie, both views
// decide it alike, thin or wide, solid, dashed or in two colours, with every cap and join.
TEST(StrokeCut, DecidesTiesAtTheViewsSidesAsTheWholeStrokeDoes) {
  test::Dice dice(907);
  for (int trial = 0; trial < 900; ++trial) {
    Trial t = randomTrial(dice);
    if (trial % 3 == 0) t.line.width = 1;
    t.line.pattern = &t.pattern;
    const auto aboutASide = [&] {
      return float((dice(0, 1) ? 0 : kSmall - 1) + dice(-6, 6) * 0.5);
    };
    const auto far = [&] {
      const double reach = trial % 9 < 3 ? 1 << 20 : std::pow(2, dice(20, 30));
      return float((dice(0, 1) ? reach : -reach) + dice(-2, 2) * 0.5);
    };
    t.points = {{aboutASide(), aboutASide(), 0}};
    for (int n = dice(1, 5); n > 0; --n) {
      Vek_pt_f3d p = t.points.back();
      switch (dice(0, 3)) {
        case 0:  // a pixel or less
          p.x += dice(-2, 2) * 0.5f;
          p.y += dice(-2, 2) * 0.5f;
          break;
        case 1: p = {aboutASide(), aboutASide(), 0}; break;
        case 2:  // along a row, a column or a diagonal, far away
          if (trial % 2) {
            p.x = far();
          } else {
            p.x = far();
            p.y = p.y + (p.x - t.points.back().x) * (dice(0, 1) ? 1 : -1);
          }
          break;
        default:
          p = {float(dice(-20, kSmall + 20) * 0.5 + 25), float(dice(-20, kSmall + 20) * 0.5 + 25),
               0};
      }
      t.points.push_back(p);
    }
    ASSERT_EQ(drawnDifferently(t, false), "")
        << "trial " << trial << ' ' << t.describe() << exactPoints(t);
  }
}

}  // namespace
