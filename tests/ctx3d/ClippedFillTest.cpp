// What the clipped fills of triangles far outside the view cover, against the exact triangles.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "tests/support/CountingRaster.h"
#include "tests/support/Dice.h"
#include "tests/support/Pieces3d.h"
#include "vek/Vector.h"

namespace {

using namespace test;
using Triangle = std::array<Vek_pt_f3d, 3>;

struct Road {
  const char* name;
  void (*send)(VekContext3d&, const Vek_pt_list&);
};

const Road kRoads[] = {
    {"polygon", [](VekContext3d& ctx, const Vek_pt_list& points) { ctx.polygon(points); }},
    {"convex set",
     [](VekContext3d& ctx, const Vek_pt_list& points) {
       ctx.multiSimplePolygon(vek::polygon_flag::kConvex, {&points, 1});
     }},
    {"strip", [](VekContext3d& ctx, const Vek_pt_list& points) { ctx.triangleStrip(points); }},
    {"star",
     [](VekContext3d& ctx, const Vek_pt_list& points) {
       ctx.triangleList(vek::triangle_flag::kStar, points);
     }},
};

struct Case {
  const char* name;
  int32_t width, height;
  Triangle triangle;
  vek::Matrix model{};
};

// The exact triangle on the device, and the pixels that differ from it by more than a pixel from
// its edges. A pixel is inside when its centre is, and the view shows what lies in the viewport.
class ExactTriangle {
 public:
  ExactTriangle(VekContext3d& ctx, const Triangle& triangle) : viewport_(ctx.getDcViewport()) {
    const vek::Matrix& toDevice = ctx.viewGroup.getDvmTrans()->matrix();
    for (size_t i = 0; i < 3; ++i) {
      const auto& [x, y, z] = triangle[i];
      const vek::Row p = vek::Row{x, y, z, 1} * toDevice;
      corners_[i] = {p[0] / p[3], p[1] / p[3]};
    }
  }

  // How many of the raster's pixels more than a pixel from every edge it gets wrong. `first` tells
  // of the first of them.
  int64_t wrongPixels(const CountingRaster& counts, int32_t width, int32_t height,
                      std::string* first) const {
    int64_t wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const std::optional<bool> inside = coverage(x, y);
        if (!inside || counts.at(x, y) == *inside) continue;
        if (wrong++ == 0) {
          *first = "pixel " + std::to_string(x) + ", " + std::to_string(y) + " has " +
                   std::to_string(counts.at(x, y));
        }
      }
    }
    return wrong;
  }

 private:
  // Whether a pixel is covered, unless its centre lies within a pixel of an edge.
  std::optional<bool> coverage(int32_t x, int32_t y) const {
    if (x < viewport_.xmin || x > viewport_.xmax || y < viewport_.ymin || y > viewport_.ymax) {
      return false;
    }
    const auto cross = [](Vek_pt_d3d a, Vek_pt_d3d b, Vek_pt_d3d c) {
      return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    const Vek_pt_d3d centre{double(x), double(y), 0};
    const double orientation = cross(corners_[0], corners_[1], corners_[2]) > 0 ? 1 : -1;
    bool inside = true;
    for (size_t i = 0; i < 3; ++i) {
      const Vek_pt_d3d &a = corners_[i], &b = corners_[(i + 1) % 3];
      const double distance = orientation * cross(a, b, centre) / std::hypot(b.x - a.x, b.y - a.y);
      if (std::abs(distance) <= 1) return std::nullopt;
      inside &= distance > 0;
    }
    return inside;
  }

  Vek_bounds_d3d viewport_;
  std::array<Vek_pt_d3d, 3> corners_;
};

void expectExactCoverage(const Case& c) {
  for (const Road& road : kRoads) {
    Stage3d stage(c.width, c.height);
    stage.ctx.setModelTransform(c.model);
    const CountingRaster counts(stage.ctx);
    road.send(stage.ctx, vek::pointList(c.triangle));
    std::string first;
    EXPECT_EQ(ExactTriangle(stage.ctx, c.triangle).wrongPixels(counts, c.width, c.height, &first),
              0)
        << c.name << ", " << road.name << ": " << first;
  }
}

