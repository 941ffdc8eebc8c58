// How often surfaces write each pixel, on every road from model coordinates and on mixtures of
// roads: as often as there are layers of surface over the pixel's centre, by the rule that pixel
// (X, Y) belongs to a face when top < Y <= bottom and left < X <= right.
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>

#include "tests/support/CountingRaster.h"
#include "tests/support/ExactCover.h"
#include "tests/support/Stage.h"
#include "vek/Matrix.h"

namespace test {
namespace {

using testing::Each;
using vek::CullMode;

constexpr double kFullTurn = 2 * std::numbers::pi;

enum class Road { Strip, Mesh, Star, List, Polygon, Triangles, Convex };
constexpr Road kRoads[] = {Road::Strip,   Road::Mesh,      Road::Star,  Road::List,
                           Road::Polygon, Road::Triangles, Road::Convex};

std::ostream& operator<<(std::ostream& out, Road road) {
  return out << std::array{"strip", "mesh", "star", "list", "polygon", "triangles", "convex"}
             [static_cast<size_t>(road)];
}

using Points = std::vector<Vek_pt_f3d>;
using Corners = std::array<Vek_pt_f3d, 3>;  // wound as the face that they make

// A pixel window: one unit of model coordinates is one pixel, and y runs down.
struct PixelStage : Stage3d {
  static constexpr int kSize = 64;

  PixelStage() : Stage3d(kSize, kSize) {
    ctx.setVdcWindow({0, kSize - 1, 0, kSize - 1, -kSize, kSize}, vek::YAxis::Down);
  }
};

std::vector<Vek_pt_list> listsOf(const std::vector<Points>& polygons) {
  std::vector<Vek_pt_list> lists;
  for (const Points& polygon : polygons) lists.push_back(vek::pointList(polygon));
  return lists;
}

// Draws triangles, each wound as the face it makes, on a road that takes them one by one.
void drawTriangles(VekContext3d& ctx, Road road, const std::vector<Corners>& triangles) {
  std::vector<Points> polygons;
  Points list;
  for (const Corners& t : triangles) {
    polygons.push_back({t.begin(), t.end()});
    list.insert(list.end(), t.begin(), t.end());
  }
  switch (road) {
    case Road::List:
      return ctx.triangleList(vek::triangle_flag::kIndependent, vek::pointList(list));
    case Road::Polygon:
      for (const Points& polygon : polygons) ctx.polygon(vek::pointList(polygon));
      return;
    case Road::Triangles:
      return ctx.multiSimplePolygon(vek::polygon_flag::kTriangles, listsOf(polygons));
    case Road::Convex: return ctx.multiSimplePolygon(vek::polygon_flag::kConvex, listsOf(polygons));
    default: throw std::invalid_argument("not a road of single triangles");
  }
}

// The faces of a strip: each odd one is wound against the order of its points.
std::vector<Corners> stripFaces(const Points& strip) {
  std::vector<Corners> faces;
  for (size_t i = 0; i + 2 < strip.size(); ++i) {
    faces.push_back(i % 2 ? Corners{strip[i + 1], strip[i], strip[i + 2]}
                          : Corners{strip[i], strip[i + 1], strip[i + 2]});
  }
  return faces;
}

// A grid of points, row after row, whose quadrilaterals (j, i), (j, i + 1), (j + 1, i + 1),
// (j + 1, i) are all wound alike.
struct Grid {
  uint32_t rows = 0, columns = 0;  // of points
  Points points;

  const Vek_pt_f3d& at(uint32_t j, uint32_t i) const { return points[j * columns + i]; }
  Points row(uint32_t j) const {
    return {points.begin() + j * columns, points.begin() + (j + 1) * columns};
  }

  // Draws the quadrilaterals between rows j and j + 1, and gives the faces that it drew. A mesh is
  // drawn as strips, and a strip cuts each quadrilateral from its first corner to its third; the
  // other roads cut it from its second to its fourth.
  std::vector<Corners> drawBand(VekContext3d& ctx, Road road, uint32_t j) const {
    const Points upper = row(j), lower = row(j + 1);
    Points strip;
    for (uint32_t i = 0; i < columns; ++i) strip.insert(strip.end(), {lower[i], upper[i]});
    if (road == Road::Mesh) {
      Points band = lower;
      band.insert(band.end(), upper.begin(), upper.end());
      ctx.quadrilateralMesh(2, columns, vek::pointList(band));
      return stripFaces(strip);
    }
    if (road == Road::Strip) {
      ctx.triangleStrip(vek::pointList(strip));
      return stripFaces(strip);
    }
    std::vector<Corners> faces;
    for (uint32_t i = 0; i + 1 < columns; ++i) {
      faces.push_back({upper[i], upper[i + 1], lower[i]});
      faces.push_back({upper[i + 1], lower[i + 1], lower[i]});
      if (road == Road::Star) {
        const Points star{upper[i + 1], lower[i + 1], lower[i], upper[i]};
        ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(star));
      }
    }
    if (road != Road::Star) drawTriangles(ctx, road, faces);
    return faces;
  }
};

// A closed surface as a grid of points: a sphere, whose first and last rows are its poles, or a
// torus, whose last row and column repeat its first.
struct Surface {
  enum class Kind { Sphere, Torus } kind = Kind::Sphere;
  uint32_t bands = 0, segments = 0;

