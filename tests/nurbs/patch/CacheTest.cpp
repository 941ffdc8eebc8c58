// A kept surface shows what a fresh draw would, whatever it showed before.
#include <functional>

#include "tests/support/Allocations.h"
#include "tests/support/SurfaceStage.h"

namespace test {
namespace {

// A position along a skew direction of the parameter plane, which few triangles share.
double placeOf(const NurbsTriangle& triangle) {
  // Adds up the corners, so their order does not matter. The halves of a unit square get 1.618 and
  // 3.236, and the factor on v keeps mirrored triangles such as those about (0, 1) and (1, 0)
  // apart.
  const auto& [a, b, c] = triangle.corners;
  return a.u + b.u + c.u + 0.618 * (a.v + b.v + c.v);
}

// Caches replay in another order, so triangles are sorted by place. Polylines have no parameters,
// and are compared by a sum.
struct Digest {
  // Kept sorted by placeOf, which lets expectSame find most partners near the front.
  std::vector<NurbsTriangle> triangles;
  size_t segments = 0;
  // A sum of all points, equal up to rounding in whatever order the lines come. It also tells a
  // broken line from a whole one: 5 points split into 3 and 3 still have 4 segments, but the
  // shared point is added twice.
  Vec3d line;

  // Takes the output by value and moves the triangles out of it; the polylines stay behind and are
  // read in the body.
  explicit Digest(NurbsOutput output) : triangles(std::move(output.triangles)) {
    std::ranges::sort(triangles, {}, placeOf);
    for (const NurbsPolyline& polyline : output.polylines) {
      segments += polyline.size() - 1;
      for (const NurbsVertex& p : polyline) line = line + p.position * 1e-3;
    }
  }
};

bool alike(const NurbsTriangle& a, const NurbsTriangle& b) {
  const bool collapsed = length(a.areaVector()) < 1e-7;  // and so its normals are never seen
  const auto sameVertex = [&](const NurbsVertex& p, const NurbsVertex& q) {
    return std::hypot(p.u - q.u, p.v - q.v) < 1e-4 && length(p.position - q.position) < 1e-4 &&
           (collapsed || length(p.normal - q.normal) < 1e-3);
  };
  // Corners are compared in order, so a triangle that starts at another corner does not match. The
  // edge kinds belong to those positions and have to agree exactly.
  return a.edges == b.edges && std::ranges::equal(a.corners, b.corners, sameVertex);
}

// Takes the shown digest by value because matching reorders its triangles.
void expectSame(Digest shown, const Digest& fresh) {
  EXPECT_EQ(shown.segments, fresh.segments);
  EXPECT_LT(length(shown.line - fresh.line), 1e-5);
  ASSERT_EQ(shown.triangles.size(), fresh.triangles.size());

  // Everything before this iterator has been matched already. Equal places, or places that differ
  // by rounding, may be sorted differently in the two digests, so a partner is searched for and
  // not assumed at the same index.
  auto unmatched = shown.triangles.begin();
  for (const NurbsTriangle& expected : fresh.triangles) {
    const auto match = std::find_if(unmatched, shown.triangles.end(),
                                    [&](const NurbsTriangle& t) { return alike(expected, t); });
    ASSERT_TRUE(match != shown.triangles.end()) << "none at " << expected.corners[0].position;
    // Moves the partner into the matched part, so that no triangle serves twice. With equal sizes
    // the pairing is then one to one, duplicates included.
    std::iter_swap(unmatched++, match);
  }
}

using Change = std::pair<const char*, std::function<void(SurfaceStage&)>>;

// The steps build on each other: each is applied to the stage as the one before left it, so moving
// one changes what the later ones test. Silhouettes, for example, stay on through the turn and the
// far view until they are switched off.
std::vector<Change> viewChanges() {
  const auto home = [](SurfaceStage& s) { s.lookFrom({1.2, -2.2, 1.1}); };
  // Changes nothing, so that a handle is also shown twice running with the same view.
  const auto again = [](SurfaceStage&) {};
  const auto fixedCount = [](SurfaceStage& s) { s.approximate(Approx::FixedCount, 3); };
  const auto byLength = [](SurfaceStage& s) { s.approximate(Approx::LengthPixels, 90); };
  return {
      {"home", home},
      {"again", again},
      {"zoom",
       [](SurfaceStage& s) {
         s.lookFrom({1.2, -2.2, 1.1}, {}, 0.7);
       }},
      {"pan out",
       [](SurfaceStage& s) {
         // Eye and last argument are those of the zoom; only the point looked at moves, so this
         // step is a pure pan.
         s.lookFrom({1.2, -2.2, 1.1}, {1.4, 0.8, 0}, 0.7);
       }},
      {"pan back", home},
      {"silhouettes", [](SurfaceStage& s) { s.ctx.silhouetteEdges = s.ctx.surfEdgeFlag = true; }},
      {"turn",
       [](SurfaceStage& s) {
         s.lookFrom({-2, -1, 0.4});
       }},
      {"far with silhouettes",
       [](SurfaceStage& s) { s.ctx.setViewTransform(vek::scale(0.006, 0.006, 0.006)); }},
      {"no silhouettes", [](SurfaceStage& s) { s.ctx.silhouetteEdges = false; }},
      {"no edges", [](SurfaceStage& s) { s.ctx.surfEdgeFlag = false; }},
      {"cull", [](SurfaceStage& s) { s.ctx.faceCullMode = vek::CullMode::Back; }},
      {"close",
       [](SurfaceStage& s) {
         // Close to the surface, where patches may need subdividing; the next step repeats the
         // view and the one after leaves it.
         s.lookFrom({0.7, -0.2, 0.33}, {0.5, 0.5, 0.1});
       }},
      {"still close", again},
      {"back", home},
      {"no cull", [](SurfaceStage& s) { s.ctx.faceCullMode = vek::CullMode::None; }},
      {"far", [](SurfaceStage& s) { s.ctx.setViewTransform(vek::scale(0.006, 0.006, 0.006)); }},
      {"near", home},
      {"iso lines", [](SurfaceStage& s) { s.showIsoLines(IsoPlacement::OverSurface, 4, 2); }},
      {"iso pan",
       [](SurfaceStage& s) {
         s.lookFrom({1.2, -2.2, 1.1}, {1.6, 1, 0});
       }},
      {"iso back", home},
      {"no iso lines", [](SurfaceStage& s) { s.ctx.surfApprox.flags = 0; }},
      {"fixed count", fixedCount},
      {"unlit", [](SurfaceStage& s) { s.ctx.setLights({}); }},
      {"lit", [](SurfaceStage& s) { requestNormals(s.ctx); }},
      {"untextured", [](SurfaceStage& s) { s.ctx.numFrontTxMaps = 0; }},
      {"textured", [](SurfaceStage& s) { requestParameters(s.ctx); }},
      {"by length", byLength},
      {"stretched", [](SurfaceStage& s) { s.ctx.setModelTransform(vek::scale(1, 0.7, 1.2)); }},
  };
}

// A fresh draw has no normal cones, so with culling on the reference is a new handle.
TEST(SurfaceCaches, KeptPatchesFollowEveryChangeOfViewAndAttributes) {
  for (const SplineSurface& surface : {torus(), wavySheet(6), sphere()}) {
    SurfaceRecord record(surface), other(frustum(0.3));
    SurfaceStage stage;
    stage.ctx.setModelTransform(vek::rotateZ(0.2) * vek::translate(0.03, 0, -0.01));
    stage.ctx.curveMaxSteps = 32;
    stage.approximate(Approx::LengthPixels, 90);
    // Both handles are made once, before the first change, and live through all of them. What they
    // keep from earlier steps is what could go wrong in later ones.
    const KeptNurbs compiled(stage.ctx, record, CacheMode::Compiled);
    const KeptNurbs perPiece(stage.ctx, record, CacheMode::PerPiece);
    for (const auto& [name, change] : viewChanges()) {
      SCOPED_TRACE(testing::Message() << name << ", " << surface.points.size() << " points");
      change(stage);
      // Made after the change and used once, this handle has no history that could influence it.
      const Digest fresh(stage.drawKept(record, CacheMode::Compiled));
      expectSame(Digest(stage.display(perPiece)), fresh);
      // Another surface is drawn between the displays, so the compiled handle cannot lean on what
      // its own last display left in the tessellator. Large pictures skip this.
      if (fresh.triangles.size() < 5000) stage.draw(other);
      expectSame(Digest(stage.display(compiled)), fresh);
    }
  }
}

// The zoom splits the sheet's outer patches. No step count changes and no patch leaves the view,
// yet the middle patch has to start, and then stop, stitching.
TEST(SurfaceCaches, SeamsFollowASubdivisionThatChangesNoStepCount) {
  SurfaceRecord record(wavySheet(6));
  SurfaceStage stage;
  stage.approximate(Approx::FixedCount, 32);
  const KeptNurbs handle(stage.ctx, record, CacheMode::PerPiece);
  // The middle value brings the stitching in and the last must take it out again, from a handle
  // that has already stitched.
  for (const double zoom : {1, 2, 1}) {
    stage.ctx.setViewTransform(vek::scale(zoom, zoom, 1));
    const NurbsOutput fresh = stage.draw(record);
    // Strips are the sign of stitching, so this confirms that the zoom has the effect the test
    // depends on.
    EXPECT_EQ(countStrips(fresh) > 0, zoom > 1);
    expectSame(Digest(stage.display(handle)), Digest(fresh));
  }
}

TEST(SurfaceCaches, AWholeTessellationIsMadeAtCreationAndOnlyReplayed) {
  SurfaceRecord record(sphere());
  SurfaceStage stage;
  stage.ctx.setModelTransform(vek::rotateX(0.5) * vek::translate(0.4, 0, 0));
  stage.approximate(Approx::FixedCount, 5);
  stage.showIsoLines(IsoPlacement::PerPatch, 1, 2);
  const Digest fresh(stage.draw(record));

  const KeptNurbs whole(stage.ctx, record, CacheMode::Whole);
  // Making the handle tessellates the surface but must send nothing to the device.
  EXPECT_THAT(stage.recorder.take().batches, testing::IsEmpty());
  // Comes after the handle is made: were the display to tessellate again, it would take 2 steps
  // and not 5, and differ from the fresh picture.
  stage.approximate(Approx::FixedCount, 2);
  for (const Vek_pt_d3d eye : {Vek_pt_d3d{3, 3, 1}, {-4, 0, 2}}) {
    stage.lookFrom(eye);
    stage.draw(torus());
    expectSame(Digest(stage.display(whole)), fresh);
  }
}

TEST(SurfaceCaches, AWarmDisplayAllocatesNothing) {
  SurfaceRecord record(torus());
  SurfaceStage stage;
  stage.lookFrom({1.2, -2.2, 1.1});
  stage.showIsoLines(IsoPlacement::OverSurface, 4, 2);
  for (const CacheMode mode : {CacheMode::Compiled, CacheMode::PerPiece, CacheMode::Whole}) {
    const KeptNurbs handle(stage.ctx, record, mode);
    // The first display may still allocate as it fills what the handle keeps; only the second is
    // watched.
    stage.display(handle);
    const AllocationWatch watch;
    handle.display(stage.ctx);
    EXPECT_EQ(watch.count(), 0u);
  }
}

TEST(SurfaceCaches, AHandleOutlivesTheLibraryThatMadeIt) {
  SurfaceRecord record(torus());
  // Held by pointer so that it can be destroyed while the handle lives on, the reverse of the
  // usual order of destruction.
  auto stage = std::make_unique<SurfaceStage>();
  const KeptNurbs handle(stage->ctx, record, CacheMode::Compiled);
  const Digest before(stage->display(handle));
  stage.reset();
  // The new stage has its own context and system, so the handle must not reach back to those it
  // was made with.
  expectSame(Digest(SurfaceStage().display(handle)), before);
}

// The first view subdivides, the second records into the patches' caches.
TEST(SurfaceCaches, AFailedAllocationLeaksNothingAndSpoilsNoLaterDisplay) {
  SurfaceRecord record(frustum(0));
  SurfaceStage stage;
  stage.ctx.curveMaxSteps = 32;
  stage.showIsoLines(IsoPlacement::OverSurface, 2, 1);
  const auto close = [&] {
    stage.lookFrom({0.5, 0.5, 0}, {0.3, 0.3, -0.2}, 0.05);
    stage.approximate(Approx::LengthPixels, 3000);
  };
  const auto distant = [&] {
    stage.lookFrom({1.2, -2.2, 1.1});
    stage.approximate(Approx::LengthPixels, 200);
  };
  // Sets the state in which every handle is made as well, since each pass below ends with the
  // distant view. Mode Whole fixes its tessellation at creation, so this is also the picture it
  // has to show.
  distant();
  const Digest fresh(stage.draw(record));

  for (const CacheMode mode : {CacheMode::PerPiece, CacheMode::Whole}) {
    // Declared outside the two functions because the first fills it and the second examines and
    // destroys it.
    std::optional<KeptNurbs<SurfaceRecord>> handle;
    bool compiled = false;
    const size_t failures = failEachAllocation(
        [&] {
          handle.emplace(stage.ctx, record, mode);
          // Read before the displays, whose own reports would hide whether the making of the
          // handle succeeded.
          compiled = stage.system.reports.empty();
          close();
          handle->display(stage.ctx);
          distant();
          handle->display(stage.ctx);
        },
        [&] {
          EXPECT_THAT(takeReportCodes(stage.system), Each(testing::StrEq("di-2")));
          // Discards what an interrupted display had already sent, so that the comparison sees
          // only the next picture.
          stage.recorder.take();
          // A handle that was made without a report must show the full picture now, even if a
          // later display failed. If making it failed, a direct draw shows that the context still
          // works.
          expectSame(Digest(compiled ? stage.display(*handle) : stage.draw(record)), fresh);
          handle.reset();
        });
    // Guards against a run in which hardly any allocation was made to fail and nothing was tested.
    EXPECT_GT(failures, 50u);
  }
}

}  // namespace
}  // namespace test
