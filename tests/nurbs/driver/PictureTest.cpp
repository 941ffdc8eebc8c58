// The whole road, from the application's calls to pixels: a geometry cache of any mode shows what
// drawing at once shows, and that is the geometry itself.
#include <gmock/gmock.h>

#include <numbers>

#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Gcache.h"

namespace test {
namespace {

using Mode = Vek_gcache_nurbs_mode;
using Picture = std::vector<uint32_t>;

constexpr int kSize = 97;
constexpr double kPixel = 2.0 / (kSize - 1);  // in a picture that runs from -1 to 1

// The camera looks down the z axis, and the picture's edges are at x and y = ±1 where z = 0.
constexpr Vec3d kEye{0, 0, 4};
constexpr double kRadius = 0.83;  // of the circle and the ball, both about the world's origin
constexpr double kCutAt = -0.31;  // model clipping keeps what lies to the right of this x

// Each takes a model of twice the radius to the world; the last turns it inside out.
const vek::Matrix kPlacements[] = {vek::scale(0.5, 0.5, 0.5), vek::scale(-0.5, 0.5, 0.5)};

SplineSurface ball(double r) {
  constexpr double kCorner = std::numbers::sqrt2 / 2;
  SplineCurve profile;
  profile.basis = {3, {0, 0, 0, 1, 1, 2, 2, 2}};
  profile.points = {{{0, -r}}, {{r, -r}, kCorner}, {{r, 0}}, {{r, r}, kCorner}, {{0, r}}};
  return revolve(profile);
}

void setScene(VekContext3d& context, const vek::Matrix& model, bool cut) {
  context.setModelTransform(model);
  context.setViewTransform(vek::lookAt({0, 0, kEye.z}, {}, {0, 1, 0}) *
                           vek::perspective(2 * std::atan(1 / kEye.z), 1, 1, 9));
  const Veki_plane plane{{kCutAt, 0, 0}, {1, 0, 0}};
  context.setModelClipPlanes({&plane, cut});
}

// Where a pixel's line of sight meets the plane z = 0.
Vec3d seenAt(size_t index) {
  return {double(index % kSize) * kPixel - 1, 1 - double(index / kSize) * kPixel, 0};
}

double brightness(uint32_t pixel) { return vek::unpackPixel(pixel).g; }

// Vertices reach the device by two sums that round apart, which may move a pixel of an outline.
void expectSame(const Picture& a, const Picture& b) {
  int apart = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    apart += std::fabs(brightness(a[i]) - brightness(b[i])) > 1.5 / 255;
  }
  EXPECT_LE(apart, 2);
}

// Returns the picture of drawing at once. Each cache is shown twice: to fill it, and to replay it.
template <class Context>
Picture drawInEveryMode(Stage<Context>& stage, auto draw, auto record) {
  Context& context = stage.ctx;
  context.curveApproxType = context.surfApprox.type = Vek_curve_approx::FixedCount;
  context.curveApproxValue = context.surfApprox.uValue = context.surfApprox.vValue = 12;
  context.newFrame();
  const StateCheck state(context);
  draw();
  const Picture atOnce = stage.picture();

  for (Mode mode : {Mode::Compiled, Mode::PerPiece, Mode::Whole, Mode::Uncached}) {
    VekGcache cache(stage.system);
    record(cache, mode);
    for (int display = 0; display < 2; ++display) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", display " << display);
      context.newFrame();
      context.displayGcache(cache);
      expectSame(stage.picture(), atOnce);
    }
  }
  EXPECT_THAT(stage.system.reports, testing::IsEmpty());
  return atOnce;
}

template <class Context>
void expectCircle(Stage<Context>& stage, bool cut) {
  CurveRecord circle(circleCurve({}, 2 * kRadius), std::is_same_v<Context, VekContext2d> ? 2 : 3);
  const Picture picture = drawInEveryMode(
      stage, [&] { stage.ctx.nurbsCurve(circle.curve); },
      [&](VekGcache& cache, Mode mode) { cache.cacheNurbsCurve(&stage.ctx, circle.data(), mode); });

  double lit = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] == 0) continue;
    ++lit;
    ASSERT_NEAR(length(seenAt(i)), kRadius, 2 * kPixel);
    ASSERT_GT(seenAt(i).x, cut ? kCutAt - kPixel : -1);
  }
  // A thin line has one pixel for each step of its faster axis: 4 √2 r in a whole circle.
  const double whole = 4 * std::numbers::sqrt2 * kRadius / kPixel;
  const double share = cut ? std::acos(kCutAt / kRadius) / std::numbers::pi : 1;
  EXPECT_NEAR(lit, whole * share, 0.05 * whole);
}

// The ball is white and lit along the line of sight, and its back faces are culled.
void expectBall(Stage3d& stage, SurfaceRecord& surface, bool cut) {
  VekContext3d& context = stage.ctx;
  const vek::Light light{.kind = vek::Light::Kind::Directional};
  context.setLights({&light, 1});
  context.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  context.faceCullMode = vek::CullMode::Back;
  const VekNurbsSurfData data = surface.data();
  const Picture picture = drawInEveryMode(
      stage, [&] { context.nurbsSurface(*data.surface, data.trimLoops); },
      [&](VekGcache& cache, Mode mode) { cache.cacheNurbsSurface(&context, data, mode); });

  for (size_t i = 0; i < picture.size(); ++i) {
    const Vec3d sight = unit(seenAt(i) - kEye);
    const Vec3d nearest = kEye - sight * dot(kEye, sight);
    const double margin = kRadius - length(nearest);
    const double depth = std::sqrt(std::max(kRadius * kRadius - dot(nearest, nearest), 0.0));
    const Vec3d hit = nearest - sight * depth;
    const double kept = cut ? std::min(margin, hit.x - kCutAt) : margin;
    if (kept < -2 * kPixel) {
      ASSERT_EQ(picture[i], 0u) << seenAt(i);
    } else if (kept > 3 * kPixel) {
      ASSERT_NEAR(brightness(picture[i]), hit.z / kRadius, 0.05) << seenAt(i);
    }
  }
}

