// The life of a handle: cache modes, malformed records, closing the library, and running out of
// memory.
#include <gmock/gmock.h>

#include <functional>

#include "tests/support/Allocations.h"
#include "tests/support/NurbsRecorder.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Texture.h"

namespace test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using Mode = Vek_gcache_nurbs_mode;
using Codes = std::vector<std::string>;

constexpr Mode kModes[] = {Mode::Compiled, Mode::PerPiece, Mode::Whole, Mode::Uncached};
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void useSteps(VekContext& context, float steps) {
  context.curveApproxType = context.surfApprox.type = Vek_curve_approx::FixedCount;
  context.curveApproxValue = context.surfApprox.uValue = context.surfApprox.vValue = steps;
}

SplineCurve wiggle(int order = 4, int numPoints = 6, bool rational = true) {
  // The seed is fixed, so equal arguments give the same curve on each call and separate records
  // can be compared.
  std::mt19937 random(5);
  return {clampedBasis(order, numPoints), randomPoints(random, numPoints, rational)};
}

std::vector<NurbsVertex> verticesOf(const NurbsOutput& output) {
  std::vector<NurbsVertex> vertices;
  for (const NurbsPolyline& line : output.polylines)
    vertices.insert(vertices.end(), line.begin(), line.end());
  for (const NurbsTriangle& triangle : output.triangles) {
    vertices.insert(vertices.end(), triangle.corners.begin(), triangle.corners.end());
  }
  return vertices;
}

// The largest difference between two outputs in one component; infinite when their sizes differ.
double difference(const NurbsOutput& a, const NurbsOutput& b, Vec3d NurbsVertex::*component) {
  const auto first = verticesOf(a), second = verticesOf(b);
  // Two empty outputs count as different too, so a drawing that produced nothing cannot pass for a
  // match.
  if (first.empty() || first.size() != second.size()) return kInfinity;
  double largest = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    Vec3d apart = first[i].*component - second[i].*component;
    if (component == &NurbsVertex::device) apart.z = 0;  // depth is not in pixels
    if (!(length(apart) <= largest)) largest = length(apart);
  }
  return largest;
}

// Leaves every process-wide setting different from what the tests below need.
class Interloper {
 public:
  Interloper() {
    requestParameters(stage_.ctx);
    // The negative factor mirrors the model, so the orientation differs from that of the contexts
    // under test as well.
    stage_.ctx.setModelTransform(vek::scale(-0.5, 0.5, 0.5));
  }

  void draw() {
    CurveRecord curve(wiggle()), flatCurve(circleCurve({9, 9}, 5), 2);
    // The color splines have another order than the curve and the surface they belong to, so
    // tables sized or filled for one order are replaced by those of another.
    SurfaceRecord surface(wavySheet(4));
    curve.setColors(wiggle(2, 3));
    surface.setColors(wavySheet(5));
    const KeptNurbs kept(stage_.ctx, surface, Mode::Whole);
    drawNurbs(stage_.ctx, surface);
    drawNurbs(stage_.ctx, curve);
    drawNurbs(flat_.ctx, flatCurve);
  }

 private:
  Stage3d stage_;
  Stage2d flat_;
  NurbsRecorder recorder_{stage_.ctx}, flatRecorder_{flat_.ctx};
};

