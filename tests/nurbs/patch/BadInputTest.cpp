// Malformed surfaces: what is reported, and whether anything is drawn.
#include <functional>
#include <limits>

#include "nurbs/patch/NuPcPatch.h"
#include "nurbs/trim/NuTrimLoop.h"
#include "tests/support/SurfaceStage.h"

namespace test {
namespace {

using Codes = std::vector<std::string>;
using Type = Vek_nurbs_surf_type;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The seed is fixed, so equal arguments give the same surface each time. One point more than the
// order makes two spans in u; v has a single span.
SplineSurface graph(int orderU, int orderV, bool rational) {
  std::mt19937 random(5);
  return randomGraph(random, clampedBasis(orderU, orderU + 1), clampedBasis(orderV, orderV),
                     rational);
}

// The codes are compared in the order in which they are reported. A fault that is not fatal still
// has to leave the whole surface drawn.
struct Fault {
  const char* name;
  std::function<void(SurfaceRecord&)> spoil;
  Codes codes;
  bool fatal;
};

void spoilWeight(SurfaceRecord& r, float weight) {
  // The cast fits only a rational net, whose points carry a weight, so the record must be built
  // with one.
  static_cast<Vek_pt_f3h*>(r.surface.ctrlPts.pts)[3].w = weight;
}

template <class Shape>
void setHint(SurfaceRecord& r, Type type, Shape Vek_nurbs_surf_simple_geom::*member, Shape shape) {
  // The hint is built anew with its type, then the member pointer selects the one shape to fill
  // in. When two hint faults are combined, the second replaces the first.
  r.hint.emplace(Vek_nurbs_surf_simple_geom{type}).*member = shape;
}

// Each spoils a rational surface of orders 4 x 3 with 5 x 3 points.
std::vector<Fault> faults() {
  using Hint = Vek_nurbs_surf_simple_geom;
  // Each entry aims at one rule. Order 0 comes with 3 knots so that 3 points still fit it, while 7
  // knots of order 4 leave 3 points, fewer than the order needs.
  return {
      {"order 0", [](auto& r) { r.surface.orderV = 0, r.surface.numKnotsV = 3; }, {"di-130"}, true},
      {"too few points", [](auto& r) { r.surface.numKnotsU = 7; }, {"di-134"}, true},
      {"falling knots", [](auto& r) { r.surface.knotsU[4] = 3; }, {"di-222"}, true},
      {"knot not a number", [](auto& r) { r.surface.knotsU[8] = kNaN; }, {"di-222"}, true},
      {"no span", [](auto& r) { std::fill_n(r.surface.knotsV, 6, 1); }, {"di-222"}, true},
      {"zero weight", [](auto& r) { spoilWeight(r, 0); }, {"di-223"}, false},
      {"negative weight", [](auto& r) { spoilWeight(r, -1); }, {"di-223"}, false},
      {"flat hint",
       [](auto& r) {
         // The vector is 5e-6 long and not zero, so a direction that is merely tiny has to be
         // reported too.
         setHint(r, Type::Flat, &Hint::flat, {{}, {0, 0, 5e-6}});
       },
       {"di-229"},
       false},
      {"sphere hint",
       [](auto& r) {
         setHint(r, Type::Sphere, &Hint::sphere, {{}, 0, 1});
       },
       {"di-229"},
       false},
      {"cylinder hint",
       [](auto& r) {
         setHint(r, Type::Cylinder, &Hint::cylinder, {{}, {0, 0, 1}, -1, 1});
       },
       {"di-229"},
       false},
      {"cone hint",
       [](auto& r) {
         // 1.5708 is just above π/2, which is 1.570796, so the angle misses the limit by a hair.
         setHint(r, Type::Cone, &Hint::cone, {{}, {0, 0, 1}, 1.5708f, 1});
       },
       {"di-229"},
       false},
      {"trim curve",
       [](auto& r) {
         // Only the number of points is changed; the knots stay as they were and no longer match
         // it.
         r.addLoop({circleCurve({1, 0.5}, 0.3)})[0].ctrlPts.numPts = 8;
       },
       {"di-228", "di-228"},
       false},
      {"lone hole",
       [](auto& r) {
         // Turned round, the circle bounds a hole, and no outer loop surrounds it.
         r.addLoop({reversed(circleCurve({0.5, 0.5}, 0.3))});
       },
       {"di-2", "di-228"},
       false},
  };
}

// A surface that is drawn at all is drawn whole.
void expectDrawnUnless(bool fatal, SurfaceStage& stage, SurfaceRecord& record, CacheMode mode) {
  const NurbsOutput output = stage.drawKept(record, mode);
  // Area is measured in the unit square of parameters. A faulty loop must be dropped with its
  // trimming: an area of less than 1 would mean that it was partly applied.
  EXPECT_NEAR(parameterCover(output.triangles).area, fatal ? 0 : 1, 1e-5);
  EXPECT_EQ(output.batches.empty(), fatal);
}

TEST(BadSurfaces, EachFaultIsReportedAndOnlyAFatalOneStopsTheSurface) {
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 1);  // which is not clipped, wherever a weight sends it
  for (const Fault& fault : faults()) {
    SCOPED_TRACE(fault.name);
    // A new record for each fault keeps one spoiling from reaching the next.
    SurfaceRecord record(graph(4, 3, true));
    fault.spoil(record);
    expectDrawnUnless(fault.fatal, stage, record, CacheMode::Uncached);
    EXPECT_EQ(takeReportCodes(stage.system), fault.codes);
  }
}

TEST(BadSurfaces, NoRecoveryRevivesASurfaceAndSilenceChangesNothing) {
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 1);
  int trial = 0;
  for (const Fault& first : faults()) {
    // Both orders of a pair occur, and each fault also meets itself, so a later check cannot undo
    // the verdict of an earlier one unnoticed.
    for (const Fault& second : faults()) {
      SCOPED_TRACE(testing::Message() << first.name << " and " << second.name);
      SurfaceRecord record(graph(4, 3, true));
      first.spoil(record);
      second.spoil(record);
      for (const bool reporting : {true, false}) {
        stage.system.reportSwitch = reporting;
        // Halving the counter gives both passes of a pair the same mode: trials 0 and 1 use mode
        // 0, 2 and 3 use mode 1, and 8 and 9 are back at 0.
        expectDrawnUnless(first.fatal || second.fatal, stage, record, CacheMode{trial++ / 2 % 4});
        // Taking the codes also empties the list, so the silent pass starts from none.
        EXPECT_EQ(takeReportCodes(stage.system).empty(), !reporting);
      }
    }
  }
}

