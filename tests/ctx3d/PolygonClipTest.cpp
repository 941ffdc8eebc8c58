// The polygon clipper against an exact clip, with every component of its points.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "ctx3d/Swp3dTransform.h"
#include "tests/support/Pieces3d.h"

namespace {

using namespace test;
using testing::ElementsAre;
using vek::vertex_flag::kInternal;

struct RichPoint {
  static constexpr Vek_pt_type kType = Vek_pt_color_f3d::kType.with(Vek_pt_type::kData);
  float x, y, z;
  Vek_color color;
  std::array<float, 2> data;
};

// A model point, and where the view puts it before the divide.
struct ExactVertex {
  vek::Row model, device;
};

// The depth planes first, then the sides, as the clip goes, so that the points come in its order.
std::vector<ExactVertex> clipExactly(std::vector<ExactVertex> polygon, const Vek_bounds_d3d& box) {
  const std::array bounds{box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
  for (const size_t side : {4, 5, 0, 1, 2, 3}) {
    const auto depthInside = [&](const ExactVertex& v) {
      // Sides come in pairs, low then high, so side / 2 is the axis and an odd side turns the
      // sign. With w = 1 and xmax = 511.5, x = 600 gives -88.5, outside.
      return (v.device[side / 2] - bounds[side] * v.device[3]) * (side % 2 ? -1 : 1);
    };
    std::vector<ExactVertex> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      ExactVertex p = polygon[i];
      const ExactVertex& q = polygon[(i + 1) % polygon.size()];
      const double dp = depthInside(p), dq = depthInside(q);
      if (dp >= 0) kept.push_back(p);
      // Only an edge with one end inside and one outside goes on to be cut; its two depths then
      // differ, and dp / (dp - dq) is the fraction from p: 1 and -3 give 0.25.
      if ((dp >= 0) == (dq >= 0)) continue;
      for (size_t j = 0; j < 4; ++j) {
        // p is a copy that has already been kept if it was inside, so it can now turn into the
        // crossing. Model and device rows take the same fraction, which keeps them the same point.
        p.model[j] = std::lerp(p.model[j], q.model[j], dp / (dp - dq));
        p.device[j] = std::lerp(p.device[j], q.device[j], dp / (dp - dq));
      }
      kept.push_back(p);
    }
    polygon = kept;
  }
  return polygon;
}

// Fills are clipped to the outer sides of the viewport's edge pixels.
Vek_bounds_d3d fillBox(const VekContext3d& ctx) {
  Vek_bounds_d3d box = ctx.getDcViewport();
  // Pixel centres have whole coordinates, so a viewport of 0 to 511 gives -0.5 to 511.5.
  box.xmin -= 0.5;
  box.xmax += 0.5;
  box.ymin -= 0.5;
  box.ymax += 0.5;
  return box;
}

struct PolygonClip : testing::Test, Stage3d {
  PolygonClip() : Stage3d(512, 512) {}

  uint32_t clip(const Veki_point_list& in, bool transform = false, bool negate = false) {
    pipelineOf(ctx).clipPolygon(&in, &out, storage, transform, negate);
    return out.numPts;
  }
  const Vek_pt_f3h& point(size_t i) const { return out.point<Vek_pt_f3h>(i); }