TEST(ClippedFill, TrianglesFromFarAwayCoverTheExactTriangle) {
  const Case cases[] = {
      {"wedge over the right half", 300, 200, {{{0, 0, 0}, {1e6, 2e6, 0}, {2e6, -3e5, 0}}}},
      {"lower edge from 3e6 away",
       400,
       300,
       {{{-3e6f, -3e5f - 0.4f, 0}, {3e6f, 3e5f - 0.4f, 0}, {0, 3e6f, 0}}}},
      {"sliver across from 1e6 away, stretched",
       400,
       300,
       {{{-1e6f, 0.38f, 0}, {1e6f, 0.40f, 0}, {1e6f, 0.44f, 0}}},
       vek::scale(0.75, 1, 1)},
      {"edge that ends near the right side",
       300,
       200,
       {{{0, 0, 0}, {1000, 0.5f, 0}, {1000, -100, 0}}}},
  };
  for (const Case& c : cases) expectExactCoverage(c);
}

TEST(ClippedFill, RandomTrianglesFromFarAwayCoverTheExactTriangle) {
  Dice dice(15);
  for (int trial = 0; trial < 150; ++trial) {
    // Corners in three directions round the view, so that most triangles hold some of it.
    const Vek_pt_d3d centre{dice.between(-0.8, 0.8), dice.between(-0.8, 0.8), 0};
    Triangle triangle;
    for (size_t i = 0; i < 3; ++i) {
      const double distance = std::exp(dice.between(std::log(1e5), std::log(1e6)));
      const double bearing = 2 * std::numbers::pi * (i + dice.between(0, 0.6)) / 3;
      triangle[i] =
          vek::toFloat(centre + Vek_pt_d3d{std::cos(bearing), std::sin(bearing), 0} * distance);
    }
    const std::string name = "trial " + std::to_string(trial);
    expectExactCoverage({name.c_str(), 160, 120, triangle});
  }
}

// Where two pictures of a raster `width` pixels wide differ inside `inner`: a pixel lit in one of
// them and no pixel within `slack` of it lit in the other.
std::string differingPixels(const std::vector<int>& got, const std::vector<int>& expected,
                            size_t width, int slack, Vek_bounds_i2d inner) {
  const auto height = static_cast<int>(got.size() / width);
  const auto litNear = [&](const std::vector<int>& picture, int x, int y) {
    for (int v = std::max(y - slack, 0); v <= std::min(y + slack, height - 1); ++v) {
      for (int u = std::max(x - slack, 0); u <= std::min(x + slack, int(width) - 1); ++u) {
        if (picture[size_t(v) * width + size_t(u)] > 0) return true;
      }
    }
    return false;
  };
  std::string where;
  for (size_t i = 0; i < got.size(); ++i) {
    const int x = int(i % width), y = int(i / width);
    if ((got[i] > 0) == (expected[i] > 0)) continue;
    if (x < inner.xmin || x > inner.xmax || y < inner.ymin || y > inner.ymax) continue;
    if (got[i] > 0 ? litNear(expected, x, y) : litNear(got, x, y)) continue;
    where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    where += got[i] > 0 ? " lit" : " dark";
  }
  return where;
}

// How a fill's sides are drawn as lines: as its hollow outline, or as the edges of an empty fill.
enum class Sides { Outline, Edges };

