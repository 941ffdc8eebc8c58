#include <gmock/gmock.h>

#include <limits>
#include <span>
#include <string>
#include <utility>

#include "tests/support/CountingRaster.h"
#include "tests/support/Dice.h"
#include "tests/support/Ellipses.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/ConicData.h"

namespace test {
namespace {

using Fill = Vek_arc_fill_style;
using Arc = Vek_arc_2d<float>;
using Circle = Vek_circle_2d<float>;

template <class Record>
void draw(Stage2d& stage, const std::vector<Record>& records, Vek_bbox* bbox = nullptr) {
  auto list = vek::shapeList(records);
  list.bbox = bbox;
  if constexpr (std::is_same_v<decltype(list), Vek_arc_list>) {
    stage.ctx.multiArc(list);
  } else {
    stage.ctx.multiCircle(list);
  }
}

// Conformal, along the axes, all but along them, or anything; mirrored half of the time.
vek::Matrix linearMap(Dice& dice, double flattening = 1) {
  const uint32_t kind = dice.below(4);
  const double x = dice.between(0.15, 1), y = kind == 0 ? x : dice.between(0.15, 1);
  const vek::Matrix spin = vek::rotateZ(dice.between(0, 7));
  const double turn = kind == 3   ? dice.between(0, 7)
                      : kind == 2 ? kPi / 2 + dice.between(-4e-4, 4e-4)
                                  : 0;
  return spin * vek::scale(dice.below(2) ? x : -x, y * flattening) * vek::rotateZ(turn);
}

ExactArc imageOf(const Arc& arc, const vek::Matrix& m) {
  const vek::Row centre = vek::Row{arc.center.x, arc.center.y, 0, 1} * m;
  return {{centre[0], centre[1]},
          Xy{m[0][0], m[0][1]} * arc.radius,
          Xy{m[1][0], m[1][1]} * arc.radius,
          arc.start_angle,
          arc.stop_angle};
}

// Every pixel is near the curve, and every point of the curve, its ends too, is near a pixel: every
// point in `shown`, when it is given.
testing::AssertionResult traces(const Stage2d& stage, const ExactArc& curve, double tolerance,
                                const Vek_bounds_i2d* shown = nullptr) {
  const auto isShown = [shown](Xy p) {
    return !shown ||
           (p.x >= shown->xmin && p.x <= shown->xmax && p.y >= shown->ymin && p.y <= shown->ymax);
  };
  std::vector<Xy> pixels;
  for (int32_t y = 0; y < stage.raster.pixels.height; ++y) {
    for (int32_t x = 0; x < stage.raster.pixels.width; ++x) {
      if (stage.pixel(x, y) != 0) pixels.push_back({double(x), double(y)});
    }
  }
  for (const Xy& pixel : pixels) {
    if (curve.distanceTo(pixel) > tolerance)
      return testing::AssertionFailure() << "stray " << pixel;
  }
  for (int i = 0; i <= 40; ++i) {
    const Xy p = curve.at(curve.from + (curve.to - curve.from) * i / 40);
    if (isShown(p) &&
        std::ranges::none_of(pixels, [&](Xy q) { return (q - p).length() <= tolerance; })) {
      return testing::AssertionFailure() << "nothing near " << p;
    }
  }
  return testing::AssertionSuccess();
}

TEST(Arcs2d, FollowTheirExactImageUnderAnyAffineMapOnBothRoads) {
  Dice dice(1);
  size_t batches = 0, pointLists = 0;
  for (int round = 0; round < 400; ++round) {
    const Vek_bounds_i2d clip =
        round % 2 ? Vek_bounds_i2d{0, 127, 0, 127} : Vek_bounds_i2d{0, 75, 50, 127};
    const float unit = round % 7 == 0 ? 1000 : 1, start = dice.between(-7, 7);
    const float extent = round % 5 == 0 ? float(2 * kPi) : dice.between(0.3, 6.1);
    const Arc arc{{}, 0, unit * dice.between(20, 55), start, start + extent};
    const double flattening = round % 3 ? 1 : std::array{0.03, 1e-3, 1e-6, 0.0}[dice.below(4)];
    const vek::Matrix model = linearMap(dice, flattening) * vek::scale(1 / unit, 1 / unit) *
                              vek::translate(dice.between(60, 68), 64.5);

    // Round the tip of a flat ellipse, an arc may stay within a pixel and miss its centre.
    const ExactArc image = imageOf(arc, model);
    const auto travel = [&](double t) { return (image.at(t) - image.at(start)).length(); };
    if (travel(start + extent / 2) < 1 && travel(start + extent) < 1) continue;

    Stage2d stage(128, 128);
    stage.ctx.setDcViewport(clip);
    stage.ctx.setModelTransform(model);
    Watched batch(stage.table().li2MultiEllipticalArc);
    // Drawn by points without clipping, so that all of the arc can be seen. The conic road keeps
    // an arc that the view cuts to the view.
    Replaced points(stage.table().li1MultiPolyline, [&](auto, auto, Vek_pt_list* list, int) {
      DeviceLevel level({*list});
      stage.table().li2MultiPolyline(&level.data, 0);
    });
    draw<Arc>(stage, {arc});
    if (batch.calls + points.calls == 0) {
      // Left out because it is outside.
      for (double t = image.from; t < image.to; t += 0.02) {
        ASSERT_TRUE(image.at(t).x > clip.xmax - 0.01 || image.at(t).y < clip.ymin + 0.01) << round;
      }
      continue;
    }
    ASSERT_TRUE(traces(stage, image, 4, batch.calls ? &clip : nullptr)) << round;
    batches += batch.calls;
    pointLists += points.calls;
  }
  EXPECT_GT(batches, 150u);
  EXPECT_GT(pointLists, 40u);
}

TEST(Arcs2d, FilledHaveTheAreaOfTheirImage) {
  Dice dice(2);
  for (int round = 0; round < 120; ++round) {
    const vek::Matrix model = linearMap(dice) * vek::translate(200, 200);
    const float start = dice.between(-7, 7), extent = round % 3 ? dice.between(0.5, 6) : 0;
    Stage2d stage(400, 400);
    stage.ctx.setModelTransform(model);
    stage.ctx.arcFillStyle = round % 3 == 1 ? Fill::Pie : Fill::Chord;
    CountingRaster writes(stage.ctx);
    if (extent == 0) {
      draw<Circle>(stage, {{{}, 0, 190}});
    } else {
      draw<Arc>(stage, {{{}, 0, 190, start, start + extent}});
    }
    const ExactArc image = imageOf({{}, 0, 190}, model);
    const double sector = extent == 0 ? 2 * kPi : extent - (round % 3 == 1 ? 0 : std::sin(extent));
    const double area = sector / 2 * std::abs(image.u.x * image.v.y - image.u.y * image.v.x);
    // Radii are truncated, and rotated points once more: each takes up to a pixel off all round.
    const double rim =
        (extent == 0 ? 2 * kPi : extent + 1) * (image.u.length() + image.v.length()) / 2;
    EXPECT_NEAR(double(writes.total()), area, 2 * rim) << round;
  }
}

TEST(Arcs2d, NeverTouchAPixelOutsideTheClipRectangle) {
  const Vek_bounds_i2d clip{11, 52, 9, 47};
  const float lengths[] = {5, 3};
  VekLinePattern pattern(lengths);
  Stage2d stage;
  stage.ctx.setDcViewport(clip);
  stage.ctx.surfEdgePattern = &pattern;
  CountingRaster writes(stage.ctx);
  Dice dice(3);
  for (int round = 0; round < 6000; ++round) {
    // An end of the arc lies just inside a corner; its centre may be far away.
    const float radius = std::pow(10.0f, dice.between(0, round % 4 ? 1.7 : 6));
    const float start = dice.between(-7, 7);
    const Arc arc{{}, 1, radius, start, start + dice.between(0, std::min(6.3f, 60 / radius))};
    const vek::Matrix linear =
        linearMap(dice) * vek::scale(1, round % 9 ? 1 : 0.01 * dice.below(2));
    const Xy end = imageOf(arc, linear).at(start);
    const double x =
        dice.below(2) ? clip.xmin + dice.between(0, 3) : clip.xmax - dice.between(0, 3);
    const double y =
        dice.below(2) ? clip.ymin + dice.between(0, 9) : clip.ymax - dice.between(0, 9);
    stage.ctx.setModelTransform(linear * vek::translate(x - end.x, y - end.y));
    stage.ctx.arcFillStyle = Fill(dice.below(3));
    stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle(4 * dice.below(2));
    stage.ctx.surfEdgeFlag = dice.below(2);
    stage.ctx.line = {.width = float(dice.below(6)),
                      .style = Vek_line_style(dice.below(3)),
                      .pattern = &pattern,
                      .cap = Vek_line_cap(dice.below(3))};
    stage.ctx.surfEdgeWidth = stage.ctx.line.width;
    stage.ctx.surfEdgeStyle = stage.ctx.line.style;
    draw<Arc>(stage, {arc});
    draw<Circle>(stage, {{{}, 1, radius}});
    ASSERT_EQ(writes.outside(clip), 0) << round;
  }
  EXPECT_GT(writes.total(), 30000);
}

// One side of the rectangle lies 2 to 5 pixels inside the arc's farthest reach in its direction;
// most arcs are long, so that this is often the side of their ellipse, passed at any angle. When
// the rectangle keeps that tip of an open arc, the tip is drawn; when it cuts the tip off, nothing
// is drawn beyond. The other sides are the raster's.
TEST(Arcs2d, KeepOrLoseTheirFarthestPointAsTheRectangleSays) {
  constexpr int32_t kSize = 160, kLast = kSize - 1;
  Stage2d stage(kSize, kSize);
  CountingRaster writes(stage.ctx);
  Dice dice(7);
  for (int round = 0; round < 3000; ++round) {
    const float start = dice.between(-7, 7);
    const Arc arc{
        {}, 1, dice.between(15, 60), start, start + dice.between(round % 3 ? 4 : 0.3, 6.2)};
    const vek::Matrix model = linearMap(dice) * vek::translate(kSize / 2, kSize / 2);
    const ExactArc image = imageOf(arc, model);
    const uint32_t side = dice.below(4);
    const auto along = [side](Xy p) { return std::array{p.x, -p.x, p.y, -p.y}[side]; };
    double reach = -INFINITY;
    for (int i = 0; i <= 720; ++i)
      reach = std::max(reach, along(image.at(image.from + (image.to - image.from) * i / 720)));

    // The bound is at `along` = `bound`; the tip lies beyond it, in the direction of `side`.
    const bool keepsTip = round % 2;
    const auto bound = static_cast<int32_t>(std::floor(reach - dice.between(2, 5)));
    Vek_bounds_i2d clip{0, kLast, 0, kLast};
    int32_t* const nearSides[] = {&clip.xmin, &clip.xmax, &clip.ymin, &clip.ymax};
    int32_t* const farSides[] = {&clip.xmax, &clip.xmin, &clip.ymax, &clip.ymin};
    *(keepsTip ? nearSides : farSides)[side] = side % 2 ? -bound : bound;

    stage.ctx.setDcViewport(clip);
    stage.ctx.setModelTransform(model);
    stage.ctx.arcFillStyle = keepsTip ? Fill::Open : Fill(dice.below(3));
    writes.reset();
    draw<Arc>(stage, {arc});
    ASSERT_EQ(writes.outside(clip), 0) << round;
    if (keepsTip) {
      ASSERT_GT(writes.total(), 0) << round;
    }
  }
}

// A circle or an arc about the middle of the picture, with any fill, interior and thin edge.
struct RandomShape {
  static constexpr int32_t kSize = 96;