template <class Context, class Record>
void expectModesToAgree(Context& context, Record& record) {
  Interloper interloper;
  NurbsRecorder recorder(context);
  for (Mode mode : kModes) {
    SCOPED_TRACE(testing::Message() << "mode " << int(mode));
    useSteps(context, 6);
    context.setModelTransform({});
    // The handle is built with 6 steps and no model transform; the displays below change both, and
    // the expectation after it says that building draws nothing.
    const KeptNurbs kept(context, record, mode);
    EXPECT_THAT(recorder.batches, IsEmpty());

    for (int display = 0; display < 4; ++display) {
      // A handle in Whole mode keeps the steps it was built with, so it can only be compared with
      // a fresh drawing while the setting stays at 6. The other modes have to follow the change to
      // 9.
      if (display == 2 && mode != Mode::Whole) useSteps(context, 9);
      // Another transform for each display, so vertices kept in device coordinates would show up
      // in the wrong place.
      context.setModelTransform(vek::rotateZ(display) * vek::scale(0.5, 0.5, 0.5) *
                                vek::translate(0.1, 0.2));
      const StateCheck state(context);
      drawNurbs(context, record);
      const NurbsOutput fresh = recorder.take();
      // It has to run between the fresh drawing and the kept one, so that the display cannot
      // profit from settings the fresh drawing left behind.
      interloper.draw();
      kept.display(context);
      const NurbsOutput shown = recorder.take();

      // These two modes keep finished vertices and hand them over in model coordinates; the others
      // compute them again at each display.
      const bool cached = mode == Mode::PerPiece || mode == Mode::Whole;
      EXPECT_THAT(shown.batches, Each(Field(&NurbsBatch::inModelCoordinates, cached)));
      EXPECT_LT(difference(shown, fresh, &NurbsVertex::device), 0.05) << "display " << display;
      EXPECT_LT(difference(shown, fresh, &NurbsVertex::normal), 1e-3) << "display " << display;
      if (!cached || std::is_same_v<Record, SurfaceRecord>) {
        EXPECT_LT(difference(shown, fresh, &NurbsVertex::color), 1e-6) << "display " << display;
      }
    }
  }
}

TEST(NurbsCache, EveryModeShowsWhatAFreshDrawingDoes) {
  Stage2d flat(512, 512);
  flat.ctx.setVdcWindow({-1, 1, -1, 1});
  CurveRecord flatCurve(wiggle(), 2);
  expectModesToAgree(flat.ctx, flatCurve);

  Stage3d stage(512, 512);
  stage.ctx.setViewTransform(vek::lookAt({1, 2, 3}, {}, {0, 1, 0}) *
                             vek::perspective(0.8, 1, 1, 9));
  requestNormals(stage.ctx);
  CurveRecord curve(wiggle());
  SurfaceRecord surface(wavySheet(5));
  // The first pass runs without color splines and the second with them, since they are set at the
  // end of the loop body.
  for (int pass = 0; pass < 2; ++pass) {
    expectModesToAgree(stage.ctx, curve);
    expectModesToAgree(stage.ctx, surface);
    curve.setColors(wiggle());
    surface.setColors(wavySheet(6));
  }
}

TEST(NurbsCache, AFlatCurveIsSteppedAlikeInEveryModeWhateverWasDrawnBefore) {
  Stage2d stage(512, 512);
  stage.ctx.setVdcWindow({-1, 1, -1, 1});
  NurbsRecorder recorder(stage.ctx);
  // A rational curve of order 9 is above the limit of 8, so it is drawn with ten steps and a
  // warning. That fallback must not stick to the curve drawn next.
  CurveRecord curve(wiggle(), 2), highOrder(wiggle(9, 12), 2);
  drawNurbs(stage.ctx, curve);
  const NurbsOutput fresh = recorder.take();
  for (Mode mode : kModes) {
    drawNurbs(stage.ctx, highOrder);
    recorder.take();
    // Removes the warning of the high order curve, so what is left at the end comes from the kept
    // curve alone.
    stage.system.reports.clear();
    KeptNurbs(stage.ctx, curve, mode).display(stage.ctx);
    EXPECT_LT(difference(recorder.take(), fresh, &NurbsVertex::device), 0.05);
    EXPECT_THAT(stage.system.reports, IsEmpty());
  }
}

TEST(NurbsCache, AWarmDisplayOfACurveAllocatesNothing) {
  Stage3d stage;
  const NurbsRecorder recorder(stage.ctx);
  CurveRecord curve(wiggle());
  for (Mode mode : {Mode::Compiled, Mode::PerPiece, Mode::Whole}) {
    const KeptNurbs kept(stage.ctx, curve, mode);
    // The first display may still grow the buffers it needs; only the second one is counted.
    kept.display(stage.ctx);
    const AllocationWatch watch;
    kept.display(stage.ctx);
    EXPECT_EQ(watch.count(), 0u) << "mode " << int(mode);
  }
}

