// The three generators, fed directly: what goes in must come out of the operation table.
#include <gmock/gmock.h>

#include <map>

#include "common/ScopeExit.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NurbsQmesh.h"
#include "nurbs/driver/NurbsTlist.h"
#include "nurbs/driver/NurbsWireFrame.h"
#include "tests/support/NurbsRecorder.h"
#include "tests/support/NurbsRecords.h"
#include "tests/support/Stage.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::Field;
using Edge = Vek_nu_edge_flag;
using Side = Vek_nu_gts_op;

// Translates the driver's flag into the kind that the recorder reports, so sent and received edges
// can be compared directly. None becomes Inner and Hidden becomes Outline; whatever remains counts
// as Drawn.
EdgeKind kindOf(Edge flag) {
  return flag == Edge::None     ? EdgeKind::Inner
         : flag == Edge::Hidden ? EdgeKind::Outline
                                : EdgeKind::Drawn;
}

// Builds a point in the plane z = 0 whose dot is marked as not computed. Tests that encode a
// vertex number put it in x and read it back from the recorded position.
VekNuOutPoint pointAt(float x, float y, Vek_pt_f3d normal = {0, 0, 1}) {
  return {{}, {x, y, 0}, normal, false, VekNuOutPoint::kDotNotComputed};
}

// The generators are reached through global state, so the constructor and start() set the statics
// that the tests depend on, and a value left by an earlier test cannot leak in.
class NurbsOutputTest : public testing::Test {
 protected:
  NurbsOutputTest() {
    stage.ctx.surfEdgeFlag = true;
    VekNuOutPoint::patch = nullptr;
    start(false, false);
  }

  // Can be called again within a test to change the vertex layout, as the strip test does for each
  // offset. Normals are requested before nurbsEntry() is called.
  void start(bool lit, bool textured) {
    if (lit) requestNormals(stage.ctx);
    nurbsEntry(stage.ctx);
    VekNuGlobal::init_tessellation();
    VekSwpNurbsTlist::light_on = lit;
    VekSwpNurbsTlist::texture_on = textured;
    VekSwpNurbsTlist::color_spline = nullptr;
    VekSwpNurbsMpl::color_spline = nullptr;
  }

  // Ends the tessellation first, so that batches still being collected reach the recorder before
  // its output is taken. Tests go on sending after this without another start().
  NurbsOutput finish() {
    VekNuGlobal::finish_tessellation();
    return recorder.take();
  }

  static VekNuGenTriStrip& strips() { return *VekNuGlobal::primitive->tri_strip; }
  static VekNuQuadMesh& meshes() { return *VekNuGlobal::primitive->quad_mesh; }
  static VekNuWireFrame& wires() { return *VekNuGlobal::primitive->wire_frame; }

  // Points alternate between side 0 and side 1, so n points describe n - 2 triangles. No edge is
  // flagged.
  void sendStrip(std::vector<VekNuOutPoint> points, bool orientation = true) {
    strips().init_proc(orientation);
    for (size_t i = 0; i < points.size(); ++i) {
      strips().send_proc(Side(i % 2), points[i], {}, Edge::None, Edge::None);
    }
    strips().submit_proc();
  }

  // A grid with whole-number coordinates in the plane z = 0.
  template <class NormalAt>
  NurbsOutput sendGrid(int columns, int rows, const VekNuQuadMesh::BorderEdges& edges,
                       NormalAt normalAt) {
    // Each row goes out in two pieces, its first point and then the rest (1 + 4 for five columns),
    // so the mesh generator has to join partial sends into one row.
    meshes().init_proc(columns, rows, edges);
    for (int y = 0; y < rows; ++y) {
      std::vector<VekNuOutPoint> row;
      for (int x = 0; x < columns; ++x) row.push_back(pointAt(float(x), float(y), normalAt(x, y)));
      meshes().send_proc(std::span(row).first(1), nullptr);
      meshes().send_proc(std::span(row).subspan(1), nullptr);
    }
    return finish();
  }

  // Every point has the polyline's own length as its x, which lets a test check that a recorded
  // polyline holds its own points and no others.
  void sendPolyline(int count) {
    const std::vector<Vek_pt_f3d> points(size_t(count), Vek_pt_f3d{float(count), 0, 0});
    wires().send_array(count, points.data(), nullptr, nullptr);
  }

  // Must stay declared before the recorder, which is constructed from its context.
  Stage3d stage;
  NurbsRecorder recorder{stage.ctx};
};

// ---- Strips