  explicit RandomShape(Dice& dice)
      : model(linearMap(dice) * vek::translate(dice.between(46, 50), dice.between(46, 50))),
        fill(Fill(dice.below(3))),
        isCircle(dice.below(4) == 0),
        hollow(dice.below(3) == 0),
        edged(dice.below(2)) {
    const float start = dice.between(-7, 7);
    const float extent = dice.below(4) ? dice.between(0.1, 6.2) : dice.between(6.27, 6.28);
    arc = {{}, 1, dice.between(8, 44), start, start + extent};
  }

  bool isOpen() const { return !isCircle && fill == Fill::Open; }

  // To the exact outline, closing lines included. Slivers and slits thinner than a pixel have one,
  // although the picture may not show it.
  double distanceToOutline(int32_t x, int32_t y) const {
    const Xy p{double(x), double(y)};
    if (isCircle) return imageOf({{}, 0, arc.radius, 0, float(2 * kPi)}, model).distanceTo(p);
    const ExactArc image = imageOf(arc, model);
    if (isOpen()) return image.distanceTo(p);
    const Xy start = image.at(image.from), via = fill == Fill::Pie ? image.centre : start;
    return std::min({image.distanceTo(p), distanceToSegment(p, start, via),
                     distanceToSegment(p, via, image.at(image.to))});
  }