TEST(NurbsCache, VertexTexturesAreAppliedOnTheWayIn) {
  Stage3d stage;
  const Vek_color texels[] = {kRed, kBlue};
  VekTmap map(2, 1, texels);
  VekTmap* const maps[] = {&map};
  stage.ctx.setTextures(vek::Side::Front, maps);
  stage.ctx.txInhibitMode = vek::TextureStage::PerVertex;
  useSteps(stage.ctx, 4);
  NurbsRecorder recorder(stage.ctx);
  SurfaceRecord record(parameterPlane(clampedBasis(2, 2), clampedBasis(2, 2)));
  for (bool asStrips : {false, true}) {
    stage.ctx.silhouetteEdges = asStrips;
    KeptNurbs(stage.ctx, record, Mode::Whole).display(stage.ctx);
    const auto vertices = verticesOf(recorder.take());
    // Four steps each way make 16 cells of two triangles with three corners each, so 96 vertices
    // whichever way the surface is delivered.
    ASSERT_EQ(vertices.size(), 4u * 4 * 6);
    for (const NurbsVertex& vertex : vertices) {
      const Vek_color texel = map.sample(2 * vertex.position.x, vertex.position.y, 0);
      ASSERT_LT(length(vertex.color - Vec3d{texel.r, texel.g, texel.b}), 1e-4) << vertex.position;
    }
  }
}

TEST(NurbsSurfaceOutput, TheLayoutFollowsLightsTexturesAndColorSplines) {
  struct Case {
    bool lit, textured, colored, hollow;
    uint32_t type;
  };
  // Light adds 0x10 to the plain 0x87, a color spline 0x20 and texture parameters 0x400. A color
  // spline displaces the texture parameters, so light, texture and color together give 0xb7, and a
  // hollow interior drops them as well, which leaves 0x97.
  const Case cases[] = {
      {0, 0, 0, 0, 0x87},  {0, 0, 1, 0, 0xa7}, {0, 1, 0, 0, 0x487}, {1, 0, 0, 0, 0x97},
      {1, 1, 0, 0, 0x497}, {1, 1, 1, 0, 0xb7}, {1, 1, 0, 1, 0x97},
  };
  const SplineSurface sheet = wavySheet(5);
  for (const Case& c : cases) {
    Stage3d stage;
    NurbsRecorder recorder(stage.ctx);
    SurfaceRecord record(sheet);
    record.dataSplines.emplace();  // which alone makes no texture parameters
    useSteps(stage.ctx, 10);
    // The first light is off in each case, so a list that merely has entries must not count as
    // lighting.
    const vek::Light lights[] = {{.on = false}, {.on = c.lit}};
    stage.ctx.setLights(lights);
    if (c.textured) requestParameters(stage.ctx);
    if (c.colored) record.setColors(sheet);
    if (c.hollow) stage.ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
    drawNurbs(stage.ctx, record);

    // Ten by ten steps with two triangles per cell make 200 triangles for each of the four pieces.
    ASSERT_EQ(recorder.triangles.size(), 800u);
    EXPECT_THAT(recorder.batches, Each(Field(&NurbsBatch::type, Vek_pt_type{c.type})));
    for (const NurbsVertex& vertex : verticesOf(recorder)) {
      // The color spline is the surface itself, so colors equal positions; without one the factor
      // is 0 and the color must be zero too.
      ASSERT_LT(length(vertex.color - vertex.position * c.colored), 1e-4);
      ASSERT_NEAR(length(vertex.normal), c.lit, 1e-4);
      if (c.type & Vek_pt_type::kData) {
        // The delivered parameters run from 0 to 1 while the knots of the sheet run from 0 to 2,
        // hence the doubling.
        ASSERT_LT(length(sheet.at(2 * vertex.u, 2 * vertex.v) - vertex.position), 1e-4);
      }
    }
  }
}

// ---- Bad input

template <class Record>
struct Fault {
  const char* name;
  std::function<void(Record&)> spoil;
  // The codes are compared in the order in which they are reported, with repetitions.
  Codes codes;
  bool drawn = false;
};