  // On the unit sphere, or on a torus about the z axis that reaches out to 1.
  Vek_pt_d3d at(uint32_t j, uint32_t i) const {
    const double around = kFullTurn * (i % segments) / segments;
    if (kind == Kind::Torus) {
      constexpr double kTube = 0.35;
      const double across = kFullTurn * (j % bands) / bands;
      const double reach = 1 - kTube + kTube * std::cos(across);
      return {reach * std::cos(around), reach * std::sin(around), kTube * std::sin(across)};
    }
    if (j == 0 || j == bands) return {0, 0, j == 0 ? -1.0 : 1.0};
    const double latitude = std::numbers::pi * j / bands - std::numbers::pi / 2;
    return {std::cos(latitude) * std::cos(around), std::cos(latitude) * std::sin(around),
            std::sin(latitude)};
  }

  template <class Place>
  Grid grid(Place place) const {
    Grid grid{bands + 1, segments + 1, {}};
    for (uint32_t j = 0; j <= bands; ++j) {
      for (uint32_t i = 0; i <= segments; ++i) grid.points.push_back(place(at(j, i)));
    }
    return grid;
  }

  // A star about each pole draws the band next to it.
  std::vector<Corners> draw(VekContext3d& ctx, const Grid& grid, Road road, uint32_t j) const {
    const bool south = j == 0, north = j + 1 == bands;
    if (road != Road::Star || kind != Kind::Sphere || !(south || north)) {
      return grid.drawBand(ctx, road, j);
    }
    Points rim = grid.row(south ? 1 : j);
    if (south) std::ranges::reverse(rim);
    Points star{grid.at(south ? 0 : bands, 0)};
    star.insert(star.end(), rim.begin(), rim.end());
    ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(star));
    std::vector<Corners> faces;
    for (size_t k = 1; k + 1 < star.size(); ++k) faces.push_back({star[0], star[k], star[k + 1]});
    return faces;
  }
};

// A stage and the model points of a surface on it. In a parallel view the window is in pixels, and
// the surface a circle of 28 pixels across; in perspective it lies 3.2 from the eye, which sees 1
// to 10 away. A grain of 1 puts the points on pixel centres, 0.5 on halves too, and 0 leaves them
// where they fall; a jitter then moves each by up to that many pixels along each axis. A shift, in
// radii of the surface, moves it across the view, out over its sides, or nearer or further.
class Scene {
 public:
  static constexpr int kSize = 64;
  static constexpr double kEyeDistance = 3.2;

  Scene(bool perspective, float grain, const vek::Matrix& turn, Vek_pt_d3d shift = {},
        double jitter = 0)
      : perspective_(perspective), grain_(grain), jitter_(jitter), turn_(turn), shift_(shift) {
    if (perspective) {
      stage.ctx.setViewTransform(vek::lookAt({0, 0, kEyeDistance}, {}, {0, 1, 0}) *
                                 vek::perspective(0.75, 1, 1, 10));
    } else {
      stage.ctx.setVdcWindow({0, kSize - 1, 0, kSize - 1, -kSize, kSize}, vek::YAxis::Down);
    }
    toDevice_ = stage.ctx.viewGroup.getDvmTrans()->matrix();
    toModel_ = inverse(toDevice_);
  }

  bool isExact() const { return !perspective_ && grain_ != 0; }

  // A face takes its side from its normal in model coordinates. Where points that rounding has
  // moved off a pixel centre make a sliver between two that lie on one, that need not be its side
  // on the device.
  bool hasTrueSides() const { return grain_ == 0; }

  Vek_pt_f3d modelPoint(Vek_pt_d3d onSurface) const {
    vek::Row p = vek::Row{onSurface.x, onSurface.y, onSurface.z, 1} * turn_;
    p = {p[0] + shift_.x, p[1] + shift_.y, p[2] + shift_.z, 1};
    if (!perspective_) {
      const double middle = grain_ == 0 ? 31.37 : 32;
      p = {middle + 28 * p[0], middle + 0.83 + 28 * p[1], 28 * p[2], 1};
    }
    if (grain_ != 0) {
      vek::Row d = p * toDevice_;
      const std::array<double, 2> nudge = nudgeOf(onSurface);
      for (const size_t axis : {0, 1})
        d[axis] = (grain_ * std::round(d[axis] / d[3] / grain_) + nudge[axis]) * d[3];
      p = d * toModel_;
    }
    return {static_cast<float>(p[0] / p[3]), static_cast<float>(p[1] / p[3]),
            static_cast<float>(p[2] / p[3])};
  }

  friend std::ostream& operator<<(std::ostream& out, const Scene& scene) {
    return out << (scene.perspective_ ? "perspective" : "parallel") << ", grain " << scene.grain_
               << ", jitter " << scene.jitter_;
  }

