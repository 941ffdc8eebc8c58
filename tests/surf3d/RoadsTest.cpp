// One mesh, sent along every road that a 3D surface can take.
#include <algorithm>

#include "tests/support/CountingRaster.h"
#include "tests/surf3d/Faces.h"

namespace {

using namespace test::faces;
using vek::ColorSource;
using vek::CullMode;
using vek::Illumination;

// Rows of points. A cell has one colour and two triangles, those of the strip between its rows.
struct Mesh {
  // `surface` maps (s, t), both from 0 to 1, to a point; s goes with the row and t with the
  // column. At least two rows and two columns are needed, or the division is by zero. In a mesh of
  // 4 by 8, point 13 is row 1, column 5: s = 1/3, t = 5/7.
  template <class Surface>
  Mesh(uint32_t rowCount, uint32_t columnCount, Surface surface)
      : rows(rowCount), columns(columnCount) {
    // A fixed seed gives a mesh the same colours in every run. No part is below 0.2, so light or a
    // depth cue shows in all three.
    std::mt19937 random(5);
    const auto color = [&] {
      const auto part = [&] { return test::uniform(random, 0.2, 1); };
      return Vek_color{part(), part(), part()};
    };
    for (uint32_t i = 0; i < rows * columns; ++i) {
      const Vek_pt_f3d p =
          vek::toFloat(surface(i / columns / (rows - 1.0), i % columns / (columns - 1.0)));
      // The normal is made from the position and is neither of unit length nor that of the
      // surface. It just has to vary from point to point and be the same on every road.
      points.push_back({p, color(), {p.x, p.y, p.z + 0.3f}});
    }
    for (uint32_t s = 0; s + 1 < rows; ++s) {
      for (uint32_t k = 0; k + 1 < columns; ++k) {
        cellColors.push_back(color());
        // Both triangles share the diagonal from (s + 1, k) to (s, k + 1) and run the same way
        // round. The other roads have to cut a cell along this diagonal too, or their faces could
        // not match.
        triangles.push_back({at(s, k), at(s + 1, k), at(s, k + 1)});
        triangles.push_back({at(s, k + 1), at(s + 1, k), at(s + 1, k + 1)});
        // The cell's colour is stored twice, so triangle i has the colour of cell i / 2 and the
        // two lists stay in step.
        triangleColors.insert(triangleColors.end(), 2, cellColors.back());
      }
    }
  }

  const Vertex& at(uint32_t row, uint32_t column) const { return points[row * columns + column]; }

  // Alternates between the two rows: (row, 0), (row + 1, 0), (row, 1), (row + 1, 1) and so on,
  // which yields the triangles of this row in the order of `triangles`.
  Contour strip(uint32_t row) const {
    Contour strip;
    for (uint32_t i = 0; i < 2 * columns; ++i) {
      strip.push_back(at(row + i % 2, i / 2));
      // Three restart flags begin a triangle from scratch, and each later point adds one. Strips
      // can thus be joined into one flagged list without a triangle across the seam.
      strip.back().flag = i < 3 ? vek::vertex_flag::kRestart : vek::vertex_flag::kStrip;
    }
    return strip;
  }

  // The colours from one triangle to the end of the mesh. The list may be longer than the
  // primitive needs, and it is built over the mesh's own array, so the mesh has to outlive it.
  Vek_facet_list facets(size_t firstTriangle = 0) const {
    return vek::facetList(std::span(triangleColors).subspan(firstTriangle));
  }