template <class Record, class Spline>
void expectOutcomes(const Spline& spline, const std::vector<Fault<Record>>& faults) {
  Stage3d stage;
  useSteps(stage.ctx, 3);
  NurbsRecorder recorder(stage.ctx);
  for (const Fault<Record>& fault : faults) {
    for (Mode mode : kModes) {
      for (bool reporting : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << fault.name << ", mode " << int(mode) << ", reporting " << reporting);
        // Switching reports off may silence the codes, but it must not change whether something is
        // drawn.
        stage.system.reportSwitch = reporting;
        // The fault is written into the record, so each run needs a new one.
        Record record(spline);
        fault.spoil(record);
        KeptNurbs(stage.ctx, record, mode).display(stage.ctx);
        EXPECT_EQ(takeReportCodes(stage.system), reporting ? fault.codes : Codes{});
        const auto vertices = verticesOf(recorder.take());
        EXPECT_EQ(!vertices.empty(), fault.drawn);
        for (const NurbsVertex& vertex : vertices)
          ASSERT_TRUE(std::isfinite(length(vertex.position)));
      }
    }
  }
}

float& weightOf(const Vek_pt_list& points, size_t index) {
  // The cast holds only for lists of rational 3D points, so this is for records made from rational
  // splines.
  return static_cast<Vek_pt_f3h*>(points.pts)[index].w;
}

// The knots are 0, 0, 0, 0, 1, 2, 3, 3, 3, 3.
TEST(NurbsBadInput, OfACurveIsReportedAndStopsItUnlessItIsOnlyAWeight) {
  using R = CurveRecord;
  // The inner lambda captures by value because it is called long after the arguments of the outer
  // one are gone.
  const auto range = [](float from, float to) { return [=](R& r) { r.range = {from, to}; }; };
  const auto order = [](int value) { return [=](R& r) { r.curve.order = value; }; };
  const auto knot = [](int index, float value) {
    return [=](R& r) { r.curve.knots[index] = value; };
  };
  const auto numKnots = [](int count) { return [=](R& r) { r.curve.numKnots = count; }; };
  const auto type = [](uint32_t bits) { return [=](R& r) { r.curve.ctrlPts.ptType = {bits}; }; };
  const auto both = [](auto first, auto second) { return [=](R& r) { first(r), second(r); }; };
  const auto zeroWeight = [](R& r) { weightOf(r.curve.ctrlPts, 0) = 0; };
  // The curve has order 4 and 6 points, so it needs exactly 10 knots. Each decrease between
  // neighbouring knots is reported by itself; a NaN fails the comparison with the knot before it
  // and with the one after it, hence two codes. Weights are reported after counts and ranges, and
  // they are the one fault in this list that leaves the curve drawn.
  expectOutcomes<R>(
      wiggle(),
      {
          {"order 0", order(0), {"di-130", "di-130"}},
          {"the lowest order", order(INT_MIN), {"di-130", "di-130"}},
          {"more order than points", order(7), {"di-134", "di-130"}},
          {"the highest order", order(INT_MAX), {"di-134", "di-130", "di-130"}},
          {"a knot too few", numKnots(9), {"di-130"}},
          {"three knots", numKnots(3), {"di-130"}},
          {"no knots", numKnots(0), {"di-130"}},
          {"fewer than none", numKnots(-4), {"di-130"}},
          {"one decrease", knot(4, 2.5f), {"di-222"}},
          {"two decreases", both(knot(0, 1), knot(9, 1)), {"di-222", "di-222"}},
          {"a knot that is no number", knot(4, kNan), {"di-222", "di-222"}},
          {"an endless span", both(knot(8, kInfinity), knot(9, kInfinity)), {"di-222"}},
          {"no span", [](R& r) { std::fill_n(r.curve.knots, 10, 2.f); }, {"di-222"}},
          {"an unknown point type", type(0x27), {"di-134", "di-130"}},
          {"flat points in a 3D context", type(0x106), {"di-134", "di-130"}},
          {"a reversed range", range(2, 1), {"di-224"}},
          {"a range past the end", range(1, 3.1f), {"di-224"}},
          {"a range that is no number", range(kNan, 1), {"di-224"}},
          {"an empty range at a knot", range(1, 1), {"di-222"}},
          {"an empty range at the last knot", range(3, 3), {"di-222"}},
          {"a zero weight", zeroWeight, {"di-223"}, true},
          {"two bad weights",
           both(zeroWeight, [](R& r) { weightOf(r.curve.ctrlPts, 3) = -1; }),
           {"di-223", "di-223"},
           true},
          {"a bad weight and a bad count", both(zeroWeight, numKnots(9)), {"di-130", "di-223"}},
          {"a bad weight and a bad range", both(zeroWeight, range(0, 9)), {"di-224", "di-223"}},
      });
  // Order 26 is one above the limit. The lowest order, 1, is accepted without a report and still
  // gives vertices.
  expectOutcomes<R>(wiggle(26, 26), {{"order 26", [](R&) {}, {"di-130"}}});
  expectOutcomes<R>(SplineCurve{uniformBasis(1, 6), wiggle().points},
                    {{"order 1", [](R&) {}, {}, true}});
}