  Stage3d stage{kSize, kSize};

 private:
  // Drawn from the point on the surface alone, so that the copies of one point, at a pole or where
  // a torus closes, stay one point.
  std::array<double, 2> nudgeOf(Vek_pt_d3d onSurface) const {
    if (jitter_ == 0) return {};
    const auto bits = [](double value) { return std::bit_cast<uint64_t>(value); };
    std::mt19937_64 draw(bits(onSurface.x) ^ (bits(onSurface.y) * 3) ^ (bits(onSurface.z) * 7));
    std::uniform_real_distribution<double> within(-jitter_, jitter_);
    return {within(draw), within(draw)};
  }

  bool perspective_;
  float grain_;
  double jitter_;
  vek::Matrix turn_, toDevice_, toModel_;
  Vek_pt_d3d shift_;
};

// Counts the writes of each pixel with each side culled and with none.
struct Writes {
  std::vector<int> all, front, back;
};

template <class Draw>
Writes countWrites(Stage3d& stage, Draw draw) {
  CountingRaster counts(stage.ctx);
  Writes writes;
  for (const CullMode cull : {CullMode::None, CullMode::Back, CullMode::Front}) {
    counts.reset();
    stage.ctx.faceCullMode = cull;
    draw();
    EXPECT_EQ(counts.beyondRaster(), 0);
    (cull == CullMode::None   ? writes.all
     : cull == CullMode::Back ? writes.front
                              : writes.back) = counts.all();
  }
  return writes;
}

// Where two pictures of counts first differ, as "x, y: a and b", or nothing.
std::string firstDifference(const std::vector<int>& a, const std::vector<int>& b, int width) {
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k] != b[k]) {
      return testing::PrintToString(k % width) + ", " + testing::PrintToString(k / width) + ": " +
             testing::PrintToString(a[k]) + " and " + testing::PrintToString(b[k]);
    }
  }
  return "";
}

// Faces that wind clockwise on the device, where y runs down, face the viewer.
void addExactCover(std::vector<int>& all, std::vector<int>& front, const Corners& c, int width) {
  const double turn =
      (double{c[1].x} - c[0].x) * (c[2].y - c[0].y) - (double{c[1].y} - c[0].y) * (c[2].x - c[0].x);
  const ExactTriangle exact({{{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}}});
  const auto [left, right] = std::minmax({c[0].x, c[1].x, c[2].x});
  const auto [top, bottom] = std::minmax({c[0].y, c[1].y, c[2].y});
  for (auto y = static_cast<int>(std::floor(top)); y <= static_cast<int>(bottom); ++y) {
    for (auto x = static_cast<int>(std::floor(left)); x <= static_cast<int>(right); ++x) {
      if (x < 0 || y < 0 || x >= width || y >= width || !exact.covers(x, y)) continue;
      all[y * width + x] += 1;
      front[y * width + x] += turn > 0;
    }
  }
}

}  // namespace

// A quadrilateral as one face: a polygon, or a set of simple polygons of one of its kinds.
void drawQuadrilateral(VekContext3d& ctx, uint32_t kind, const Points& corners) {
  if (kind == ~0u) return ctx.polygon(vek::pointList(corners));
  ctx.multiSimplePolygon(kind, listsOf({corners}));
}
constexpr uint32_t kQuadrilateralKinds[] = {~0u, vek::polygon_flag::kQuadrilaterals,
                                            vek::polygon_flag::kConvex, 0};

TEST(Watertight, SquaresInAPixelWindowOwnTheirRightAndLowerSidesOnEveryRoad) {
  struct Square {
    float left, top, right, bottom;
  };
  // As two triangles on a road, or, past the roads, as a quadrilateral of a kind.
  const auto draw = [](VekContext3d& ctx, size_t way, const Square& s) {
    const Vek_pt_f3d a{s.left, s.top, 0}, b{s.right, s.top, 0}, c{s.right, s.bottom, 0},
        d{s.left, s.bottom, 0};
    if (way >= std::size(kRoads)) {
      return drawQuadrilateral(ctx, kQuadrilateralKinds[way - std::size(kRoads)], {a, b, c, d});
    }
    Grid{2, 2, {a, b, d, c}}.drawBand(ctx, kRoads[way], 0);
  };
  constexpr size_t kWays = std::size(kRoads) + std::size(kQuadrilateralKinds);
  const auto expectCover = [](const CountingRaster& counts, std::initializer_list<Square> union_) {
    for (int y = 0; y < PixelStage::kSize; ++y) {
      for (int x = 0; x < PixelStage::kSize; ++x) {
        const bool inside = std::ranges::any_of(union_, [&](const Square& s) {
          return s.left < x && x <= s.right && s.top < y && y <= s.bottom;
        });
        ASSERT_EQ(counts.at(x, y), inside) << "at " << x << ", " << y;
      }
    }
  };

  // The last ones reach out over the sides of the view, and are clipped.
  const Square squares[] = {
      {5, 5, 15, 15},         {20.5f, 30, 41, 33.5f}, {0.5f, 40.5f, 7.5f, 62.5f},
      {50, 2, 50.5f, 60},     {-10, 5, 15, 15},       {-7.5f, -3, 9.5f, 20},
      {50, 40.5f, 80, 75.5f}, {40, -20, 63, 63},      {-1, -1, 64, 64}};
  for (const Square& square : squares) {
    for (size_t way = 0; way < kWays; ++way) {
      SCOPED_TRACE(testing::Message() << "square at " << square.left << ", way " << way);
      PixelStage stage;
      const CountingRaster counts(stage.ctx);
      draw(stage.ctx, way, square);
      expectCover(counts, {square});
    }
  }
  // Two squares that share a side, on any two roads.
  for (size_t first = 0; first < kWays; ++first) {
    for (size_t second = 0; second < kWays; ++second) {
      SCOPED_TRACE(testing::Message() << "ways " << first << " and " << second);
      PixelStage stage;
      const CountingRaster counts(stage.ctx);
      const Square square{5, 5, 15, 15}, right{15, 5, 25, 15}, below{5, 15, 15, 22};
      draw(stage.ctx, first, square);
      draw(stage.ctx, second, right);
      draw(stage.ctx, second, below);
      expectCover(counts, {square, right, below});
    }
  }
}

