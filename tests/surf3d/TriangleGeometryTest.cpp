// Which triangles of strips, stars, lists and meshes reach LI-2, in what pieces, and on which side.
#include <gmock/gmock.h>

#include <map>

#include "tests/support/CountingRaster.h"
#include "tests/surf3d/Triangles.h"

namespace test::triangles {
namespace {

using swp::TriangleOrder;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using vek::CullMode;
using vek::Illumination;

constexpr int kSize = 201;  // the view is 200 pixels across

// A zigzag or a fan inside the default view, facing the viewer.
Shape ribbon(uint32_t points) {
  Shape shape;
  for (uint32_t i = 0; i < points; ++i) {
    shape.vertices.push_back({{-0.9f + 1.8f * i / points, i % 2 ? -0.5f : 0.5f, 0}});
  }
  return shape.numberFacets();
}

Shape fan(uint32_t points, float radius = 0.8f) {
  Shape shape{TriangleOrder::Star, {{}}};
  for (uint32_t i = 1; i < points; ++i) {
    const float angle = 6.0f * i / points;
    shape.vertices.push_back({{radius * std::cos(angle), radius * std::sin(angle), 0}});
  }
  return shape.numberFacets();
}

// The area in pixels of what the view shows of a triangle, at positive w or (sign -1) negative,
// `margin` pixels beyond the centres of its edge pixels.
double visibleArea(const std::vector<Vertex>& triangle, const vek::Matrix& view, double sign,
                   double margin = faces::kFillMargin) {
  std::vector<vek::Row> outline;
  for (const Vertex& v : triangle) {
    outline.push_back(vek::Row{sign * v.at.x, sign * v.at.y, sign * v.at.z, sign} * view);
  }
  return areaOf(faces::visiblePart(outline, (kSize - 1) / 2.0, margin));
}

// Negative when the triangle faces an eye at the origin, or one that looks down the z axis.
float facing(const Shape& shape, uint32_t i, bool perspective) {
  const Vek_pt_f3d sight =
      perspective ? vek::normalized(shape.triangle(i)[0].at) : Vek_pt_f3d{0, 0, -1};
  return vek::dot(shape.facets[i].normal, sight);
}

TEST(Triangles, BatchesShareTwoPointsAndEndAtTheBorder) {
  Stage3d stage;
  FaceRecorder li2(stage.ctx);
  const auto sizesOf = [&](const Shape& shape) {
    li2.record(Call(shape));
    return li2.sizes;
  };
  EXPECT_THAT(sizesOf(ribbon(1000)), ElementsAre(500, 500, 4));
  EXPECT_THAT(sizesOf(fan(25)), ElementsAre(20, 7));
  EXPECT_THAT(sizesOf(ribbon(2)), IsEmpty());
  EXPECT_THAT(sizesOf(fan(2)), IsEmpty());

  Shape leaving = ribbon(12);
  leaving.vertices[5].at.y = -1.5f;
  EXPECT_THAT(sizesOf(leaving), ElementsAre(5, -4, -4, -4, 6));
  Shape leavingLate = ribbon(100);
  leavingLate.vertices[71].at.y = -1.5f;
  EXPECT_THAT(sizesOf(leavingLate), ElementsAre(71, -4, -4, -4, 28));
  Shape enteringLate = ribbon(100);
  for (int i = 0; i < 70; ++i) enteringLate.vertices[i].at.y = -1.5f;
  EXPECT_THAT(sizesOf(enteringLate), ElementsAre(-3, -4, 30));

  Shape folded = ribbon(10);
  folded.facetType = Vek_facet_type::Normal;
  for (int i : {5, 6, 7}) folded.facets[i].normal.z = -1;
  stage.ctx.faceDistinguish = true;
  EXPECT_THAT(sizesOf(folded), ElementsAre(7, 5));
  stage.ctx.faceCullMode = CullMode::Front;
  EXPECT_THAT(sizesOf(folded), ElementsAre(5));
}

// Of the two strip paths, only the fast one cuts by side before it cuts into batches.
TEST(Triangles, PlainLitStripTakesTheFastPath) {
  Stage3d stage;
  FaceRecorder li2(stage.ctx);
  Shape shape = ribbon(600);
  shape.has = Vek_pt_type::kNormal;
  shape.facetType = Vek_facet_type::Normal;
  for (int i = 0; i < 200; ++i) shape.facets[i].normal.z = -1;
  stage.ctx.surfFrontAttr3d.illumination = Illumination::PerVertex;

  li2.record(Call(shape));
  EXPECT_THAT(li2.sizes, ElementsAre(202, 400));
  stage.ctx.setTransparency(vek::Side::Back, 0.5f);
  li2.record(Call(shape));
  EXPECT_THAT(li2.sizes, ElementsAre(202, 300, 102));
}

TEST(Triangles, EachVisibleOneArrivesOnceWithItsClippedAreaAndSide) {
  std::mt19937 random(3);
  for (int variant = 0; variant < 96; ++variant) {
    SCOPED_TRACE(variant);
    const bool star = variant & 1, perspective = variant & 2;
    const auto cull = static_cast<CullMode>(variant / 4 % 3);
    const Form form = kForms[variant / 12 % 3];
    Stage3d stage(kSize, kSize);
    VekContext3d& ctx = stage.ctx;
    FaceRecorder li2(ctx);

    // Without near and far planes, the view shows what is behind the eye too.
    vek::Matrix view;
    if (perspective) view = vek::perspective(1.2, 1, 1, 10);
    const bool behindToo = perspective && random() % 2;
    if (behindToo) view[2][2] = view[3][2] = 0, view[0][2] = 0.1;
    ctx.setViewTransform(view);
    ctx.skipNegWClip = !behindToo;
    ctx.faceCullMode = behindToo ? CullMode::None : cull;
    ctx.faceDistinguish = !behindToo && random() % 2;
    ctx.geomNormal = random() % 2;
    ctx.depthCueMode = random() % 2;
    ctx.surfFrontAttr.colorSelector = ctx.surfBackAttr.colorSelector =
        static_cast<vek::ColorSource>(random() % 2);

    const Vek_pt_f3d middle{0, 0, behindToo ? -0.7f : perspective ? -2.5f : 0};
    Shape shape = wander(star ? TriangleOrder::Star : TriangleOrder::Strip, star ? 70 : 1100,
                         random, middle, perspective ? 2 : 1.3f, 0.5f);
    if (ctx.faceCullMode == CullMode::None && !ctx.faceDistinguish) shape.has = Vek_pt_type::kW;
    std::multimap<int, Face> arrived;
    for (const Face& face : li2.record(Call(shape, form))) arrived.emplace(face.number, face);

    for (uint32_t i = 0; i < shape.size(); ++i) {
      const float sight = facing(shape, i, perspective);
      if (std::abs(sight) < 1e-3) continue;
      const bool front = (sight < 0) != ctx.geomNormal;
      const auto triangle = shape.triangle(i);
      // One that is wholly behind the eye may be dropped together with its neighbours.
      const bool allBehind = std::ranges::all_of(triangle, [](auto& v) { return v.at.z > 0; });
      if (allBehind && !arrived.contains(static_cast<int>(i))) continue;
      double expected = visibleArea(triangle, view, 1);
      if (behindToo) expected += visibleArea(triangle, view, -1);
      if (ctx.faceCullMode == (front ? CullMode::Front : CullMode::Back)) expected = 0;

      double area = 0, slack = 1e-3;
      for (auto [it, end] = arrived.equal_range(static_cast<int>(i)); it != end; ++it) {
        area += areaOf(it->second.points);
        slack += 0.002 * faces::perimeterOf(it->second.points);
        ASSERT_EQ(it->second.isFront, front || !ctx.faceDistinguish) << i;
      }
      ASSERT_LE(arrived.count(static_cast<int>(i)), behindToo ? 2u : 1u) << i;
      // Wholly beyond the centres of the edge pixels on one side, a triangle covers no pixel.
      const double coveringCentres =
          visibleArea(triangle, view, 1, 0) + (behindToo ? visibleArea(triangle, view, -1, 0) : 0);
      if (area == 0 && coveringCentres == 0) continue;
      ASSERT_NEAR(area, expected, slack) << i;
    }
  }
}

// A corner behind the eye that the mirrored view would show must not pass for one in front of it:
// the triangle is clipped, and each of its two visible parts arrives.
TEST(Triangles, OneWithACornerBehindTheEyeArrivesInItsTwoVisibleParts) {
  vek::Matrix view = vek::perspective(1.2, 1, 1, 10);
  view[2][2] = view[3][2] = 0;  // no near and far planes
  const Vek_pt_f3d behind{0.1f, 0.05f, 0.5f};
  Shape strip = ribbon(6);
  for (Vertex& v : strip.vertices) v.at.z = -2;
  strip.vertices[3].at = behind;
  Shape star = fan(6);
  for (Vertex& v : star.vertices) v.at.z = -2;
  star.vertices[3].at = behind;

  for (Shape* shape : {&strip, &star}) {
    shape->numberFacets();
    for (const Form form : kForms) {
      SCOPED_TRACE(static_cast<int>(form));
      Stage3d stage(kSize, kSize);
      FaceRecorder li2(stage.ctx);
      stage.ctx.setViewTransform(view);
      stage.ctx.skipNegWClip = false;
      std::vector<double> areas(shape->size());
      std::vector<int> arrivals(shape->size());
      for (const Face& face : li2.record(Call(*shape, form))) {
        areas.at(face.number) += areaOf(face.points);
        ++arrivals.at(face.number);
      }
      for (uint32_t i = 0; i < shape->size(); ++i) {
        const auto triangle = shape->triangle(i);
        EXPECT_LE(arrivals[i], 2) << i;
        EXPECT_NEAR(areas[i], visibleArea(triangle, view, 1) + visibleArea(triangle, view, -1),
                    0.05)
            << i;
      }
    }
  }
}

// A facet whose normal is not a number faces away, in both kinds of view.
TEST(Triangles, OneWithoutANormalIsSeenFromBehind) {
  for (Shape shape : {ribbon(6), fan(6)}) {
    shape.facetType = Vek_facet_type::ColorNormal;
    shape.facets[2].normal = {NAN, NAN, NAN};
    for (const bool perspective : {false, true}) {
      for (Vertex& v : shape.vertices) v.at.z = perspective ? -2.5f : 0;
      for (const CullMode cull : {CullMode::Front, CullMode::Back}) {
        for (const Form form : kForms) {
          Stage3d stage(kSize, kSize);
          if (perspective) stage.ctx.setViewTransform(vek::perspective(1.2, 1, 1, 10));
          stage.ctx.faceCullMode = cull;
          FaceRecorder li2(stage.ctx);
          const std::vector<Face> faces = li2.record(Call(shape, form));
          const bool arrived = std::ranges::any_of(faces, [](auto& f) { return f.number == 2; });
          EXPECT_EQ(arrived, cull == CullMode::Front)
              << shape.isStar() << perspective << static_cast<int>(form);
        }
      }
    }
  }
}

// A given normal that leans across the line of sight makes the point of view matter: a strip's
// triangle is looked at from its first corner, a fan's from its first point on the rim.
TEST(Triangles, AreJudgedFromTheirFirstCornerOrFromAFansFirstRimPoint) {
  const std::vector<Vertex> corners{{{-0.5f, 0, -2}}, {{0.5f, -0.3f, -2}}, {{0.5f, 0.3f, -2}}};
  for (const TriangleOrder order : {TriangleOrder::Strip, TriangleOrder::Star}) {
    Shape shape{order, corners, {{{0, 0, 0}, {1, 0, 0}}}};
    shape.facetType = Vek_facet_type::ColorNormal;
    for (const bool lit : {false, true}) {
      Stage3d stage(kSize, kSize);
      stage.ctx.setViewTransform(vek::perspective(1.2, 1, 1, 10));
      stage.ctx.faceCullMode = CullMode::Back;
      if (lit) stage.ctx.surfFrontAttr3d.illumination = Illumination::PerFacet;
      FaceRecorder li2(stage.ctx);
      EXPECT_EQ(li2.record(Call(shape)).size(), order == TriangleOrder::Strip ? 1u : 0u) << lit;
    }
  }
}

// Every vertex continues at random, along the upper or the lower side of a band.
TEST(TriangleList, FlaggedRunsKeepTheirTrianglesWindingAndFacets) {
  using namespace vek::vertex_flag;
  std::mt19937 random(5);
  for (int variant = 0; variant < 200; ++variant) {
    SCOPED_TRACE(variant);
    Shape shape = wander(TriangleOrder::Strip, 3 + variant % 40, random, {}, 0.9f, 0.9f);
    std::vector<Vertex>& v = shape.vertices;
    for (Vertex& vertex : v) vertex.flag = (random() % 4 * 4) | (random() % 2 ? kReversed : 0);

    std::vector<Vek_color_normal_facet> facets;
    std::vector<double> areas;
    size_t a = 0, b = 0, c = 0;
    bool reversed = false;
    for (size_t i = 0; i < v.size(); c = i++) {
      const uint32_t how = i == 0 ? kRestart : v[i].flag & kClassMask;
      if (how == kStrip) {
        a = std::exchange(b, c), reversed = !reversed;
      } else if (how == kStar) {
        b = c;
      } else {
        if (i + 3 > v.size()) break;
        a = i, b = i + 1, reversed = v[i].flag & kReversed, i += 2;
      }
      const Vek_pt_f3d normal = vek::cross(v[b].at - v[a].at, v[i].at - v[a].at);
      facets.push_back({{static_cast<float>(facets.size()), 0, 0}, reversed ? -normal : normal});
      areas.push_back(std::abs(normal.z) / 2 * 100 * 100);
    }

    Stage3d stage(kSize, kSize);
    FaceRecorder li2(stage.ctx);
    const bool given = variant % 2;
    stage.ctx.faceDistinguish = true;
    stage.ctx.geomNormal = random() % 2;
    stage.ctx.reverseNormals = random() % 2;
    const bool turned = given ? stage.ctx.reverseNormals : stage.ctx.geomNormal;
    const Packed list(v, Vek_pt_type::kFlag, facets,
                      given ? Vek_facet_type::ColorNormal : Vek_facet_type::Color);
    stage.ctx.triangleList(vek::triangle_flag::kFlagged, list.points, list.facets);

    ASSERT_EQ(li2.faces.size(), facets.size());
    for (size_t i = 0; i < facets.size(); ++i) {
      EXPECT_EQ(li2.faces[i].number, static_cast<int>(i));
      EXPECT_NEAR(areaOf(li2.faces[i].points), areas[i], 0.02);
      EXPECT_EQ(li2.faces[i].isFront, (facets[i].normal.z > 0) != turned) << i;
    }
  }
}

TEST(TriangleList, FlaggedOneWithoutFlagWordsIsReported) {
  Stage3d stage;
  FaceRecorder li2(stage.ctx);
  const Veki_plane plane{{}, {1, 0, 0}};
  stage.ctx.setModelClipPlanes({&plane, 1});
  stage.ctx.triangleList(vek::triangle_flag::kFlagged, Call(ribbon(6)).arrays.points);
  EXPECT_THAT(li2.faces, IsEmpty());
  ASSERT_EQ(stage.system.reports.size(), 1u);
  EXPECT_EQ(stage.system.reports[0].code, "di-175");
  EXPECT_EQ(stage.system.reports[0].line, 273);
}

TEST(TriangleList, StripEntryThatLeadsBackToItDoesNotRecurse) {
  Stage3d stage;
  FaceRecorder li2(stage.ctx);
  Replaced device(stage.table().li1TriangleStrip, [&](auto* facets, auto* points, int) {
    stage.table().li1TriangleList(facets, points, vek::triangle_flag::kStrip, 0);
  });
  EXPECT_EQ(li2.record(Call(ribbon(6))).size(), 4u);
  EXPECT_EQ(device.calls, 1u);
  EXPECT_FALSE(VekSwpCtx3dDef::tlist_called_di);

  // Nor are the pieces that the model planes leave clipped again and again.
  const Veki_plane keepsAll{{0, -5, 0}, {0, 1, 0}};
  stage.ctx.setModelClipPlanes({&keepsAll, 1});
  EXPECT_EQ(li2.record(Call(ribbon(6))).size(), 4u);
  EXPECT_TRUE(VekSwpCtx3dDef::tlist_do_mclip);
}

TEST(TriangleList, IndependentTrianglesIgnoreTrailingPoints) {
  Stage3d stage;
  FaceRecorder li2(stage.ctx);
  Shape shape = ribbon(6);
  std::vector<Vertex> corners;
  for (uint32_t i = 0; i < 2; ++i) std::ranges::copy(shape.triangle(i), back_inserter(corners));
  corners.push_back(corners[0]);
  const Packed list(corners, 0);
  stage.ctx.triangleList(vek::triangle_flag::kIndependent, list.points);
  EXPECT_EQ(li2.faces.size(), 2u);
}

TEST(Triangles, ModelClipPlaneLeavesTheirShareOfTheArea) {
  for (const Shape& shape : {ribbon(30), fan(30)}) {
    for (const Form form : kForms) {
      Stage3d stage(kSize, kSize);
      FaceRecorder li2(stage.ctx);
      stage.ctx.faceCullMode = CullMode::Back;
      const Veki_plane plane{{0, 0.1, 0}, {0, 1, 0}};
      stage.ctx.setModelClipPlanes({&plane, 1});
      std::vector<double> areas(shape.size());
      for (const Face& face : li2.record(Call(shape, form)))
        areas.at(face.number) += areaOf(face.points);

      // Moved down by 1.1, the plane is the lower border of the view, and the only one that cuts.
      for (uint32_t i = 0; i < shape.size(); ++i) {
        EXPECT_NEAR(areas[i], visibleArea(shape.triangle(i), vek::translate(0, -1.1), 1, 0), 0.02);
      }
    }
  }
}

TEST(Triangles, PlaneLargerThanTheViewCoversEachPixelOnce) {
  constexpr int kSide = 23;
  std::mt19937 random(9);
  std::vector<Vertex> grid;
  for (int i = 0; i < kSide * kSide; ++i) {
    grid.push_back({{0.14f * (i % kSide - 11) + uniform(random, -0.03, 0.03),
                     0.14f * (i / kSide - 11) + uniform(random, -0.03, 0.03), 0}});
  }
  Shape disc = fan(47, 2);
  disc.vertices[0].at = {0.0123f, 0.0456f, 0};
  disc.vertices.push_back(disc.vertices[1]);
  disc.numberFacets();

  Stage3d stage;
  CountingRaster counts(stage.ctx);
  stage.ctx.quadrilateralMesh(kSide, kSide, Packed(grid, 0).points);
  EXPECT_THAT(counts.within({1, 62, 1, 62}), Each(1));
  for (const Form form : kForms) {
    counts.reset();
    Call(disc, form)(stage.ctx);
    EXPECT_THAT(counts.within({1, 62, 1, 62}), Each(1));
    EXPECT_EQ(counts.beyondRaster(), 0);
  }
}

TEST(Triangles, ArePickedWhereTheyAreAndNothingIsHandedOn) {
  for (const float radius : {0.8f, 3.0f}) {
    Shape wide = ribbon(30);
    for (Vertex& vertex : wide.vertices) vertex.at.y *= radius;
    for (const Shape& shape : {wide, fan(30, radius)}) {
      Stage3d stage(kSize, kSize);
      VekContext3d& ctx = stage.ctx;
      FaceRecorder li2(ctx);
      ctx.pickMode = true;
      ctx.surfFrontAttr3d.illumination = Illumination::PerFacet;
      const auto hitsAt = [&](double x, double y) {
        ctx.clearPickHits();
        ctx.pickAperture = {x - 0.5, x + 0.5, y - 0.5, y + 0.5, 0, VekDevice::kMaxDepth};
        EXPECT_THAT(li2.record(Call(shape)), IsEmpty());
        return ctx.pickHitCount;
      };
      EXPECT_EQ(hitsAt(60, 80), 1u);
      EXPECT_EQ(hitsAt(198, 102), 0u);
      ctx.faceCullMode = CullMode::Front;
      EXPECT_EQ(hitsAt(60, 80), 0u);

      // What the model clip planes leave is picked too.
      const Veki_plane keepsAll{{0, -5, 0}, {0, 1, 0}};
      ctx.setModelClipPlanes({&keepsAll, 1});
      ctx.faceCullMode = CullMode::None;
      EXPECT_EQ(hitsAt(60, 80), 1u);
    }
  }
}

// ---- Edges

// The length in pixels of the segments that the current stroke draws.
class EdgeLength {
 public:
  explicit EdgeLength(VekContext3d& ctx)
      : lines_(ctx.dpCtx->opTable.li2MultiPolyline, [this, &ctx](VekPrimData* data, int) {
          for (const Veki_point_list& list : data->getCurrentLevelData()->lists()) {
            for (uint32_t i = 0; i < list.numPts; ++i) {
              if (list.ptType.hasFlag() && !ctx.curStroke.draws(list.flags[i])) continue;
              const Vek_pt_f3d edge = list.point<Vek_pt_f3d>(i) -
                                      list.point<Vek_pt_f3d>((i + list.numPts - 1) % list.numPts);
              sum_ += std::hypot(edge.x, edge.y);
            }
          }
        }) {}