// Vertex numbers in winding order from the lowest, each with the edge that leaves it.
using Corners = std::array<std::pair<int, EdgeKind>, 3>;

// Rotates without reordering, so triangles match whichever corner they start from, while a flipped
// winding still differs: (7, 5, 6) becomes (5, 6, 7), but (7, 6, 5) becomes (5, 7, 6).
Corners canonical(Corners corners) {
  std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
  return corners;
}

// Sends one strip, and adds the triangles that its sides describe.
void sendRandomStrip(VekNuGenTriStrip& generator, std::mt19937& random, int length, int& number,
                     std::vector<Corners>& expected) {
  const bool orientation = random() % 2;
  // The newest vertex number on each side. Together with the next vertex they form the next
  // triangle, and `between` holds the flag of the edge that joins these two.
  int latest[2] = {};
  Edge between = Edge::None;
  int side = int(random() % 2);
  generator.init_proc(orientation);
  for (int i = 0; i < length; ++i, ++number) {
    // The second vertex is forced onto the side opposite the first, so both entries of `latest`
    // are set before the first triangle is described at i = 2. Later vertices may stay on one
    // side, which makes a fan.
    side = i == 1 ? 1 - side : int(random() % 2);
    const Edge along = Edge(random() % 3), across = Edge(random() % 3);
    VekNuOutPoint point = pointAt(float(number), 0);
    generator.send_proc(Side(side), point, {}, along, across);
    if (i >= 2) {
      // Orientation picks the side at which the winding starts. With false and vertices 0, 1, 2 on
      // sides 0, 1, 0 the triangle is 0, 1, 2: edge 0-1 has vertex 1's across flag, 1-2 has vertex
      // 2's across flag, and 2-0 has vertex 2's along flag.
      const int first = orientation, second = 1 - first;
      const auto edgeTo = [&](int other) { return kindOf(other == side ? along : across); };
      expected.push_back(canonical({{{latest[first], kindOf(between)},
                                     {latest[second], edgeTo(second)},
                                     {number, edgeTo(first)}}}));
    }
    // Updated only after the triangle is recorded, since that still needs the vertex being
    // replaced. The new vertex's across edge now joins the two newest vertices.
    latest[side] = number;
    between = across;
  }
  generator.submit_proc();
}

// Shifts the point at which a batch fills up, and requires every triangle to come back in the
// order sent, with its winding and edge flags.
TEST_F(NurbsOutputTest, StripsSurvivePackingWhereverTheBufferFills) {
  for (int offset = 0; offset < 40; ++offset) {
    std::mt19937 random(offset);
    const bool wide = offset % 2;
    const size_t capacity = wide ? 833 : 1875;
    start(wide, wide);
    std::vector<Corners> expected;
    int number = 0;
    // Leaves 1 to 20 points of room before the capacity: offsets 0 and 1 send 1874 and 832 points,
    // offset 39 sends 813. The short random strips that follow then cross the limit at varying
    // places.
    sendRandomStrip(strips(), random, int(capacity) - 1 - offset / 2, number, expected);
    while (number < 2500)
      sendRandomStrip(strips(), random, 1 + int(random() % 6), number, expected);
    const bool withLongStrip = offset % 5 == 0;
    // 4000 points exceed either capacity, so this strip tests the oversized path with other strips
    // before and after it.
    if (withLongStrip) sendRandomStrip(strips(), random, 4000, number, expected);
    for (int i = 0; i < 200; ++i) sendRandomStrip(strips(), random, 3 + i % 9, number, expected);

    const NurbsOutput output = finish();
    std::vector<Corners> found;
    for (const auto& [corners, edges] : output.triangles) {
      const auto corner = [&, &corners = corners, &edges = edges](int k) {
        return std::pair{int(corners[k].position.x), edges[k]};
      };
      found.push_back(canonical({corner(0), corner(1), corner(2)}));
    }
    ASSERT_TRUE(found == expected) << "offset " << offset;
    // Only the long strip may exceed the capacity, and it must do so as exactly one batch.
    EXPECT_EQ(std::ranges::count_if(output.batches,
                                    [&](auto& batch) { return batch.numPoints > capacity; }),
              int{withLongStrip});
  }
}

