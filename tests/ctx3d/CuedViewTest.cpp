// Depth-cued fills that a small view cuts, against a larger view that holds them whole.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "tests/support/Dice.h"
#include "tests/support/Stage.h"
#include "vek/Vector.h"

namespace {

using namespace test;

// A raster of 120 by 100 pixels in which a model unit is a pixel and the model's origin lies at
// pixel (40, 30), seen through `viewport`: the whole raster, or the 40 by 30 pixels from there.
constexpr Vek_bounds_i2d kWholeRaster{0, 119, 0, 99}, kInnerView{40, 79, 30, 59};

std::unique_ptr<Stage3d> pixelView(const Vek_bounds_i2d& viewport, vek::PipeColorType type) {
  auto stage = std::make_unique<Stage3d>(120, 100, type);
  stage->ctx.setDcViewport(viewport);
  const double x = viewport.xmin - 40, y = viewport.ymin - 30;
  stage->ctx.setVdcWindow(
      {x, x + viewport.xmax - viewport.xmin, y, y + viewport.ymax - viewport.ymin, -1, 1},
      vek::YAxis::Down);
  return stage;
}

// How many levels apart two pixel values are in the channel where they are furthest apart.
int levelsApart(uint32_t a, uint32_t b, bool index) {
  if (index) return std::abs(int(a) - int(b));
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
  }
  return most;
}