TEST(NurbsBadInput, OfASurfaceIsNeverReadPastItsEnd) {
  using R = SurfaceRecord;
  using Hint = Vek_nurbs_surf_simple_geom;
  const auto trimmed = [](auto spoil) {
    // The fault goes into the only curve of a trim loop, a circle around (1, 1) that lies inside
    // the parameter range of the sheet.
    return [=](R& r) { spoil(r.addLoop({circleCurve({1, 1}, 0.5)})[0]); };
  };
  // Faults in the points, orders and knots of the surface stop it, while a bad hint or a bad trim
  // curve leaves it drawn; an unknown hint is not even reported.
  expectOutcomes<R>(
      wavySheet(5),
      {
          {"too short a list", [](R& r) { --r.surface.ctrlPts.numPts; }, {"di-134", "di-130"}},
          {"too short points",
           [](R& r) { r.surface.ctrlPts.ptType = Vek_pt_f2h::kType; },
           {"di-134", "di-130"}},
          {"the lowest order",
           [](R& r) { r.surface.orderV = INT_MIN; },
           {"di-130", "di-134", "di-130"}},
          {"no knots", [](R& r) { r.surface.numKnotsU = 0; }, {"di-134", "di-130"}},
          {"no span", [](R& r) { std::fill_n(r.surface.knotsV, 9, 1.f); }, {"di-222"}},
          {"an unknown hint", [](R& r) { r.hint = Hint{Vek_nurbs_surf_type(5)}; }, {}, true},
          {"a sphere of no size",
           [](R& r) { r.hint = Hint{Vek_nurbs_surf_type::Sphere}; },
           {"di-229"},
           true},
          {"too short trim points",
           trimmed([](auto& curve) { curve.ctrlPts.ptType = Vek_pt_i2d::kType; }),
           Codes(3, "di-228"), true},
          {"no trim knots", trimmed([](auto& curve) { curve.numKnots = 0; }), Codes(2, "di-228"),
           true},
          {"no trim span", trimmed([](auto& curve) { std::fill_n(curve.knots, 12, 0.f); }),
           Codes(2, "di-228"), true},
      });
}

// Knots a hair apart, far apart and out of order, under ranges that just miss them.
TEST(NurbsBadInput, NoKnotsOrRangeLeadOutsideTheControlPoints) {
  constexpr float kGaps[] = {0, 0, 4e-6f, -4e-6f, 1.1e-5f, 3e-5f, 1, 1, 1e4f, 1e9f};
  Stage3d stage;
  NurbsRecorder recorder(stage.ctx);
  size_t drawn = 0;
  for (unsigned seed = 0; seed < 4000; ++seed) {
    std::mt19937 random(seed);
    const int order = 1 + int(random() % 5), numPoints = order + int(random() % 4);
    SplineCurve curve{uniformBasis(order, numPoints), randomPoints(random, numPoints, false)};
    std::vector<float>& knots = curve.basis.knots;
    for (size_t i = 1; i < knots.size(); ++i)
      knots[i] = knots[i - 1] + kGaps[random() % std::size(kGaps)];
    CurveRecord record(curve);
    // The first six gaps are at most 3e-5 in size, so both ends land on a knot or a hair beside
    // it, and the end may come before the start.
    const auto nearAKnot = [&] { return knots[random() % knots.size()] + kGaps[random() % 6]; };
    if (seed % 2) record.range = {nearAKnot(), nearAKnot()};
    drawNurbs(stage.ctx, record);
    for (const NurbsVertex& vertex : verticesOf(recorder.take())) {
      // The bound is just above the square root of 3, the distance to the corner of a cube with
      // coordinates from -1 to 1. A curve without weights stays within the hull of its control
      // points, so a vertex beyond the bound was computed from something else.
      ASSERT_LT(length(vertex.position), 1.74) << "outside the hull, seed " << seed;
      ++drawn;
    }
  }
  // Many seeds have decreasing knots or a useless range and draw nothing; this makes sure that
  // enough of the others reach the check above.
  EXPECT_GT(drawn, 5000u);
}