  void drawOn(Stage2d& stage) const {
    stage.ctx.setModelTransform(model);
    stage.ctx.arcFillStyle = fill;
    stage.ctx.surfFrontAttr.interiorStyle =
        hollow ? vek::InteriorStyle::Hollow : vek::InteriorStyle::Solid;
    stage.ctx.surfEdgeFlag = edged;
    isCircle ? draw<Circle>(stage, {{{}, 1, arc.radius}}) : draw<Arc>(stage, {arc});
  }

  vek::Matrix model;
  Fill fill;
  bool isCircle, hollow, edged;
  Arc arc;
};

// How many pixels are drawn in the square that reaches this far from a pixel.
int drawnAround(const Stage2d& stage, int32_t x, int32_t y, int32_t reach) {
  const int32_t last = RandomShape::kSize - 1;
  int count = 0;
  for (int32_t v = std::max(y - reach, 0); v <= std::min(y + reach, last); ++v) {
    for (int32_t u = std::max(x - reach, 0); u <= std::min(x + reach, last); ++u) {
      count += stage.pixel(u, v) != 0;
    }
  }
  return count;
}

// The clipped shape goes by points, and the whole one mostly does not, so their rims may differ.
TEST(Arcs2d, ClippingOnlyRemoves) {
  constexpr int32_t kRim = 2, kSquare = (2 * kRim + 1) * (2 * kRim + 1);
  Dice dice(5);
  for (int round = 0; round < 400; ++round) {
    const RandomShape shape(dice);
    const Vek_bounds_i2d clip{dice(0, 45), dice(51, 95), dice(0, 45), dice(51, 95)};
    Stage2d whole(shape.kSize, shape.kSize), clipped(shape.kSize, shape.kSize);
    clipped.ctx.setDcViewport(clip);
    shape.drawOn(whole);
    shape.drawOn(clipped);
    for (int32_t y = clip.ymin; y < clip.ymax; ++y) {
      for (int32_t x = clip.xmin; x < clip.xmax; ++x) {
        if (whole.pixel(x, y) == clipped.pixel(x, y)) continue;
        const int around = drawnAround(whole, x, y, kRim);
        ASSERT_TRUE((around > 0 && around < kSquare) || shape.distanceToOutline(x, y) <= kRim)
            << round << " at " << x << ", " << y;
        const bool nearBorder =
            std::min({x - clip.xmin, clip.xmax - x, y - clip.ymin, clip.ymax - y}) <= kRim;
        ASSERT_TRUE(around == 0 || nearBorder || drawnAround(clipped, x, y, kRim) > 0)
            << round << " lost " << x << ", " << y;
      }
    }
  }
}

TEST(Arcs2d, ArePickedWhereTheyAreDrawn) {
  Dice dice(6);
  int hits = 0, misses = 0;
  for (int round = 0; round < 150; ++round) {
    RandomShape shape(dice);
    shape.hollow = false;
    Stage2d drawn(shape.kSize, shape.kSize), picked(shape.kSize, shape.kSize);
    picked.ctx.setDcViewport({dice(0, 20), dice(75, 95), dice(0, 20), dice(75, 95)});
    picked.ctx.pickMode = true;
    shape.drawOn(drawn);
    for (int probe = 0; probe < 25; ++probe) {
      const int32_t x = dice(24, 71), y = dice(24, 71), reach = dice(0, 2);
      const bool inside =
          shape.isOpen() ? reach == 2 && drawn.pixel(x, y) != 0 : drawnAround(drawn, x, y, 2) == 25;
      const bool clear = drawnAround(drawn, x, y, reach + 3) == 0 &&
                         shape.distanceToOutline(x, y) > std::sqrt(2) * reach + 3;
      if (!inside && !clear) continue;
      picked.ctx.clearPickHits();
      picked.ctx.pickAperture = {double(x - reach), double(x + reach), double(y - reach),
                                 double(y + reach)};
      shape.drawOn(picked);
      ASSERT_EQ(picked.ctx.pickHitCount, uint32_t{inside})
          << round << " at " << x << ", " << y << " reach " << reach;
      ++(inside ? hits : misses);
    }
    ASSERT_EQ(drawnAround(picked, 0, 0, shape.kSize), 0);
  }
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

TEST(Circles2d, GoOnInRunsThatKeepTheirOrder) {
  Stage2d stage;
  std::string log;
  Replaced batch(stage.table().li2MultiEllipse, [&](VekConicData2d* data, int) {
    log += std::to_string(data->getCurrentLevelData()->count);
  });
  Replaced points(stage.table().li1Polygon, [&](auto...) {
    log += stage.ctx.viewGroup.viewCache.curCoordSys() == Vek_coord_sys_2d::Device ? "p" : "?";
  });
  // Only a circle too large to follow whole leaves the batches where the view cuts it.
  const Circle inside{{10, 10}, 0, 10}, crossing{{10, 10}, 0, 1000}, outside{{-10, 10}, 0, 10};
  const std::vector circles{inside, outside, inside, crossing, {{30, 30}, 0, -5}, inside};
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "2p1"}, {Vek_bbox::kTooSmall, "1"}, {Vek_bbox::kOutsideView, ""}};
  for (const auto& [status, expected] : cases) {
    Vek_bbox bbox{Vek_bbox::Type::Status, status};
    log.clear();
    draw(stage, circles, &bbox);
    EXPECT_EQ(log, expected);
  }
}

TEST(Arcs2d, LookTheSameInEveryElementType) {
  Stage2d ints, floats, doubles;
  draw<Vek_arc_2d<int32_t>>(ints, {{{30, 31}, 1, 20, 0.5f, 4}, {{50, 31}, 1, 25, 0.5f, 4}});
  draw<Arc>(floats, {{{30, 31}, 1, 20, 0.5f, 4}, {{50, 31}, 1, 25, 0.5f, 4}});
  draw<Vek_arc_2d<double>>(doubles, {{{30, 31}, 1, 20, 0.5, 4}, {{50, 31}, 1, 25, 0.5, 4}});
  EXPECT_NE(floats.picture(), Stage2d().picture());
  EXPECT_EQ(ints.picture(), floats.picture());
  EXPECT_EQ(doubles.picture(), floats.picture());

  // An integer radius is unsigned: with all bits set, the disc covers the raster.
  Stage2d huge;
  CountingRaster writes(huge.ctx);
  draw<Vek_circle_2d<int32_t>>(huge, {{{30, 31}, 1, 0xffffffff}});
  EXPECT_THAT(writes.within({0, 62, 0, 62}), testing::Each(1));
}

TEST(Circles2d, ArePickedInTheVisiblePartOfTheApertureAndArcsByTheirPoints) {
  const std::pair<Vek_pt_i2d, uint32_t> cases[] = {{{50, 34}, 1}, {{58, 46}, 0}, {{4, 32}, 0}};
  for (const auto& [at, hits] : cases) {
    Stage2d stage;
    stage.ctx.setDcViewport({10, 63, 0, 63});
    stage.ctx.setModelTransform(vek::scale(3, 1.5) * vek::translate(32, 32));
    stage.ctx.pickMode = true;
    stage.ctx.pickAperture = {at.x - 1.0, at.x + 1.0, at.y - 1.0, at.y + 1.0};
    Watched flushes(stage.table().li1PickBufferFlush);
    draw<Circle>(stage, {{{}, 0, 10}, {{}, 0, 10}});
    EXPECT_EQ(stage.ctx.pickHitCount, hits) << at.x;
    EXPECT_EQ(flushes.calls, hits);

    Replaced points(stage.table().li1MultiPolyline);
    draw<Arc>(stage, {{{}, 0, 5, 0, 2}});
    EXPECT_EQ(points.calls, 1u);
    EXPECT_EQ(stage.picture(), Stage2d().picture());
  }
}

TEST(Arcs2d, SurviveAnyNumbers) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float values[] = {0,      1,    1,    -1,    3,     20,        30,           30,
                          1e-20f, 7e4f, 3e9f, -3e9f, 3e38f, kInfinity, std::nanf("")};
  const Vek_bounds_i2d clip{5, 58, 5, 58};
  Stage2d stage;
  stage.ctx.setDcViewport(clip);
  CountingRaster writes(stage.ctx);
  Dice dice(4);
  const auto any = [&] { return values[dice.below(std::size(values))]; };
  for (int round = 0; round < 4000; ++round) {
    const float lengths[] = {any(), any(), any()};
    VekLinePattern pattern(lengths);
    pattern.offset = any();
    stage.ctx.setModelTransform(round % 2 ? vek::Matrix()
                                          : vek::scale(any(), any()) * vek::rotateZ(dice.below(2)) *
                                                vek::translate(30, 30));
    stage.ctx.line = {kRed,
                      kBlue,
                      any(),
                      Vek_line_style(dice.below(4)),
                      &pattern,
                      Vek_line_cap(dice.below(4)),
                      Vek_line_join(dice.below(4)),
                      any()};
    stage.ctx.arcFillStyle = Fill(dice.below(4));
    stage.ctx.surfEdgeFlag = dice.below(2);
    stage.ctx.surfEdgeWidth = any();
    draw<Arc>(stage,
              {{{any(), any()}, 1, any(), any(), any()}, {{30, 30}, 1, any(), any(), any()}});
    draw<Circle>(stage, {{{any(), any()}, 1, any()}});
    ASSERT_EQ(writes.outside(clip), 0) << round;
  }
}