  uint32_t rows, columns;
  Contour points;
  std::vector<Contour> triangles;
  std::vector<Vek_color> cellColors, triangleColors;
};

// `batched` marks the sets whose polygons are declared as triangles or convex. The undeclared set
// leaves it false.
struct Road {
  const char* name;
  void (*send)(VekContext3d&, const Mesh&);
  bool batched = false;
};

// The flags are a template argument so that each variant is a plain function that fits Road::send.
template <uint32_t kFlags>
void sendSet(VekContext3d& ctx, const Mesh& mesh) {
  ctx.multiSimplePolygon(kFlags, listsOf(mesh.triangles), mesh.facets());
}

void sendPolygons(VekContext3d& ctx, const Mesh& mesh) {
  for (size_t i = 0; i < mesh.triangles.size(); ++i) {
    ctx.polygon(vek::pointList(mesh.triangles[i]), mesh.facets(i));
  }
}

void sendStrips(VekContext3d& ctx, const Mesh& mesh) {
  for (uint32_t s = 0; s + 1 < mesh.rows; ++s) {
    // A strip holds 2 * (columns - 1) triangles, so with 8 columns strip 2 starts at colour 28.
    // The strip itself is a temporary that lasts until the end of this statement.
    ctx.triangleStrip(vek::pointList(mesh.strip(s)), mesh.facets(2 * s * (mesh.columns - 1)));
  }
}

void sendStars(VekContext3d& ctx, const Mesh& mesh) {
  for (size_t i = 0; i < mesh.triangles.size(); i += 2) {
    const Contour &a = mesh.triangles[i], &b = mesh.triangles[i + 1];
    // The hub is b[1], the point (s + 1, k) at one end of the diagonal. The star gives b first and
    // then a, each with its winding kept. The swapped order does no harm to the colours, as both
    // triangles of a cell have the same one.
    const Contour star{b[1], b[2], a[2], a[0]};
    ctx.triangleList(vek::triangle_flag::kStar, vek::pointList(star), mesh.facets(i));
  }
}

void sendIndependent(VekContext3d& ctx, const Mesh& mesh) {
  Contour all;
  for (const Contour& triangle : mesh.triangles)
    std::ranges::copy(triangle, std::back_inserter(all));
  ctx.triangleList(vek::triangle_flag::kIndependent, vek::pointList(all), mesh.facets());
}

void sendFlagged(VekContext3d& ctx, const Mesh& mesh) {
  Contour all;
  for (uint32_t s = 0; s + 1 < mesh.rows; ++s)
    std::ranges::copy(mesh.strip(s), std::back_inserter(all));
  // One colour per triangle, not per point: a mesh of 4 by 8 sends 3 * 16 points and 3 * 14 = 42
  // colours.
  ctx.triangleList(vek::triangle_flag::kFlagged, vek::pointList(all), mesh.facets());
}

void sendMesh(VekContext3d& ctx, const Mesh& mesh) {
  // This road takes one colour per cell, so it needs `cellColors` and would be out of step with
  // the doubled list.
  ctx.quadrilateralMesh(mesh.rows, mesh.columns, vek::pointList(mesh.points),
                        vek::facetList(mesh.cellColors));
}

// The first entry, the single polygons, is the standard that other roads are compared with, so it
// has to stay in front.
const Road kRoads[] = {{"polygons", sendPolygons},
                       {"triangle set", sendSet<vek::polygon_flag::kTriangles>, true},
                       {"convex set", sendSet<vek::polygon_flag::kConvex>, true},
                       {"undeclared set", sendSet<0>},
                       {"strips", sendStrips},
                       {"stars", sendStars},
                       {"independent triangles", sendIndependent},
                       {"flagged list", sendFlagged},
                       {"mesh", sendMesh}};

// A transparent side keeps a surface off the fast paths, and changes nothing else in a single pass.
std::vector<Face> facesOf(Viewer& viewer, const Road& road, const Mesh& mesh,
                          bool general = false) {
  // Overwrites the context's setting in each call, so a test that wants a transparent front has to
  // ask for it through `general`.
  viewer.ctx.frontTransparency = general;
  FaceRecorder recorder(viewer.ctx);
  road.send(viewer.ctx, mesh);
  // The recorder is local and its faces are a member, which a plain return would copy, hence the
  // move.
  return std::move(recorder.faces);
}

template <class Point>
bool coincide(const Vek_pt_f3d& a, const Point& b) {
  // Compares the place in the image, in pixels, and leaves out z, so that a wrong depth is
  // reported as such and not as a missing face.
  return std::abs(a.x - b.x) < 1e-3 && std::abs(a.y - b.y) < 1e-3;
}

// The faces that have these corners, in any order.
template <class Points>
std::vector<const Face*> facesAt(const std::vector<Face>& faces, const Points& corners) {
  std::vector<const Face*> found;
  for (const Face& face : faces) {
    const auto isCorner = [&](const auto& corner) {
      return std::ranges::any_of(face.points, [&](auto& point) { return coincide(point, corner); });
    };
    if (face.points.size() == corners.size() && std::ranges::all_of(corners, isCorner)) {
      found.push_back(&face);
    }
  }
  return found;
}

// With equal counts and each wanted face found exactly once, the two sets pair up one to one. This
// needs a mesh in which no two faces have the same image, since such twins would both be found.
testing::AssertionResult areTheSame(const std::vector<Face>& faces,
                                    const std::vector<Face>& wanted) {
  if (faces.size() != wanted.size()) {
    return testing::AssertionFailure() << faces.size() << " faces, not " << wanted.size();
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    const auto fail = [i] { return testing::AssertionFailure() << "face " << i << ": "; };
    const std::vector<const Face*> found = facesAt(faces, wanted[i].points);
    if (found.size() != 1) return fail() << "found " << found.size() << " times";
    const Face& face = *found[0];
    if (face.isFront != wanted[i].isFront) return fail() << "other side";
    for (size_t j = 0; j < face.points.size(); ++j) {
      for (size_t k = 0; k < face.points.size(); ++k) {
        // Roads may start a face at different corners, so points are matched by place before depth
        // and colour are compared. The depth tolerance is a fraction of the device's full range.
        if (!coincide(face.points[j], wanted[i].points[k])) continue;
        const float depthError = std::abs(face.points[j].z - wanted[i].points[k].z);
        if (depthError > 1e-5 * VekDevice::kMaxDepth) return fail() << "other depth";
        if (difference(face.colors[j], wanted[i].colors[k]) > 1e-4) return fail() << "other colour";
      }
    }
  }
  return testing::AssertionSuccess();
}

// A rolled sheet that shows both its sides, and leaves the view on the right and at the top.
Vek_pt_d3d scroll(double s, double t) {
  const double angle = 5.2 * t + 0.3, radius = 0.35 + 0.4 * t;
  return {0.52 + radius * std::cos(angle) + 0.11 * s, 1.9 * s - 0.63 + 0.27 * std::sin(angle),
          radius * std::sin(angle)};
}

TEST(SurfaceRoads, AllHandOverTheSameFacesInTheSameColors) {
  struct Shading {
    Illumination illumination;
    ColorSource source;
    bool depthCue = false;
    bool shiny = false;  // each side with an exponent of its own
  };
  const Shading shadings[] = {{Illumination::None, ColorSource::Face},
                              {Illumination::None, ColorSource::Facet},
                              {Illumination::NoneInterpolated, ColorSource::Vertex, true},
                              {Illumination::PerFacet, ColorSource::Facet},
                              {Illumination::PerFacet, ColorSource::Face, true},
                              {Illumination::PerVertex, ColorSource::Facet},
                              {Illumination::PerVertex, ColorSource::Vertex},
                              {Illumination::PerVertex, ColorSource::Vertex, false, true}};
  const Mesh mesh(4, 8, scroll);

  // Twelve cases per shading: two viewers, faceDistinguish off and on, and three cull modes. For n
  // = 31 that is shading 2, the second viewer, faceDistinguish on and cull mode 1.
  for (size_t n = 0; n < 12 * std::size(shadings); ++n) {
    const Shading& shading = shadings[n / 12];
    Viewer viewer(n % 2);
    VekContext3d& ctx = viewer.ctx;
    ctx.faceDistinguish = n / 2 % 2;
    ctx.faceCullMode = CullMode(n / 4 % 3);
    ctx.surfBackAttr.color = test::kGreen;
    ctx.depthCueMode = shading.depthCue;
    viewer.light(shading.illumination);
    viewer.takeColorsFrom(shading.source);
    if (shading.shiny) {
      ctx.surfFrontAttr3d.specular = ctx.surfBackAttr3d.specular = 0.5f;
      ctx.surfFrontAttr3d.specularExp = 6;
      ctx.surfBackAttr3d.specularExp = 40;
    }
    // Stretched, the model is lit where normals keep their angles.
    if (n % 3 == 0) ctx.setModelTransform(vek::scale(1, 1.15, 0.9));

    const std::vector<Face> wanted = facesOf(viewer, kRoads[0], mesh);
    // A triangle with more than three points has been clipped. Without one, the comparison would
    // say nothing about how the roads treat the border of the view.
    ASSERT_TRUE(std::ranges::any_of(wanted, [](auto& face) { return face.points.size() > 3; }))
        << n;
    for (const Road& road : kRoads) {
      // Batches draw what is left then with the back attributes.
      if (road.batched && ctx.faceCullMode == CullMode::Front && !ctx.faceDistinguish) continue;
      for (const bool general : {false, true}) {
        EXPECT_TRUE(areTheSame(facesOf(viewer, road, mesh, general), wanted))
            << road.name << (general ? ", general" : "") << ", case " << n;
      }
    }
  }
}

// An ellipsoid, tilted so that no two of its triangles have one image.
Vek_pt_d3d egg(double s, double t) {
  const double latitude = std::numbers::pi * s, longitude = 2 * std::numbers::pi * t;
  const vek::Row p =
      vek::Row{0.8 * std::sin(latitude) * std::cos(longitude),
               0.6 * std::sin(latitude) * std::sin(longitude), 0.7 * std::cos(latitude), 1} *
      vek::rotateX(1.1) * vek::rotateY(0.4);
  return {p[0], p[1], p[2]};
}

TEST(SurfaceRoads, CullingSplitsASolidByTheSideThatIsSeen) {
  const Mesh mesh(7, 10, egg);
  for (size_t n = 0; n < 8; ++n) {
    Viewer viewer(n % 2);
    viewer.ctx.geomNormal = n / 2 % 2;
    viewer.ctx.faceCullMode = n / 4 ? CullMode::Front : CullMode::Back;
    for (const Road& road : kRoads) {
      const std::vector<Face> faces = facesOf(viewer, road, mesh);
      size_t judged = 0;
      for (const Contour& triangle : mesh.triangles) {
        const double facing = viewer.facing(triangle);
        // Leaves out triangles seen almost edge-on, where rounding could decide the side, and
        // those with hardly any area in view, such as the collapsed ones at the poles.
        if (std::abs(facing) < 0.01 || areaOf(viewer.visiblePart(triangle)) < 0.1) continue;
        // geomNormal swaps what counts as the front. With facing = 0.5 and geomNormal on, the
        // triangle is a back face: culling the back removes it, and culling the front keeps it.
        const bool front = (facing > 0) != viewer.ctx.geomNormal;
        const bool kept = front == (viewer.ctx.faceCullMode == CullMode::Back);
        ASSERT_EQ(facesAt(faces, viewer.visiblePart(triangle)).size(), size_t{kept})
            << road.name << ", case " << n << ", triangle " << &triangle - mesh.triangles.data();
        ++judged;
      }
      // The mesh has 6 * 9 * 2 = 108 triangles, 18 of them collapsed at the poles. More than 80 of
      // the other 90 must have been judged, so the skipping above cannot empty the test.
      EXPECT_GT(judged, 80u);
    }
  }
}

// A sheet that the parallel view sees edge-on.
Vek_pt_d3d wall(double s, double t) { return {0.3, 1.2 * s - 0.6, 1.2 * t - 0.6}; }

// All points have x = 0.3, so the facets have no area in the image and face neither way. The tie
// goes to the back: culling the front keeps all 16 triangles, culling the back none.
TEST(SurfaceRoads, AFacetSeenEdgeOnIsSeenFromBehind) {
  const Mesh mesh(3, 5, wall);
  for (const CullMode cull : {CullMode::Front, CullMode::Back}) {
    Viewer viewer;
    viewer.ctx.faceCullMode = cull;
    for (const Road& road : kRoads) {
      EXPECT_EQ(facesOf(viewer, road, mesh).size(),
                cull == CullMode::Front ? mesh.triangles.size() : 0)
          << road.name;
    }
  }
}

TEST(SurfaceRoads, FacetsAreLitByTheCosineOfTheSideThatIsSeen) {
  const Mesh mesh(4, 8, scroll);
  Viewer viewer;
  viewer.light(Illumination::PerFacet);
  viewer.takeColorsFrom(ColorSource::Facet);
  for (const Road& road : kRoads) {
    const std::vector<Face> faces = facesOf(viewer, road, mesh);
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
      const Contour& triangle = mesh.triangles[i];
      const std::vector<Vek_pt_d3d> corners = viewer.visiblePart(triangle);
      if (corners.empty()) continue;
      const double cosine = vek::dot(Viewer::normalOf(triangle), Viewer::kToLamp);
      // A back face is lit with its normal turned round: a cosine of -0.6 seen from behind gives
      // 0.6, and the same cosine seen from the front gives 0.
      const double light = std::max(viewer.facing(triangle) > 0 ? cosine : -cosine, 0.0);
      const std::vector<const Face*> found = facesAt(faces, corners);
      ASSERT_EQ(found.size(), 1u) << road.name << ", triangle " << i;
      EXPECT_NEAR(found[0]->colors[0].g, light * mesh.triangleColors[i].g, 1e-5) << road.name;
    }
  }
}

