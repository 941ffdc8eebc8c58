// Multi simple polygons in 3D: their batches, their runs, and what a failure tells.
#include "tests/support/CountingRaster.h"
#include "tests/surf3d/Faces.h"
#include "vek/Texture.h"

namespace {

using namespace test::faces;
using namespace vek::polygon_flag;
using testing::ElementsAre;
using vek::CullMode;
using vek::Illumination;

// Sizes of the hand-overs that had any face, taken with a recorder of its own. A hand-over whose
// lists are all empty doesn't show in the result.
std::vector<size_t> callSizesOf(Viewer& viewer, uint32_t flags, const std::vector<Contour>& set) {
  FaceRecorder recorder(viewer.ctx);
  viewer.ctx.multiSimplePolygon(flags, listsOf(set));
  return recorder.callSizes();
}

// Flat polygons, turned every way, along a path that leaves the view on all six sides.
std::vector<Contour> wanderingSet(uint32_t flags, size_t count) {
  std::mt19937 random(flags);
  std::vector<Contour> set;
  // The path reaches 1.2 in x and y and 1.1 in z, past the limit of 1 of the view without
  // perspective, and 1100 steps of 0.011 take t to about 12, nearly two rounds of the slowest
  // sine.
  for (double t = 0; set.size() < count; t += 0.011) {
    // Neither flag gives 3 to 8 corners, mixed within one set.
    const size_t corners = flags & kTriangles ? 3 : flags & kQuadrilaterals ? 4 : 3 + random() % 6;
    const vek::Matrix place =
        vek::rotateX(test::uniform(random, 0, 6.3)) * vek::rotateY(test::uniform(random, -1, 1)) *
        vek::translate(1.2 * std::sin(3 * t), 1.2 * std::sin(2 * t), 1.1 * std::sin(t));
    for (Vertex& vertex : set.emplace_back(regularPolygon(corners, 0, 0, 0.1))) {
      const vek::Row p = vek::Row{vertex.position.x, vertex.position.y, 0, 1} * place;
      vertex.position = vek::toFloat({p[0], p[1], p[2]});
    }
  }
  return set;
}

TEST(PolygonSet, EveryVisiblePolygonArrivesOnceWithItsClippedArea) {
  for (const uint32_t flags : {kTriangles, kQuadrilaterals | kConvex, kConvex, kQuadrilaterals}) {
    const std::vector<Contour> set = wanderingSet(flags, 1100);
    // Each facet's red is its index, and as faces take their colours from the facets, colors[0].r
    // tells later which polygon a face came from, whatever the order or the batch.
    std::vector<Vek_color> names;
    while (names.size() < set.size()) names.push_back({float(names.size()), 0, 0});

    for (size_t n = 0; n < 4; ++n) {
      Viewer viewer(n % 2);
      const bool culling = n / 2;
      viewer.ctx.faceCullMode = culling ? CullMode::Back : CullMode::None;
      viewer.ctx.faceDistinguish = true;
      viewer.takeColorsFrom(vek::ColorSource::Facet);
      FaceRecorder recorder(viewer.ctx);
      viewer.ctx.multiSimplePolygon(flags, listsOf(set), vek::facetList(names));

      std::vector<const Face*> arrived(set.size());
      for (const Face& face : recorder.faces) {
        // The exchange hands back what the slot held, so anything but null means that the polygon
        // arrived a second time.
        ASSERT_EQ(std::exchange(arrived.at(size_t(face.colors[0].r)), &face), nullptr);
      }
      for (size_t i = 0; i < set.size(); ++i) {
        const double facing = viewer.facing(set[i]);
        // Seen edge-on, rounding decides which side shows, so neither side nor culling can be
        // foretold.
        if (std::abs(facing) < 1e-3) continue;
        // A culled polygon is expected as an empty contour. Its area and perimeter are 0, so the
        // tolerance below is 0 too and it must not arrive with any area.
        const auto visible = viewer.visiblePart(culling && facing < 0 ? Contour{} : set[i]);
        const double area = arrived[i] ? areaOf(arrived[i]->points) : 0;
        // Wholly beyond the centres of the edge pixels on one side, a polygon covers no pixel.
        if (area == 0 && viewer.visiblePart(set[i], 0).empty()) continue;
        // Shifting the edges by a small distance changes the area by about that distance times the
        // perimeter, so this allows 0.002 of a pixel: a perimeter of 30 pixels permits 0.06 square
        // pixels.
        ASSERT_NEAR(area, areaOf(visible), 0.002 * perimeterOf(visible))
            << "flags " << flags << ", case " << n << ", polygon " << i;
        ASSERT_TRUE(!arrived[i] || arrived[i]->isFront == (facing > 0));
      }
    }
  }
}

TEST(PolygonSet, BatchesAreBoundedByPolygonsAndByVertices) {
  Viewer viewer;
  const Contour triangle = regularPolygon(3, 0, 0, 0.5), square = regularPolygon(4, 0, 0, 0.5);
  EXPECT_THAT(callSizesOf(viewer, kTriangles, {1201, triangle}), ElementsAre(500, 500, 201));
  EXPECT_THAT(callSizesOf(viewer, kQuadrilaterals | kConvex, {2, square}), ElementsAre(2));
  EXPECT_THAT(callSizesOf(viewer, kQuadrilaterals, {2, square}), ElementsAre(1, 1));

  std::vector<Contour> set(700, triangle);
  set[3] = regularPolygon(6, 0, 0, 0.5);
  // The hexagon brings the first batch to 332 * 3 + 6 = 1002 vertices, the second has 333 * 3 =
  // 999, and 34 polygons are left of the 700.
  EXPECT_THAT(callSizesOf(viewer, kConvex, set), ElementsAre(333, 333, 34));
  // A polygon this large is handed over alone, and the triangles on either side of it are not
  // joined into one batch.
  EXPECT_THAT(callSizesOf(viewer, kConvex, {triangle, regularPolygon(2500, 0, 0, 0.5), triangle}),
              ElementsAre(1, 1, 1));
}

TEST(PolygonSet, ARunEndsAtAnotherSideAndAtTheBorderOfTheView) {
  const Contour front = regularPolygon(3, 0, 0, 0.5), back(front.rbegin(), front.rend());
  const Contour outside = regularPolygon(3, 4, 0, 0.5), crossing = regularPolygon(3, 1, 0, 0.5);
  const Contour tooShort(front.begin(), front.begin() + 2);
  const std::vector<Contour> set{outside, {},    front,   front, back,     crossing, front,
                                 front,   front, outside, front, tooShort, back,     back};
  Viewer viewer(true);
  // Hand-overs by index in the set: 2 to 4, 5 clipped, 6 to 8, 10, and 12 to 13. The contour
  // outside and the one of two points draw nothing but still end a run.
  EXPECT_THAT(callSizesOf(viewer, kTriangles, set), ElementsAre(3, 1, 3, 1, 2));
  viewer.ctx.faceDistinguish = true;
  // Now the back at index 4 no longer shares a hand-over with the two fronts before it, so 3
  // becomes 2 and 1.
  EXPECT_THAT(callSizesOf(viewer, kTriangles, set), ElementsAre(2, 1, 1, 3, 1, 2));
  viewer.ctx.faceCullMode = CullMode::Front;
  // Only the backs are left: index 4 by itself and the last two together.
  EXPECT_THAT(callSizesOf(viewer, kTriangles, set), ElementsAre(1, 2));
}

// Its corners lie beyond two different borders, and its edge passes outside the corner between.
TEST(PolygonSet, OneThatTheClipLeavesNothingOfIsStillHandedOver) {
  const Contour inside = regularPolygon(3, 0, 0, 0.5);
  // The edge from (0.6, 1.5) to (1.5, 0.6) has x + y = 2.1, past the view's corner at (1, 1) where
  // it is 2. No single border has all three corners beyond it, so only clipping finds that nothing
  // is left.
  const Contour beyondTheCorner{{{1.5f, 0.6f, 0}}, {{1.6f, 1.6f, 0}}, {{0.6f, 1.5f, 0}}};
  Viewer viewer;
  // This recorder shows hand-overs without points, which FaceRecorder leaves out of its faces.
  test::PieceRecorder batches(viewer.table().li2MultiSimplePolygon);
  viewer.ctx.multiSimplePolygon(kTriangles, listsOf(std::array{inside, beyondTheCorner, inside}));
  EXPECT_THAT(batches.sizes(), ElementsAre(3, 0, 3));
}

// Only on the batch road does culling draw with the attributes of the side that it keeps.
TEST(PolygonSet, CulledToTheirBacksTheyAreDrawnWithTheBackAttributes) {
  const Contour front = regularPolygon(3, 0, 0, 0.5), back(front.rbegin(), front.rend());
  for (const uint32_t flags : {kTriangles, kConvex, 0u}) {
    Viewer viewer;
    viewer.ctx.faceCullMode = CullMode::Front;
    FaceRecorder recorder(viewer.ctx);
    viewer.ctx.multiSimplePolygon(flags, listsOf(std::array{front, back, back}));
    ASSERT_EQ(recorder.faces.size(), 2u);
    // With flags 0 the polygons go one at a time, and the backs that are kept carry the front
    // attributes.
    for (const Face& face : recorder.faces) EXPECT_EQ(face.isFront, flags == 0) << flags;
  }
}

// Where the view shows what is behind the eye, sets go polygon by polygon, and one that lies
// wholly behind it is dropped.
TEST(PolygonSet, WithNegativeWClippedNoneIsDrawnFromBehindTheEye) {
  vek::Matrix view = vek::perspective(1.2, 1, 1, 10);
  view[2][2] = view[3][2] = 0;  // no near and far planes
  const Contour behind{{{0, 0, 0.5f}}, {{0.1f, 0, 0.5f}}, {{0, 0.1f, 0.5f}}};
  const Contour ahead{{{0, 0, -2}}, {{0.4f, 0, -2}}, {{0, 0.4f, -2}}};
  for (const uint32_t flags : {kTriangles, kConvex}) {
    Viewer viewer;
    viewer.ctx.setViewTransform(view);
    viewer.ctx.skipNegWClip = false;
    FaceRecorder recorder(viewer.ctx);
    viewer.ctx.multiSimplePolygon(flags, listsOf(std::array{behind, ahead}));
    EXPECT_EQ(recorder.faces.size(), 1u) << flags;
  }
}

TEST(PolygonSet, BuffersHoldWhatLightingAndClippingMake) {
  Viewer viewer;
  viewer.light(Illumination::PerVertex);
  viewer.ctx.depthCueMode = viewer.ctx.surfEdgeFlag = true;
  viewer.ctx.surfEdgeStyle = Vek_line_style::TwoColor;
  EXPECT_THAT(callSizesOf(viewer, kTriangles, {500, regularPolygon(9, 0, 0, 0.5)}),
              ElementsAre(500));

  for (const size_t corners : {2000u, 2600u}) {
    Contour polygon = regularPolygon(corners, 0, 0, 0.9);
    // The clip makes two points of this one, and two more where the edges end, half a pixel
    // before the fill.
    polygon[0].position.x = 1.5f;
    FaceRecorder recorder(viewer.ctx);
    viewer.ctx.multiSimplePolygon(kConvex, listsOf(std::array{polygon}));
    // For 2000 corners: the one outside goes, the clip adds two and the edge ends two more, so
    // 2000 - 1 + 4 = 2003.
    ASSERT_EQ(recorder.faces.at(0).colors.size(), corners + 3);
    for (const Vek_color& color : recorder.faces[0].colors) {
      // The normals are (0, 0, 1), so the lamp's cosine is kToLamp.z = 0.64. Half of it, 0.32, has
      // to arrive at every point, those made by the clip included.
      ASSERT_NEAR(color.r, Viewer::kToLamp.z / 2, 1e-5);
    }
  }
}

TEST(PolygonSet, PointsWithWAreDividedByIt) {
  // Doubles x, y and w alike, which leaves the point where it was once divided; z may be 0 as the
  // contours lie in the plane z = 0.
  const auto withW = [](const Contour& contour, size_t corners) {
    std::vector<Vek_pt_f3h> doubled;
    for (size_t i = 0; i < corners; ++i) {
      const Vek_pt_f3d& p = contour[i].position;
      doubled.push_back({2 * p.x, 2 * p.y, 0, 2});
    }
    return doubled;
  };
  const Contour square = regularPolygon(4, 0.2, 0, 0.5);
  const Contour crossing = regularPolygon(4, 0.9, 0, 0.5);  // and so clipped, w and all
  for (const uint32_t flags : {kTriangles, kQuadrilaterals | kConvex, kConvex, 0u}) {
    const size_t corners = flags == kTriangles ? 3 : 4;
    Viewer viewer(true);
    {
      FaceRecorder recorder(viewer.ctx);
      viewer.ctx.multiSimplePolygon(flags, listsOf(std::array{withW(square, 4)}));
      const std::vector<Vek_pt_f3d>& points = recorder.faces.at(0).points;
      ASSERT_EQ(points.size(), corners);
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, viewer.visiblePart(square)[i].x, 1e-3) << flags;
      }
    }
    FaceRecorder recorder(viewer.ctx);
    viewer.ctx.multiSimplePolygon(flags, listsOf(std::array{withW(crossing, 4)}));
    // Clipping changes the number of corners and perhaps which comes first, so here only the areas
    // are compared.
    const auto visible = viewer.visiblePart(Contour(crossing.begin(), crossing.begin() + corners));
    EXPECT_NEAR(areaOf(recorder.faces.at(0).points), areaOf(visible), 0.002 * perimeterOf(visible))
        << flags;
  }
}