// Corners on pixel centres, halves and quarters, where every side passes through pixel centres.
TEST(Watertight, TrianglesOnTheQuarterPixelGridCoverThePixelsOfTheRuleOnEveryRoad) {
  PixelStage stage;
  CountingRaster counts(stage.ctx);
  std::mt19937 random(11);
  for (int seed = 0; seed < 200; ++seed) {
    const float steps = std::array{1.0f, 2.0f, 4.0f}[seed % 3];
    const float size = seed % 5 == 0 ? 6.0f : 63.0f;
    std::uniform_int_distribution<int> grid(0, static_cast<int>(size * steps));
    Corners corners{Vek_pt_f3d{22, 32, 0}, {50, 10, 0}, {50, 30, 0}};  // only a corner on row 32
    if (seed > 0) {
      for (Vek_pt_f3d& p : corners) p = {grid(random) / steps, grid(random) / steps, 0};
    }
    const ExactTriangle exact({{{corners[0].x, corners[0].y},
                                {corners[1].x, corners[1].y},
                                {corners[2].x, corners[2].y}}});
    const Points points(corners.begin(), corners.end());
    for (const Road road : kRoads) {
      if (road == Road::Mesh) continue;
      counts.reset();
      if (road == Road::Strip) {
        stage.ctx.triangleStrip(vek::pointList(points));
      } else if (road == Road::Star) {
        stage.ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(points));
      } else {
        drawTriangles(stage.ctx, road, {corners});
      }
      for (int y = 0; y < PixelStage::kSize; ++y) {
        for (int x = 0; x < PixelStage::kSize; ++x) {
          ASSERT_EQ(counts.at(x, y), exact.covers(x, y))
              << road << ", seed " << seed << ", at " << x << ", " << y;
        }
      }
    }
  }
}

