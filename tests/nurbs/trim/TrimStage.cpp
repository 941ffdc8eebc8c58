/*
 * Carries loops given in the unit square onto a surface's knot rectangle, brings the drawn mesh
 * back to that square, and judges it there against the same loops. The checks measure positions as
 * parameters, so they need output that has been through flattening first. Area and reports are
 * tested before the boundary, and probe points can be counted in between to find overlaps that a
 * total area would hide.
 */
#include "tests/nurbs/trim/TrimStage.h"

#include <cstdlib>

namespace test {
namespace {

double toRaw(const SplineBasis& basis, double unit) {
  return basis.start() + unit * (basis.end() - basis.start());
}

// Undoes the output's normalization first, then inverts toRaw, so a loop point and the vertex
// drawn for it get the same coordinates.
double toUnit(const SplineBasis& basis, double normalized) {
  return (basis.fromNormalized(normalized) - basis.start()) / (basis.end() - basis.start());
}

// A clamped basis of n points has n - order + 1 spans, so 4 spans of order 2 take 5 points.
SplineBasis unitBasis(int order, int spans) {
  SplineBasis basis = clampedBasis(order, order + spans - 1);
  for (float& knot : basis.knots) knot /= static_cast<float>(spans);
  return basis;
}

// Testing the middle as well rejects a chord that cuts across between two points of the loops. The
// far end is not measured.
bool liesOn(const Loops& loops, Vec3d from, Vec3d to, double slack) {
  return distanceTo(loops, from) < slack && distanceTo(loops, (from + to) * 0.5) < slack;
}

}  // namespace

SplineSurface unitPlane(int patchesU, int patchesV, int order) {
  return parameterPlane(unitBasis(order, patchesU), unitBasis(order, patchesV));
}

TrimmedSurface::TrimmedSurface(const SplineSurface& spline, const Loops& loops, TrimStyle style)
    : SurfaceRecord(spline), u_(spline.u), v_(spline.v) {
  for (const Loop& loop : loops) {
    std::vector<SplineCurve> curves = loop.curves;
    for (SplineCurve& curve : curves) {
      for (ControlPoint& point : curve.points) {
        // Scaling and shifting the control points moves the whole curve exactly, so no resampling
        // is needed. The curves are a copy, and the caller's loops stay in the unit square.
        point.position = {toRaw(u_, point.position.x), toRaw(v_, point.position.y)};
      }
    }
    addLoop(curves, style);
  }
}

NurbsOutput TrimmedSurface::flattened(NurbsOutput output) const {
  for (NurbsTriangle& triangle : output.triangles) {
    for (NurbsVertex& vertex : triangle.corners) {
      vertex.u = toUnit(u_, vertex.u);
      vertex.v = toUnit(v_, vertex.v);
      vertex.position = {vertex.u, vertex.v};
    }
  }
  return output;
}

testing::AssertionResult TrimStage::fills(const NurbsOutput& output, const Loops& loops,
                                          double slack) {
  if (const auto codes = reports(); !codes.empty()) {
    return testing::AssertionFailure() << "reported " << testing::PrintToString(codes);
  }
  const ParameterCover cover = parameterCover(output.triangles);
  // A gap and an overlap can cancel in the area, but the bound on reversed area stays at 1e-4
  // however large the slack.
  if (std::abs(cover.area - area(loops)) < slack && std::abs(cover.reversed) < 1e-4) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "area " << cover.area << " for " << area(loops) << ", reversed " << cover.reversed;
}

testing::AssertionResult TrimStage::isBoundedBy(const NurbsOutput& output, const Loops& loops,
                                                double slack, double weld) {
  double open = 0;
  for (const MeshEdge& edge : meshEdges(output.triangles, weld).open) {
    const Vec3d from = edge.from.position, to = edge.to.position;
    if (!liesOn(loops, from, to, slack)) return testing::AssertionFailure() << "crack " << edge;
    open += length(to - from);
  }

  double drawn = 0;
  for (const NurbsTriangle& triangle : output.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      const Vec3d from = triangle.corners[k].position, to = triangle.corners[(k + 1) % 3].position;
      if (triangle.edges[k] != EdgeKind::Drawn) continue;
      // A view close to a curve steps it more finely than the weld, and those steps count too.
      drawn += length(to - from);
      if (length(to - from) >= weld && !liesOn(loops, from, to, slack)) {
        return testing::AssertionFailure() << "stray edge " << from << " to " << to;
      }
    }
  }

  // Edges in the right place could still leave part of a loop out, so both lengths must also match
  // the perimeter. A slack of 1e-4 allows 0.002 in total.
  const double wanted = perimeter(loops);
  if (std::abs(open - wanted) < 20 * slack && std::abs(drawn - wanted) < 20 * slack) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "boundary " << wanted << ", open " << open << ", drawn " << drawn;
}

std::pair<int, int> trianglesHolding(const NurbsOutput& output, Vec3d point) {
  int inside = 0, closed = 0;
  for (const NurbsTriangle& triangle : output.triangles) {
    double least = 1;
    for (int k = 0; k < 3; ++k) {
      const Vec3d a = triangle.corners[k].position, b = triangle.corners[(k + 1) % 3].position;
      // Each cross product is positive left of its edge, so only the sign of the least matters. A
      // point on an edge shared by two counterclockwise triangles gives 0 in both: none inside,
      // two closed.
      least = std::min(least, cross(b - a, point - a).z);
    }
    inside += least > 0;
    closed += least >= 0;
  }
  return {inside, closed};
}

testing::AssertionResult near_lines::coversOnce(TrimStage& stage, const NurbsOutput& output,
                                                const Loops& loops,
                                                const std::vector<Vec3d>& probes) {
  if (testing::AssertionResult filled = stage.fills(output, loops, kRounding); !filled) {
    return filled;
  }
  for (const Vec3d& point : probes) {
    if (distanceTo(loops, point) < kClearance) continue;
    const auto [open, closed] = trianglesHolding(output, point);
    // An inside probe on a shared edge has open 0 and closed 2, and passes.
    if (encloses(loops, point) ? closed < 1 || open > 1 : open > 0) {
      return testing::AssertionFailure() << point << " lies in " << open << " triangles";
    }
  }
  // Both constants are this namespace's own, so the weld is 1e-6 and not the stage's 3e-5.
  return TrimStage::isBoundedBy(output, loops, kLevel, kWeld);
}

int sweepCases(int usual) {
  const char* const asked = std::getenv("VEK_TRIM_CASES");
  // The variable replaces the caller's count outright, even one already divided for a slower
  // sweep.
  return asked ? std::atoi(asked) : usual;
}

}  // namespace test