// Where the pixels of the inner view differ in two pictures of the raster, but for pixels a level
// apart while `slack` lasts, which a test shares among all its trials. The two views map the model
// to the device through different windows, which can put a corner one float step apart, and the
// device rounds the ramp of a span from where the span starts, the view's at its side and the
// whole one's at the fill's edge; either moves a value that lies within rounding of a level's bound
// across it. Such a pixel is rare (two in the 384 trials of the fills below), so a fault that
// moves a few pixels in many trials still shows.
std::string innerDifferences(const Stage3d& inner, const Stage3d& whole, bool index, int& slack) {
  std::ostringstream where;
  int differ = 0;
  for (int32_t y = kInnerView.ymin; y <= kInnerView.ymax; ++y) {
    for (int32_t x = kInnerView.xmin; x <= kInnerView.xmax; ++x) {
      const uint32_t a = inner.pixel(x, y), b = whole.pixel(x, y);
      const int apart = levelsApart(a, b, index);
      if (apart == 0 || (apart == 1 && slack-- > 0)) continue;
      if (differ++ < 4) where << ' ' << x << ',' << y << ':' << a << '/' << b;
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

// The pixels that a view smaller than the raster lit outside itself.
int litOutsideInnerView(const Stage3d& inner) {
  int lit = 0;
  for (int32_t y = 0; y <= kWholeRaster.ymax; ++y) {
    for (int32_t x = 0; x <= kWholeRaster.xmax; ++x) {
      const bool within = x >= kInnerView.xmin && x <= kInnerView.xmax && y >= kInnerView.ymin &&
                          y <= kInnerView.ymax;
      lit += !within && inner.pixel(x, y) != 0;
    }
  }
  return lit;
}

std::string cornersOf(std::span<const Vek_pt_color_f3d> corners) {
  std::ostringstream text;
  for (const Vek_pt_color_f3d& p : corners) text << ' ' << p.x << ',' << p.y << ',' << p.z;
  return text.str();
}

enum class Shape { Polygon, ConvexSet, Strip, Star };
const char* const kShapes[] = {"polygon", "convex set", "strip", "star"};

void send(VekContext3d& ctx, Shape shape, const Vek_pt_list& points) {
  switch (shape) {
    case Shape::Polygon: return ctx.polygon(points);
    case Shape::ConvexSet: return ctx.multiSimplePolygon(vek::polygon_flag::kConvex, {&points, 1});
    case Shape::Strip: return ctx.triangleStrip(points);
    case Shape::Star: return ctx.triangleList(vek::triangle_flag::kStar, points);
  }
}

// Corners about a centre near the inner view, in the order of a convex polygon, of a strip that
// zig-zags across it, or of a star about its first corner.
std::vector<Vek_pt_color_f3d> cornersFor(Dice& dice, Shape shape, size_t count, double depth,
                                         std::span<const Vek_color> palette) {
  const double cx = dice.between(-10, 50), cy = dice.between(-10, 40);
  const double radius = dice.between(20, 45);
  std::vector<double> angles(count);
  for (double& angle : angles) angle = dice.between(0, 2 * std::numbers::pi);
  std::ranges::sort(angles);
  std::vector<Vek_pt_color_f3d> corners;
  const auto at = [&](double angle, double r) {
    corners.push_back({float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle)),
                       float(dice.between(-depth, depth)),
                       palette[dice(0, int(palette.size()) - 1)]});
  };
  if (shape == Shape::Star) at(0, 0);
  for (size_t i = 0; corners.size() < count; ++i) {
    // A strip goes round the centre from both sides at once.
    const size_t k = shape != Shape::Strip ? i : i % 2 == 0 ? i / 2 : count - 1 - i / 2;
    at(angles[k], radius * dice.between(0.7, 1));
  }
  return corners;
}

struct Paint {
  const char* name;
  bool blended, perVertex;
};

// A fill of any shape, blended between its corners' colours or in the face colour, cued per corner
// or by one point, reaching beyond the depth planes or not, shows in the inner view the colours
// that it shows whole: the view cuts it as the depth planes leave it, more than three corners
// included, whose cued colours lie on no plane. So it is for polygons blended between more than
// three corners without cueing, for strips and stars of up to four triangles, whose triangles cued
// by one point take the colours of their own points wherever the view breaks the run, and for
// polygons on a colour-index device, whose indices the clip cannot blend.
TEST(CuedView, FillsCutByTheViewShowThereTheColoursTheyShowWhole) {
  const Paint kPaints[] = {{"blended, cued per corner", true, true},
                           {"blended, cued by one point", true, false},
                           {"face colour, cued per corner", false, true},
                           {"blended, not cued", true, true}};
  const Vek_color rgbPalette[] = {kRed, kGreen, kBlue, kWhite, {1, 1, 0}, {0, 1, 1}};
  const Vek_color indexPalette[] = {Vek_color::ofIndex(20), Vek_color::ofIndex(90),
                                    Vek_color::ofIndex(200), Vek_color::ofIndex(250)};
  Dice dice(131);
  int failures = 0, slack = 2;
  for (int trial = 0; trial < 384; ++trial) {
    const Paint& paint = kPaints[trial % 4];
    const bool cued = trial % 4 != 3;
    const auto shape = Shape(trial / 4 % 4);
    const bool index = trial / 16 % 3 == 2 && shape < Shape::Strip;
    const auto type = index ? vek::PipeColorType::Index : vek::PipeColorType::Rgb;
    // Triangles, strips and stars of up to six points, and polygons of up to six corners.
    const size_t count = 3 + size_t(dice(0, 3));
    const auto corners = cornersFor(
        dice, shape, count, trial % 3 == 0 ? 0.9 : 1.6,
        index ? std::span<const Vek_color>(indexPalette) : std::span<const Vek_color>(rgbPalette));
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport, type);
      VekContext3d& ctx = stage->ctx;
      ctx.surfFrontAttr.interiorStyle = ctx.surfBackAttr.interiorStyle = vek::InteriorStyle::Solid;
      ctx.surfFrontAttr.color = ctx.surfBackAttr.color =
          index ? Vek_color::ofIndex(160) : Vek_color{0.9f, 0.6f, 0.3f};
      if (paint.blended) {
        ctx.surfFrontAttr.colorSelector = ctx.surfBackAttr.colorSelector = vek::ColorSource::Vertex;
        ctx.surfFrontAttr3d.illumination = ctx.surfBackAttr3d.illumination =
            vek::Illumination::NoneInterpolated;
      }
      ctx.depthCueMode = cued;
      ctx.depthCuePerVertex = paint.perVertex;
      if (index) ctx.depthCue.color = Vek_color::ofIndex(5);
      if (paint.blended) {
        send(ctx, shape, vek::pointList(corners));
      } else {
        std::vector<Vek_pt_f3d> plain;
        for (const Vek_pt_color_f3d& p : corners) plain.push_back({p.x, p.y, p.z});
        send(ctx, shape, vek::pointList(plain));
      }
      return stage;
    };
    const auto inner = drawn(kInnerView);
    const std::string differences = innerDifferences(*inner, *drawn(kWholeRaster), index, slack);
    const int outside = litOutsideInnerView(*inner);
    failures += !differences.empty() || outside > 0;
    EXPECT_EQ(outside, 0) << "trial " << trial;
    EXPECT_EQ(differences, "") << "trial " << trial << ", " << kShapes[int(shape)] << ", "
                               << paint.name << (index ? ", colour index" : "") << ", corners"
                               << cornersOf(corners);
  }
  EXPECT_EQ(failures, 0);
}