// The outline of a hollow triangle is its three sides, so it lights the pixels that the closed
// polyline through its corners lights, however much of it the view cuts away: the fill reaches the
// outer sides of the viewport's edge pixels, its lines only their centres, and a side that the view
// cuts lights the pixels of the whole side that lie in the view, on the edge pixels too. So do its
// edges.
void expectOutlineIsSides(const Vek_bounds_i2d& viewport, const vek::Matrix& model,
                          bool perspective, const Triangle& triangle, const std::string& name,
                          Sides sides = Sides::Outline) {
  const auto drawn = [&](auto draw) {
    Stage3d stage(40, 30);
    stage.ctx.setDcViewport(viewport);
    if (perspective) usePerspective(stage.ctx);
    stage.ctx.setModelTransform(model);
    stage.ctx.surfFrontAttr.interiorStyle =
        sides == Sides::Outline ? vek::InteriorStyle::Hollow : vek::InteriorStyle::Empty;
    stage.ctx.surfEdgeFlag = sides == Sides::Edges;
    const CountingRaster counts(stage.ctx);
    draw(stage.ctx);
    return counts.all();
  };
  const std::vector<int> lines = drawn([&](VekContext3d& ctx) {
    const Vek_pt_f3d closed[] = {triangle[0], triangle[1], triangle[2], triangle[0]};
    ctx.polyline(vek::pointList(closed));
  });
  for (const Road& road : kRoads) {
    const std::vector<int> outline =
        drawn([&](VekContext3d& ctx) { road.send(ctx, vek::pointList(triangle)); });
    EXPECT_EQ(differingPixels(outline, lines, 40, /*slack=*/0, {0, 39, 0, 29}), "")
        << road.name << ", " << name << (sides == Sides::Edges ? ", edges" : "");
  }
}

TEST(ClippedFill, TheOutlineOfAClippedHollowTriangleIsItsSidesAsLines) {
  const Vek_bounds_i2d viewports[] = {{0, 39, 0, 29}, {7, 30, 4, 18}};
  const Triangle triangles[] = {{{{-0.6f, 0.4f, 0}, {0.7f, -0.3f, 0}, {0.2f, 0.6f, 0}}},
                                {{{-1.6f, 1.4f, 0}, {1.7f, -1.3f, 0}, {0.2f, 0.1f, 0}}},
                                {{{-0.5f, 1.3f, 0}, {-1.2f, -0.4f, 0}, {1.3f, -0.2f, 0}}},
                                {{{-1.02f, -0.5f, 0}, {0.5f, 1.01f, 0}, {1.04f, -1.03f, 0}}}};
  for (const Vek_bounds_i2d& viewport : viewports) {
    for (const double angle : {0.0, 0.3, 1.1}) {
      for (const Triangle& triangle : triangles) {
        expectOutlineIsSides(viewport, vek::rotateZ(angle), /*perspective=*/false, triangle,
                             "at " + std::to_string(angle) + ", triangle " +
                                 std::to_string(&triangle - triangles) + ", viewport from " +
                                 std::to_string(viewport.xmin));
      }
    }
  }
}

// Random triangles about a small viewport, whose sides cross each of its sides, seen in parallel
// and in perspective, as outlines and as edges.
TEST(ClippedFill, TheOutlinesOfRandomClippedHollowTrianglesAreTheirSidesAsLines) {
  Dice dice(17);
  const Vek_bounds_i2d viewport{11, 26, 9, 20};
  for (int trial = 0; trial < 120; ++trial) {
    const bool perspective = trial % 2 != 0;
    Triangle triangle;
    for (Vek_pt_f3d& corner : triangle) {
      corner = perspective
                   ? vek::toFloat(Vek_pt_d3d{dice.between(-2.5, 2.5), dice.between(-2.5, 2.5),
                                             dice.between(-4, -1.2)})
                   : vek::toFloat(Vek_pt_d3d{dice.between(-1.6, 1.6), dice.between(-1.6, 1.6), 0});
    }
    expectOutlineIsSides(viewport, vek::Matrix{}, perspective, triangle,
                         "trial " + std::to_string(trial),
                         trial % 4 < 2 ? Sides::Outline : Sides::Edges);
  }
}