TEST(BadSurfaces, OrdersAreLimitedByWhatIsAskedOfThem) {
  // Two spans in u make two patches, so two steps each way give 2 patches of 2 · 4 triangles, 16
  // in all. Plain surfaces may have order 25 and rational ones 10. At order 10 a plain surface
  // loses only its trimming, and so has the count of an untrimmed one.
  const struct {
    int orderU;
    bool rational, trimmed;
    Approx type;
    Codes codes;
    size_t triangles;
  } cases[] = {
      {25, false, false, Approx::FixedCount, {}, 2 * 2 * 4},
      {26, false, false, Approx::FixedCount, {"di-130"}, 0},
      {10, true, false, Approx::FixedCount, {}, 2 * 2 * 4},
      {11, true, false, Approx::FixedCount, {"di-130"}, 0},
      {10, false, true, Approx::FixedCount, {"di-130"}, 2 * 2 * 4},
      {11, true, true, Approx::FixedCount, {"di-130", "di-130"}, 0},
      {7, true, false, Approx::LengthPixels, {"di-130", "di-130"}, 2 * 2 * 100},
      {1, false, false, Approx::FixedCount, {"di-222"}, 0},
  };
  SurfaceStage stage;
  for (const auto& [orderU, rational, trimmed, type, codes, triangles] : cases) {
    SCOPED_TRACE(testing::Message() << "order " << orderU << ", trimmed " << trimmed);
    SurfaceRecord record(graph(orderU, 3, rational));
    if (trimmed) record.addLoop({circleCurve({1, 0.5}, 0.3)});
    stage.approximate(type, 2);
    EXPECT_EQ(stage.draw(record).triangles.size(), triangles);
    EXPECT_EQ(takeReportCodes(stage.system), codes);
  }
}

