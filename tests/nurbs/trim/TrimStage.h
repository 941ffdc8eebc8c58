// Draws a surface inside loops, and says what is wrong with the mesh that comes out.
#pragma once

#include <string>

#include "tests/nurbs/trim/Loops.h"
#include "tests/support/SurfaceStage.h"

namespace test {

inline constexpr TrimStyle kFinestCurves{Vek_trim_curve_approx::Adaptive, 1};

// The plane (u, v, 0) over the unit square, in so many patches each way.
SplineSurface unitPlane(int patchesU, int patchesV, int order = 2);

// The loops' unit square is stretched over the valid knot rectangle of the surface.
class TrimmedSurface : public SurfaceRecord {
 public:
  TrimmedSurface(const SplineSurface& spline, const Loops& loops, TrimStyle style = kFinestCurves);

  // The same output with each vertex moved to (u, v, 0) in that unit square.
  NurbsOutput flattened(NurbsOutput output) const;

 private:
  SplineBasis u_, v_;
};

struct TrimStage : SurfaceStage {
  TrimStage() {
    approximate(Approx::FixedCount, 3);
    ctx.surfEdgeFlag = true;
  }

  // Has the patches near the eye quartered again and again, yet keeps all of them in view: the lens
  // is very wide, and what lies far before the near plane is not clipped.
  void lookClosely(Vek_pt_d3d eye, Vek_pt_d3d target) {
    ctx.viewClipPlanes = vek::clip_plane::kSides;
    ctx.setViewTransform(vek::lookAt(eye, target, {0, 0, 1}) * vek::perspective(3.08, 1, 0.25, 40));
    ctx.curveMaxSteps = kCloseSteps;
    approximate(Approx::LengthModel, 1.0f / (3 * kCloseSteps));
  }
  static constexpr int kCloseSteps = 32;  // of a patch that is not subdivided

  std::vector<std::string> reports() { return takeReportCodes(system); }

  NurbsOutput drawFlat(const SplineSurface& spline, const Loops& loops,
                       TrimStyle style = kFinestCurves) {
    TrimmedSurface surface(spline, loops, style);
    return surface.flattened(draw(surface));
  }

  // These take flattened output, and allow for `slack` between a loop and its chords.

  // Nothing was reported, and the triangles have the loops' area without any being reversed.
  testing::AssertionResult fills(const NurbsOutput& output, const Loops& loops,
                                 double slack = 1e-4);
  // The mesh is open along all of the loops and nowhere else, and just there it has drawn edges.
  // Corners closer than `weld` are one: the two sides of a seam compute its points a few float
  // steps apart. A loop's own features must be wider than the weld to be told from a crack.
  static constexpr double kWeld = 3e-5;
  static testing::AssertionResult isBoundedBy(const NurbsOutput& output, const Loops& loops,
                                              double slack = 1e-4, double weld = kWeld);
};

// Loops that pass the knot lines and grid corners within a few 1e-6, where the pieces cut off
// beside the lines are that narrow.
namespace near_lines {
// Float parameters near 1 are rounded to 6e-8, which moves an area of 1 by about 1e-7.
inline constexpr double kRounding = 2e-7;
// Probes nearer the loops than this may fall either way by that rounding.
inline constexpr double kClearance = 1e-6;
// A piece of a loop within the tolerance of a knot line may be drawn on it, so the mesh's border
// meets the loops only so closely.
inline constexpr double kLevel = 1e-5;
// The slivers and corner pieces are 2e-6 to 2e-5 wide, so the mesh's corners are welded only across
// the two sides' float rounding of a seam point; a coarser weld would close the slivers up and
// take their sides for a crack.
inline constexpr double kWeld = 1e-6;

// The triangles have the loops' area, none wound backwards; each probe inside lies in one triangle
// and no two, each outside in none; the mesh is open only along the loops, nothing reported.
testing::AssertionResult coversOnce(TrimStage& stage, const NurbsOutput& output, const Loops& loops,
                                    const std::vector<Vec3d>& probes);
}  // namespace near_lines

// How many seeded cases a sweep runs: `usual`, or as many as VEK_TRIM_CASES says.
int sweepCases(int usual);

// How many triangles hold a point strictly inside, and how many on their border or inside.
std::pair<int, int> trianglesHolding(const NurbsOutput& output, Vec3d point);

}  // namespace test