TEST_F(NurbsOutputTest, ABatchEndsWhenItsPatchFlagsOrItsTargetChange) {
  const std::vector triangle{pointAt(0, 0), pointAt(0, 1), pointAt(1, 0)};
  const auto sendBoth = [&] {
    sendStrip(triangle);
    VekNuOutPoint point;
    wires().init(2);
    wires().send(point);
    wires().send(point);
  };
  sendBoth();
  sendBoth();
  strips().patch_flags = wires().patch_flags = swp::patch_flag::kViewClip;
  sendBoth();
  // The change of flags pushes out what the first two rounds collected: 2 strips of 3 points and 2
  // polylines of 2. The third round is still pending.
  EXPECT_THAT(recorder.take().batches,
              ElementsAre(Field(&NurbsBatch::numPoints, 6), Field(&NurbsBatch::numPoints, 4)));

  VekNuTessGcache cache;
  cache.init(1);
  // Changing the target pushes out the pending third round, which was meant for direct output and
  // so is not in model coordinates.
  VekNuTessGcache::set_curr_gcache(&cache, true);
  EXPECT_THAT(recorder.take().batches, ElementsAre(Field(&NurbsBatch::inModelCoordinates, false),
                                                   Field(&NurbsBatch::inModelCoordinates, false)));
  for (int i = 0; i < 700; ++i) sendBoth();
  // Everything went into the cache, so nothing is drawn until it is replayed.
  EXPECT_TRUE(finish().batches.empty());

  // The current cache is a static pointer to a local object, so it is detached before the cache is
  // closed and goes out of scope.
  VekNuTessGcache::set_curr_gcache(nullptr, true);
  cache.done();
  cache.tessellate(0);
  // Replay gives one batch per primitive type: the 700 polylines first, then the 700 strips with
  // 700 * 3 = 2100 points.
  EXPECT_THAT(recorder.batches,
              ElementsAre(Field(&NurbsBatch::numLists, 700), Field(&NurbsBatch::numPoints, 2100)));
  EXPECT_THAT(recorder.batches, testing::Each(Field(&NurbsBatch::inModelCoordinates, true)));
}

TEST_F(NurbsOutputTest, EveryDegenerateCornerGetsANormal) {
  start(true, false);
  const swp::ScopedValue degenerate(VekNuOutPoint::degen_flag, true);
  constexpr Vek_pt_f3d kLeaning{0.6f, 0, 0.8f};
  // Bit i of `invalid` takes the normal away from point i, so the 32 values cover every
  // combination for the five points.
  for (unsigned invalid = 0; invalid < 32; ++invalid) {
    std::vector<VekNuOutPoint> points;
    for (int i = 0; i < 5; ++i) {
      points.push_back(pointAt(float(i / 2), float(i % 2), kLeaning));
      if (invalid >> i & 1) points.back().set_invalid_normal({}, true);
    }
    sendStrip(points);
    const auto triangles = finish().triangles;
    ASSERT_EQ(triangles.size(), 3u) << "invalid " << invalid;
    for (const NurbsTriangle& triangle : triangles) {
      EXPECT_EQ(triangle.areaVector().z, 0.5);
      for (const NurbsVertex& corner : triangle.corners)
        EXPECT_GT(corner.normal.z, 0.79) << invalid;
    }
    // The first triangle uses points 0 to 2, hence the mask 7. With invalid = 3 only point 2 keeps
    // its normal, and the other two corners take its lean of 0.6; with invalid = 1 two valid
    // normals remain, and the missing one becomes the facet's, with x = 0.
    const int missing = std::popcount(invalid & 7);
    const double lean = missing == 2 ? 0.6 : 0;  // the valid corner's normal, or else the facet's
    for (const NurbsVertex& corner : triangles[0].corners) {
      // Recovers the point's index from its position, the reverse of (i / 2, i % 2): the corner at
      // (1, 0) is point 2.
      const bool valid = !(invalid >> int(2 * corner.position.x + corner.position.y) & 1);
      EXPECT_NEAR(corner.normal.x, valid ? 0.6 : lean, 1e-4) << "invalid " << invalid;
    }
  }
}

// ---- Meshes

// The total length of the edges of one kind that lie on a line x = c or y = c.
double edgeLength(const NurbsOutput& output, EdgeKind kind, double Vec3d::*axis = nullptr,
                  double c = 0) {
  // Keyed by the sorted end points, so an edge shared by two triangles, which run along it in
  // opposite directions, is counted once.
  std::map<std::pair<Vec3d, Vec3d>, double> edges;
  for (const auto& [corners, kinds] : output.triangles) {
    for (size_t k = 0; k < 3; ++k) {
      const auto [a, b] = std::minmax(corners[k].position, corners[(k + 1) % 3].position);
      const bool onLine = !axis || (std::fabs(a.*axis - c) < 1e-4 && std::fabs(b.*axis - c) < 1e-4);
      if (kinds[k] == kind && onLine) edges[{a, b}] = length(b - a);
    }
  }
  double total = 0;
  for (const auto& edge : edges) total += edge.second;
  return total;
}