// The clipper moves its points by 0.0005 of a pixel, so a pixel this close to the edge of a clipped
// polygon may fall to both neighbours or to neither.
bool isOnClippedEdge(const Viewer& viewer, const std::vector<Contour>& set, Vek_pt_d3d pixel) {
  // Clipped corners land half a pixel beyond the outer pixel centres, at -0.5 or 127.5, so a
  // corner at or past such a centre marks a polygon as clipped.
  const auto onBorder = [](const Vek_pt_d3d& p) {
    return std::min({p.x, p.y, Viewer::kSize - 1 - p.x, Viewer::kSize - 1 - p.y}) < 1e-9;
  };
  for (const Contour& polygon : set) {
    const std::vector<Vek_pt_d3d> corners = viewer.visiblePart(polygon);
    if (std::ranges::none_of(corners, onBorder)) continue;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Vek_pt_d3d edge = corners[(i + 1) % corners.size()] - corners[i];
      const Vek_pt_d3d toPixel = pixel - corners[i];
      // The clamp keeps the nearest point on the edge itself: past either end the distance is
      // taken to the corner.
      const Vek_pt_d3d off =
          toPixel - edge * std::clamp(vek::dot(toPixel, edge) / vek::dot(edge, edge), 0.0, 1.0);
      if (std::hypot(off.x, off.y) < 0.001) return true;
    }
  }
  return false;
}