  swp::ClipStorage storage;
  Veki_point_list out;
};

TEST_F(PolygonClip, ConvexPolygonsInPerspectiveAgreeWithAnExactClip) {
  usePerspective(ctx);
  std::mt19937 random(1);
  int cut = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const auto u = [&](double low, double high) { return uniform(random, low, high); };
    const vek::Matrix place = vek::rotateX(u(0, 7)) * vek::rotateY(u(0, 7)) *
                              vek::translate(u(-4, 4), u(-4, 4), u(-11, -2));
    const double radius = u(0.5, 5);
    std::vector<RichPoint> points;
    std::vector<ExactVertex> exact;
    for (int i = 0, n = 3 + trial % 7; i < n; ++i) {
      const double angle = 2 * std::numbers::pi * i / n;
      const vek::Row p = vek::Row{radius * std::cos(angle), radius * std::sin(angle), 0, 1} * place;
      // Rounded first, so that the exact clip starts from the very points that the clipper gets.
      const auto x = float(p[0]), y = float(p[1]), z = float(p[2]);
      // Colour and data values are linear in the position: r is x / 16 and the second data value
      // is z. Wherever an edge is cut, they can be checked against the exact model point.
      points.push_back({x, y, z, {x / 16, y / 16, z / 16}, {x + y, z}});
      exact.push_back({{x, y, z, 1}, vek::Row{x, y, z, 1} * ctx.viewGroup.getDvmTrans()->matrix()});
    }
    exact = clipExactly(exact, fillBox(ctx));

    Veki_point_list in = listOf(points, 2);
    in.hasLightComps = true;
    in.lightComp1 = in.lightComp2 = in.colors;
    ASSERT_EQ(clip(in, true), exact.size());
    cut += !exact.empty() && exact.size() != points.size();
    const swp::Projector projector(ctx.viewGroup);
    for (size_t i = 0; i < exact.size(); ++i) {
      const auto& [model, device] = exact[i];
      // A kept corner lands where every other way to the device puts it.
      const Vek_pt_f3d corner{float(model[0]), float(model[1]), float(model[2])};
      if (std::ranges::any_of(points, [&](const RichPoint& p) {
            return p.x == corner.x && p.y == corner.y && p.z == corner.z;
          })) {
        const Vek_pt_f3d there = projector.toDevice(projector.toClip(corner));
        ASSERT_EQ(point(i).x, there.x);
        ASSERT_EQ(point(i).y, there.y);
        ASSERT_EQ(point(i).z, std::max(there.z, 0.0f));
      }
      ASSERT_NEAR(point(i).x, device[0] / device[3], 0.01);
      ASSERT_NEAR(point(i).y, device[1] / device[3], 0.01);
      ASSERT_NEAR(point(i).z, device[2] / device[3], 1e-4 * VekDevice::kMaxDepth);
      ASSERT_NEAR(point(i).w, device[3], 1e-3);
      ASSERT_NEAR(out.colors[i].r, model[0] / 16, 1e-4);
      ASSERT_NEAR(out.lightComp1[i].g, model[1] / 16, 1e-4);
      ASSERT_NEAR(out.lightComp2[i].b, model[2] / 16, 1e-4);
      ASSERT_NEAR((&out.dataValues[i])[1] / 16, model[2] / 16, 1e-4);
    }
  }
  EXPECT_GT(cut, 500);
}

TEST_F(PolygonClip, CutEdgesKeepTheirFlagAndTheBorderIsInternal) {
  const std::vector<Vek_pt_flag_f3d> triangle{{10, 10, 0, 4}, {900, 20, 0, 8}, {10, 30, 0, 12}};
  out.ptType = Vek_pt_flag_f3d::kType;
  ASSERT_EQ(clip(listOf(triangle)), 4u);
  // A flag speaks for the edge that ends at its point. The first crossing ends what is left of the
  // edge to the corner at x = 900 and takes that corner's 8; the second ends the new border along
  // the side, which is internal; 12 stays with the last corner.
  EXPECT_THAT(Piece(out).flags, ElementsAre(4, 8, kInternal, 12));
  EXPECT_EQ(point(1).x, 511.5f);
}

