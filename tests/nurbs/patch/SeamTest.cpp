// No cracks: every border between patches, or between children, is closed exactly once.
#include <set>
#include <tuple>

#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuOutPoint.h"
#include "nurbs/patch/NuPatch.h"
#include "tests/support/SurfaceStage.h"

namespace test {
namespace {

using testing::Each;
using testing::IsEmpty;
using Kind = Vek_nu_stitch_kind;

// One chord on the left of u = 1/2 and two on the right, whose middle point lies `bulge` to the
// right of the left chord. The stitch between them is left out: where the two sides overlap it is
// backward and covered anyway, where they part it fills a crack.
TEST(Seams, LeftOutStitchesAreToldFromCracks) {
  const auto vertex = [](double x, double y, double u, double v) {
    return NurbsVertex{{x, y, 0}, {}, {0, 0, 1}, {}, u, v};
  };
  for (const double bulge : {-0.01, 0.01}) {
    SCOPED_TRACE(bulge);
    const NurbsVertex low = vertex(0.5, 0, 0.5, 0), high = vertex(0.5, 1, 0.5, 1);
    const NurbsVertex middle = vertex(0.5 + bulge, 0.5, 0.5, 0.5);
    const NurbsVertex left = vertex(0, 0.5, 0, 0.5), right = vertex(1, 0.5, 1, 0.5);
    const std::vector<NurbsTriangle> triangles{
        {{low, high, left}}, {{low, right, middle}}, {{middle, right, high}}};
    const MeshEdges edges = meshEdges(triangles, 1e-6);
    const auto onSeam = [](const MeshEdge& edge) { return edge.from.u == 0.5 && edge.to.u == 0.5; };
    EXPECT_EQ(std::ranges::count_if(edges.open, onSeam), bulge < 0 ? 0 : 3);
    EXPECT_EQ(edges.omitted.size(), bulge < 0 ? 1u : 0u);
  }
}

// The unit square in two halves that meet along v = 1/2, the upper one `gap` above it, each with
// its own points inside the seam. The upper half's fan reaches the seam's right end through a thin
// triangle, whose tip lies `tip` above that end, as where a side crosses a column a hair from a
// row's end. A weld wider than the tip collapses that triangle, and one wider than the distance
// between the two points inside makes them one, but the halves still meet. A gap wider than the
// weld is a crack.
TEST(Seams, ThinTrianglesThatTheWeldCollapsesAreToldFromCracks) {
  constexpr double kWeld = 3e-5;
  const auto vertex = [](double u, double v) {
    return NurbsVertex{{u, v, 0}, {}, {0, 0, 1}, {}, u, v};
  };
  for (const auto& [gap, tip, lowerInside, cracked] : {std::tuple{0.0, 0.0, 0.25, false},
                                                       {0.0, 2.5e-5, 0.25, false},
                                                       {0.0, 0.0, 0.49998, false},
                                                       {1e-4, 0.0, 0.25, true},
                                                       {1e-4, 2.5e-5, 0.49998, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "gap " << gap << ", tip " << tip << ", lower point inside " << lowerInside);
    const double seam = 0.5 + gap;
    const NurbsVertex lowLeft = vertex(0, 0), lowRight = vertex(1, 0), seamLeft = vertex(0, 0.5),
                      seamInside = vertex(lowerInside, 0.5), seamRight = vertex(1, 0.5);
    const NurbsVertex left = vertex(0, seam), middle = vertex(0.5, seam),
                      quarter = vertex(0.75, seam), right = vertex(1, seam),
                      crossing = vertex(1, seam + tip), topLeft = vertex(0, 1),
                      topRight = vertex(1, 1);
    const std::vector<NurbsTriangle> triangles{
        {{lowLeft, lowRight, seamRight}},  {{lowLeft, seamRight, seamInside}},
        {{lowLeft, seamInside, seamLeft}}, {{quarter, right, crossing}},
        {{quarter, crossing, topRight}},   {{middle, quarter, topRight}},
        {{middle, topRight, topLeft}},     {{left, middle, topLeft}}};
    const MeshEdges edges = meshEdges(triangles, kWeld);
    EXPECT_EQ(!std::ranges::all_of(edges.open, onRim), cracked);
  }
}

void expectClosedButForItsRim(const NurbsOutput& output, bool hasRim) {
  const MeshEdges edges = meshEdges(output.triangles, 2e-5);
  EXPECT_THAT(edges.repeated, IsEmpty());
  EXPECT_THAT(edges.open, Each(testing::Truly(onRim)));
  EXPECT_EQ(!edges.open.empty(), hasRim);
  const ParameterCover cover = parameterCover(output.triangles);
  EXPECT_NEAR(cover.area, 1, 1e-4);
  EXPECT_LT(cover.reversed, 1e-6);
}

// A torus that is one patch wide, and so its own neighbour, in u.
SplineSurface teardropTube() {
  const SplineCurve ring = circleCurve({0.65, 0, 0}, 0.28);
  SplineSurface tube{clampedBasis(5, 5), ring.basis, {}};
  for (const auto& [p, weight] : ring.points) {
    for (const auto& [x, y] :
         {std::pair{1.0, 0.0}, {1.0, 2.5}, {-4.0, 0.0}, {1.0, -2.5}, {1.0, 0.0}}) {
      tube.points.push_back({{x * p.x, y * p.x, p.y}, weight});
    }
  }
  return tube;
}

TEST(Seams, AreClosedBetweenUnequalStepsAndIsoLines) {
  const std::pair<SplineSurface, bool> shapes[] = {
      {torus(), false}, {sphere(), false}, {teardropTube(), false}, {wavySheet(7), true}};
  const std::pair<Approx, float> approximations[] = {
      {Approx::LengthPixels, 40}, {Approx::LengthPixels, 250}, {Approx::DeviationPixels, 1.5}};
  for (size_t shape = 0; shape < std::size(shapes); ++shape) {
    size_t strips = 0;
    for (const auto& [type, value] : approximations) {
      for (const auto& [iso, lit] :
           {std::pair{0, true}, {1, true}, {2, true}, {3, true}, {0, false}}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape << ", value " << value << ", iso "
                                        << iso << ", lit " << lit);
        SurfaceStage stage;
        // Unlit, the points carry no normals, and the seam tells the surface's side without them.
        if (!lit) stage.ctx.setLights({});
        stage.lookFrom({1.1, -1.5, 0.9}, {}, 1.5);
        stage.approximate(type, value);
        if (iso == 1) stage.showIsoLines(IsoPlacement::PerPatch, 2, 1);
        if (iso == 2) stage.showIsoLines(IsoPlacement::OverSurface, 6, 4);
        if (iso == 3)
          stage.showIsoLines(IsoPlacement::OverSurface, 0, 0);  // inner patches have none
        const NurbsOutput output = stage.draw(shapes[shape].first);
        expectClosedButForItsRim(output, shapes[shape].second);
        strips += countStrips(output);
      }
    }
    EXPECT_GT(strips, 0u) << "no seam needed closing";
  }
}

// At a pole every u is one place, so an edge from there may be told by any of them.
bool onRimThroughPoles(const MeshEdge& edge) {
  const auto atPole = [](const NurbsVertex& p) { return std::abs(p.v - 1) < 1e-4 || p.v < 1e-4; };
  const auto onUBorder = [](const NurbsVertex& p) { return p.u < 1e-4 || p.u > 1 - 1e-4; };
  return onRim(edge) || (atPole(edge.from) && onUBorder(edge.to)) ||
         (atPole(edge.to) && onUBorder(edge.from));
}

// Children out of view are dropped, so the mesh is open there, but nowhere in the picture.
TEST(Seams, AreClosedRoundTheChildrenOfASubdivision) {
  struct View {
    SplineSurface surface;
    Vek_pt_d3d eye, target;
    float pixels = 70;
  };
  const View views[] = {{wavySheet(6), {0.1, -0.45, 0.13}, {0, 0.5, 0}},
                        {wavySheet(6), {-0.8, -0.95, 0.1}, {0, -0.6, 0}},
                        {torus(), {0.7, -0.2, 0.33}, {0.5, 0.5, 0.1}},
                        {teardropTube(), {0.7, -0.2, 0.33}, {0.5, 0.5, 0.1}, 40},
                        {sphere(), {0.02, -0.15, 1.05}, {0, 0.3, 0.9}}};
  const auto inPicture = [](const NurbsVertex& p) {
    return p.device.x > 0 && p.device.x < 511 && p.device.y > 0 && p.device.y < 511 &&
           p.device.z > 0 && p.device.z < VekDevice::kMaxDepth;
  };
  for (size_t view = 0; view < std::size(views); ++view) {
    for (const bool iso : {false, true}) {
      SCOPED_TRACE(testing::Message() << "view " << view << ", iso " << iso);
      SurfaceStage stage;
      stage.lookFrom(views[view].eye, views[view].target);
      stage.ctx.curveMaxSteps = 32;
      stage.ctx.surfEdgeFlag = true;
      stage.approximate(Approx::LengthPixels, views[view].pixels);
      if (iso) stage.showIsoLines(IsoPlacement::OverSurface, 6, 9);
      SurfaceRecord record(views[view].surface);
      const NurbsOutput output =
          stage.drawKept(record, iso ? CacheMode::PerPiece : CacheMode::Compiled);
      EXPECT_TRUE(std::ranges::any_of(output.triangles, [](const NurbsTriangle& triangle) {
        return triangle.parameterArea() == 0;
      })) << "nothing was stitched";

      const MeshEdges edges = meshEdges(output.triangles, 2e-5);
      EXPECT_THAT(edges.repeated, IsEmpty());
      EXPECT_THAT(edges.flaggedInside, Each(testing::Truly(onRimThroughPoles)));
      for (const MeshEdge& edge : edges.open) {
        if (!inPicture(edge.from) || !inPicture(edge.to)) continue;
        ASSERT_TRUE(view < 2 && onRim(edge)) << edge;
        ASSERT_EQ(edge.kind, EdgeKind::Drawn) << edge;
      }
    }
  }
}

// The top of a teapot's lid: a bicubic quarter from the pole out over the knob.
SplineSurface lidTop(int quarter) {
  const double ring[4][2] = {{1, 0}, {1, -0.5625}, {0.5625, -1}, {0, -1}};
  const double rows[4][2] = {{0, 3.15}, {0.8, 3.15}, {0, 2.85}, {0.2, 2.7}};
  SplineSurface patch{clampedBasis(4, 4), clampedBasis(4, 4), {}};
  for (const auto& [radius, z] : rows) {
    for (const auto& [x, y] : ring) {
      double turnedX = x * radius, turnedY = y * radius;
      for (int k = 0; k < quarter; ++k) std::tie(turnedX, turnedY) = std::pair(-turnedY, turnedX);
      patch.points.push_back({{turnedX, turnedY, z}});
    }
  }
  return patch;
}

// A stitch lies on one border, so it is a sliver, but a curved border gives it an area. Where the
// two sides' chords overlap it would be seen from behind, and lit so.
TEST(Seams, AreClosedWithoutATriangleFacingAgainstTheSurface) {
  struct View {
    SplineSurface surface;
    Vek_pt_d3d eye, target;
  };
  std::vector<View> views;
  for (int quarter = 0; quarter < 4; ++quarter) {
    for (const Vek_pt_d3d eye : {Vek_pt_d3d{0.01, 0.02, 3.6}, {0.3, 0.2, 6}, {-1, 0.5, 5}}) {
      views.push_back({lidTop(quarter), eye, {0, 0, 3}});
    }
  }
  views.push_back({torus(), {0.7, -0.2, 0.33}, {0.5, 0.5, 0.1}});
  views.push_back({sphere(), {0.02, -0.15, 1.05}, {0, 0.3, 0.9}});
  views.push_back({wavySheet(6), {0.1, -0.45, 0.13}, {0, 0.5, 0}});
  const std::pair<vek::Matrix, double> transforms[] = {{vek::scale(1, 1, 1), 1},
                                                       {vek::scale(-1, 1, 1), -1}};
  size_t stitches = 0;
  for (size_t view = 0; view < views.size(); ++view) {
    for (const auto& [transform, handedness] : transforms) {
      for (const bool lit : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "view " << view << ", hand " << handedness << ", lit " << lit);
        SurfaceStage stage;
        if (!lit) stage.ctx.setLights({});
        stage.lookFrom(views[view].eye, views[view].target);
        stage.ctx.setModelTransform(transform);
        const SplineSurface& surface = views[view].surface;
        for (const NurbsTriangle& triangle : stage.draw(surface).triangles) {
          double u = 0, v = 0, longest = 0;
          for (int k = 0; k < 3; ++k) {
            u += triangle.corners[k].u / 3;
            v += triangle.corners[k].v / 3;
            longest = std::max(longest, length(triangle.corners[k].position -
                                               triangle.corners[(k + 1) % 3].position));
          }
          stitches += triangle.parameterArea() == 0 && length(triangle.areaVector()) > 0;
          // A hair inside, where the normal of a pole is defined.
          const double inside = std::clamp(v, 1e-4, 1 - 1e-4);
          const Vec3d normal =
              surface.normalAt(rawParameter(surface.u, u), rawParameter(surface.v, inside));
          const double facing = dot(triangle.areaVector(), normal) * handedness;
          // Rounding's: across the surface, less than 1e-4 of its length.
          ASSERT_GE(facing, -1e-4 * longest * longest / 2) << triangle.corners[0].position;
        }
      }
    }
  }
  EXPECT_GT(stitches, 100u);
}

// Seen from outside, the sphere shows only its front, and the lid seen from above only its outer
// side, so a z-buffered picture holds one side's colour alone. Along a border in one plane where
// the two sides' points interleave, the sides' chords cross; a zig-zag over the points alone would
// cover the ground beyond each crossing twice, wound both ways, at one depth, and the later
// triangle would show the other side. Here each lens between the chords is covered once.
TEST(Seams, ShowOneSideOfTheSurfaceOnly) {
  struct View {
    std::vector<SplineSurface> surfaces;
    Vek_pt_d3d eye, target;
  };
  const SplineCurve lidProfile{clampedBasis(4, 4),
                               {{{0, 3.15, 0}}, {{0.8, 3.15, 0}}, {{0, 2.85, 0}}, {{0.2, 2.7, 0}}}};
  const View views[] = {
      {{sphere()}, {1.1144965082853879, 2.5420615677622784, 2.132092990168502}, {}},
      {{revolve(lidProfile)},
       {0.10885484668723142, 0.020970190242838305, 3.4949870753764429},
       {0, 0, 3}},
      {{lidTop(0), lidTop(1), lidTop(2), lidTop(3)},
       {0.18716865017972895, 0.067515205919135263, 3.5329475665402463},
       {0, 0, 3}}};
  for (size_t view = 0; view < std::size(views); ++view) {
    SCOPED_TRACE(testing::Message() << "view " << view);
    Stage3d stage(512, 512);
    stage.ctx.zBufferMode = true;
    stage.ctx.faceDistinguish = true;
    stage.ctx.surfFrontAttr.color = kWhite;
    stage.ctx.surfBackAttr.color = kRed;
    stage.ctx.setViewTransform(vek::lookAt(views[view].eye, views[view].target, {0, 0, 1}) *
                               vek::perspective(1, 1, 0.02, 40));
    for (const SplineSurface& surface : views[view].surfaces) {
      SurfaceRecord record(surface);
      drawNurbs(stage.ctx, record);
    }
    const std::vector<uint32_t> picture = stage.picture();
    const auto count = [&](Vek_color color) {
      return std::ranges::count(picture, stage.raster.pixelOf(color));
    };
    const auto front = count(kWhite), back = count(kRed);
    EXPECT_GT(front + back, 10000);
    EXPECT_EQ(std::min(front, back), 0) << front << " front pixels, " << back << " back";
  }
}

// Unlit, so that the seam tells the surface's side from the points just inside it, and finely
// stepped, so that near the pole the two sides' points interleave on the meridian u = 3/4. The
// lens between the meridian's points from v = 0.995 to the pole and the other side's chord is
// left open, about 2.5e-5 wide; a plain zig-zag over the same points closes it. Switched off
// until the fans at crossings close it too.
TEST(Seams, DISABLED_AreClosedNearAPoleWhereTheSidesInterleave) {
  SurfaceStage stage;
  stage.ctx.setLights({});
  stage.lookFrom({-0.87251496011293816, -0.57928887100523796, 1.4477349509140902},
                 {-0.026649055296071079, -0.11519233966553731, -0.14167749552915396}, 1.2);
  stage.approximate(Approx::LengthPixels, 3);
  const NurbsOutput output = stage.draw(sphere());
  EXPECT_NEAR(parameterCover(output.triangles).area, 1, 1e-4) << "part of the sphere is culled";
  const MeshEdges edges = meshEdges(output.triangles, 2e-5);
  EXPECT_THAT(edges.repeated, IsEmpty());
  EXPECT_THAT(edges.open, Each(testing::Truly(onRimThroughPoles)));
}

// The lines, in patch widths, along which stitches lie: children's seams, and the borders between
// a subdivided patch and its neighbours.
std::set<std::pair<Vek_nu_uv_dir, double>> stitchLines(const NurbsOutput& output, int patches) {
  std::set<std::pair<Vek_nu_uv_dir, double>> lines;
  for (const NurbsTriangle& triangle : output.triangles) {
    if (std::abs(triangle.parameterArea()) > 1e-12) continue;
    const auto along = [&](double NurbsVertex::*param) {
      const auto [low, high] = std::ranges::minmax(triangle.corners, {}, param);
      return high.*param - low.*param < 1e-6;
    };
    const NurbsVertex& corner = triangle.corners[0];
    if (along(&NurbsVertex::u)) {
      lines.insert({Vek_nu_uv_dir::V, std::round(corner.u * patches * 64) / 64});
    }
    if (along(&NurbsVertex::v)) {
      lines.insert({Vek_nu_uv_dir::U, std::round(corner.v * patches * 64) / 64});
    }
  }
  return lines;
}

// A T-junction leaves the long edge on one side without a twin on the other, so it shows as an
// open edge; in the parameter plane the shared border points of both sides must coincide.
TEST(Seams, MeetPointForPointWhereSubdivisionDepthsDiffer) {
  const std::pair<Vek_pt_d3d, Vek_pt_d3d> views[] = {{{-0.8, -0.8, 0.35}, {0.2, 0.2, -0.3}},
                                                     {{-0.85, -0.85, 0.25}, {0.3, 0.3, -0.4}}};
  const auto inPicture = [](const NurbsVertex& p) {
    return p.device.x > 0 && p.device.x < 511 && p.device.y > 0 && p.device.y < 511;
  };
  constexpr int kPatches = 3;  // in each direction
  for (const auto& [eye, target] : views) {
    for (const bool iso : {false, true}) {
      SCOPED_TRACE(testing::Message() << "eye " << eye.x << ", " << eye.y << ", iso " << iso);
      SurfaceStage stage;
      stage.lookFrom(eye, target, 2.2);
      stage.ctx.curveMaxSteps = 40;
      stage.approximate(Approx::LengthPixels, 30);
      if (iso) stage.showIsoLines(IsoPlacement::OverSurface, 5, 7);
      const NurbsOutput output = stage.draw(wavySheet(6));

      // Leaves of depth 3 or more near the eye, and whole patches beyond the first column. Iso
      // lines are stitched everywhere, and so hide where the children are.
      if (!iso) {
        const auto lines = stitchLines(output, kPatches);
        EXPECT_TRUE(std::ranges::any_of(lines, [](const auto& line) {
          return std::fmod(line.second * 8, 2) == 1;
        })) << "no leaf of depth 3";
        EXPECT_TRUE(lines.contains({Vek_nu_uv_dir::V, 1})) << "the first column is not subdivided";
        EXPECT_FALSE(std::ranges::any_of(lines, [](const auto& line) {
          return line.first == Vek_nu_uv_dir::V && line.second > 1 && line.second < kPatches;
        })) << "the other columns are subdivided too";
      }

      std::vector<NurbsTriangle> flat = output.triangles;
      for (NurbsTriangle& triangle : flat) {
        for (NurbsVertex& p : triangle.corners) p.position = {p.u, p.v, 0};
      }
      for (const auto& [triangles, weld] : {std::pair{&output.triangles, 1e-5}, {&flat, 1e-6}}) {
        const MeshEdges edges = meshEdges(*triangles, weld);
        EXPECT_THAT(edges.repeated, IsEmpty());
        for (const MeshEdge& edge : edges.open) {
          if (!inPicture(edge.from) || !inPicture(edge.to)) continue;
          ASSERT_TRUE(onRim(edge)) << edge;
        }
      }
    }
  }
}

TEST(Seams, ATrimEdgeOnAKnotLineLeavesNoSliverOutsideTheKeptArea) {
  const SplineSurface sheet = wavySheet(5);
  const std::vector<Vec3d> loops[] = {
      {{0.3, 0.2}, {1, 0.2}, {1, 1.7}, {0.3, 1.7}},
      {{0.3, 0.2}, {1.8, 0.2}, {1.8, 0.6}, {1, 0.6}, {1, 1.7}, {0.3, 1.7}},
      {{0.2, 0.3}, {1.7, 0.3}, {1.7, 1}, {0.6, 1}, {0.6, 1.8}, {0.2, 1.8}}};
  for (const std::vector<Vec3d>& corners : loops) {
    SurfaceStage stage;
    stage.lookFrom({-1, -1.2, 0.6}, {}, 1.5);
    stage.ctx.surfEdgeFlag = true;
    stage.approximate(Approx::LengthPixels, 40);
    SurfaceRecord record(sheet);
    record.addLoop({polygonCurve(corners)});
    const NurbsOutput output = stage.draw(record);
    EXPECT_THAT(takeReportCodes(stage.system), IsEmpty());

    for (const MeshEdge& edge : meshEdges(output.triangles, 2e-5).open) {
      const Vec3d middle{edge.from.u + edge.to.u, edge.from.v + edge.to.v};  // in raw knots
      double distance = 1;
      for (size_t k = 0; k < corners.size(); ++k) {
        distance = std::min(
            distance, distanceToSegment(middle, corners[k], corners[(k + 1) % corners.size()]));
      }
      EXPECT_LT(distance, 1e-4) << edge;
    }
  }
}

// One patch and four stand-in neighbours, whose step counts no approximation value could give.
class PatchAmongNeighbors {
 public:
  PatchAmongNeighbors() {
    stage_.ctx.surfEdgeFlag = true;
    stage_.draw(surface_);  // points the tessellator at the stage
    VekNuCtrlCompile& compiled = patch_.ctrl->compiled;
    compiled.set_order(3, false, 4, 4);
    for (int k = 0; k < 16; ++k) {
      const Vec3d p = surface_.points[k].position;
      compiled.set_point(k % 4, k / 4, VekNuPoint(p.x, p.y, p.z));
    }
    patch_.ctrl->lc_net = &lightingNet_;
    patch_.param->set_xform(0, 1, 0, 1);
    patch_.param->border_edges.values.fill(Vek_nu_edge_flag::Visible);
  }