// The pixel that a point truncates to on a raster 40 by 30 pixels through `viewport`.
Vek_pt_i2d pixelOf(const Vek_bounds_i2d& viewport, bool perspective, const Vek_pt_color_f3d& p) {
  Stage3d stage(40, 30);
  stage.ctx.setDcViewport(viewport);
  if (perspective) usePerspective(stage.ctx);
  const vek::Row q = vek::Row{p.x, p.y, p.z, 1} * stage.ctx.viewGroup.getDvmTrans()->matrix();
  return {int32_t(q[0] / q[3]), int32_t(q[1] / q[3])};
}

// A triangle with colours of its own at its corners, whose clipped hollow outline, in those colours
// or as its edges under a centred pattern, lights what its three sides light drawn one after the
// other as lines: colours go along each whole side, and a centred pattern is centred on each side
// by the pixels that hold its corners, also where they lie beyond the raster's left or top.
TEST(ClippedFill, TheColorsAndCentredDashesOfItsOutlineAreThoseOfItsSides) {
  Dice dice(23);
  const std::array<float, 4> dashes{3, 2, 4, 2};
  VekLinePattern centred(dashes);
  centred.style = Vek_lpat_style::Centered;
  const Vek_color palette[] = {kRed, kGreen, kBlue, kWhite, {1, 1, 0}, {0, 1, 1}};
  const Vek_bounds_i2d viewports[] = {{0, 39, 0, 29}, {11, 26, 9, 20}};
  for (int trial = 0; trial < 120; ++trial) {
    const bool perspective = trial % 2 != 0, edges = trial % 4 >= 2;
    const Vek_bounds_i2d& viewport = viewports[trial % 8 < 4 ? 0 : 1];
    std::array<Vek_pt_color_f3d, 3> corners;
    for (Vek_pt_color_f3d& corner : corners) {
      const Vek_pt_f3d p =
          perspective
              ? Vek_pt_f3d{dice.between(-2.5, 2.5), dice.between(-2.5, 2.5), dice.between(-4, -1.2)}
              : Vek_pt_f3d{dice.between(-1.6, 1.6), dice.between(-1.6, 1.6), 0};
      corner = {p.x, p.y, p.z, palette[dice(0, 5)]};
    }
    const auto drawn = [&](auto draw) {
      Stage3d stage(40, 30);
      stage.ctx.setDcViewport(viewport);
      if (perspective) usePerspective(stage.ctx);
      stage.ctx.surfFrontAttr.interiorStyle =
          edges ? vek::InteriorStyle::Empty : vek::InteriorStyle::Hollow;
      stage.ctx.surfFrontAttr.colorSelector = vek::ColorSource::Vertex;
      stage.ctx.surfFrontAttr3d.illumination = vek::Illumination::NoneInterpolated;
      stage.ctx.surfEdgeFlag = edges;
      stage.ctx.surfEdgeStyle = Vek_line_style::TwoColor;
      stage.ctx.surfEdgePattern = &centred;
      // The edges take the edge colour.
      stage.ctx.line = {.colorSelector = vek::StrokeColor::Vertex, .colorInterp = true};
      if (edges) stage.ctx.line = {.style = Vek_line_style::TwoColor, .pattern = &centred};
      draw(stage.ctx);
      return stage.picture();
    };
    const auto sides = drawn([&](VekContext3d& ctx) {
      for (size_t i = 0; i < 3; ++i) {
        ctx.polyline(vek::pointList(std::array{corners[i], corners[(i + 1) % 3]}));
      }
    });
    const Road& road = kRoads[trial % 3];
    const auto outline = drawn([&](VekContext3d& ctx) { road.send(ctx, vek::pointList(corners)); });
    // The closing side drawn as a line lights the first corner's pixel last, the outline first.
    const Vek_pt_i2d first = pixelOf(viewport, perspective, corners[0]);
    std::ostringstream where;
    for (size_t i = 0; i < outline.size(); ++i) {
      const int x = int(i % 40), y = int(i / 40);
      if (outline[i] != sides[i] && (x != first.x || y != first.y)) {
        where << ' ' << x << ',' << y << ':' << outline[i] << '/' << sides[i];
      }
    }
    EXPECT_EQ(where.str(), "") << "trial " << trial << ", " << road.name
                               << (edges ? ", centred edges" : ", colours");
  }
}