// Four times the view, in cells of which the middle ones are wholly in view and the others not.
Vek_pt_d3d coveringSheet(double s, double t) { return {4 * t - 2, 4 * s - 2, 0}; }

// With a hollow back, the outlines of the cells that the view cuts could be drawn, and their edges
// are split where they pass the edge pixels' centres: the fill of the front is the same.
TEST(SurfaceRoads, AFillThatCoversTheViewportLightsEachOfItsPixelsOnce) {
  const Mesh mesh(6, 6, coveringSheet);
  const Vek_bounds_i2d viewports[] = {{0, 39, 0, 29}, {7, 30, 4, 18}};
  for (const Vek_bounds_i2d& viewport : viewports) {
    for (const int variant : {0, 1, 2}) {
      const bool hollowBack = variant == 1, perspective = variant == 2;
      for (const Road& road : kRoads) {
        test::Stage3d stage(40, 30);
        stage.ctx.setDcViewport(viewport);
        if (hollowBack) stage.ctx.surfBackAttr.interiorStyle = vek::InteriorStyle::Hollow;
        if (perspective) {
          // At a slant, reaching past the plane of the eye.
          test::usePerspective(stage.ctx);
          // The sheet grows to 8 units either way, is tilted about x and then moved back by 3, so
          // z runs from about -6.8 to 0.8. Swapping the factors would give another scene.
          stage.ctx.setModelTransform(vek::scale(4, 4, 1) * vek::rotateX(0.5) *
                                      vek::translate(0, 0, -3));
          // The sheet has points behind the eye, whose w is negative, so clipping against it must
          // be on.
          stage.ctx.skipNegWClip = false;
        }
        const test::CountingRaster counts(stage.ctx);
        road.send(stage.ctx, mesh);
        EXPECT_THAT(counts.within(viewport), testing::Each(1))
            << road.name << " in " << viewport.xmin << " to " << viewport.xmax
            << (hollowBack ? ", hollow back" : "") << (perspective ? ", in perspective" : "");
        EXPECT_EQ(counts.outside(viewport), 0) << road.name;
      }
    }
  }
}