TEST_F(PolygonClip, OutputGrowsWithTheCrossingsOfAComb) {
  // Every edge crosses the box from top to bottom.
  std::vector<RichPoint> comb;
  for (int i = 0; i < 200; ++i) {
    // The first data value repeats x, which stays linear along an edge, so each crossing can be
    // checked on its own. 200 edges with two crossings each make 400 points, and no corner is
    // inside.
    comb.push_back({1.0f + 2 * i, i % 2 ? 1000.0f : -1000.0f, 5, {}, {1.0f + 2 * i, 7}});
  }
  const std::vector<Vek_pt_f3d> plain{{-5, 5, 5}, {50, 5, 5}, {50, 50, 5}};
  ASSERT_EQ(clip(listOf(plain)), 4u);  // the storage has served points without data values
  ASSERT_EQ(clip(listOf(comb, 2)), 400u);
  for (uint32_t i = 0; i < out.numPts; ++i) {
    ASSERT_NEAR(out.dataValues[i], point(i).x, 1e-3) << i;
  }
}

TEST_F(PolygonClip, SideThatIsSwitchedOffClipsNothingButDepthStaysPositive) {
  ctx.viewClipPlanes = vek::clip_plane::kSides;
  const std::vector<Vek_pt_f3d> triangle{{10, 10, -50}, {90, 10, 3e7}, {10, 90, 0}};
  ASSERT_EQ(clip(listOf(triangle)), 3u);
  EXPECT_EQ(point(0).z, 0);
  EXPECT_EQ(point(1).z, 3e7f);
}

TEST_F(PolygonClip, NegationShowsWhatIsBehindTheEyeAndNothingElse) {
  const std::vector<Vek_pt_f3h> front{{0, 0, 0, 2}, {1, 0, 0, 2}, {0, 1, 0, 2}};
  const std::vector<Vek_pt_f3h> behind{{0, 0, 0, -2}, {1, 0, 0, -2}, {0, 1, 0, -2}};
  EXPECT_EQ(clip(listOf(front), true, true), 0u);
  EXPECT_EQ(clip(listOf(behind), true, false), 0u);
  ASSERT_EQ(clip(listOf(behind), true, true), 3u);
  EXPECT_EQ(point(1).w, 2);
  // (1, 0, 0, -2) becomes (-1, 0, 0, 2), so x is -0.5 after the divide, and -1 to 1 spread over 0
  // to 511 puts it a quarter of the way.
  EXPECT_NEAR(point(1).x, 511 * 0.25, 1e-3);
}

TEST_F(PolygonClip, NothingIsLeftOfALineOrOfPointsWithoutAPlace) {
  const std::vector<std::vector<Vek_pt_f3h>> polygons{
      {},
      {{0, 0, 0, 1}, {0.5f, 0, 0, 1}},
      {{0, 0, 0, 0}, {0.5f, 0, 0, 1}, {0, 5, 0, 1}},
      {{NAN, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 5, 0, 1}},
      {{INFINITY, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 5, 0, 1}},
  };
  for (const auto& polygon : polygons) {
    // A count left from before, so that a clip that returns without setting it would be seen.
    out.numPts = 99;
    EXPECT_EQ(clip(listOf(polygon), true), 0u) << &polygon - polygons.data();
  }
}

TEST_F(PolygonClip, HugePolygonsStayInTheBox) {
  std::mt19937 random(2);
  for (int trial = 0; trial < 500; ++trial) {
    std::vector<Vek_pt_f3d> triangle(3);
    for (auto& p : triangle) p = {uniform(random, -1e9, 1e9), uniform(random, -1e9, 1e9), 0};
    for (uint32_t i = 0, count = clip(listOf(triangle), true); i < count; ++i) {
      // 255.5 plus or minus 256.01 is the fill box, -0.5 to 511.5, with a hundredth of a pixel to
      // spare. A triangle may also miss the box, and then there is nothing to check.
      ASSERT_NEAR(point(i).x, 255.5, 256.01) << trial;
      ASSERT_NEAR(point(i).y, 255.5, 256.01) << trial;
    }
  }
}