TEST(PolygonSet, APlaneLargerThanTheViewCoversEveryPixelOnce) {
  const auto corner = [](int column, int row) {
    // Neighbours compute a shared corner from the same column and row, so its floats are identical
    // and no gap can come from rounding. Columns from -9 to 9 span about 2.13 either way, well
    // beyond the view.
    const vek::Row p = vek::Row{0.2371 * column, 0.2113 * row, 0, 1} * vek::rotateZ(0.37) *
                       vek::rotateX(0.3) * vek::translate(0.013, 0.029);
    return Vertex{vek::toFloat({p[0], p[1], p[2]})};
  };
  std::vector<Contour> squares, triangles;
  for (int i = 0; i < 18 * 18; ++i) {
    const int x = i % 18 - 9, y = i / 18 - 9;
    const Contour& square = squares.emplace_back(
        Contour{corner(x, y), corner(x + 1, y), corner(x + 1, y + 1), corner(x, y + 1)});
    triangles.push_back({square[0], square[1], square[2]});
    triangles.push_back({square[0], square[2], square[3]});
  }
  for (const uint32_t flags : {kTriangles, kQuadrilaterals | kConvex, kConvex, 0u}) {
    Viewer viewer(true);
    test::CountingRaster counts(viewer.ctx);
    const std::vector<Contour>& plane = flags == kTriangles ? triangles : squares;
    viewer.ctx.multiSimplePolygon(flags, listsOf(plane));
    for (int32_t y = 1; y < Viewer::kSize - 1; ++y) {
      for (int32_t x = 1; x < Viewer::kSize - 1; ++x) {
        ASSERT_TRUE(counts.at(x, y) == 1 ||
                    isOnClippedEdge(viewer, plane, {double(x), double(y), 0}))
            << "flags " << flags << ", pixel " << x << ", " << y;
      }
    }
  }
}