// A view of a raster 120 by 100 pixels in which a model unit is a pixel and the model's origin
// lies at pixel (40, 30), through `viewport`: the whole raster, or the 40 by 30 pixels from there.
constexpr Vek_bounds_i2d kWholeRaster{0, 119, 0, 99}, kInnerView{40, 79, 30, 59};

std::unique_ptr<Stage3d> pixelView(const Vek_bounds_i2d& viewport) {
  auto stage = std::make_unique<Stage3d>(120, 100);
  stage->ctx.setDcViewport(viewport);
  const double x = viewport.xmin - 40, y = viewport.ymin - 30;
  stage->ctx.setVdcWindow(
      {x, x + viewport.xmax - viewport.xmin, y, y + viewport.ymax - viewport.ymin, -1, 1},
      vek::YAxis::Down);
  return stage;
}

// Where the pixels of the inner view differ in two pictures of the raster.
std::string innerDifferences(const Stage3d& inner, const Stage3d& whole) {
  std::ostringstream where;
  int differ = 0;
  for (int32_t y = kInnerView.ymin; y <= kInnerView.ymax; ++y) {
    for (int32_t x = kInnerView.xmin; x <= kInnerView.xmax; ++x) {
      const uint32_t a = inner.pixel(x, y), b = whole.pixel(x, y);
      if (a != b && differ++ < 4) where << ' ' << x << ',' << y << ':' << a << '/' << b;
    }
  }
  return differ == 0 ? "" : std::to_string(differ) + " differ:" + where.str();
}

// The dashed edges of a fill that the inner view cuts show there what they show on the whole
// raster, where nothing cuts them: the pattern runs on along the whole edges, from the first edge
// round to the closing one, through what the view hides, centred on each edge or running.
TEST(ClippedFill, ItsDashedEdgesShowInTheViewWhatTheyShowWhole) {
  Dice dice(19);
  const vek::Matrix perspective = vek::translate(0, 0, -3) * vek::perspective(1.2, 1, 1, 10) *
                                  vek::scale(25, 25, 1) * vek::translate(20, 15, 0);
  int cut = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const bool inPerspective = trial % 2 != 0;
    std::array<float, 4> dashes;
    for (float& dash : dashes) dash = float(dice(1, 7));
    VekLinePattern pattern(dashes);
    pattern.offset = float(dice(0, 20));
    pattern.style = Vek_lpat_style(dice(0, 1));
    const Vek_line_style style = dice(0, 1) ? Vek_line_style::Dashed : Vek_line_style::TwoColor;
    Triangle triangle;
    for (Vek_pt_f3d& corner : triangle) {
      corner = inPerspective ? Vek_pt_f3d{dice.between(-1.1, 1.1), dice.between(-1.1, 1.1),
                                          dice.between(-1.5, 1.2)}
                             : Vek_pt_f3d{dice.between(-30, 70), dice.between(-25, 55), 0};
    }
    const Road& road = kRoads[trial % 4];
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport);
      if (inPerspective) stage->ctx.setViewTransform(perspective);
      stage->ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Empty;
      stage->ctx.surfEdgeFlag = true;
      stage->ctx.surfEdgeStyle = style;
      stage->ctx.surfEdgePattern = &pattern;
      stage->ctx.surfEdgeAltColor = kGreen;
      road.send(stage->ctx, vek::pointList(triangle));
      return stage;
    };
    const auto inner = drawn(kInnerView), whole = drawn(kWholeRaster);
    cut += !std::ranges::all_of(triangle, [](const Vek_pt_f3d& p) {
      return p.x >= 0 && p.x <= 39 && p.y >= 0 && p.y <= 29;
    });
    ASSERT_EQ(innerDifferences(*inner, *whole), "")
        << "trial " << trial << ", " << road.name << (inPerspective ? ", in perspective" : "")
        << ", style " << int(style) << ", pattern style " << int(pattern.style) << ", offset "
        << pattern.offset << ", dashes " << dashes[0] << ' ' << dashes[1] << ' ' << dashes[2] << ' '
        << dashes[3] << ", corners " << triangle[0].x << ',' << triangle[0].y << ' '
        << triangle[1].x << ',' << triangle[1].y << ' ' << triangle[2].x << ',' << triangle[2].y;
  }
  EXPECT_GT(cut, 60);
}