// A circle whose rim passes through the middle of the raster, its centre far away along a
// diagonal, and arcs, pies and chords of it: every pixel more than 1.5 pixels from the exact
// outline is right, filled, thin or wide. One radius of the pie and the chord pass through the
// middle too.
TEST(Circles2d, FarCentredAreRightWhereTheyCrossTheRaster) {
  constexpr int32_t kSize = 256;
  constexpr double kNear = 1.5;
  // A wide edge of a polygon stops square where the polygon is cut at the raster's border.
  constexpr int32_t kBorder = 8;
  enum class Shape { Disc, Ring, WideRing, Arc, WideArc, Pie, Chord };
  const double radii[] = {3e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const Shape shapes[] = {Shape::Disc,    Shape::Ring, Shape::WideRing, Shape::Arc,
                          Shape::WideArc, Shape::Pie,  Shape::Chord};
  constexpr float kWide = 9;
  for (const double radius : radii) {
    for (const Xy away : {Xy{1, 1}, Xy{-1, 1}}) {
      const Circle circle{{float(128 + away.x * radius / std::sqrt(2)),
                           float(128 + away.y * radius / std::sqrt(2))},
                          1,
                          float(radius)};
      const Xy centre = xy(circle.center);
      const double r = circle.radius;
      const auto towardMiddle = float(std::atan2(128 - centre.y, 128 - centre.x));
      for (const Shape shape : shapes) {
        Stage2d stage(kSize, kSize);
        stage.ctx.surfFrontAttr.interiorStyle = shape == Shape::Ring ? vek::InteriorStyle::Hollow
                                                : shape == Shape::WideRing
                                                    ? vek::InteriorStyle::Empty
                                                    : vek::InteriorStyle::Solid;
        stage.ctx.surfEdgeFlag = shape == Shape::WideRing;
        stage.ctx.surfEdgeWidth = kWide;
        stage.ctx.line.width = shape == Shape::WideArc ? kWide : 1;
        Arc arc{circle.center, 1, circle.radius, towardMiddle - 0.2f, towardMiddle + 0.2f};
        if (shape == Shape::Pie)
          arc = {circle.center, 1, circle.radius, towardMiddle - 0.3f, towardMiddle};
        if (shape == Shape::Chord)
          arc = {circle.center, 1, circle.radius, towardMiddle, towardMiddle + 1};
        stage.ctx.arcFillStyle = shape == Shape::Pie     ? Fill::Pie
                                 : shape == Shape::Chord ? Fill::Chord
                                                         : Fill::Open;
        const bool isCircle =
            shape == Shape::Disc || shape == Shape::Ring || shape == Shape::WideRing;
        isCircle ? draw<Circle>(stage, {circle}) : draw<Arc>(stage, {arc});

        const double last = arc.stop_angle, half = (double{arc.stop_angle} - arc.start_angle) / 2;
        const Xy lastNormal{std::sin(last), -std::cos(last)};
        const Xy middle{std::cos(last - half), std::sin(last - half)};
        const double chordReach = r * std::cos(half);
        int lit = 0;
        for (int32_t y = kBorder; y < kSize - kBorder; ++y) {
          for (int32_t x = kBorder; x < kSize - kBorder; ++x) {
            const Xy p{double(x), double(y)};
            const double rim = (p - centre).length() - r;
            // How far inside the shape p lies, negative outside.
            double depth = -rim;
            if (shape == Shape::Ring || shape == Shape::Arc) depth = 0.5 - std::abs(rim);
            if (shape == Shape::WideRing || shape == Shape::WideArc)
              depth = kWide / 2 - std::abs(rim);
            // The pie's last radius and the chord pass by; the other ends are far away.
            if (shape == Shape::Pie) depth = std::min(depth, dot(p - centre, lastNormal));
            if (shape == Shape::Chord)
              depth = std::min(depth, dot(p - centre, middle) - chordReach);
            const bool drawn = stage.pixel(x, y) != 0;
            lit += drawn;
            if (std::abs(depth) <= kNear) continue;
            ASSERT_EQ(drawn, depth > 0)
                << "radius " << radius << " away " << away << " shape " << int(shape) << " at " << x
                << ", " << y << " depth " << depth;
          }
        }
        EXPECT_GT(lit, 100) << "radius " << radius << " shape " << int(shape);
      }
    }
  }
}

// Discs and rings, thin and of odd and even widths, from centres in every direction and as far
// as an unsigned radius reaches, seen through a viewport smaller than the raster: inside it every
// pixel more than 1.5 pixels from the exact outline is right, and nothing is drawn outside it.
TEST(Circles2d, LargeOnesAreRightInASmallViewportFromEveryDirection) {
  constexpr double kNear = 1.5;
  const Vek_bounds_i2d viewport{40, 170, 30, 150};
  const Xy through{100, 90};
  for (const double radius : {1e3, 2.5e4, 7e5, 3e7, 4e9}) {
    for (int direction = 0; direction < 8; ++direction) {
      const double angle = direction * kPi / 4 + 0.1;
      const Xy centre = through + Xy{std::cos(angle), std::sin(angle)} * radius;
      for (const float width : {0.0f, 1.0f, 6.0f, 7.0f, 30.0f}) {
        Stage2d stage(210, 190);
        stage.ctx.setDcViewport(viewport);
        stage.ctx.surfFrontAttr.interiorStyle =
            width == 0 ? vek::InteriorStyle::Solid : vek::InteriorStyle::Hollow;
        stage.ctx.surfEdgeFlag = width > 1;
        stage.ctx.surfEdgeWidth = width;
        if (width > 1) stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
        CountingRaster writes(stage.ctx);
        draw<Circle>(stage, {{{float(centre.x), float(centre.y)}, 1, float(radius)}});
        ASSERT_EQ(writes.outside(viewport), 0) << radius << " " << direction << " " << width;
        // The float centre and radius, as drawn.
        const Xy c{double(float(centre.x)), double(float(centre.y))};
        const double r = float(radius);
        // A wide edge of a polygon stops square where the polygon is cut at the viewport's
        // border, so it may fall short there; nothing outside the shape is lit anywhere.
        const double border = std::max(8.0, width / 2 + 2.0);
        for (int32_t y = viewport.ymin; y <= viewport.ymax; ++y) {
          for (int32_t x = viewport.xmin; x <= viewport.xmax; ++x) {
            const double rim = (Xy{double(x), double(y)} - c).length() - r;
            const double depth = width == 0   ? -rim
                                 : width == 1 ? 0.5 - std::abs(rim)
                                              : width / 2 - std::abs(rim);
            const double fromBorder = std::min(
                {x - viewport.xmin, viewport.xmax - x, y - viewport.ymin, viewport.ymax - y});
            if (std::abs(depth) <= kNear || (depth > 0 && fromBorder < border)) continue;
            ASSERT_EQ(stage.pixel(x, y) != 0, depth > 0)
                << radius << " direction " << direction << " width " << width << " at " << x << ", "
                << y << " depth " << depth;
          }
        }
      }
    }
  }
}

// The road that follows only the visible part of an outline takes over from the one that follows
// all of it where the step between points passes one pixel, and where a circle stops lying
// within the raster: neither change moves the rim by more than a pixel.
TEST(Circles2d, ChangeNoMoreThanAPixelWhereTheRoadChanges) {
  const auto picture = [](int32_t size, Xy centre, float radius, float width) {
    Stage2d stage(size, size);
    stage.ctx.surfFrontAttr.interiorStyle =
        width == 0 ? vek::InteriorStyle::Solid : vek::InteriorStyle::Hollow;
    stage.ctx.surfEdgeFlag = width > 1;
    stage.ctx.surfEdgeWidth = width;
    if (width > 1) stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
    draw<Circle>(stage, {{{float(centre.x), float(centre.y)}, 1, radius}});
    std::vector<bool> lit(size_t(size) * size);
    for (int32_t y = 0; y < size; ++y) {
      for (int32_t x = 0; x < size; ++x) lit[size_t(y) * size + x] = stage.pixel(x, y) != 0;
    }
    return lit;
  };
  // Near the rim of a circle, or between those of two circles.
  const auto nearRims = [](Xy p, Xy c, double inner, double outer, double width) {
    const double d = (p - c).length(), near = width / 2 + 1.5;
    return d >= inner - near && d <= outer + near;
  };
  for (const float width : {0.0f, 1.0f, 5.0f}) {
    // Across the threshold of the step, the circle partly outside.
    const Xy centre{-600, 300};
    const std::vector<bool> below = picture(300, centre, 706.5f, width);
    const std::vector<bool> above = picture(300, centre, 707.5f, width);
    for (int32_t y = 0; y < 299; ++y) {
      for (int32_t x = 0; x < 299; ++x) {
        if (below[y * 300 + x] == above[y * 300 + x]) continue;
        ASSERT_TRUE(nearRims({double(x), double(y)}, centre, 706.5, 707.5, width))
            << "width " << width << " at " << x << ", " << y;
      }
    }
    // Within the raster, and moved by whole pixels to cross its left side.
    constexpr int32_t kSize = 2060;
    const std::vector<bool> within = picture(kSize, {1030, 1030}, 1020, width);
    const std::vector<bool> across = picture(kSize, {1000, 1030}, 1020, width);
    for (int32_t y = 0; y < kSize - 1; ++y) {
      for (int32_t x = 0; x + 30 < kSize - 1; ++x) {
        if (across[y * kSize + x] == within[y * kSize + x + 30]) continue;
        ASSERT_TRUE(nearRims({double(x), double(y)}, {1000, 1030}, 1020, 1020, width))
            << "width " << width << " at " << x << ", " << y;
      }
    }
  }
}

// A circle too large to follow whole that crosses every side of the raster twice, so that what
// shows of it is four pieces, one at each corner: an arc across two of them, its ends in sight,
// is within a pixel of its band and caps; a pie and a chord within a pixel of theirs.
TEST(Arcs2d, LargeOnesSeenInSeveralPiecesAreRight) {
  constexpr int32_t kSize = 1100;
  const Xy c{550, 550};
  constexpr double r = 720, from = 0.75, to = 2.3;
  const Xy first{std::cos(from), std::sin(from)}, last{std::cos(to), std::sin(to)};
  const struct {
    Fill fill;
    float width;
    Vek_line_cap cap;
  } cases[] = {{Fill::Open, 1, Vek_line_cap::Butt},   {Fill::Open, 9, Vek_line_cap::Butt},
               {Fill::Open, 10, Vek_line_cap::Round}, {Fill::Open, 9, Vek_line_cap::Projecting},
               {Fill::Pie, 1, Vek_line_cap::Butt},    {Fill::Chord, 1, Vek_line_cap::Butt}};
  for (const auto& test : cases) {
    const Fill fill = test.fill;
    const float width = test.width;
    const Vek_line_cap cap = test.cap;
    Stage2d stage(kSize, kSize);
    stage.ctx.arcFillStyle = fill;
    stage.ctx.line = {.width = width, .cap = cap};
    draw<Arc>(stage, {{{float(c.x), float(c.y)}, 1, float(r), float(from), float(to)}});
    // How far inside the shape a point lies, negative outside.
    const auto depth = [&](Xy p) {
      const Xy d = p - c;
      const double rim = d.length() - r;
      if (fill == Fill::Pie) {
        return std::min({-rim, dot(d, {-first.y, first.x}), dot(d, {last.y, -last.x})});
      }
      if (fill == Fill::Chord) {
        const double half = (to - from) / 2;
        return std::min(
            -rim, dot(d, {std::cos(from + half), std::sin(from + half)}) - r * std::cos(half));
      }
      // Near an end, the cap decides; elsewhere, whether the arc sweeps past the point.
      const bool swept = std::abs(std::remainder(std::atan2(d.y, d.x) - (from + to) / 2,
                                                 2 * kPi)) <= (to - from) / 2;
      double band = width / 2 - std::abs(rim);
      bool nearEnd = false;
      for (const auto& [end, out] :
           {std::pair{first, Xy{first.y, -first.x}}, std::pair{last, Xy{-last.y, last.x}}}) {
        const Xy e = c + end * r;
        if ((p - e).length() > width + 2) continue;
        nearEnd = true;
        const double beyond = dot(p - e, out), across = std::abs(dot(p - e, end));
        if (cap == Vek_line_cap::Butt) band = std::min(band, -beyond);
        if (beyond <= 0 || cap == Vek_line_cap::Butt) continue;
        if (cap == Vek_line_cap::Round) return width / 2 - (p - e).length();
        return std::min(width / 2 - beyond, width / 2 - across);
      }
      if (!nearEnd && !swept) return -double(width);
      return band;
    };
    const double near = width == 1 && fill == Fill::Open ? 1.5 : 1;
    int lit = 0;
    for (int32_t y = 0; y < kSize - 1; ++y) {
      for (int32_t x = 0; x < kSize - 1; ++x) {
        const Xy p{double(x), double(y)};
        const double inside = depth(p);
        lit += stage.pixel(x, y) != 0;
        if (std::abs(inside) <= near) continue;
        ASSERT_EQ(stage.pixel(x, y) != 0, inside > 0)
            << int(fill) << " width " << width << " cap " << int(cap) << " at " << p << " depth "
            << inside;
      }
    }
    EXPECT_GT(lit, 70) << int(fill) << " width " << width;
  }
}

// Panning a drawing leaves the dashes of a large arc where they were: the pattern runs on across
// the parts out of sight.
// Whether the pattern runs along the arc or is centred on each of its chords, with a dash or a
// gap at the middle.
TEST(Arcs2d, LargeDashedOnesKeepTheirPatternWhenPanned) {
  constexpr int32_t kSize = 300;
  const float lengths[] = {7, 5};
  VekLinePattern pattern(lengths);
  using Balance = Vek_lpat_bal_dash;
  const struct {
    Vek_lpat_style style;
    Balance balance;
  } patterns[] = {{Vek_lpat_style::Running, Balance::FirstDash},
                  {Vek_lpat_style::Centered, Balance::FirstDash},
                  {Vek_lpat_style::Centered, Balance::FirstGap}};
  for (const auto& [style, balance] : patterns) {
    pattern.style = style;
    pattern.balDash = balance;
    for (const auto& size :
         {std::pair{2000.0f, 1.0f}, {2000.0f, 6.0f}, {1e6f, 1.0f}, {1e6f, 9.0f}}) {
      const float radius = size.first, width = size.second;
      const auto picture = [&](int32_t size, Xy shift) {
        Stage2d stage(size, size);
        stage.ctx.line = {.width = width, .style = Vek_line_style::Dashed, .pattern = &pattern};
        // Its start is out of sight of the smaller raster, and its rim crosses it twice.
        const vek::Coordinates2d<float> centre{float(150 + shift.x), float(150 + radius + shift.y)};
        draw<Arc>(stage, {{centre, 1, radius, 4.5f, 5.2f}});
        std::vector<bool> lit(size_t(size) * size);
        for (int32_t y = 0; y < size; ++y) {
          for (int32_t x = 0; x < size; ++x) lit[size_t(y) * size + x] = stage.pixel(x, y) != 0;
        }
        return lit;
      };
      const std::vector<bool> small = picture(kSize, {}), large = picture(kSize + 80, {37, 23});
      int lit = 0;
      for (int32_t y = 0; y < kSize - 1; ++y) {
        for (int32_t x = 0; x < kSize - 1; ++x) {
          lit += small[y * kSize + x];
          ASSERT_EQ(small[y * kSize + x], large[(y + 23) * (kSize + 80) + x + 37])
              << "radius " << radius << " width " << width << " pattern style " << int(style)
              << " balance " << int(balance) << " at " << x << ", " << y;
        }
      }
      EXPECT_GT(lit, 100) << "width " << width;
    }
  }
}

// A wide arc of a rotated ellipse, solid or dashed, lights the same pixels whether the view holds
// it whole or cuts it: drawn on a larger raster shifted by whole pixels, it agrees on every pixel
// of the smaller one. There it is within a pixel of its stroke, caps included, and dashed, of the
// solid one. The dashes run along the arc, or are centred on each of its segments with a dash or
// a gap at the middle; short segments then draw slivers of dashes, whose pixels are near ties.
TEST(Arcs2d, WideRotatedOnesAreTheirStrokeWhereverTheViewCutsThem) {
  constexpr int32_t kSmall = 100, kShift = 70, kLarge = kSmall + 2 * kShift;
  const float lengths[] = {9, 4};
  VekLinePattern pattern(lengths);
  using Balance = Vek_lpat_bal_dash;
  const std::pair<Vek_lpat_style, Balance> patterns[] = {
      {Vek_lpat_style::Running, Balance::FirstDash},
      {Vek_lpat_style::Centered, Balance::FirstDash},
      {Vek_lpat_style::Centered, Balance::FirstGap}};
  Dice dice(5);
  int cut = 0;
  for (int round = 0; round < 30; ++round) {
    const bool dashed = round % 2 != 0;
    const auto cap = Vek_line_cap(round / 2 % 3);
    const float start = dice.between(-7, 7);
    const Arc arc{{}, 0, dice.between(20, 40), start, start + dice.between(0.8, 5)};
    // The ellipse is turned last, off the axes.
    const float flattening = dice.between(0.55, 0.9);
    const vek::Matrix linear = vek::rotateZ(dice.between(0, 7)) * vek::scale(1, flattening) *
                               vek::rotateZ(dice.between(0.1, 1.4));
    const Xy centre{dice.between(10, 90), dice.between(10, 90)};
    // Narrower than twice the tightest radius of curvature, and than the arc is long.
    const double least = arc.radius * flattening;
    const double extent = arc.stop_angle - arc.start_angle;
    const auto width =
        float(std::floor(dice.between(3, std::min(1.9 * least * flattening, extent * least))));
    // Where the view holds the arc whole, its ellipse on the device, with whole radii.
    const auto picture = [&](int32_t size, int32_t shift, std::optional<ExactArc>& whole) {
      auto stage = std::make_unique<Stage2d>(size, size);
      Watched held(stage->table().li2MultiEllipticalArc, [&](VekConicData2d* conics, int) {
        const Veki_conic_level& level = *conics->getCurrentLevelData();
        const double c = std::cos(level.rotations[0]), s = std::sin(level.rotations[0]);
        whole = {xy(level.centers[0]), Xy{c, s} * level.xRadii[0], Xy{s, -c} * level.yRadii[0],
                 level.startAngles[0], level.endAngles[0]};
      });
      stage->ctx.line = {.width = width,
                         .style = dashed ? Vek_line_style::Dashed : Vek_line_style::Solid,
                         .pattern = &pattern,
                         .cap = cap};
      stage->ctx.arcFillStyle = Fill::Open;
      stage->ctx.setModelTransform(linear * vek::translate(centre.x + shift, centre.y + shift));
      draw<Arc>(*stage, {arc});
      return stage;
    };
    for (const auto& [style, balance] : std::span(patterns).first(dashed ? 3 : 1)) {
      pattern.style = style;
      pattern.balDash = balance;
      // The larger raster holds the arc whole, and the stroke is measured against that ellipse.
      std::optional<ExactArc> inSmall, inLarge;
      const auto small = picture(kSmall, 0, inSmall), large = picture(kLarge, kShift, inLarge);
      ASSERT_TRUE(inLarge) << round;
      const ExactArc& image = *inLarge;
      cut += !inSmall;
      const auto panned = [&]() -> testing::AssertionResult {
        for (int32_t y = 0; y < kSmall - 1; ++y) {
          for (int32_t x = 0; x < kSmall - 1; ++x) {
            if ((small->pixel(x, y) != 0) != (large->pixel(x + kShift, y + kShift) != 0)) {
              return testing::AssertionFailure() << "differs at " << x << ", " << y;
            }
          }
        }
        return testing::AssertionSuccess();
      };
      const auto stroked = [&]() -> testing::AssertionResult {
        for (int32_t y = 0; y < kLarge; ++y) {
          for (int32_t x = 0; x < kLarge; ++x) {
            const bool lit = large->pixel(x, y) != 0;
            if (!lit && dashed) continue;
            const double depth = strokeDepth(image, width, cap, {double(x), double(y)});
            if (lit ? depth < -1 : depth > 1) {
              return testing::AssertionFailure() << x << ", " << y << " at depth " << depth;
            }
          }
        }
        return testing::AssertionSuccess();
      };
      const auto describe = [&] {
        return testing::Message() << round << ": " << arc.radius << " from " << arc.start_angle
                                  << " to " << arc.stop_angle << " about " << centre << " width "
                                  << width << " cap " << int(cap) << (dashed ? " dashed" : "")
                                  << " pattern style " << int(pattern.style) << " balance "
                                  << int(pattern.balDash);
      };
      EXPECT_TRUE(panned()) << describe();
      EXPECT_TRUE(stroked()) << describe();
    }
  }
  EXPECT_GT(cut, 10);
}

// A pie far larger than the raster covers all of it but the wedge it leaves out, whether the
// wedge's tip is in the picture or the wedge cuts the covered part in two.
TEST(Arcs2d, PiesOfHugeRadiusLeaveOutOnlyTheirWedge) {
  constexpr int32_t kSize = 128;
  const struct {
    Vek_pt_f2d tip;
    float wedge, toward;  // the wedge's angle, and the direction of its middle
  } cases[] = {{{64, 64}, 1, 0.3f}, {{-60, 70}, 0.3f, 0}, {{200, 10}, 0.4f, 2.9f}};
  for (const auto& [tip, wedge, toward] : cases) {
    for (const float sense : {1.0f, -1.0f}) {
      Stage2d stage(kSize, kSize);
      stage.ctx.arcFillStyle = Fill::Pie;
      stage.ctx.setModelTransform(vek::scale(1, sense));
      draw<Arc>(stage, {{{tip.x, tip.y * sense},
                         1,
                         1e6f,
                         toward + wedge / 2,
                         toward - wedge / 2 + float(2 * kPi)}});
      // The last row and column wait for fills to reach the viewport's far edges.
      for (int32_t y = 0; y < kSize - 1; ++y) {
        for (int32_t x = 0; x < kSize - 1; ++x) {
          const Xy d = Xy{double(x), double(y)} - xy(tip);
          // How far the pixel lies outside the wedge, negative inside, by its turn from the
          // wedge's middle in the model.
          const double half = wedge / 2;
          const double turn = std::remainder(std::atan2(d.y * sense, d.x) - toward, 2 * kPi);
          const double outside = std::abs(turn) > half + kPi / 2
                                     ? d.length()
                                     : d.length() * std::sin(std::abs(turn) - half);
          if (std::abs(outside) <= 1.5) continue;
          ASSERT_EQ(stage.pixel(x, y) != 0, outside > 0)
              << tip.x << ", " << tip.y << " sense " << sense << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(Arcs2d, LeaveEverythingAsItWasWhenMemoryRunsOut) {
  const std::vector<Arc> arcs{{{}, 1, 20, 1, 5}, {{}, 1, 50, 0, 0}, {{}, 1, 9, 0, 0}};
  for (const double turn : {0.0, 0.5}) {
    Stage2d stage;
    stage.ctx.setModelTransform(vek::scale(1, 0.5) * vek::rotateZ(turn) * vek::translate(32, 32));
    stage.ctx.arcFillStyle = Fill::Pie;
    stage.ctx.surfEdgeFlag = true;
    stage.ctx.surfEdgeWidth = 3;
    const auto work = [&] { draw(stage, arcs); };
    {
      StateCheck state(stage.ctx);
      state.keep(arcs);
      EXPECT_GT(failEachAllocation(work, [&] { state.verify(); }), 3u);
    }
    EXPECT_THAT(stage.system.reports, testing::IsEmpty());
    EXPECT_EQ(stage.pixel(22, 30), vek::packPixel(kWhite));
  }
}

}  // namespace
}  // namespace test