  NurbsOutput draw(int nu, int nv, const swp::PerBorder<int>& stepsBeyond) {
    swp::PerBorder<VekNuParamPatch*> beyond;
    for (const Vek_nu_border_tp border : swp::kBorders) {
      beyond[border] = neighbors_[border].param.get();
      beyond[border]->set_num_steps(stepsBeyond[border], stepsBeyond[border], 100, 100, false);
    }
    const auto [left, right, top, bottom] = beyond.values;
    patch_.param->set_num_steps(nu, nv, 100, 100, false);
    patch_.param->set_neighbor_num_steps(left, right, top, bottom);
    patch_.param->set_adjacency(left, right, top, bottom);
    patch_.tessellate();
    VekNuGlobal::finish_tessellation();
    return stage_.recorder.take();
  }

 private:
  SurfaceStage stage_;
  SplineSurface surface_ = wavySheet(4);
  VekNuBasisBiBez lightingNet_;
  VekNuPatch patch_;
  swp::PerBorder<VekNuPatch> neighbors_;
};

void expectSquareWithBorderSteps(const NurbsOutput& output, const swp::PerBorder<int>& steps) {
  const ParameterCover cover = parameterCover(output.triangles);
  EXPECT_NEAR(cover.area, 1, 1e-4);
  EXPECT_EQ(cover.reversed, 0);

  const MeshEdges edges = meshEdges(output.triangles, 1e-4);
  EXPECT_THAT(edges.repeated, IsEmpty());
  EXPECT_THAT(edges.flaggedInside, IsEmpty());
  for (const MeshEdge& edge : edges.open) {
    using enum Vek_nu_border_tp;
    const double du = edge.to.u - edge.from.u, dv = edge.to.v - edge.from.v;
    const bool alongU = std::abs(du) > std::abs(dv);  // counter-clockwise, the direction names it
    const int expected = steps[alongU ? (du > 0 ? VMin : VMax) : (dv > 0 ? UMax : UMin)];
    ASSERT_TRUE(onRim(edge)) << edge;
    ASSERT_NEAR(std::hypot(du, dv), 1.0 / expected, 1e-5) << edge;
    ASSERT_EQ(edge.kind, EdgeKind::Drawn) << edge;
  }
}

TEST(Adjacency, APatchTakesThePointsOfEveryFinerNeighbor) {
  PatchAmongNeighbors patch;
  for (int nu = 1; nu <= 5; ++nu) {
    for (int nv = 1; nv <= 5; ++nv) {
      for (int finer = 0; finer < 32; ++finer) {
        SCOPED_TRACE(testing::Message() << nu << " x " << nv << ", finer " << finer);
        swp::PerBorder<int> steps{{nv, nv, nu, nu}};
        for (int k = 0; k < 4; ++k) {
          if (finer >> k & 1) steps.values[k] += finer < 16 ? 1 : 2 + 3 * k;
        }
        expectSquareWithBorderSteps(patch.draw(nu, nv, steps), steps);
        ASSERT_FALSE(HasFailure());
      }
    }
  }
}

TEST(Adjacency, NearlyEqualLargeCountsLeaveNoHole) {
  const swp::PerBorder<int> steps{{2, 2, 290, 290}};
  expectSquareWithBorderSteps(PatchAmongNeighbors().draw(289, 2, steps), steps);
}

using Entries = std::vector<std::pair<float, Kind>>;

template <class List>
void fill(List& list, const Entries& entries) {
  list.set_dim(0);
  for (const auto& [param, kind] : entries) list.append({param, kind});
}

MATCHER(SameEntry, "") {
  const auto& [entry, expected] = arg;
  return std::abs(entry.param - expected.first) < 1e-6 && entry.kind == expected.second;
}

void expectEntries(const VekNuStitchArr& list, const Entries& expected) {
  EXPECT_THAT(std::vector(list.begin(), list.end()), testing::Pointwise(SameEntry(), expected));
}

TEST(StitchLists, ASeamCoversOnlyWhatBothSidesHave) {
  using enum Vek_nu_stitch_kind;
  const VekNuStickyLines none;
  VekNuStitchVertArr own, other, seam;
  fill(own, {{0, End}, {0.3f, End}, {0.6f, End}, {0.7f, Junction}, {1, End}});
  fill(other, {{0.1f, End}, {0.9f, End}});
  seam.create(own, other, &none, &none, 4, 4);
  EXPECT_TRUE(seam.active);
  expectEntries(seam, {{0.1f, End},
                       {0.15f, Point},
                       {0.3f, End},
                       {0.6f, End},
                       {0.7f, End},
                       {0.85f, Point},
                       {0.9f, End}});

  fill(other, {{0.35f, End}, {0.55f, End}});
  seam.create(own, other, &none, &none, 4, 3);
  EXPECT_FALSE(seam.active);

  std::vector<float> walked;
  own.init_v(&none, 0.25f);
  for (float param = 0; !own.get_next_v(param);) walked.push_back(param);
  EXPECT_THAT(walked,
              testing::Pointwise(testing::FloatEq(), {0.f, 0.15f, 0.3f, 0.6f, 0.7f, 0.85f, 1.f}));
}

TEST(StitchLists, ABorderOfManyPiecesIsMergedToItsEnd) {
  const VekNuStickyLines none;
  VekNuStitchVertArr own, whole, seam;
  own.set_dim(0);
  for (int k = 0; k < 80; ++k) own.append({k / 79.f, Kind::End});
  seam.create(own, whole, &none, &none, 100, 3);
  EXPECT_EQ(seam.count, 40 * 3 + 2) << "two steps in each piece, and the points at 1/3 and 2/3";
  EXPECT_FLOAT_EQ(seam.last().param, 1);
}

TEST(StitchLists, APieceOfNoLengthAtTheFarEndIsPassedOver) {
  using enum Vek_nu_stitch_kind;
  const VekNuStickyLines none;
  VekNuStitchHoriArr own, whole, seam;
  fill(own, {{0, End}, {0.8f, End}, {1, End}, {1, End}});
  seam.create(own, whole, &none, &none, 2, 3);
  expectEntries(seam,
                {{0, End}, {1 / 3.f, Point}, {0.5f, OtherPoint}, {2 / 3.f, Point}, {0.8f, End}});
}

}  // namespace
}  // namespace test