// The hollow outline of a fill that the inner view cuts, blended between its corners' colours,
// shows there the colours that it shows on the whole raster: a cut edge blends from one end of the
// whole edge to the other.
TEST(ClippedFill, ItsBlendedOutlineShowsInTheViewWhatItShowsWhole) {
  Dice dice(29);
  const Vek_color palette[] = {kRed, kGreen, kBlue, kWhite, {1, 1, 0}, {0, 1, 1}};
  int cut = 0;
  for (int trial = 0; trial < 120; ++trial) {
    std::array<Vek_pt_color_f3d, 3> corners;
    for (Vek_pt_color_f3d& corner : corners) {
      corner = {float(dice.between(-30, 70)), float(dice.between(-25, 55)), 0, palette[dice(0, 5)]};
    }
    const Road& road = kRoads[trial % 4];
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport);
      stage->ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
      stage->ctx.surfFrontAttr.colorSelector = vek::ColorSource::Vertex;
      stage->ctx.surfFrontAttr3d.illumination = vek::Illumination::NoneInterpolated;
      road.send(stage->ctx, vek::pointList(corners));
      return stage;
    };
    cut += !std::ranges::all_of(corners, [](const Vek_pt_color_f3d& p) {
      return p.x >= 0 && p.x <= 39 && p.y >= 0 && p.y <= 29;
    });
    ASSERT_EQ(innerDifferences(*drawn(kInnerView), *drawn(kWholeRaster)), "")
        << "trial " << trial << ", " << road.name << ", corners " << corners[0].x << ','
        << corners[0].y << ' ' << corners[1].x << ',' << corners[1].y << ' ' << corners[2].x << ','
        << corners[2].y;
  }
  EXPECT_GT(cut, 60);
}