// So it is too where a convex set cuts several polygons one after another, and for polygons with
// a corner repeated or one put on the line between its neighbours, whose blend is the plain one.
TEST(CuedView, SetsAndRepeatedCornersCutByTheViewShowThereTheColoursTheyShowWhole) {
  const Vek_color rgbPalette[] = {kRed, kGreen, kBlue, kWhite};
  const Vek_color indexPalette[] = {Vek_color::ofIndex(20), Vek_color::ofIndex(200),
                                    Vek_color::ofIndex(250)};
  enum Kind { SetOfTwo, Repeated, Collinear };
  const char* const kKinds[] = {"set of two", "corner repeated", "corner on a side"};
  Dice dice(23);
  int slack = 2;
  for (int trial = 0; trial < 144; ++trial) {
    const auto kind = Kind(trial % 3);
    const bool index = trial / 3 % 3 == 2;
    const auto palette =
        index ? std::span<const Vek_color>(indexPalette) : std::span<const Vek_color>(rgbPalette);
    auto a = cornersFor(dice, Shape::Polygon, 4 + size_t(dice(0, 2)), 1.6, palette);
    const auto b = cornersFor(dice, Shape::Polygon, 4 + size_t(dice(0, 2)), 1.6, palette);
    if (kind == Repeated) a.insert(a.begin() + 1, a[1]);
    if (kind == Collinear) {
      const Vek_pt_color_f3d &p = a[0], &q = a[1];
      a.insert(a.begin() + 1, {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2, p.color});
    }
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport, index ? vek::PipeColorType::Index : vek::PipeColorType::Rgb);
      VekContext3d& ctx = stage->ctx;
      ctx.surfFrontAttr.interiorStyle = ctx.surfBackAttr.interiorStyle = vek::InteriorStyle::Solid;
      ctx.surfFrontAttr.colorSelector = ctx.surfBackAttr.colorSelector = vek::ColorSource::Vertex;
      ctx.surfFrontAttr3d.illumination = ctx.surfBackAttr3d.illumination =
          vek::Illumination::NoneInterpolated;
      ctx.depthCueMode = trial / 9 % 2 == 0;
      ctx.depthCuePerVertex = true;
      if (index) ctx.depthCue.color = Vek_color::ofIndex(5);
      const Vek_pt_list lists[] = {vek::pointList(a), vek::pointList(b)};
      kind == SetOfTwo ? ctx.multiSimplePolygon(vek::polygon_flag::kConvex, lists)
                       : ctx.polygon(lists[0]);
      return stage;
    };
    const auto inner = drawn(kInnerView);
    EXPECT_EQ(litOutsideInnerView(*inner), 0) << "trial " << trial;
    EXPECT_EQ(innerDifferences(*inner, *drawn(kWholeRaster), index, slack), "")
        << "trial " << trial << ", " << kKinds[kind] << (index ? ", colour index" : "")
        << ", corners" << cornersOf(a) << (kind == SetOfTwo ? " and" + cornersOf(b) : "");
  }
}