// Checks the facing of each triangle as well as the sum, so a flipped triangle cannot be hidden by
// others. A sign of -1 expects the mirrored winding.
double areaOf(const NurbsOutput& output, double sign) {
  double area = 0;
  for (const NurbsTriangle& triangle : output.triangles) {
    EXPECT_GE(triangle.areaVector().z * sign, 0);
    area += triangle.areaVector().z * sign;
  }
  return area;
}

TEST_F(NurbsOutputTest, AGridHasTheSameFacingAndBordersAsAMeshAndAsStrips) {
  using enum Vek_nu_border_tp;
  // The low three bits choose output form, mirroring and size; the rest is a four-digit base-3
  // number with one edge flag per border. Variant 100 is an unmirrored 5 by 4 mesh with flags 12,
  // giving the borders 0, 1, 1, 0.
  for (int variant = 0; variant < 81 * 8; ++variant) {
    const bool asStrips = variant & 1, mirrored = variant & 2;
    const int columns = variant & 4 ? 5 : 2, rows = variant & 4 ? 4 : 2;
    const int flags = variant / 8;
    const VekNuQuadMesh::BorderEdges edges{
        {Edge(flags % 3), Edge(flags / 3 % 3), Edge(flags / 9 % 3), Edge(flags / 27)}};
    SCOPED_TRACE(variant);
    // Asking for silhouette edges makes the grid come out as triangles instead of a mesh. All
    // normals are equal here, so no silhouette adds edges of its own.
    stage.ctx.silhouetteEdges = asStrips;
    VekNuGlobal::context->mirrored = mirrored;
    const NurbsOutput output = sendGrid(columns, rows, edges, [](int, int) {
      return Vek_pt_f3d{0, 0, 1};
    });

    ASSERT_THAT(output.batches,
                ElementsAre(Field(&NurbsBatch::kind, asStrips ? NurbsBatch::Kind::Triangles
                                                              : NurbsBatch::Kind::Mesh)));
    const double width = columns - 1, height = rows - 1;
    ASSERT_EQ(areaOf(output, mirrored ? -1 : 1), width * height);
    for (EdgeKind kind : {EdgeKind::Outline, EdgeKind::Drawn}) {
      const auto share = [&](Vek_nu_border_tp border) { return kindOf(edges[border]) == kind; };
      ASSERT_EQ(edgeLength(output, kind, &Vec3d::x, 0), share(UMin) * height);
      ASSERT_EQ(edgeLength(output, kind, &Vec3d::x, width), share(UMax) * height);
      ASSERT_EQ(edgeLength(output, kind, &Vec3d::y, 0), share(VMin) * width);
      ASSERT_EQ(edgeLength(output, kind, &Vec3d::y, height), share(VMax) * width);
      // The total over all lines equals the borders' share, so no edge inside the grid has either
      // kind.
      ASSERT_EQ(edgeLength(output, kind),
                (share(UMin) + share(UMax)) * height + (share(VMin) + share(VMax)) * width);
    }
  }
}