TEST(NurbsPicture, OfACurveIsTheSameInEveryCacheMode) {
  for (const vek::Matrix& placement : kPlacements) {
    const vek::Matrix model = vek::rotateZ(0.3) * placement;
    Stage2d flat(kSize, kSize);
    flat.ctx.setVdcWindow({-1, 1, -1, 1});
    flat.ctx.setModelTransform(model);
    expectCircle(flat, false);
    for (bool cut : {false, true}) {
      SCOPED_TRACE(testing::Message() << "x scale " << placement[0][0] << ", cut " << cut);
      Stage3d stage(kSize, kSize);
      setScene(stage.ctx, model, cut);
      expectCircle(stage, cut);
    }
  }
}

// The loop cuts off the cap about the pole that is turned away, so that trimmed patches are among
// those drawn, and the picture is still that of a whole ball.
TEST(NurbsPicture, OfALitSurfaceIsTheSameInEveryCacheMode) {
  SurfaceRecord surface(ball(2 * kRadius));
  surface.addLoop({polygonCurve({{0, 0.3}, {4, 0.3}, {4, 2}, {0, 2}})});
  for (const vek::Matrix& placement : kPlacements) {
    for (bool cut : {false, true}) {
      SCOPED_TRACE(testing::Message() << "x scale " << placement[0][0] << ", cut " << cut);
      Stage3d stage(kSize, kSize);
      setScene(stage.ctx, vek::rotateZ(0.3) * vek::rotateX(0.6) * placement, cut);
      expectBall(stage, surface, cut);
    }
  }
}

// Two contexts that live through a seeded run of displays, of NURBS caches of every mode made in
// either of them, plain and trimmed: each shows what its own caches draw and leaves the other's
// alone, however often they have been shown where they belong.
TEST(NurbsPicture, CachesOfOneDimensionDrawNothingInALongLivedContextOfTheOther) {
  Stage2d flat(kSize, kSize);
  Stage3d deep(kSize, kSize);
  flat.ctx.setVdcWindow({-1, 1, -1, 1});
  flat.ctx.setModelTransform(vek::scale(0.5, 0.5, 0.5));
  setScene(deep.ctx, vek::scale(0.5, 0.5, 0.5), false);
  CurveRecord flatCircle(circleCurve({}, 2 * kRadius), 2), deepCircle(circleCurve({}, 2 * kRadius));
  SurfaceRecord whole(ball(2 * kRadius)), trimmed(ball(2 * kRadius));
  trimmed.addLoop({polygonCurve({{0, 0.3}, {4, 0.3}, {4, 2}, {0, 2}})});

  struct Kept {
    VekGcache cache;
    bool flat;
    Picture drawn;
  };
  std::vector<std::unique_ptr<Kept>> kept;
  for (const Mode mode : {Mode::Compiled, Mode::PerPiece, Mode::Whole}) {
    const auto add = [&](auto& stage, auto record) {
      auto& entry = *kept.emplace_back(
          new Kept{VekGcache(stage.system), std::is_same_v<decltype(stage.ctx), VekContext2d>});
      record(entry.cache, &stage.ctx);
    };
    add(flat, [&](VekGcache& c, auto* ctx) { c.cacheNurbsCurve(ctx, flatCircle.data(), mode); });
    add(deep, [&](VekGcache& c, auto* ctx) { c.cacheNurbsCurve(ctx, deepCircle.data(), mode); });
    add(deep, [&](VekGcache& c, auto* ctx) { c.cacheNurbsSurface(ctx, whole.data(), mode); });
    add(deep, [&](VekGcache& c, auto* ctx) { c.cacheNurbsSurface(ctx, trimmed.data(), mode); });
  }
  VekGcache empty2d(flat.system), empty3d(deep.system);
  const auto nothing2d = flat.ctx.displayGcache(empty2d);
  const auto nothing3d = deep.ctx.displayGcache(empty3d);

  std::mt19937 random(7);
  for (int call = 0; call < 200; ++call) {
    const size_t which = random() % kept.size();
    Kept& entry = *kept[which];
    const bool home = random() % 2;
    const bool tested = random() % 2;
    SCOPED_TRACE(testing::Message() << "call " << call << ", cache " << which << ", home " << home
                                    << ", tested " << tested);
    const auto show = [&](auto& stage, auto nothing) {
      const Picture before = stage.picture();
      const auto result = stage.ctx.displayGcache(entry.cache, tested);
      if (home) {
        EXPECT_NE(result, vekGcacheFailed);
        return;
      }
      EXPECT_EQ(result, tested ? vekGcacheFailed : nothing);
      EXPECT_EQ(stage.picture(), before);
    };
    if (home == entry.flat) {
      flat.ctx.newFrame();
      show(flat, nothing2d);
    } else {
      deep.ctx.newFrame();
      show(deep, nothing3d);
    }
    if (!home) continue;
    const Picture now = entry.flat ? flat.picture() : deep.picture();
    if (entry.drawn.empty()) {
      EXPECT_THAT(now, testing::Contains(testing::Ne(0u)));
      entry.drawn = now;
    }
    EXPECT_EQ(now, entry.drawn);
  }
  EXPECT_TRUE(flat.system.reports.empty());
  EXPECT_TRUE(deep.system.reports.empty());
}

}  // namespace
}  // namespace test