TEST(PolygonSet, OnlyConvexSetsIgnoreWhereAMapTakesItsCoordinatesFrom) {
  VekTmap map(1, 1, {&test::kRed, 1}), plain(1, 1, {&test::kRed, 1});
  map.coordSource = Vek_texture_coord_source::Normal;
  VekTmap* const maps[] = {&map, &plain};
  // The edges from the first corner are (0.5, 0, -0.5) and (0, 0.5, 0). Their cross product (0.25,
  // 0, 0.25), brought to unit length, has sqrt(0.5) as its x.
  const std::array<Vek_pt_f3d, 3> slope{{{0, 0, 0}, {0.5, 0, -0.5}, {0, 0.5, 0}}};
  for (const uint32_t flags : {kTriangles, kConvex}) {
    Viewer viewer;
    viewer.ctx.setTextures(vek::Side::Front, maps);
    test::Replaced check(viewer.table().li2MultiSimplePolygon, [&](VekPrimData* data, int) {
      const Veki_point_list& list = *data->getCurrentLevelData()->ptLists;
      ASSERT_EQ(list.ptType.hasData(), flags == kTriangles);
      if (flags == kConvex) return;
      EXPECT_NEAR(list.dataValues[2], std::sqrt(0.5), 1e-6);  // the facet normal's x
    });
    viewer.ctx.multiSimplePolygon(flags, listsOf(std::span(&slope, 1)));
    // Without this the checks inside the replacement could pass by never running.
    EXPECT_EQ(check.calls, 1u);
  }
}