// ---- Lifetime

TEST(NurbsLifetime, TheLibraryCanBeClosedAndOpenedAgainUnderAKeptHandle) {
  CurveRecord curve(wiggle());
  SurfaceRecord surface(wavySheet(5));
  // Declared outside the loop so that the handle outlives the stage, and with it the library, in
  // which it was built.
  std::optional<KeptNurbs<CurveRecord>> kept;
  std::vector<NurbsOutput> outputs;
  for (int life = 0; life < 2; ++life) {
    // In the second round this shows that the end of the first stage really closed the library.
    EXPECT_FALSE(VekSwpNurbs::initialized());
    Stage3d stage(256, 256);
    NurbsRecorder recorder(stage.ctx);
    // Built in the first life only; the second displays the same handle through a new context.
    if (!kept) kept.emplace(stage.ctx, curve, Mode::Compiled);
    kept->display(stage.ctx);
    drawNurbs(stage.ctx, surface);
    outputs.push_back(recorder.take());
  }
  EXPECT_EQ(difference(outputs[0], outputs[1], &NurbsVertex::position), 0);
}

// Each run has a library of its own, so that the singletons and scratch arrays fail too.
template <class Record>
void expectFailedAllocationsToBeSurvived(Record& record) {
  for (Mode mode : kModes) {
    // Each run lets a later allocation fail, and the loop ends with the first run that gets
    // through without reaching its failure.
    for (size_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", allocation " << n);
      Stage3d stage(8, 8);
      useSteps(stage.ctx, 5);
      requestNormals(stage.ctx);
      stage.ctx.surfApprox.flags = vek::SurfaceApprox::kIsoLines;
      // Room is reserved beforehand, so that recording a report does not need an allocation while
      // they are made to fail.
      stage.system.reports.reserve(8);
      NurbsRecorder recorder(stage.ctx);
      const StateCheck state(stage.ctx);
      std::optional<KeptNurbs<Record>> kept;
      bool compiled = false, failed = false;
      {
        const AllocationWatch watch(n);
        kept.emplace(stage.ctx, record, mode);
        // Tells a failure while the handle was built from one during its display; only in the
        // second case is the handle known to be complete.
        compiled = !watch.failed();
        kept->display(stage.ctx);
        failed = watch.failed();
      }
      if (!failed) break;
      const NurbsOutput troubled = recorder.take();
      ASSERT_THAT(stage.system.reports, Each(Field(&VekErrorReport::line, 93)));
      const Codes codes = takeReportCodes(stage.system);

      // The watch has ended with its block, so this drawing has its memory again; it shows that
      // the library recovered and gives the size to compare with.
      drawNurbs(stage.ctx, record);
      const NurbsOutput fresh = recorder.take();
      if (codes.empty()) {  // giving back spare room may fail without harm
        ASSERT_EQ(verticesOf(troubled).size(), verticesOf(fresh).size());
      } else {
        ASSERT_THAT(codes, ElementsAre("di-2"));
      }
      kept->display(stage.ctx);
      // A handle whose building was cut short may show less, but displaying it must not raise a
      // new report either.
      if (compiled) {
        ASSERT_EQ(verticesOf(recorder.take()).size(), verticesOf(fresh).size());
      }
      ASSERT_THAT(stage.system.reports, IsEmpty());
    }
  }
}

TEST(NurbsLifetime, AFailedAllocationIsReportedOnceAndTheNextDisplayIsWhole) {
  CurveRecord curve(wiggle());
  // With a color spline the allocations made for colors are among those that fail.
  curve.setColors(wiggle());
  expectFailedAllocationsToBeSurvived(curve);
  SurfaceRecord surface(wavySheet(4));
  expectFailedAllocationsToBeSurvived(surface);
}

}  // namespace
}  // namespace test