// A fan of faces about a hub a hair off a pixel centre, with its rim on whole pixels or as near
// them: sides that meet at the hub cross the rows next to it a hair apart, and each must be found
// on its own side of a pixel centre there, or a face between two sides on one side of it gives way
// to the faces beyond both. Each pixel inside the rim is written once, the hub's too. The first fan
// has a side 5e-8 left of the centre below the hub, where single-precision differences of its
// corners would put it on the centre, and a spoke a hair left of straight down.
TEST(Watertight, FansAboutAHubNextToAPixelCentreWriteEachPixelOnceOnEveryRoad) {
  constexpr float kHair = 0x1p-22f;  // four of them are less than a millionth
  std::mt19937 random(23);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution(low, high)(random);
  };
  const auto either = [&] { return std::bernoulli_distribution()(random); };
  const auto hairs = [&](int most) {
    return kHair * static_cast<float>(std::uniform_int_distribution(-most, most)(random));
  };
  // Half the time on a whole pixel, so that a spoke along its row or column is a hair off it.
  const auto nearPixel = [&](double value) {
    return std::round(static_cast<float>(value)) + (either() ? hairs(4) : 0);
  };
  for (int seed = 0; seed < 400; ++seed) {
    Vek_pt_f3d hub{12, 2 - kHair, 0};
    Points rim{{4, 0, 0}, {18, -4, 0}, {18, 5, 0}, {12 - 4 * kHair, 8 - 6 * kHair, 0}, {11, 7, 0}};
    if (seed > 0) {
      // Next to the top or the left side of the view half the time, where rows and columns are
      // nearest 0 and floats finest.
      const auto across = [&] { return either() ? uniform(1, 3) : uniform(16, 48); };
      hub = {nearPixel(across()), nearPixel(across()), 0};
      // Spokes at least 45 degrees apart less twice what turns them, while rounding turns a rim
      // point 5 or more away by 8.2 degrees at most: so the rim keeps their order, and its sides
      // pass more than 2.8 from the hub.
      rim.resize(std::uniform_int_distribution(5, 8)(random));
      for (size_t k = 0; k < rim.size(); ++k) {
        const double angle = kFullTurn * (static_cast<double>(k) + uniform(-0.05, 0.05)) /
                             static_cast<double>(rim.size());
        const double reach = uniform(5, 12);
        rim[k] = {nearPixel(hub.x + reach * std::cos(angle)),
                  nearPixel(hub.y + reach * std::sin(angle)), 0};
      }
    }
    const size_t spokes = rim.size();
    std::vector<Corners> faces;
    for (size_t k = 0; k < spokes; ++k) faces.push_back({hub, rim[k], rim[(k + 1) % spokes]});
    Points star{hub};
    star.insert(star.end(), rim.begin(), rim.end());
    star.push_back(rim.front());

    // Faces one by one on the roads in turn, then all on each road.
    const std::optional<Road> roads[] = {std::nullopt,  Road::Star,      Road::List,
                                         Road::Polygon, Road::Triangles, Road::Convex};
    for (const std::optional<Road> road : roads) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", hub at " << hub.x << ", " << hub.y
                                      << ", " << (road ? testing::PrintToString(*road) : "mixed"));
      PixelStage stage;
      const CountingRaster counts(stage.ctx);
      if (road == Road::Star) {
        stage.ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(star));
      } else if (road) {
        drawTriangles(stage.ctx, *road, faces);
      } else {
        for (size_t k = 0; k < faces.size(); ++k) {
          drawTriangles(stage.ctx, roads[2 + k % 4].value(), {faces[k]});
        }
      }
      for (int y = 0; y < PixelStage::kSize; ++y) {
        for (int x = 0; x < PixelStage::kSize; ++x) {
          const bool nearHub = std::hypot(x - hub.x, y - hub.y) < 2.8f;
          ASSERT_EQ(counts.at(x, y), nearHub ? 1 : std::min(counts.at(x, y), 1))
              << "at " << x << ", " << y;
        }
      }
    }
  }
}

// Draws the faces of a fan about a hub, each as a face of its own on a road, or all about the hub
// as a star; a closed fan's last face goes back to its first rim point. On a mesh a face is a
// quadrilateral of two rows whose upper row is the hub twice, so that one of its two triangles has
// no area.
void drawFan(VekContext3d& ctx, Road road, const Vek_pt_f3d& hub, const Points& rim, bool closed) {
  std::vector<Corners> faces;
  for (size_t k = 0; k + !closed < rim.size(); ++k) {
    faces.push_back({hub, rim[k], rim[(k + 1) % rim.size()]});
  }
  switch (road) {
    case Road::Star: {
      Points star{hub};
      star.insert(star.end(), rim.begin(), rim.end());
      if (closed) star.push_back(rim.front());
      return ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(star));
    }
    case Road::Strip:
      for (const Corners& face : faces) ctx.triangleStrip(vek::pointList(face));
      return;
    case Road::Mesh:
      for (const Corners& face : faces) {
        const Points band{face[1], face[2], hub, hub};
        ctx.quadrilateralMesh(2, 2, vek::pointList(band));
      }
      return;
    default: return drawTriangles(ctx, road, faces);
  }
}