// The dashed edges of a fill that the near plane cuts (corners beyond z = 2), thin or wide, show in
// the inner view what they show whole: both views cut the fill alike at that plane, whatever each
// road does with the pattern there, so only the view's sides could move the dashes.
TEST(CuedView, DashedEdgesOfAFillTheNearPlaneCutsShowThereWhatTheyShowWhole) {
  Dice dice(61);
  int slack = 2;
  const vek::Matrix perspective = vek::translate(0, 0, -3) * vek::perspective(1.2, 1, 1, 10) *
                                  vek::scale(25, 25, 1) * vek::translate(20, 15, 0);
  const std::array<float, 4> dashes{6, 3, 2, 4};
  VekLinePattern pattern(dashes);
  int shown = 0, cut = 0;
  for (int trial = 0; trial < 96; ++trial) {
    pattern.offset = float(dice(0, 12));
    pattern.style = Vek_lpat_style(trial % 2);
    std::vector<Vek_pt_f3d> corners(3);
    for (Vek_pt_f3d& corner : corners) {
      corner = {dice.between(-1.1, 1.1), dice.between(-1.1, 1.1), dice.between(-1.5, 2.5)};
    }
    const auto shape = Shape(trial / 2 % 4);
    const float width = trial / 8 % 2 ? 5.0f : 1.0f;
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport, vek::PipeColorType::Rgb);
      VekContext3d& ctx = stage->ctx;
      ctx.setViewTransform(perspective);
      ctx.surfFrontAttr.interiorStyle = ctx.surfBackAttr.interiorStyle = vek::InteriorStyle::Empty;
      ctx.surfEdgeFlag = true;
      ctx.surfEdgeWidth = width;
      ctx.surfEdgeStyle = Vek_line_style::Dashed;
      ctx.surfEdgePattern = &pattern;
      send(ctx, shape, vek::pointList(corners));
      return stage;
    };
    std::ostringstream where;
    for (const Vek_pt_f3d& p : corners) where << ' ' << p.x << ',' << p.y << ',' << p.z;
    const auto inner = drawn(kInnerView);
    shown += std::ranges::any_of(inner->picture(), [](uint32_t pixel) { return pixel != 0; });
    cut += std::ranges::any_of(corners, [](const Vek_pt_f3d& p) { return p.z > 2; });
    EXPECT_EQ(innerDifferences(*inner, *drawn(kWholeRaster), false, slack), "")
        << "trial " << trial << ", " << kShapes[int(shape)] << ", width " << width
        << ", pattern style " << int(pattern.style) << ", corners" << where.str();
  }
  EXPECT_GT(shown, 60);
  EXPECT_GT(cut, 15);
}

// Filled annotation rectangles and circles, cued per corner or by one point, with thin or wide
// edges, show in the inner view the colours that they show whole. Their points lie at their
// anchor's depth, so the view's sides add no colour that the whole shape lacks.
TEST(CuedView, AnnotationShapesCutByTheViewShowThereTheColoursTheyShowWhole) {
  Dice dice(7);
  int shown = 0, slack = 2;
  for (int trial = 0; trial < 120; ++trial) {
    const Vek_pt_f3d anchor{dice.between(-30, 60), dice.between(-25, 50), dice.between(-0.9, 0.9)};
    const std::vector<Vek_rect_annot<float>> rectangles{
        {anchor, 0, dice.between(5, 40), dice.between(5, 40)}};
    const std::vector<Vek_circle_annot<float>> circles{{anchor, 0, dice.between(5, 30)}};
    const bool perVertex = trial % 2 != 0, edges = trial % 4 >= 2, circle = trial % 3 == 0;
    const float width = trial % 8 >= 4 ? 5.0f : 1.0f;
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport, vek::PipeColorType::Rgb);
      VekContext3d& ctx = stage->ctx;
      ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Solid;
      ctx.surfFrontAttr.color = {0.9f, 0.6f, 0.3f};
      ctx.surfEdgeFlag = edges;
      ctx.surfEdgeWidth = width;
      ctx.depthCueMode = true;
      ctx.depthCuePerVertex = perVertex;
      circle ? ctx.multiCircle(vek::shapeList(circles))
             : ctx.multiRectangle(vek::shapeList(rectangles));
      return stage;
    };
    const auto inner = drawn(kInnerView);
    shown += std::ranges::any_of(inner->picture(), [](uint32_t pixel) { return pixel != 0; });
    EXPECT_EQ(innerDifferences(*inner, *drawn(kWholeRaster), false, slack), "")
        << "trial " << trial << (circle ? ", circle" : ", rectangle") << ", width " << width
        << (edges ? ", edges" : "") << (perVertex ? ", cued per corner" : ", cued by one point")
        << ", anchor " << anchor.x << ',' << anchor.y << ',' << anchor.z;
  }
  EXPECT_GT(shown, 50);
}

}  // namespace
