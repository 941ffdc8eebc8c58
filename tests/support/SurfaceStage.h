// A context whose surfaces are recorded with their normals and parameters, and shapes to draw.
#pragma once

#include <gmock/gmock.h>

#include <numbers>

#include "tests/support/MeshChecks.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"

namespace test {

using Approx = Vek_curve_approx;
using CacheMode = Vek_gcache_nurbs_mode;
using IsoPlacement = vek::SurfaceApprox::IsoPlacement;

struct SurfaceStage : Stage3d {
  SurfaceStage() : Stage3d(512, 512) {
    requestParameters(ctx);
    requestNormals(ctx);
    ctx.setViewTransform(vek::scale(0.4, 0.4, 0.4));
  }

  void approximate(Approx type, float uValue, float vValue) {
    ctx.surfApprox.type = type;
    ctx.surfApprox.uValue = uValue;
    ctx.surfApprox.vValue = vValue;
  }
  void approximate(Approx type, float value) { approximate(type, value, value); }

  void showIsoLines(IsoPlacement placement, int uCount, int vCount) {
    ctx.surfApprox.flags |= vek::SurfaceApprox::kIsoLines;
    ctx.surfApprox.isoPlacement = placement;
    ctx.surfApprox.uIsoCount = uCount;
    ctx.surfApprox.vIsoCount = vCount;
  }

  void lookFrom(Vek_pt_d3d eye, Vek_pt_d3d target = {}, double fovY = 1) {
    ctx.setViewTransform(vek::lookAt(eye, target, {0, 0, 1}) * vek::perspective(fovY, 1, 0.02, 40));
  }

  NurbsOutput draw(SurfaceRecord& record) {
    drawNurbs(ctx, record);
    return recorder.take();
  }
  NurbsOutput draw(const SplineSurface& surface) {
    SurfaceRecord record(surface);
    return draw(record);
  }
  NurbsOutput display(const KeptNurbs<SurfaceRecord>& handle) {
    handle.display(ctx);
    return recorder.take();
  }
  NurbsOutput drawKept(SurfaceRecord& record, CacheMode mode) {
    return display(KeptNurbs(ctx, record, mode));
  }

  NurbsRecorder recorder{ctx};
};

inline SplineSurface torus() { return revolve(circleCurve({0.65, 0, 0}, 0.28)); }

inline SplineSurface sphere() {
  const double w = std::numbers::sqrt2 / 2;
  const SplineBasis twoArcs{3, {0, 0, 0, 1, 1, 2, 2, 2}};
  return revolve(
      {twoArcs, {{{0, -1, 0}}, {{1, -1, 0}, w}, {{1, 0, 0}}, {{1, 1, 0}, w}, {{0, 1, 0}}}});
}

// From radius 0.8 at z = -0.5 to `topRadius` at z = 0.5.
inline SplineSurface frustum(double topRadius) {
  return revolve({clampedBasis(2, 2), {{{0.8, -0.5, 0}}, {{topRadius, 0.5, 0}}}});
}

// One flat patch facing +z, whose four borders are the quarters of the unit circle.
inline SplineSurface disc() {
  const double w = std::numbers::sqrt2 / 2;
  return {clampedBasis(3, 3),
          clampedBasis(3, 3),
          {{{0, -1, 0}},
           {{1, -1, 0}, w},
           {{1, 0, 0}},
           {{-1, -1, 0}, w},
           {{0, 0, 0}, 0.5},
           {{1, 1, 0}, w},
           {{-1, 0, 0}},
           {{-1, 1, 0}, w},
           {{0, 1, 0}}}};
}

// A graph over [-1, 1]^2 with random heights, so that it has a clear normal everywhere.
inline SplineSurface randomGraph(std::mt19937& random, SplineBasis u, SplineBasis v, bool rational,
                                 double height = 0.25) {
  SplineSurface graph{u, v, randomPoints(random, u.size() * v.size(), rational)};
  for (int k = 0; k < std::ssize(graph.points); ++k) {
    Vec3d& p = graph.points[k].position;
    p = {2.0 * (k % u.size()) / (u.size() - 1) - 1, 2.0 * (k / u.size()) / (v.size() - 1) - 1,
         p.z * height};
  }
  return graph;
}

// Where a vertex's normalised parameter lies among the raw knots.
inline double rawParameter(const SplineBasis& basis, double normalized) {
  return std::clamp(basis.fromNormalized(normalized), basis.start(), basis.end());
}

// Whether an edge runs along the rim of the unit parameter square.
inline bool onRim(const MeshEdge& edge) {
  const auto both = [](double a, double b, double rim) {
    return std::abs(a - rim) < 1e-4 && std::abs(b - rim) < 1e-4;
  };
  return both(edge.from.u, edge.to.u, 0) || both(edge.from.u, edge.to.u, 1) ||
         both(edge.from.v, edge.to.v, 0) || both(edge.from.v, edge.to.v, 1);
}

inline size_t countStrips(const NurbsOutput& output) {
  return std::ranges::count(output.batches, NurbsBatch::Kind::Triangles, &NurbsBatch::kind);
}

template <class Visit>
void forEachVertex(const NurbsOutput& output, Visit visit) {
  for (const NurbsTriangle& triangle : output.triangles) {
    for (const NurbsVertex& vertex : triangle.corners) visit(vertex);
  }
}

// A low eye just above the wavy sheet, from which its nearest patches are subdivided.
inline void skimSheet(SurfaceStage& stage) { stage.lookFrom({0.1, -0.45, 0.13}, {0, 0.5, 0}); }

}  // namespace test