// Fans about a hub a hair above the centre of pixel (0, 0), in a window where a pixel is a unit of
// model coordinates: each face, alone and in the fan, writes the pixels that the rule gives it,
// worked out in integers. The sides that meet at the hub cross row 0 a hair from that centre, on
// the side of it where their rim points lie, and with the hub 2^-53 above it and a rim point's y
// in [1, 2), the crossing rounded to the nearest double lies on it. In the first fan, two spokes
// cross row 0 at -5.1e-17 and -3.6e-17, and the rim reaches beyond the view.
TEST(Watertight, SidesAHairFromAPixelCentreLeaveItToTheFaceOverItOnEveryRoad) {
  constexpr int kFinestBits = 60;  // of the corners' fractions
  constexpr int kSize = 2;
  // Right of and below the hub the rim reaches beyond the view; left of and above it, it keeps
  // within the outer sides of the view's first column and row.
  constexpr double kReach = 3.5, kBehind = -0.99;
  std::mt19937 random(29);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution(low, high)(random);
  };
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
  };
  for (int seed = 0; seed < 200; ++seed) {
    Vek_pt_f3d hub{0, -0x1p-53f, 0};
    Points rim{{-1, -1.4f, 0},
               {1.4f, -1, 0},
               {1.4f, 1.2f, 0},
               {-0x1.9a7edp-3f, 0x1.38b4bap-1f, 0},
               {-0x1.daea9ep-2f, 0x1.00ea58p+0f, 0},
               {-1.4f, 0.3f, 0}};
    if (seed > 0) {
      // Below the hub mostly with y in [2^e, 2^(e + 1)) for a hub 2^(e - 53) above the centre, and
      // left or right of it by as much or nothing: offsets that the view keeps.
      const int e = pick(0, 1);
      hub = {std::ldexp(static_cast<float>(pick(-1, 1)), e - 53), -std::ldexp(1.0f, e - 53), 0};
      rim.resize(static_cast<size_t>(pick(4, 8)));
      for (size_t k = 0; k < rim.size(); ++k) {
        const double angle = kFullTurn * (static_cast<double>(k) + uniform(-0.2, 0.2)) /
                             static_cast<double>(rim.size());
        const double c = std::cos(angle), s = std::sin(angle);
        double most = kReach;
        if (c < 0) most = std::min(most, kBehind / c);
        if (s < 0) most = std::min(most, kBehind / s);
        const double reach =
            s > 0.1 ? std::min(most, std::ldexp(uniform(1, 2), e) / s) : uniform(0.3, most);
        const auto onGrid = [](double v) {
          return std::abs(v) < 0x1p-30 ? 0.0f : static_cast<float>(v);
        };
        rim[k] = {onGrid(reach * c), onGrid(reach * s), 0};
      }
    }
    // What the rule gives each face, and the fan.
    const auto area = static_cast<size_t>(kSize * kSize);
    std::vector<std::vector<int>> exact(rim.size() + 1, std::vector<int>(area));
    for (size_t k = 0; k < rim.size(); ++k) {
      const Vek_pt_f3d &a = rim[k], &b = rim[(k + 1) % rim.size()];
      const GridTriangle<kFinestBits> face({{{hub.x, hub.y}, {a.x, a.y}, {b.x, b.y}}});
      for (size_t i = 0; i < area; ++i) {
        exact[k][i] = face.covers(static_cast<int>(i) % kSize, static_cast<int>(i) / kSize);
        exact[rim.size()][i] += exact[k][i];
      }
    }
    for (const Road road : kRoads) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", hub at " << hub.x << ", " << hub.y << ", " << road);
      Stage3d stage(kSize, kSize);
      stage.ctx.setVdcWindow({0, kSize - 1.0, 0, kSize - 1.0, -1, 1}, vek::YAxis::Down);
      CountingRaster counts(stage.ctx);
      drawFan(stage.ctx, road, hub, rim, true);
      ASSERT_EQ(firstDifference(counts.all(), exact[rim.size()], kSize), "");
      for (size_t k = 0; k < rim.size(); ++k) {
        counts.reset();
        drawFan(stage.ctx, road, hub, {rim[k], rim[(k + 1) % rim.size()]}, false);
        ASSERT_EQ(firstDifference(counts.all(), exact[k], kSize), "") << "face " << k;
      }
    }
  }
}

// Spheres and tori of a few large faces to many smaller than a pixel, seen from a pole or along the
// axis and from the side. Over a closed surface the faces that face the viewer are as many as
// those that face away, pixel by pixel, and over a convex one there is one of each; with corners
// on pixel centres or halves in a parallel view, the faces that cover a pixel are known exactly.
constexpr int kMixedRoads = -1;

// Draws a surface on a road, or on the roads in turn band by band, and gives the faces drawn.
Writes drawSurface(const Surface& surface, Scene& scene, int road, std::vector<Corners>& faces) {
  const Grid grid = surface.grid([&](Vek_pt_d3d q) { return scene.modelPoint(q); });
  const Writes writes = countWrites(scene.stage, [&] {
    faces.clear();
    for (uint32_t j = 0; j < surface.bands; ++j) {
      const Road on = road == kMixedRoads ? kRoads[j % std::size(kRoads)] : kRoads[road];
      std::ranges::copy(surface.draw(scene.stage.ctx, grid, on, j), back_inserter(faces));
    }
  });
  std::vector<int> both(writes.all.size());
  std::ranges::transform(writes.front, writes.back, both.begin(), std::plus());
  EXPECT_EQ(firstDifference(writes.all, both, Scene::kSize), "");
  return writes;
}

// Draws a closed surface and checks the layers over each pixel; with `exact`, against the pixels
// that the rule gives each face.
void expectLayers(const Surface& surface, Scene& scene, bool convex, int road, bool exact) {
  std::vector<Corners> faces;
  const Writes writes = drawSurface(surface, scene, road, faces);
  ASSERT_EQ(std::ranges::count_if(writes.all, [](int n) { return n % 2; }), 0);
  if (exact) {
    std::vector<int> all(writes.all.size()), front(writes.all.size());
    for (const Corners& face : faces) addExactCover(all, front, face, Scene::kSize);
    ASSERT_EQ(firstDifference(writes.all, all, Scene::kSize), "");
    ASSERT_EQ(firstDifference(writes.front, front, Scene::kSize), "");
  } else if (scene.hasTrueSides()) {
    ASSERT_EQ(firstDifference(writes.front, writes.back, Scene::kSize), "");
    if (convex) {
      ASSERT_LE(std::ranges::max(writes.front), 1);
    }
  }
  ASSERT_GT(std::reduce(writes.front.begin(), writes.front.end()), 300);
}