TEST_F(PolygonClip, CrossingsOfEdgesFromFarAwayAreExact) {
  std::vector<std::vector<Vek_pt_f3d>> triangles{
      // From near the middle to a side far away and back, at a fraction of the way close to 1.
      {{0, 0, 0}, {1000, 0.5f, 0}, {1000, -100, 0}},
      {{0, 0, 0}, {1e6f, 2e6f, 0}, {2e6f, -3e5f, 0}}};
  std::mt19937 random(3);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Vek_pt_f3d> triangle;
    for (int i = 0; i < 3; ++i) {
      const double distance = std::exp(uniform(random, std::log(1e5), std::log(1e6)));
      const double bearing = 2 * std::numbers::pi * (i + uniform(random, 0, 0.6)) / 3;
      triangle.push_back({float(distance * std::cos(bearing)), float(distance * std::sin(bearing)),
                          uniform(random, -0.5, 0.5)});
    }
    triangles.push_back(triangle);
  }
  ctx.setModelTransform(vek::rotateZ(0.3) * vek::scale(0.75, 1, 1));
  const vek::Matrix& toDevice = ctx.viewGroup.getDvmTrans()->matrix();
  for (const auto& triangle : triangles) {
    SCOPED_TRACE(&triangle - triangles.data());
    std::vector<ExactVertex> exact;
    for (const auto& [x, y, z] : triangle) exact.push_back({{x, y, z, 1}, {}});
    for (ExactVertex& vertex : exact) vertex.device = vertex.model * toDevice;
    exact = clipExactly(exact, fillBox(ctx));
    ASSERT_EQ(clip(listOf(triangle), true), exact.size());
    for (size_t i = 0; i < exact.size(); ++i) {
      // No divide: the view has no perspective here and w stays 1.
      ASSERT_NEAR(point(i).x, exact[i].device[0], 0.01);
      ASSERT_NEAR(point(i).y, exact[i].device[1], 0.01);
    }
  }
}

// A corner far behind the eye, at s times a direction, cuts the polygon that the point at infinity
// in that direction cuts, however great s is. Where the triangle's edges meet the sides, the
// crossings lie within a small fraction of a pixel of the exact ones, in front of the eye and
// behind it.
TEST_F(PolygonClip, ACornerFarBehindTheEyeCutsWhatItsDirectionCuts) {
  usePerspective(ctx);
  const vek::Matrix& toDevice = ctx.viewGroup.getDvmTrans()->matrix();
  const Vek_pt_d3d directions[] = {{0, 1, 1}, {1, 0, 1}, {-0.7, -0.4, 1}, {0.2, 0.9, 0.3}};
  for (const Vek_pt_d3d& direction : directions) {
    for (const double s : {1e7, 1e9, 1e12, 1e15, 1e17, 1e20, 1e30, 3e38}) {
      for (const bool negate : {false, true}) {
        SCOPED_TRACE(testing::Message() << "direction " << &direction - directions << ", s " << s
                                        << (negate ? ", behind the eye" : ""));
        const std::vector<Vek_pt_f3d> triangle{
            {-0.5f, -0.5f, -3},
            {2, 0.2f, -3},
            {float(0.3 + s * direction.x), float(s * direction.y), float(s * direction.z)}};
        const double sign = negate ? -1 : 1;
        std::vector<ExactVertex> exact;
        for (const auto& [x, y, z] : std::span(triangle).first(2)) {
          exact.push_back({{x, y, z, 1}, vek::Row{x, y, z, 1} * toDevice});
        }
        // With w = 0 the row stands for the direction itself. The far corner divided by s tends to
        // it, and scaling a row by a positive number does not change what is clipped. The model
        // point is left empty, as only device coordinates are compared.
        exact.push_back({{}, vek::Row{direction.x, direction.y, direction.z, 0} * toDevice});
        for (ExactVertex& vertex : exact) {
          // Changing the sign of all four coordinates keeps the point where it is after the
          // divide, but gives what lies behind the eye a positive w.
          for (double& coordinate : vertex.device) coordinate *= sign;
        }
        exact = clipExactly(exact, fillBox(ctx));
        ASSERT_EQ(clip(listOf(triangle), true, negate), exact.size());
        for (size_t i = 0; i < exact.size(); ++i) {
          const vek::Row& device = exact[i].device;
          EXPECT_NEAR(point(i).x, device[0] / device[3], 0.01) << i;
          EXPECT_NEAR(point(i).y, device[1] / device[3], 0.01) << i;
        }
      }
    }
  }
}