TEST(PolygonSet, EachHandlerTellsOfMissingMemoryInItsOwnWay) {
  struct Case {
    uint32_t flags;
    bool general, givenNormals;
    size_t corners;
    // Matched against the line in the error report, so it has to agree with the number the handler
    // passes on.
    int line;  // 0: it is printed
  };
  const Case cases[] = {{kTriangles, true, false, 3, 462},   {kTriangles, true, true, 3, 479},
                        {kTriangles, false, false, 3, 2388}, {kTriangles, false, true, 3, 0},
                        {kConvex, true, false, 3, 2948},     {kConvex, true, true, 3, 2965},
                        {kConvex, false, false, 3, 3630},    {kConvex, false, true, 3, 0},
                        {kConvex, true, false, 2001, 2852},  {kConvex, false, false, 2001, 3575}};
  const Vek_pt_f3d normal[] = {{0, 0, -1}};
  for (const Case& c : cases) {
    Viewer viewer;
    viewer.ctx.faceDistinguish = viewer.ctx.reverseNormals = true;
    viewer.ctx.frontTransparency = c.general;
    const Contour polygon = regularPolygon(c.corners, 0, 0, 0.5);
    const Vek_pt_list list = vek::pointList(polygon);
    test::Replaced handOvers(viewer.table().li2MultiSimplePolygon);
    const auto draw = [&] {
      viewer.ctx.multiSimplePolygon(c.flags, {&list, 1},
                                    c.givenNormals ? vek::facetList(normal) : Vek_facet_list{});
    };
    draw();  // all that is kept between calls is there now

    testing::internal::CaptureStderr();
    {
      const test::AllocationWatch watch(1);
      draw();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              c.line ? "" : "VekSwpCtx3dDef::handleMspsFast: malloc failed\n");
    // This one call is the warm-up's: the draw that ran short of memory handed nothing over.
    EXPECT_EQ(handOvers.calls, 1u);
    ASSERT_EQ(viewer.system.reports.size(), size_t{c.line != 0}) << &c - cases;
    for (const VekErrorReport& report : viewer.system.reports) {
      EXPECT_EQ(std::tie(report.file, report.line, report.code),
                std::tuple("Swp3dLi1Msp", c.line, "di-1"));
    }
  }
}

TEST(PolygonSet, AWarmSetWithGivenNormalsAllocatesNothing) {
  const std::vector<Contour> set = wanderingSet(kTriangles, 600);
  const std::vector<Vek_pt_f3d> normals(set.size(), {0, 0, 1});
  // Built before the watch starts, since the vector allocates.
  const std::vector<Vek_pt_list> lists = listsOf(set);
  Viewer viewer;
  viewer.light(Illumination::PerVertex);
  viewer.ctx.depthCueMode = true;
  // Standing in for both entries keeps whatever LI-2 itself allocates out of the count.
  test::Replaced batches(viewer.table().li2MultiSimplePolygon);
  test::Replaced singles(viewer.table().li2GeneralPolygon);
  for (const uint32_t flags : {kTriangles, 0u}) {
    viewer.ctx.multiSimplePolygon(flags, lists, vek::facetList(normals));
    const test::AllocationWatch watch;
    viewer.ctx.multiSimplePolygon(flags, lists, vek::facetList(normals));
    EXPECT_EQ(watch.count(), 0u) << flags;
  }
}

}  // namespace