std::string roadName(int road) {
  return road == kMixedRoads ? "mixed" : testing::PrintToString(kRoads[road]);
}

TEST(Watertight, ClosedSurfacesWriteEachPixelOnceForEachLayerOnEveryRoad) {
  using Kind = Surface::Kind;
  struct View {
    Kind kind;
    double tilt;                                       // of the axis away from the line of sight
    std::vector<std::pair<uint32_t, uint32_t>> sizes;  // bands and segments
  };
  const View views[] = {
      {Kind::Sphere, 0, {{2, 3}, {5, 8}, {16, 30}, {60, 200}}},
      {Kind::Sphere, 1.1, {{3, 4}, {10, 14}, {40, 70}}},
      {Kind::Torus, 0, {{3, 5}, {8, 16}, {30, 90}}},
      {Kind::Torus, 0.9, {{6, 10}, {20, 40}}},
  };
  const std::pair<bool, float> placements[] = {
      {false, 1}, {false, 0.5f}, {false, 0}, {true, 1}, {true, 0}};
  std::mt19937 random(5);

  for (const View& view : views) {
    const bool convex = view.kind == Kind::Sphere || view.tilt == 0;
    for (const auto& [bands, segments] : view.sizes) {
      const Surface surface{view.kind, bands, segments};
      for (const auto& [perspective, grain] : placements) {
        const double spin = grain == 0 ? std::uniform_real_distribution(0.0, 1.0)(random) : 0;
        Scene scene(perspective, grain, vek::rotateZ(spin) * vek::rotateX(view.tilt));
        for (int road = kMixedRoads; road < static_cast<int>(std::size(kRoads)); ++road) {
          SCOPED_TRACE(testing::Message() << (view.kind == Kind::Sphere ? "sphere" : "torus")
                                          << " tilted " << view.tilt << ", " << bands << " by "
                                          << segments << ", " << scene << ", " << roadName(road));
          expectLayers(surface, scene, convex, road, scene.isExact());
        }
      }
    }
  }
}

// A surface that reaches out over the sides of the view: the faces that cross a side are clipped,
// and their kept corners land where their unclipped neighbours put the same points. Where a face's
// side is cut, the crossing is rounded, and a pixel centre that lies on that side exactly may fall
// on either face of it; so the faces are held to the layers, not to the pixels of the rule.
TEST(Watertight, SurfacesClippedAtTheSidesOfTheViewMeetTheirUnclippedNeighbours) {
  using Kind = Surface::Kind;
  const Vek_pt_d3d shifts[] = {{1.02, 0.13, 0}, {-0.71, -0.93, 0}, {0.2, 0.97, 0}};
  const std::pair<bool, float> placements[] = {
      {false, 1}, {false, 0.5f}, {false, 0}, {true, 1}, {true, 0}};
  std::mt19937 random(7);
  for (const Kind kind : {Kind::Sphere, Kind::Torus}) {
    for (const auto& [bands, segments] : {std::pair{6u, 10u}, {24u, 40u}}) {
      const Surface surface{kind, bands, segments};
      for (const Vek_pt_d3d& shift : shifts) {
        for (const auto& [perspective, grain] : placements) {
          const double spin = grain == 0 ? std::uniform_real_distribution(0.0, 1.0)(random) : 0;
          Scene scene(perspective, grain, vek::rotateZ(spin) * vek::rotateX(0.6), shift);
          for (int road = kMixedRoads; road < static_cast<int>(std::size(kRoads)); ++road) {
            SCOPED_TRACE(testing::Message()
                         << (kind == Kind::Sphere ? "sphere" : "torus") << ", " << bands << " by "
                         << segments << ", shifted " << shift.x << ", " << shift.y << ", " << scene
                         << ", " << roadName(road));
            expectLayers(surface, scene, kind == Kind::Sphere, road, /*exact=*/false);
          }
        }
      }
    }
  }
}

// A closed surface cut by the near plane or by the far one. Along the ray through a pixel centre,
// faces that face the eye and faces that face away take turns, where the ray enters and leaves
// what the surface encloses; what the plane cuts off leaves one more of those that face away, where
// the ray meets the near plane inside, or one more of those that face the eye, where it meets the
// far plane inside.
void expectCutLayers(const Surface& surface, Scene& scene, int road, bool nearCut) {
  std::vector<Corners> faces;
  const Writes writes = drawSurface(surface, scene, road, faces);
  const std::vector<int>& more = nearCut ? writes.back : writes.front;
  const std::vector<int>& fewer = nearCut ? writes.front : writes.back;
  int inside = 0;
  for (size_t k = 0; k < more.size(); ++k) {
    const int cutOff = more[k] - fewer[k];
    ASSERT_TRUE(cutOff == 0 || cutOff == 1) << "at " << k % Scene::kSize << ", " << k / Scene::kSize
                                            << ": " << more[k] << " and " << fewer[k];
    inside += cutOff;
  }
  ASSERT_GT(inside, 0);
  ASSERT_GT(std::reduce(more.begin(), more.end()), 40);
}