TEST_F(PolygonClip, StarTriangleStartsAtTheHubWithTheWindowsColour) {
  const std::vector<Vek_pt_color_f3d> window{
      {400, 400, 0, kRed}, {50, 10, 0, kGreen}, {10, 50, 0, kBlue}, {1, 1, 0, kWhite}};
  const std::vector<Vek_pt_color_f3d> hub{{10, 10, 0, kWhite}};
  const Veki_point_list windowList = listOf(window), hubList = listOf(hub);
  // The hub takes the place of the window's first point but gets that point's colour: red has no
  // green, while the hub's white has. The window's next two points complete the triangle, and the
  // fourth is not used.
  pipelineOf(ctx).clipTstar(&windowList, &hubList, &out, storage, false, false);
  ASSERT_EQ(out.numPts, 3u);
  EXPECT_EQ(point(0).x, 10.0f);
  EXPECT_EQ(out.colors[0].g, 0);
  EXPECT_EQ(point(2).y, 50.0f);
}

TEST(PolygonClipOnIndexDevice, StepsInAnIndexAreTruncatedTowardZero) {
  Stage3d stage(64, 64, vek::PipeColorType::Index);
  const auto index = Vek_color::ofIndex;
  const std::vector<Vek_pt_color_f3d> triangle{
      {10, 10, 0, index(10)}, {-10, 20, 0, index(13)}, {10, 30, 0, index(10)}};
  const Veki_point_list in = listOf(triangle);
  Veki_point_list out;
  swp::ClipStorage storage;
  pipelineOf(stage.ctx).clipPolygon(&in, &out, storage, false, false);
  ASSERT_EQ(out.numPts, 4u);
  // The side at x = -0.5 cuts the first edge at 10.5 / 20: 3 * 0.525 = 1.575 is cut to 1, giving
  // 11. The second edge goes down from 13 and is cut at 9.5 / 20: -1.425 becomes -1, giving 12,
  // where truncating the sum 11.575 would give 11.
  EXPECT_EQ(out.colors[1].index(), 11u);
  EXPECT_EQ(out.colors[2].index(), 12u);
}

TEST(PolygonClipWithoutMemory, LeavesNothingAndOnceWarmNeedsNone) {
  const std::vector<RichPoint> triangle{
      {10, 10, 0, {}, {}}, {90, 20, 0, {}, {}}, {10, 30, 0, {}, {}}};
  const Veki_point_list in = listOf(triangle, 2);
  // Each pass starts with a new stage and empty storage and lets a later allocation fail, until a
  // clip needs fewer than failAt and runs through.
  for (size_t failAt = 1;; ++failAt) {
    Stage3d stage;
    Veki_point_list out;
    swp::ClipStorage storage;
    const auto clip = [&] { pipelineOf(stage.ctx).clipPolygon(&in, &out, storage, false, false); };
    const auto clipFailingAt = [&](size_t n) {
      const AllocationWatch watch(n);
      clip();
      return watch.failed();
    };
    const bool failed = clipFailingAt(failAt);
    EXPECT_EQ(out.numPts, failed ? 0u : 4u);
    clip();
    EXPECT_EQ(out.numPts, 4u);
    // Asks for the first allocation to fail: no failure means that the warm clip made none.
    EXPECT_FALSE(clipFailingAt(1));
    if (!failed) break;
  }
}

}  // namespace