  double take() { return std::exchange(sum_, 0); }

 private:
  double sum_ = 0;
  Replaced<decltype(VekOpTable3d::li2MultiPolyline)> lines_;
};

// In pixels, of the part that is left of the view's right border. Fills reach half a pixel
// further, to the outer sides of the edge pixels; their outlines and edges end at the pixel
// centres, as lines do.
double visibleLength(const Vek_pt_f3d& a, const Vek_pt_f3d& b) {
  const double low = std::min(a.x, b.x), high = std::max(a.x, b.x);
  const double share = high <= 1 ? 1 : low >= 1 ? 0 : (1 - low) / (high - low);
  return 100 * share * std::hypot(a.x - b.x, a.y - b.y);
}

TEST(TriangleEdges, FanDrawsItsFlaggedBoundaryAndNoSpoke) {
  using namespace vek::vertex_flag;
  for (int variant = 0; variant < 16; ++variant) {
    SCOPED_TRACE(variant);
    Shape shape = fan(50);
    shape.has = Vek_pt_type::kFlag;
    std::vector<Vertex>& v = shape.vertices;
    for (Vertex& vertex : v)
      vertex.at.x += variant & 1 ? 0.5f : 0, vertex.flag = kEdge | kFarInternal;
    v.back().flag = kEdge | kFarEdge;
    double boundary = 0;
    for (size_t i = 0; i < v.size(); ++i)
      boundary += visibleLength(v[i].at, v[(i + 1) % v.size()].at);

    Stage3d stage(kSize, kSize);
    VekContext3d& ctx = stage.ctx;
    EdgeLength drawn(ctx);
    ctx.surfEdgeFlag = variant & 2;
    if (!ctx.surfEdgeFlag) ctx.surfFrontAttr.interiorStyle = vek::InteriorStyle::Hollow;
    if (variant & 4) ctx.surfFrontAttr3d.illumination = Illumination::PerVertex;
    if (variant & 8) ctx.faceCullMode = CullMode::Back;
    Call(shape, Form::Own)(ctx);
    EXPECT_NEAR(drawn.take(), boundary, 0.01);
  }
}

TEST(TriangleEdges, MeshDrawsItsFlaggedBoundaryAndNoDiagonal) {
  using namespace vek::vertex_flag;
  constexpr int kRows = 4, kColumns = 301;
  for (const float left : {-0.8f, 0.003f}) {
    std::vector<Vertex> grid;
    for (int i = 0; i < kRows * kColumns; ++i) {
      const int row = i / kColumns, column = i % kColumns;
      grid.push_back(
          {.at = {left + 0.005f * column, 0.2f * row, 0},
           .flag = (column % (kColumns - 1) ? 0 : kEdge) | (row % (kRows - 1) ? 0 : kFarEdge)});
    }
    Stage3d stage(kSize, kSize);
    EdgeLength drawn(stage.ctx);
    stage.ctx.surfEdgeFlag = true;
    stage.ctx.quadrilateralMesh(kRows, kColumns, Packed(grid, Vek_pt_type::kFlag).points);
    EXPECT_NEAR(drawn.take(), left < 0 ? 2 * 150 + 2 * 60 : 2 * 99.7 + 60, 0.01);
  }
}

// In a flagged list, the spoke with which a fan begins is the last far edge of the strip before it.
TEST(TriangleEdges, AFanAfterAStripDoesNotDrawTheirSharedSpokeAgain) {
  using namespace vek::vertex_flag;
  const std::vector<Vertex> v{{{-0.6f, -0.4f, 0}}, {{-0.2f, 0.4f, 0}}, {{0, -0.4f, 0}},
                              {{0.4f, 0.4f, 0}},   {{0.1f, 0.8f, 0}},  {{-0.4f, 0.7f, 0}}};
  const uint32_t classes[] = {0, 0, 0, kStrip, kStar, kStar};
  // Only near edges are edges: in the strip its sides, in the fan its rim.
  std::vector<Vertex> flagged = v;
  for (size_t i = 0; i < v.size(); ++i) flagged[i].flag = kEdge | classes[i];
  double expected = 0;
  for (size_t i = 1; i < v.size(); ++i) expected += visibleLength(v[i - 1].at, v[i].at);

  Stage3d stage(kSize, kSize);
  EdgeLength drawn(stage.ctx);
  stage.ctx.surfEdgeFlag = true;
  stage.ctx.triangleList(vek::triangle_flag::kFlagged, Packed(flagged, Vek_pt_type::kFlag).points);
  EXPECT_NEAR(drawn.take(), expected, 0.01);
}

// With the flag for all edges, the words hide nothing: each triangle shows its three sides.
TEST(TriangleEdges, AllEdgesAreDrawnInTrianglesThatTheBorderCutsToo) {
  using namespace vek::vertex_flag;
  for (Shape shape : {ribbon(12), fan(12)}) {
    shape.has = Vek_pt_type::kFlag;
    for (Vertex& vertex : shape.vertices)
      vertex.at.x += 0.5f, vertex.flag = kInternal | kFarInternal;
    double sides = 0;
    for (uint32_t i = 0; i < shape.size(); ++i) {
      const auto t = shape.triangle(i);
      for (size_t k = 0; k < 3; ++k) sides += visibleLength(t[k].at, t[(k + 1) % 3].at);
    }
    for (const Form form : kForms) {
      Stage3d stage(kSize, kSize);
      EdgeLength drawn(stage.ctx);
      stage.ctx.surfEdgeFlag = true;
      Call call(shape, form);
      call.kind |= vek::triangle_flag::kAllEdges;
      call(stage.ctx);
      EXPECT_NEAR(drawn.take(), sides, 0.01);
    }
  }
}

// One side of a band faces the viewer and the other away, as do a fan's rim and its centre.
TEST(TriangleEdges, SilhouetteRunsAlongTheLastPointsThatFaceTheViewer) {
  for (Shape shape : {ribbon(700), fan(50)}) {
    std::vector<Vertex>& v = shape.vertices;
    const size_t step = shape.isStar() ? 1 : 2;
    double length = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      v[i].at.x += 0.5f;
      v[i].normal.z = i > 0 && (shape.isStar() || i % 2) ? 1 : -1;
      if (i > step && v[i].normal.z > 0) length += visibleLength(v[i - step].at, v[i].at);
    }
    for (const Form form : kForms) {
      shape.has = Vek_pt_type::kNormal;
      Stage3d stage(kSize, kSize);
      EdgeLength drawn(stage.ctx);
      stage.ctx.silhouetteEdges = true;
      const Call call(shape, form);
      call(stage.ctx);
      EXPECT_NEAR(drawn.take(), length, 0.01);

      // Nothing of it is left for a frame in which the edges are on and the silhouette is not.
      stage.ctx.silhouetteEdges = false;
      stage.ctx.surfEdgeFlag = form == Form::Flagged;
      call(stage.ctx);
      EXPECT_EQ(drawn.take(), 0);
    }
  }
}

}  // namespace
}  // namespace test::triangles