// In perspective, corners on pixel centres or their halves, or within a millionth of a pixel of
// them, put sides that meet at a corner a hair apart where they cross a row next to it: each face
// between them must still cover its pixels there and no others, clipped or not. The surfaces lie
// at random across the view and out over its sides, and spheres reach through its near plane or its
// far one.
TEST(Watertight, SurfacesInPerspectiveWithCornersNextToPixelCentresKeepTheirLayers) {
  using Kind = Surface::Kind;
  enum class Depth { Middle, Near, Far };
  // The eye's distance to the surface's centre: near enough for the near plane to cut it, or far
  // enough for the far plane to cut it, but not both.
  constexpr double kDistances[] = {Scene::kEyeDistance, 1.9, 9.3};
  // How far the centre moves across the view at most, in radii: out over its sides.
  constexpr double kAcross[] = {1.3, 0.4, 3.3};
  constexpr std::pair<uint32_t, uint32_t> kSizes[] = {{6, 10}, {12, 20}, {24, 40}};
  std::mt19937 random(16);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution(low, high)(random);
  };
  for (int seed = 0; seed < 96; ++seed) {
    const Kind kind = seed % 4 == 1 ? Kind::Torus : Kind::Sphere;
    const Depth depth = seed % 4 < 2 ? Depth::Middle : seed % 4 == 2 ? Depth::Near : Depth::Far;
    const auto [bands, segments] = kSizes[seed / 4 % 3];
    const Surface surface{kind, bands, segments};
    const auto at = static_cast<size_t>(depth);
    const Vek_pt_d3d shift{uniform(-kAcross[at], kAcross[at]), uniform(-kAcross[at], kAcross[at]),
                           Scene::kEyeDistance - kDistances[at]};
    // Where the near or the far plane cuts, which faces face the eye must be true on the device.
    const float grain = depth != Depth::Middle ? 0 : seed % 3 == 2 ? 0.5f : 1;
    const double jitter = grain != 0 && seed % 2 ? 1e-6 : 0;
    const vek::Matrix turn = vek::rotateZ(uniform(0, kFullTurn)) * vek::rotateX(uniform(0, 1.5));
    Scene scene(/*perspective=*/true, grain, turn, shift, jitter);
    for (int road = kMixedRoads; road < static_cast<int>(std::size(kRoads)); ++road) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", " << (kind == Kind::Sphere ? "sphere" : "torus") << ", "
                   << bands << " by " << segments << ", shifted " << shift.x << ", " << shift.y
                   << ", " << shift.z << ", " << scene << ", " << roadName(road));
      if (depth == Depth::Middle) {
        expectLayers(surface, scene, kind == Kind::Sphere, road, /*exact=*/false);
      } else {
        expectCutLayers(surface, scene, road, depth == Depth::Near);
      }
    }
  }
}

// In a viewport smaller than the raster, a surface that reaches out over the viewport's sides is
// drawn within it alone, in whole layers: a point that lands inside the viewport counts as inside
// its sides, and one that lands beyond them as beyond.
TEST(Watertight, SurfacesInAViewportSmallerThanTheRasterStayInsideItInWholeLayers) {
  using Kind = Surface::Kind;
  const Vek_bounds_i2d viewports[] = {{10, 50, 20, 40}, {0, 30, 33, 63}, {5, 6, 7, 60}};
  std::mt19937 random(3);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution(low, high)(random);
  };
  int drawn = 0;  // of the surfaces on each road
  for (int seed = 0; seed < 36; ++seed) {
    const Surface surface{seed % 2 ? Kind::Torus : Kind::Sphere, 12, 20};
    const float grain = std::array{0.0f, 1.0f, 0.5f}[seed % 3];
    const vek::Matrix turn = vek::rotateZ(uniform(0, kFullTurn)) * vek::rotateX(uniform(0, 1.5));
    const Vek_pt_d3d shift{uniform(-1.6, 1.6), uniform(-1.6, 1.6), 0};
    Scene scene(/*perspective=*/seed % 4 != 3, grain, turn, shift,
                grain != 0 && seed % 2 ? 1e-6 : 0);
    const Vek_bounds_i2d& viewport = viewports[seed % std::size(viewports)];
    scene.stage.ctx.setDcViewport(viewport);
    const Grid grid = surface.grid([&](Vek_pt_d3d q) { return scene.modelPoint(q); });
    for (int road = kMixedRoads; road < static_cast<int>(std::size(kRoads)); ++road) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", " << scene << ", " << roadName(road));
      CountingRaster counts(scene.stage.ctx);
      for (uint32_t j = 0; j < surface.bands; ++j) {
        surface.draw(scene.stage.ctx, grid,
                     road == kMixedRoads ? kRoads[j % std::size(kRoads)] : kRoads[road], j);
      }
      ASSERT_EQ(counts.outside(viewport), 0);
      ASSERT_EQ(std::ranges::count_if(counts.all(), [](int n) { return n % 2; }), 0);
      drawn += counts.total() > 0;
    }
  }
  EXPECT_GT(drawn, 200);
}

}  // namespace test