// The depth-cued sides of a fill that the inner view cuts, show there the colours that they show on
// the whole raster: those cued at the ends of each side, not blended between the cued corners of
// the clipped contour, and, cued by one point, those of the fill's own first corner. So do the
// thin and wide edges, their two-colour gaps, and the hollow outline, thin or widened, in the face
// colour or blended between the corners' own, cued per corner or by the first corner alone. The
// last 16 trials of each kind have a corner on the view's last column, where the clip leaves the
// closing side no length.
TEST(ClippedFill, ItsCuedSidesShowInTheViewWhatTheyShowWhole) {
  enum class Kind { Edges, TwoColorEdges, Outline, WideOutline };
  const char* const kNames[] = {"edges", "two-colour edges", "outline", "widened outline"};
  const Triangle onLastColumn{{{46.5f, 8.5f, 0.53f}, {-1, 57.5f, -0.08f}, {39, 10.5f, -0.56f}}};
  const Vek_color palette[] = {kRed, kGreen, kBlue, kWhite, {1, 1, 0}, {0, 1, 1}};
  const std::array<float, 4> dashes{5, 3, 2, 4};
  VekLinePattern twoColor(dashes);
  for (const Kind kind : {Kind::Edges, Kind::TwoColorEdges, Kind::Outline, Kind::WideOutline}) {
    Dice dice(77);
    const bool outline = kind == Kind::Outline || kind == Kind::WideOutline;
    int cut = 0;
    for (int trial = 0; trial < 136; ++trial) {
      std::array<Vek_pt_color_f3d, 3> corners;
      for (size_t i = 0; i < 3; ++i) {
        const Vek_pt_f3d p =
            trial < 120 ? Vek_pt_f3d{float(dice.between(-30, 70)), float(dice.between(-25, 55)),
                                     float(dice.between(-0.9, 0.9))}
                        : onLastColumn[i];
        corners[i] = {p.x, p.y, p.z, outline ? palette[dice(0, 5)] : kWhite};
      }
      // Edges are wide or thin; an outline is always thin, and blended or in the face colour.
      const bool other = trial % 8 >= 4, perVertex = trial % 16 < 8;
      const bool blended = outline && other;
      const Road& road = kRoads[trial % 4];
      const float width = !outline && other ? 7.0f : 1.0f;
      const auto drawn = [&](const Vek_bounds_i2d& viewport) {
        auto stage = pixelView(viewport);
        VekContext3d& ctx = stage->ctx;
        ctx.surfFrontAttr.interiorStyle =
            outline ? vek::InteriorStyle::Hollow : vek::InteriorStyle::Empty;
        if (blended) {
          ctx.surfFrontAttr.colorSelector = vek::ColorSource::Vertex;
          ctx.surfFrontAttr3d.illumination = vek::Illumination::NoneInterpolated;
        }
        ctx.surfEdgeFlag = !outline;
        ctx.surfEdgeWidth = width;
        if (kind == Kind::TwoColorEdges) {
          ctx.surfEdgeStyle = Vek_line_style::TwoColor;
          ctx.surfEdgePattern = &twoColor;
          ctx.surfEdgeAltColor = kGreen;
        }
        // Line widening draws the outline as a wide line.
        if (kind == Kind::WideOutline) ctx.lineWidenB = 1;
        ctx.depthCueMode = true;
        ctx.depthCuePerVertex = perVertex;
        if (blended) {
          road.send(ctx, vek::pointList(corners));
        } else {
          const Triangle plain{{{corners[0].x, corners[0].y, corners[0].z},
                                {corners[1].x, corners[1].y, corners[1].z},
                                {corners[2].x, corners[2].y, corners[2].z}}};
          road.send(ctx, vek::pointList(plain));
        }
        return stage;
      };
      cut += !std::ranges::all_of(corners, [](const Vek_pt_color_f3d& p) {
        return p.x >= 0 && p.x <= 39 && p.y >= 0 && p.y <= 29;
      });
      EXPECT_EQ(innerDifferences(*drawn(kInnerView), *drawn(kWholeRaster)), "")
          << kNames[int(kind)] << ", trial " << trial << ", " << road.name << ", width " << width
          << (blended ? ", blended" : "") << (perVertex ? ", cued per corner" : "") << ", corners "
          << corners[0].x << ',' << corners[0].y << ',' << corners[0].z << ' ' << corners[1].x
          << ',' << corners[1].y << ',' << corners[1].z << ' ' << corners[2].x << ','
          << corners[2].y << ',' << corners[2].z;
    }
    EXPECT_GT(cut, 60);
  }
}