TEST(SurfaceRoads, ASelectorSendsEveryHandOverToTheOtherTable) {
  Viewer viewer;
  VekSwpCtx3dDef& pipeline = test::pipelineOf(viewer.ctx);
  VekOpTable3d& other = viewer.ctx.dpCtx->opTableAlt;
  // Once the other table has been chosen, its functions get selector 0, not the 1 that was passed
  // in.
  const auto withoutSelector = [](VekPrimData*, int selector) { EXPECT_EQ(selector, 0); };
  test::Replaced strips(other.li2TriangleStrip, withoutSelector);
  test::Replaced stars(other.li2TriangleList, withoutSelector);
  test::Replaced polygons(other.li2GeneralPolygon, withoutSelector);
  test::Replaced sets(other.li2MultiSimplePolygon, withoutSelector);
  FaceRecorder usual(viewer.ctx);

  // One triangle is inside the view, and the second crosses its border.
  const Vek_pt_f3d corners[] = {{0, 0.5, 0}, {-0.5, 0, 0}, {0, -0.5, 0}, {1.5, 0, 0}};
  Vek_pt_list points = vek::pointList(corners);
  // The final argument 1 is the selector. These calls go straight to the pipeline, since the
  // context's own drawing methods take none.
  pipeline.li1TriangleStrip(nullptr, &points, 1);
  pipeline.li1TriangleList(nullptr, &points, vek::triangle_flag::kStar, 1);
  pipeline.li1Polygon(Vek_facet_type::None, nullptr, nullptr, 1, &points, 1);
  pipeline.li1MultiSimplePolygon(vek::polygon_flag::kConvex, nullptr, nullptr, 1, &points, 1);

  EXPECT_THAT(usual.faces, testing::IsEmpty());
  // Strip and star each hand over their inner triangle as a primitive and the clipped one as a
  // polygon. With the polygon sent as such, that makes three polygons, and the convex set makes
  // one call of its own.
  EXPECT_THAT((std::array{strips.calls, stars.calls, polygons.calls, sets.calls}),
              testing::ElementsAre(1, 1, 3, 1));
}