// Dropping the trimming of a high order is recovered from; a fault of the surface itself is not,
// even when it is reported first.
TEST(BadSurfaces, ARecoveryFromTheTrimmingLeavesAFaultyNetFaulty) {
  SurfaceStage stage;
  stage.draw(sphere());  // points the tessellator at the stage
  for (const auto& [order, status] :
       {std::pair{10, VekNuError::Status::Warning}, {11, VekNuError::Status::Error}}) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    VekNuPointArr points;
    points.set_dim(4, true, order, 2);
    // The second index runs fastest: point 5 is {2, 1, 0} with weight 1.
    for (int k = 0; k < points.count; ++k) points.set_point(k, VekNuPoint(k / 2, k % 2, 0, 1));
    std::vector<float> u(2 * order, 0), v{0, 0, 1, 1};
    // As many ones as zeros make a single span, so the net is exactly one patch.
    std::fill(u.begin() + order, u.end(), 1);
    const VekFloatArr uKnots(u.data(), 2 * order), vKnots(v.data(), 4);
    VekNuTrimLoopList noLoops;

    // The loop list is empty but is passed by address and not as null, so the surface counts as
    // trimmed. Order 10 is too high for that alone; order 11 is too high for the net as well,
    // which gives the second code.
    const VekNuPcPatch surface(Vek_nu_gcache_mode::Compiled, nullptr, order, 2, &points, &uKnots,
                               &vKnots, &noLoops, nullptr);
    EXPECT_EQ(surface.status, status);
    EXPECT_EQ(takeReportCodes(stage.system), Codes(order == 11 ? 2 : 1, "di-130"));
  }
}

TEST(BadSurfaces, ADegeneratePatchOfAnyOrderIsDrawnOnTheSurface) {
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 3);
  for (const int order : {8, 9, 12, 25}) {
    const bool rational = order == 8;
    std::mt19937 random(6);
    SplineSurface fan =
        randomGraph(random, clampedBasis(order, order), clampedBasis(3, 3), rational);
    // The first row of points, one for each u, falls together, so the whole edge v = 0 is a single
    // point.
    for (int i = 0; i < order; ++i) fan.points[i].position = {0, -1, 0};
    const NurbsOutput output = stage.draw(fan);
    EXPECT_NEAR(parameterCover(output.triangles).area, 1, 1e-4);
    forEachVertex(output, [&](const NurbsVertex& p) {
      // Vertices carry parameters from 0 to 1, and the surface is evaluated in its own knot range.
      const double u = rawParameter(fan.u, p.u), v = rawParameter(fan.v, p.v);
      ASSERT_LT(length(p.position - fan.at(u, v)), order == 8 ? 1e-3 : 1e-4) << "order " << order;
      // On the collapsed edge the derivative along u vanishes and yields no normal to compare
      // with, so normals are checked only away from it.
      if (v > 0.01) {
        ASSERT_LT(length(p.normal - fan.normalAt(u, v)), 1e-3) << "order " << order;
      }
    });
  }
}

// Nothing is expected of the picture, only that the sanitizers stay quiet and the work ends.
TEST(BadSurfaces, WildNumbersDoNoHarm) {
  // These include a value near the top of the float range, whose square overflows, and 1e-42,
  // which is below the smallest normal float.
  const float wild[] = {kNaN, std::numeric_limits<float>::infinity(), 3e38f, -1e20f, 1e-42f, 0, -1};
  std::mt19937 random(7);
  const auto pick = [&](size_t count) { return static_cast<int>(random() % count); };
  SurfaceStage stage;
  stage.ctx.curveMaxSteps = 6;
  for (int trial = 0; trial < 400; ++trial) {
    SurfaceRecord record(trial % 2 ? sphere() : wavySheet(5));
    auto* coordinates = static_cast<float*>(record.surface.ctrlPts.pts);
    // The targets are two coordinates, one of the v knots 0, 1, 6 and 7, and the approximation
    // value.
    float* const targets[] = {coordinates + pick(75), coordinates + pick(75),
                              record.surface.knotsV + 6 * pick(2) + pick(2),
                              &stage.ctx.surfApprox.uValue};
    stage.approximate(Approx{1 + pick(10)}, 0.5);
    // One to three writes, which may hit the same target. They come after approximate(), which
    // would otherwise overwrite a wild uValue.
    for (int k = pick(3); k >= 0; --k)
      *targets[pick(std::size(targets))] = wild[pick(std::size(wild))];
    stage.ctx.setModelTransform(vek::scale(1, pick(4) ? 1 : wild[pick(std::size(wild))], 1));
    pick(2) ? stage.lookFrom({0.3, 0.2, 0.1}) : stage.ctx.setViewTransform({});
    // The counts run from -1 to 3, so none and a negative number are asked for as well.
    stage.showIsoLines(IsoPlacement{pick(3)}, pick(5) - 1, pick(5) - 1);
    stage.ctx.surfApprox.flags = pick(32);
    stage.ctx.silhouetteEdges = pick(2);
    stage.drawKept(record, CacheMode{pick(4)});
  }
  // A new stage has none of the spoiled settings, so a wrong sphere here would mean that the
  // trials left damage in what the tessellator shares between stages.
  SurfaceStage clean;
  EXPECT_NEAR(parameterCover(clean.draw(sphere()).triangles).area, 1, 1e-4);
}

}  // namespace
}  // namespace test