// The depth-cued interior of a fill that the inner view cuts, and the depth planes too, shows there
// the colours that it shows on the whole raster: in one colour, that of the whole fill's first
// corner cued at its depth, and cued per corner, the colours that the whole fill blends between its
// cued corners. So it is on every road, in the face colour, in the first corner's own colour,
// blended between the corners' own, and lit, cued per corner or by one point.
TEST(ClippedFill, ItsCuedInteriorShowsInTheViewWhatItShowsWhole) {
  enum class Paint { Face, FirstCorner, Blended, Lit };
  const char* const kPaints[] = {"face colour", "first corner's colour", "blended", "lit"};
  const Vek_color palette[] = {kRed, kGreen, kBlue, kWhite, {1, 1, 0}, {0, 1, 1}};
  const vek::Light lamp{.kind = vek::Light::Kind::Directional, .direction = {0.3f, -0.4f, -1}};
  Dice dice(83);
  int cut = 0;
  for (int trial = 0; trial < 256; ++trial) {
    const auto paint = Paint(trial % 4);
    const bool perVertex = trial % 8 >= 4;
    const Road& road = kRoads[trial / 8 % 4];
    // A third of the trials reach beyond the depth planes too, but for those blended and cued per
    // corner: there the depth planes may leave more than three corners, whose cued colours no
    // plane holds, and the fill blends them span by span, so a side of the view changes them.
    const bool blendsUnplanar = paint == Paint::Blended && perVertex;
    const double depth = trial % 3 == 0 && !blendsUnplanar ? 1.6 : 0.9;
    std::array<Vek_pt_color_f3d, 3> corners;
    for (Vek_pt_color_f3d& corner : corners) {
      corner = {float(dice.between(-30, 70)), float(dice.between(-25, 55)),
                float(dice.between(-depth, depth)), palette[dice(0, 5)]};
    }
    const auto drawn = [&](const Vek_bounds_i2d& viewport) {
      auto stage = pixelView(viewport);
      VekContext3d& ctx = stage->ctx;
      ctx.surfFrontAttr.interiorStyle = ctx.surfBackAttr.interiorStyle = vek::InteriorStyle::Solid;
      ctx.surfFrontAttr.color = ctx.surfBackAttr.color = {0.9f, 0.6f, 0.3f};
      vek::Illumination illumination = vek::Illumination::None;
      if (paint == Paint::Blended) illumination = vek::Illumination::NoneInterpolated;
      if (paint == Paint::Lit) {
        ctx.setLights({&lamp, 1});
        illumination = vek::Illumination::PerFacet;
      }
      ctx.surfFrontAttr3d.illumination = ctx.surfBackAttr3d.illumination = illumination;
      if (paint == Paint::FirstCorner || paint == Paint::Blended) {
        ctx.surfFrontAttr.colorSelector = ctx.surfBackAttr.colorSelector = vek::ColorSource::Vertex;
      }
      ctx.depthCueMode = true;
      ctx.depthCuePerVertex = perVertex;
      road.send(ctx, vek::pointList(corners));
      return stage;
    };
    cut += !std::ranges::all_of(corners, [&](const Vek_pt_color_f3d& p) {
      return p.x >= 0 && p.x <= 39 && p.y >= 0 && p.y <= 29 && std::abs(p.z) <= 1;
    });
    EXPECT_EQ(innerDifferences(*drawn(kInnerView), *drawn(kWholeRaster)), "")
        << "trial " << trial << ", " << road.name << ", " << kPaints[int(paint)]
        << (perVertex ? ", cued per corner" : ", cued by one point") << ", corners " << corners[0].x
        << ',' << corners[0].y << ',' << corners[0].z << ' ' << corners[1].x << ',' << corners[1].y
        << ',' << corners[1].z << ' ' << corners[2].x << ',' << corners[2].y << ',' << corners[2].z;
  }
  EXPECT_GT(cut, 120);
}

// A pick finds a fill within the viewport's pixel centres, as it finds lines: not by the half
// pixel beyond them that the fill's clip reaches.
TEST(ClippedFill, APickFindsAFillOnlyWithinThePixelCentres) {
  // On a raster 40 pixels wide, the right edge pixels' centres lie at x = 39: this wedge crosses
  // them below y = 2, and lies beyond them above.
  const Triangle wedge{{{38.9f, 0, 0.5f}, {45, 20, 0.5f}, {45, 0, 0.5f}}};
  for (const Road& road : kRoads) {
    for (const double y : {0.1, 1.2}) {
      Stage3d stage(40, 30);
      useDeviceCoordinates(stage.ctx);
      stage.ctx.pickMode = true;
      stage.ctx.pickAperture = {38.5, 39.45, y, y + 0.3, 0, VekDevice::kMaxDepth};
      road.send(stage.ctx, vek::pointList(wedge));
      EXPECT_EQ(stage.ctx.pickHitCount, y < 1 ? 1u : 0u) << road.name << " at y " << y;
    }
  }
}

}  // namespace