// The normals' z is linear in x and y, so the silhouette is a known straight line.
TEST_F(NurbsOutputTest, TrianglesAreSplitAlongTheSilhouetteAndNowhereElse) {
  struct Case {
    const char* name;
    float a, b, c;  // the line a x + b y = c
    double length;
  };
  // Lengths are those of the line inside the 4 by 3 grid. The slanted one, x + 2y = 4.7, runs from
  // (0, 2.35) to (4, 0.35), hence hypot(4, 2); the last meets the grid only at (0, 0).
  const Case cases[] = {
      {"between columns", 1, 0, 1.3f, 3},
      {"between rows", 0, -1, -2.6f, 4},
      {"along a column", 1, 0, 2, 3},
      {"through corners", 1, -1, 1, 3 * std::numbers::sqrt2},
      {"slanted", 1, 2, 4.7f, std::hypot(4, 2)},
      {"touching a corner", 1, 1, 0, 0},
  };
  stage.ctx.silhouetteEdges = true;
  // A hidden border still outlines a hollow surface, on either side of the silhouette.
  for (const Edge border : {Edge::Visible, Edge::Hidden}) {
    const VekNuQuadMesh::BorderEdges framed{{border, border, border, border}};
    // The perimeter, 2 * (4 + 3).
    const double outline = 14;
    for (const Case& line : cases) {
      SCOPED_TRACE(testing::Message() << line.name << ", border " << int(border));
      const auto facing = [&](double x, double y) {
        return (line.a * x + line.b * y - line.c) / 16;
      };
      const NurbsOutput output = sendGrid(5, 4, framed, [&](int x, int y) {
        // The constant x keeps the normal from vanishing at grid points that lie exactly on the
        // line, where z is 0.
        return Vek_pt_f3d{1, 0, float(facing(x, y))};
      });
      EXPECT_NEAR(areaOf(output, 1), 12, 1e-5);
      const bool hidden = border == Edge::Hidden;
      EXPECT_NEAR(edgeLength(output, EdgeKind::Drawn), line.length + (hidden ? 0 : outline), 1e-4);
      EXPECT_NEAR(edgeLength(output, EdgeKind::Outline), hidden ? outline : 0, 1e-4);
      for (const NurbsTriangle& triangle : output.triangles) {
        double least = 0, most = 0;
        for (const NurbsVertex& corner : triangle.corners) {
          least = std::min(least, facing(corner.position.x, corner.position.y));
          most = std::max(most, facing(corner.position.x, corner.position.y));
        }
        // Both extremes start at 0, so a triangle on one side leaves one of them there and the
        // minimum is 0. Values of -0.1 and 0.2 would give 0.1 and fail; the tolerance covers
        // rounding at the split points.
        EXPECT_LT(std::min(-least, most), 1e-6) << "a triangle on both sides";
      }
    }
  }
}

TEST_F(NurbsOutputTest, FacetEdgesNeedBothSwitchesAndAreNotReplayed) {
  for (int variant = 0; variant < 16; ++variant) {
    const bool edges = variant & 1, facetEdges = variant & 2, asStrips = variant & 4,
               cached = variant & 8;
    stage.ctx.surfEdgeFlag = edges;
    // Assigned afresh for each variant, so the facet edge flag of the one before does not carry
    // over.
    stage.ctx.surfApprox = {Vek_curve_approx::FixedCount, 3, 3};
    if (facetEdges) stage.ctx.surfApprox.flags = vek::SurfaceApprox::kAllFacetEdges;
    stage.ctx.silhouetteEdges = asStrips;
    SurfaceRecord record(wavySheet(4));
    KeptNurbs(stage.ctx, record,
              cached ? Vek_gcache_nurbs_mode::Whole : Vek_gcache_nurbs_mode::Uncached)
        .display(stage.ctx);
    EXPECT_THAT(recorder.take().batches,
                ElementsAre(Field(&NurbsBatch::allEdges, edges && facetEdges && !cached)))
        << variant;
    // The flag must be down again after every display, whether or not facet edges were drawn.
    EXPECT_FALSE(stage.ctx.stripEdgeFlags);
  }
}

// ---- Polylines

TEST_F(NurbsOutputTest, PolylinesAreBatchedButNeverSplit) {
  struct Case {
    std::vector<int> polylines;
    std::vector<size_t> batches;  // points in each
  };
  // The first case stops at 100 polylines, well below the point limit. The others show that limit:
  // 700 + 966 = 1666 still fits, 700 + 1000 does not, and 5000 points get a batch of their own,
  // after which 7 + 8 share one.
  const Case cases[] = {
      {std::vector(101, 2), {200, 2}},
      {{700, 966, 2}, {1666, 2}},
      {{700, 1000}, {700, 1000}},
      {{5, 5000, 7, 8}, {5, 5000, 15}},
  };
  for (const Case& c : cases) {
    for (int count : c.polylines) sendPolyline(count);
    const NurbsOutput output = finish();
    std::vector<size_t> batches;
    for (const NurbsBatch& batch : output.batches) batches.push_back(batch.numPoints);
    EXPECT_EQ(batches, c.batches);
    ASSERT_EQ(output.polylines.size(), c.polylines.size());
    for (size_t i = 0; i < c.polylines.size(); ++i) {
      // Finding the mark as often as the polyline has points shows that none were lost in batching
      // and that the polylines kept their order.
      const Vec3d mark{double(c.polylines[i]), 0, 0};
      EXPECT_EQ(std::ranges::count(output.polylines[i], mark, &NurbsVertex::position),
                c.polylines[i]);
    }
  }
}

}  // namespace
}  // namespace test