TEST(SurfaceRoads, EachFaceIsFilledInExactlyOneOfTheTwoPasses) {
  const Mesh mesh(4, 8, scroll);
  for (size_t n = 0; n < 16; ++n) {
    Viewer viewer;
    VekContext3d& ctx = viewer.ctx;
    viewer.light(n % 2 ? Illumination::PerVertex : Illumination::None);
    ctx.faceDistinguish = n / 2 % 2;
    ctx.blendMethod = vek::BlendMethod::Blended;
    ctx.backTransparency = n / 4 % 2;
    const bool frontTransparent = n / 8;
    // The number of faces handed over, filled or not, taken before a pass is chosen. It has to
    // come first because the loop below changes `blendPass`.
    const size_t count = facesOf(viewer, kRoads[0], mesh).size();
    for (const Road& road : kRoads) {
      size_t filled = 0;
      for (const auto pass : {vek::BlendPass::Opaque, vek::BlendPass::Transparent}) {
        ctx.blendPass = pass;
        for (const Face& face : facesOf(viewer, road, mesh, frontTransparent)) {
          const bool transparent = face.isFront ? frontTransparent : ctx.backTransparency;
          // A face is filled in the pass that fits the transparency of its own side: with just the
          // front transparent, the opaque pass fills the back faces and the transparent pass the
          // front ones.
          ASSERT_EQ(face.filled, transparent == (pass == vek::BlendPass::Transparent))
              << road.name << ", case " << n;
          filled += face.filled;
        }
      }
      // The check above sees just the faces that arrive. The sum also catches a road that drops a
      // face from both passes or fills it twice.
      EXPECT_EQ(filled, count) << road.name << ", case " << n;
    }
  }
}

}  // namespace
