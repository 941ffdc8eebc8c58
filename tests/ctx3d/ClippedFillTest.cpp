// What the clipped fills of triangles far outside the view cover, against the exact triangles.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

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

// The outline of a hollow triangle is its three sides, so it lights the pixels that the closed
// polyline through its corners lights, however much of it the view cuts away: the fill reaches
// the outer sides of the viewport's edge pixels, its lines only their centres. A side that the
// view cuts lights, as a polyline, the pixels of the whole side, and on the view's edge pixels
// those that its points up to a pixel beyond the sides truncate to; the outline's cut edge runs
// between its own ends at the edge pixels' centres, which can step across a pixel elsewhere: within
// a pixel of the sides, short of the edge pixels.
TEST(ClippedFill, TheOutlineOfAClippedHollowTriangleIsItsSidesAsLines) {
  const Vek_bounds_i2d viewports[] = {{0, 39, 0, 29}, {7, 30, 4, 18}};
  const Triangle triangles[] = {{{{-0.6f, 0.4f, 0}, {0.7f, -0.3f, 0}, {0.2f, 0.6f, 0}}},
                                {{{-1.6f, 1.4f, 0}, {1.7f, -1.3f, 0}, {0.2f, 0.1f, 0}}},
                                {{{-0.5f, 1.3f, 0}, {-1.2f, -0.4f, 0}, {1.3f, -0.2f, 0}}},
                                {{{-1.02f, -0.5f, 0}, {0.5f, 1.01f, 0}, {1.04f, -1.03f, 0}}}};
  for (const Vek_bounds_i2d& viewport : viewports) {
    for (const double angle : {0.0, 0.3, 1.1}) {
      for (const Triangle& triangle : triangles) {
        const auto drawn = [&](auto draw) {
          Stage3d stage(40, 30);
          stage.ctx.setDcViewport(viewport);
          stage.ctx.setModelTransform(vek::rotateZ(angle));
          stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
          const CountingRaster counts(stage.ctx);
          draw(stage.ctx);
          return counts.all();
        };
        const std::vector<int> sides = drawn([&](VekContext3d& ctx) {
          const Vek_pt_f3d closed[] = {triangle[0], triangle[1], triangle[2], triangle[0]};
          ctx.polyline(vek::pointList(closed));
        });
        for (const Road& road : kRoads) {
          const std::vector<int> outline =
              drawn([&](VekContext3d& ctx) { road.send(ctx, vek::pointList(triangle)); });
          EXPECT_EQ(differingPixels(outline, sides, 40, /*slack=*/1,
                                    {viewport.xmin + 1, viewport.xmax - 1, viewport.ymin + 1,
                                     viewport.ymax - 1}),
                    "")
              << road.name << " at " << angle << ", triangle " << &triangle - triangles
              << ", viewport from " << viewport.xmin;
        }
      }
    }
  }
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
