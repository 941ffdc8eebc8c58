// The colours of strips, stars, lists and meshes, and what they leave behind: nothing.
#include <gmock/gmock.h>

#include <set>

#include "tests/support/StateCheck.h"
#include "tests/surf3d/Triangles.h"
#include "vek/Texture.h"

namespace test::triangles {
namespace {

using swp::TriangleOrder;
using vek::ColorSource;
using vek::CullMode;
using vek::Illumination;

// Attributes and a shape, both drawn at random.
struct RandomCase {
  // The seed alone decides the case: shape, attributes and later draws come from one generator, so
  // adding, removing or moving a draw changes what a seed stands for.
  RandomCase(unsigned seed, float reach, vek::PipeColorType device = vek::PipeColorType::Rgb)
      : random(seed), stage(32, 32, device) {
    // 27 points make 25 triangles in either order. Callers choose the reach: below 1 the shape
    // stays inside the default window of -1 to 1, while 1.3 lets triangles cross its border.
    shape = wander(coin() ? TriangleOrder::Star : TriangleOrder::Strip, 27, random, {}, reach,
                   reach * 0.6f);
    // Replaces the index colours that wander() gave the facets, so that facet colours lie between
    // 0 and 1 like the others.
    for (auto& facet : shape.facets)
      facet.color = {uniform(random, 0, 1), 0.5f, uniform(random, 0, 1)};
    for (uint32_t bit : {Vek_pt_type::kColor, Vek_pt_type::kNormal, Vek_pt_type::kData}) {
      shape.has |= coin() ? bit : 0;
    }
    // The shape holds facet colours and normals either way; the type decides which of them Packed
    // sends and Look expects.
    shape.facetType = pick<Vek_facet_type>(4);

    switchOnLights(ctx);
    ctx.surfFrontAttr = {{0.9f, 0.5f, 0.2f}, pick<ColorSource>(4)};
    ctx.surfBackAttr = {{0.1f, 0.6f, 0.8f}, pick<ColorSource>(4)};
    ctx.surfFrontAttr3d.illumination = pick<Illumination>(4);
    ctx.surfBackAttr3d.illumination = pick<Illumination>(4);
    // No culling comes up in two cases of three: half of them from the coin, and a third of the
    // rest from the pick.
    ctx.faceCullMode = coin() ? CullMode::None : pick<CullMode>(3);
    ctx.faceDistinguish = coin();
    ctx.depthCueMode = coin();
    ctx.depthCuePerVertex = coin();
    ctx.lightBackRef = coin();
  }

  // Advances the shared generator, so the calls that a short-circuit skips also shift the draws
  // after them.
  bool coin() { return random() % 2; }
  template <class Enum>
  Enum pick(unsigned count) {
    // Gives the values 0 to count - 1, so the enumerators must be consecutive from 0 and count
    // must not exceed their number.
    return static_cast<Enum>(random() % count);
  }

  void addTexture(Vek_texture_coord_source source = Vek_texture_coord_source::Vertex) {
    // Both sides share the one map.
    map.coordSource = source;
    map.coordKind = Vek_texture_coord_kind::Planar;
    for (const vek::Side side : {vek::Side::Front, vek::Side::Back}) ctx.setTextures(side, maps);
  }

  std::mt19937 random;
  // Must stay ahead of ctx, which refers into it. A copied case would still draw on the stage of
  // the one it was copied from, and its maps would point at that one's map.
  Stage3d stage;
  VekContext3d& ctx = stage.ctx;
  Shape shape;
  VekTmap map{1, 1, {&kRed, 1}};
  VekTmap* const maps[1] = {&map};
};

float diffuse(const Vek_pt_f3d& normal) {
  // Expects a unit normal. One along kToLight gives 0.125 + 1 = 1.125, (0, 0, 1) gives 0.125 + 0.8
  // = 0.925, and one turned away keeps the ambient 0.125.
  return kAmbient + std::max(vek::dot(normal, kToLight), 0.0f);
}

// What a corner of a triangle must look like, from the meaning of the attributes alone.
struct Look {
  // Works from the shape and context without asking the renderer. `corner` matters only for smooth
  // sides, and `reversible` says whether a flat triangle's vertex normal obeys reverseNormals too.
  Look(const VekContext3d& ctx, const Shape& shape, uint32_t i, size_t corner, bool reversible) {
    const Vek_facet_list facets{shape.facetType};
    // Only normals that the application sends are reversed. When the facets carry none, the facing
    // follows the true normal that numberFacets() stored.
    const bool givenTurned = facets.hasNormals() && ctx.reverseNormals;
    const Vek_pt_f3d facetNormal = shape.facets[i].normal * (givenTurned ? -1 : 1);
    // The default view looks along z, so the sign of the normal's z, after any reversal, tells the
    // facing.
    const bool front = facetNormal.z > 0;
    culled = ctx.faceCullMode == (front ? CullMode::Front : CullMode::Back);

    // Backs have attributes of their own only while faces are distinguished; otherwise the front's
    // serve both sides. Culling above does not depend on this.
    const Veki_surf_attr_3d& side =
        front || !ctx.faceDistinguish ? ctx.surfFrontAttrs : ctx.surfBackAttrs;
    const Illumination illumination = side.faceAttr3d->illumination;
    const ColorSource source = side.faceAttr->colorSelector;
    // The other two illuminations are flat: one value, taken from the triangle's first corner,
    // holds for all three.
    smooth =
        illumination == Illumination::NoneInterpolated || illumination == Illumination::PerVertex;
    const Vertex& vertex =
        shape.vertices[swp::triangleCorners(shape.order, i)[smooth ? corner : 0]];

    // Vertex lets even a flat triangle use its first point's colour, whereas VertexIfInterpolated
    // needs a smooth side.
    const bool mayUseVertex =
        source == ColorSource::Vertex || (smooth && source == ColorSource::VertexIfInterpolated);
    const bool vertexColor = mayUseVertex && (shape.has & Vek_pt_type::kColor);
    // Falls back in steps. With source Vertex but no colours in the points, the facet's colour is
    // next, and the side's own colour comes last. Source Face skips straight to the side's colour.
    color = vertexColor                                         ? vertex.color
            : source != ColorSource::Face && facets.hasColors() ? shape.facets[i].color
                                                                : side.faceAttr->color;
    lit = side.faceAttr3d->isLit();
    Vek_pt_f3d normal = facetNormal;
    // A flat side takes its normal from the points only if its colour source is Vertex; other flat
    // sides are lit with the facet's normal.
    if ((shape.has & Vek_pt_type::kNormal) && (smooth || source == ColorSource::Vertex)) {
      // Smooth vertex normals are turned in all cases, flat ones only where the caller says so.
      normal = vertex.normal * (ctx.reverseNormals && (smooth || reversible) ? -1 : 1);
    }
    // With lightBackRef a back face is lit as if seen from its front: a normal of (0, 0, -1) then
    // gives 0.925 in place of 0.125.
    if (lit) light = diffuse(!front && ctx.lightBackRef ? -normal : normal);
  }

  Vek_color color;
  // Kept apart from the colour because textured faces carry the two separately. Unlit triangles
  // keep 1, which changes nothing when multiplied.
  float light = 1;
  bool culled = false, smooth = false, lit = false;
};

// Does not clamp: a full colour in light of 1.125 stays at 1.125.
Vek_color scaled(const Vek_color& color, float factor) {
  return {color.r * factor, color.g * factor, color.b * factor};
}

TEST(TriangleShading, EveryCornerHasTheColourThatTheAttributesMean) {
  for (unsigned seed = 0; seed < 1500; ++seed) {
    SCOPED_TRACE(seed);
    // A reach of 0.9 keeps the points inside the window, so no triangle is clipped and each
    // recorded face still has its three original corners.
    RandomCase c(seed, 0.9f);
    VekContext3d& ctx = c.ctx;
    ctx.reverseNormals = c.coin();
    const bool textured = seed % 4 == 0;
    if (textured) c.addTexture();
    FaceRecorder li2(ctx);
    const std::vector<Face> faces = li2.record(Call(c.shape, c.coin() ? Form::Own : Form::Flagged));

    // Walks the recorded faces beside the triangles, which must arrive in the shape's order. A
    // culled triangle must leave no face, so the iterator stays put for it.
    auto face = faces.begin();
    for (uint32_t i = 0; i < c.shape.size(); ++i) {
      // Culling depends only on the facet, so the corner and the last argument are arbitrary here.
      if (Look(ctx, c.shape, i, 0, false).culled) continue;
      ASSERT_NE(face, faces.end());
      for (size_t k = 0; k < 3; ++k) {
        // Flat vertex normals are expected to be reversed only for untextured strips.
        const Look look(ctx, c.shape, i, k, !c.shape.isStar() && !textured);
        if (textured) {
          // The face's colours must be free of light here, and the lights come in an array of
          // their own, which is empty when the side is unlit.
          ASSERT_LT(difference(face->colors[k], look.color), 1e-6) << i;
          ASSERT_EQ(face->lights.size(), look.lit ? 3u : 0u);
          ASSERT_NEAR(look.lit ? face->lights[k].g : 1, look.light, 1e-5) << i;
          continue;
        }
        // Cued per facet, a triangle is flat. A star's then has the colour and depth of whichever
        // point has its index in the piece.
        const bool flat = ctx.depthCueMode && !ctx.depthCuePerVertex;
        // For a flat strip triangle one comparison is enough: the first corner's expected colour
        // and depth against the colour held by the third point.
        if (flat && (k > 0 || c.shape.isStar())) continue;
        // Depth takes away colour in proportion. At half of kMaxDepth a colour of 0.5 in light of
        // 0.925 becomes 0.5 * 0.925 * 0.5 = 0.23125.
        const float kept = ctx.depthCueMode ? 1 - face->points[k].z / VekDevice::kMaxDepth : 1;
        ASSERT_LT(difference(face->colors[flat ? 2 : k], scaled(look.color, look.light * kept)),
                  1e-5)
            << i;
      }
      ++face;
    }
    // Catches surplus faces, such as a culled triangle that was drawn after all.
    ASSERT_EQ(face, faces.end());
  }
}

// The viewport and the window shrink together, so that what is left of the picture stays in place.
// A textured span steps by its pixel count, which a clip changes; so here neither the texture nor
// its light varies along a scanline.
TEST(TriangleShading, ClippingChangesNoColour) {
  const Vek_color stripes[] = {kRed, kGreen, kBlue, {1, 1, 1}};
  for (unsigned seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomCase c(seed, 0.95f);
    VekContext3d& ctx = c.ctx;
    ctx.depthCueMode = false;
    // The first 150 seeds are plain and the rest textured with a map one texel wide and four high,
    // which changes only with y.
    if (seed >= 150) {
      c.map = VekTmap(1, std::size(stripes), stripes);
      c.addTexture();
      for (Veki_surf_face_attr_3d* side : {&ctx.surfFrontAttr3d, &ctx.surfBackAttr3d}) {
        // One light for the whole facet cannot vary along a scanline. Unlit sides are left as they
        // are, since this would switch their light on.
        if (side->isLit()) side->illumination = Illumination::PerFacet;
      }
    }
    const Call call(c.shape, kForms[seed % 3]);
    call(ctx);
    const std::vector<uint32_t> whole = c.stage.picture();

    // The window of -1 to 1 covers pixels 0 to 31, which is 15.5 pixels a unit about the centre
    // 15.5. The viewport from 8 to 23 has the same centre and reaches 7.5 pixels each way, so a
    // window of 7.5 / 15.5 keeps the scale.
    const double half = 7.5 / 15.5;
    ctx.newFrame();
    ctx.setDcViewport({8, 23, 8, 23});
    ctx.setVdcWindow({-half, half, -half, half, -1, 1});
    call(ctx);
    int differing = 0;
    // Leaves out the outermost pixels of the viewport, 8 and 23, where the clipped edges
    // themselves lie.
    for (int y = 9; y < 23; ++y) {
      for (int x = 9; x < 23; ++x) {
        // The limit lies between one and two steps of an 8-bit channel, so a channel that rounds
        // to the neighbouring value does not count.
        differing += difference(vek::unpackPixel(c.stage.pixel(x, y)),
                                vek::unpackPixel(whole[32 * y + x])) > 1.5f / 255;
      }
    }
    EXPECT_LE(differing, 2);  // pixels within the clipper's bias of an edge
  }
}

// A planar map takes a point's model x and y, which the default view only scales.
TEST(TriangleShading, TextureCoordinatesAndLightCarryAcrossTheBorder) {
  for (unsigned seed = 0; seed < 100; ++seed) {
    SCOPED_TRACE(seed);
    // The reach of 1.3 goes beyond the window, so faces are cut and gain points whose coordinates
    // and light have to be interpolated.
    RandomCase c(seed, 1.3f);
    c.addTexture();
    // The points carry as data values what a planar map would make of them.
    if (seed % 2) {
      // wander() stores x and y in uv, and Packed sends them as data values 0 and 1. Both kinds of
      // map must therefore meet the same expectations below.
      c.map.coordKind = Vek_texture_coord_kind::Data;
      c.map.uSourceIndex = 0;
      c.map.vSourceIndex = 1;
      c.shape.has |= Vek_pt_type::kData;
    }
    // With one normal for all points, directed at the light, each interpolated light must be
    // exactly kAmbient + 1, wherever the cut falls.
    for (Vertex& vertex : c.shape.vertices) vertex.normal = kToLight;
    c.shape.has |= Vek_pt_type::kNormal;
    // Front attributes then serve both sides and back faces keep their normals. Source Vertex
    // makes flat sides use the vertex normals as well.
    c.ctx.faceDistinguish = c.ctx.lightBackRef = false;
    c.ctx.surfFrontAttr.colorSelector = ColorSource::Vertex;
    FaceRecorder li2(c.ctx);
    for (const Face& face : li2.record(Call(c.shape, kForms[seed % 3]))) {
      ASSERT_EQ(face.lights.empty(), !c.ctx.surfFrontAttr3d.isLit());
      for (const Vek_color& light : face.lights) ASSERT_NEAR(light.g, kAmbient + 1, 1e-5);
      // Runs over the points that the face really has, since a cut can leave more than three.
      for (size_t k = 0; k < face.points.size(); ++k) {
        // Undoes the default view: pixel 0 is u = -1 and pixel 31 is u = 1. Pixel rows count
        // downwards, so v runs from 1 at the top to -1.
        ASSERT_NEAR(face.uv.at(k).x, face.points[k].x / 15.5 - 1, 1e-4);
        ASSERT_NEAR(face.uv.at(k).y, 1 - face.points[k].y / 15.5, 1e-4);
      }
    }
  }
}

// The default depth cue fades to black. Silhouettes are drawn with edges off.
TEST(TriangleShading, EdgesFadeWithDepth) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    RandomCase c(seed, 1.3f);
    VekContext3d& ctx = c.ctx;
    ctx.depthCueMode = true;
    ctx.silhouetteEdges = c.coin();
    // Exactly one of the two kinds of edges is on in each case.
    ctx.surfEdgeFlag = !ctx.silhouetteEdges;
    ctx.surfEdgeStyle = Vek_line_style::TwoColor;
    // Half the green expected of the first colour, so the two can be told apart. At half depth
    // they must be 0.5 and 0.25.
    ctx.surfEdgeAltColor = {0, 0.5f, 0};
    c.shape.has |= Vek_pt_type::kNormal;
    if (c.coin()) c.addTexture();
    PieceRecorder edges(c.stage.table().li2MultiPolyline);
    Call(c.shape, kForms[seed % 3])(ctx);
    // Without this the loops below would pass on a case that drew no edges at all.
    ASSERT_FALSE(edges.pieces.empty());
    for (const Piece& outline : edges.pieces) {
      for (size_t k = 0; k < outline.points.size(); ++k) {
        const float kept = 1 - outline.points[k].z / VekDevice::kMaxDepth;
        ASSERT_NEAR(outline.colors.at(k).g, kept, 1e-5);
        ASSERT_NEAR(outline.colors2.at(k).g, kept / 2, 1e-5);
      }
    }
  }
}

TEST(TriangleShading, TexelsAtTheVerticesAreAddedOnce) {
  for (const Form form : kForms) {
    RandomCase c(1, 0.9f);
    // With no colour in the points or facets this grey is what the texel meets.
    c.ctx.surfFrontAttr = {{0.5f, 0.5f, 0.5f}, ColorSource::Vertex};
    c.ctx.surfFrontAttr3d.illumination = Illumination::NoneInterpolated;
    c.ctx.faceDistinguish = c.ctx.depthCueMode = false;
    c.ctx.faceCullMode = CullMode::None;
    c.ctx.txInhibitMode = vek::TextureStage::PerVertex;
    c.addTexture();
    c.shape.has = 0;
    FaceRecorder li2(c.ctx);
    // Nothing is culled or clipped, so there must be one face for each of the 25 triangles.
    ASSERT_EQ(li2.record(Call(c.shape, form)).size(), c.shape.size());
    // Grey of 0.5 under the red texel keeps only its red part. The static flag must be back at
    // true once the call is over.
    for (const Face& face : li2.faces) EXPECT_LT(difference(face.colors[1], {0.5f, 0, 0}), 1e-6);
    EXPECT_TRUE(VekSwpCtx3dDef::do_vert_tmap);
  }
}

TEST(TriangleShading, EveryFaceIsFilledInOnePassAndEdgedInTheSecond) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    RandomCase c(seed, 1.3f);
    VekContext3d& ctx = c.ctx;
    ctx.surfEdgeFlag = true;
    ctx.blendMethod = vek::BlendMethod::Blended;
    // Two separate coins give all four mixes of opaque and transparent sides.
    ctx.setTransparency(vek::Side::Front, c.coin() ? 0.5f : 0);
    ctx.setTransparency(vek::Side::Back, c.coin() ? 0.5f : 0);
    FaceRecorder li2(ctx);
    const Call call(c.shape, kForms[seed % 3]);
    // Counted before a pass is chosen. Both passes must send this same number of faces and differ
    // only in what is filled and edged.
    const size_t faces = li2.record(call).size();
    for (const vek::BlendPass pass : {vek::BlendPass::Opaque, vek::BlendPass::Transparent}) {
      ctx.blendPass = pass;
      const bool second = pass == vek::BlendPass::Transparent;
      ASSERT_EQ(li2.record(call).size(), faces);
      for (const Face& face : li2.faces) {
        // An opaque side is filled in the first pass and a transparent one in the second, so no
        // face is filled twice. Edges wait for the second pass whatever the side.
        ASSERT_EQ(face.filled,
                  (face.isFront ? ctx.frontTransparency : ctx.backTransparency) == second);
        ASSERT_EQ(face.edged, second);
      }
    }
  }
}

// The right half of the mesh is folded over, and shows its back.
TEST(Mesh, FlatQuadrilateralHasTheColourOfItsFirstCorner) {
  constexpr int kRows = 3, kColumns = 5;
  std::vector<Vertex> grid;
  // The x of columns 0 to 4 runs 0, 0.3, 0.6, 0.3, 0, which turns the winding round after column
  // 2. Each point's green is its own index, so a colour tells which point it came from.
  for (int i = 0; i < kRows * kColumns; ++i) {
    grid.push_back({{0.3f * (2 - std::abs(i % kColumns - 2)), -0.3f * (i / kColumns), 0},
                    {0, static_cast<float>(i), 0}});
  }
  std::vector<Vek_color_normal_facet> facets(8);
  for (int i = 0; i < 8; ++i) facets[i].color.r = static_cast<float>(i);
  const Packed mesh(grid, Vek_pt_type::kColor | Vek_pt_type::kData, facets, Vek_facet_type::Color);

  // Bits 0 and 1 make the front and the back flat, and variant / 4 steps through the three cull
  // modes.
  for (int variant = 0; variant < 12; ++variant) {
    SCOPED_TRACE(variant);
    const bool flatFront = variant & 1, flatBack = variant & 2;
    Stage3d stage;
    VekContext3d& ctx = stage.ctx;
    ctx.faceDistinguish = true;
    ctx.faceCullMode = static_cast<CullMode>(variant / 4);
    ctx.surfFrontAttr.colorSelector = ctx.surfBackAttr.colorSelector = ColorSource::Vertex;
    if (!flatFront) ctx.surfFrontAttr3d.illumination = Illumination::NoneInterpolated;
    if (!flatBack) ctx.surfBackAttr3d.illumination = Illumination::NoneInterpolated;
    FaceRecorder li2(ctx);
    const StateCheck check(ctx);
    ctx.quadrilateralMesh(kRows, kColumns, mesh.points, mesh.facets);

    std::vector<int> seen(8);
    for (const Face& face : li2.faces) {
      // A row has four quadrilaterals but five points. Number 6 is in row 1, column 2, so its
      // first corner is point 1 * 5 + 2 = 7.
      const int column = face.number % 4, corner = face.number / 4 * kColumns + column;
      // False for the first triangle of a quadrilateral and true for the second.
      const bool second = seen.at(face.number)++;
      EXPECT_EQ(face.isFront, column < 2);
      const bool flat = face.isFront ? flatFront : flatBack;
      // For quadrilateral 6 a flat side shows 7 in both triangles. A smooth one shows the third
      // point of each: 8 in the first and 8 + 5 = 13 in the second.
      EXPECT_EQ(face.colors[2].g, flat ? corner : corner + 1 + (second ? kColumns : 0));
    }
    // Eight quadrilaterals make 16 triangles; culling either side removes the half that faces that
    // way.
    EXPECT_EQ(li2.faces.size(), variant < 4 ? 16u : 8u);
  }
}

// Lit per facet, a quadrilateral whose colour follows its points is lit with its first one's
// normal.
TEST(Mesh, FlatQuadrilateralIsLitWithTheNormalOfItsFirstCorner) {
  constexpr int kRows = 2, kColumns = 4;
  std::mt19937 random(4);
  std::vector<Vertex> grid;
  for (int i = 0; i < kRows * kColumns; ++i) {
    // The tilts differ from point to point, so light taken from a wrong corner would show.
    const Vek_pt_f3d tilt{uniform(random, -0.5, 0.5), uniform(random, -0.5, 0.5), 1};
    grid.push_back({.at = {0.4f * (i % kColumns) - 0.6f, -0.5f * (i / kColumns), 0},
                    .normal = vek::normalized(tilt)});
  }
  const std::vector<Vek_color_normal_facet> facets(kColumns - 1, {{0.5f, 0.5f, 0.5f}});
  const Packed mesh(grid, Vek_pt_type::kNormal, facets, Vek_facet_type::Color);

  Stage3d stage;
  switchOnLights(stage.ctx);
  // The points carry no colours, so the facets' grey is used, but this source still makes the
  // light follow the vertex normals.
  stage.ctx.surfFrontAttr.colorSelector = ColorSource::Vertex;
  stage.ctx.surfFrontAttr3d.illumination = Illumination::PerFacet;
  FaceRecorder li2(stage.ctx);
  stage.ctx.quadrilateralMesh(kRows, kColumns, mesh.points, mesh.facets);
  ASSERT_EQ(li2.faces.size(), 2u * (kColumns - 1));
  for (size_t i = 0; i < li2.faces.size(); ++i) {
    // Two faces share a quadrilateral, and with a single row its number is also the index of its
    // first corner: faces 4 and 5 use point 2.
    const float lit = 0.5f * diffuse(grid[i / 2].normal);
    for (const Vek_color& color : li2.faces[i].colors) EXPECT_NEAR(color.r, lit, 1e-5) << i;
  }
}

// Points without flag words get some that keep the mesh's edges and hide the diagonals, and the
// strips are not to draw all their edges meanwhile.
TEST(Mesh, GivesFlagWordsToPointsThatHaveNone) {
  using namespace vek::vertex_flag;
  for (const bool edges : {false, true}) {
    Stage3d stage;
    VekContext3d& ctx = stage.ctx;
    ctx.surfEdgeFlag = edges;
    ctx.stripEdgeFlags = true;
    std::vector<std::vector<uint32_t>> words;
    // Stands in for the strip routine to see the flag words and the context as they are during the
    // call.
    Replaced strips(stage.table().li1TriangleStrip, [&](Vek_facet_list*, Vek_pt_list* list, int) {
      EXPECT_FALSE(ctx.stripEdgeFlags);
      const Veki_point_list strip = Veki_point_list::of(*list);
      ASSERT_TRUE(strip.ptType.hasFlag());
      std::vector<uint32_t>& flags = words.emplace_back();
      for (uint32_t i = 0; i < strip.numPts; ++i) flags.push_back(strip.flags[i]);
    });
    // Three rows of two points give strips of four points each. The temporary Packed lives until
    // the call has returned, so its points stay valid.
    ctx.quadrilateralMesh(3, 2, Packed(std::vector<Vertex>(6), 0).points);
    const uint32_t first = edges ? kInternal | kFarEdge : kInternal, second = edges ? 3 : 0;
    EXPECT_THAT(words, testing::Each(testing::ElementsAre(first, second, first, second)));
    EXPECT_TRUE(ctx.stripEdgeFlags);
  }
}

TEST(Mesh, WithTooFewPointsSendsNothing) {
  Stage3d stage;
  Replaced strips(stage.table().li1TriangleStrip);
  const Packed mesh(std::vector<Vertex>(6), 0);
  // Six points are on hand: one row alone spans no quadrilateral, 3 by 3 would need nine, and ~0u
  // times ~0u wraps to 1 in 32 bits, which a plain product would accept.
  for (const auto& [rows, columns] : {std::pair{1u, 6u}, {0, 3}, {3, 0}, {3, 3}, {~0u, ~0u}}) {
    stage.ctx.quadrilateralMesh(rows, columns, mesh.points);
  }
  EXPECT_EQ(strips.calls, 0u);
}

// ---- Nothing is left behind

void switchOnExtras(RandomCase& c) {
  // Draws from the case's own generator, so calling this earlier or later changes the case. Two
  // coins joined by && switch something on in one case of four.
  VekContext3d& ctx = c.ctx;
  ctx.silhouetteEdges = c.coin();
  ctx.surfEdgeFlag = c.coin();
  ctx.surfEdgeStyle = c.pick<Vek_line_style>(3);
  ctx.surfFrontAttr.interiorStyle = c.pick<vek::InteriorStyle>(6);
  ctx.reverseNormals = c.coin();
  ctx.skipNegWClip = c.coin();
  ctx.zBufferMode = c.coin();
  ctx.blendPass = c.pick<vek::BlendPass>(3);
  ctx.pickMode = c.coin() && c.coin();
  ctx.pickAperture = {14, 16, 14, 16, 0, VekDevice::kMaxDepth};
  if (c.coin()) c.addTexture(c.pick<Vek_texture_coord_source>(3));
  if (c.coin() && c.coin()) ctx.txInhibitMode = vek::TextureStage::PerVertex;
  // The plane runs through the origin, so it cuts through the middle of the box that the shape
  // wanders in.
  const Veki_plane plane{{}, {1, 1, 0}};
  if (c.coin() && c.coin()) ctx.setModelClipPlanes({&plane, 1});
  if (c.coin()) c.shape.has |= Vek_pt_type::kFlag;
  if (c.coin() && c.coin()) c.shape.has |= Vek_pt_type::kW;
}

void expectStaticsAtRest() {
  // These statics belong to the class, not to a context, so a value left behind would reach the
  // drawing of other contexts too.
  EXPECT_TRUE(VekSwpCtx3dDef::do_vert_tmap && VekSwpCtx3dDef::tlist_do_mclip);
  EXPECT_FALSE(VekSwpCtx3dDef::tlist_called_di);
}

TEST(Triangles, AnyValuesLeaveEverythingAsItWasAndDrawTheSameTwice) {
  // Besides NaN and the infinities: 3e38 overflows when doubled, -1e20 when squared, and 1e-40 is
  // too small for a normal float.
  const float odd[] = {NAN, INFINITY, -INFINITY, 0, -0.0f, 3e38f, -1e20f, 1e-40f};
  for (unsigned seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomCase c(seed, 1.3f, seed % 5 ? vek::PipeColorType::Rgb : vek::PipeColorType::Index);
    switchOnExtras(c);
    if (c.coin()) usePerspective(c.ctx);
    // Has to come before the Call, which copies the vertices into its own words.
    for (Vertex& vertex : c.shape.vertices) vertex.flag = static_cast<uint32_t>(c.random());
    Call call(c.shape, kForms[seed % 3]);
    // Replaces about one word in 40 in place, flag words included. The vectors keep their size, so
    // the pointers in the lists stay valid.
    for (auto* words : {&call.arrays.pointWords, &call.arrays.facetWords}) {
      for (uint32_t& word : *words) {
        if (c.random() % 40 == 0) word = std::bit_cast<uint32_t>(odd[c.random() % std::size(odd)]);
      }
    }
    const auto frame = [&] {
      c.ctx.newFrame();
      call(c.ctx);
      // Reads the same arrays as a mesh. Its 15 points and 8 facets are fewer than any form of the
      // shape supplies.
      c.ctx.quadrilateralMesh(3, 5, call.arrays.points, call.arrays.facets);
      return c.stage.picture();
    };
    StateCheck check(c.ctx);
    check.keep(call.arrays.pointWords);
    check.keep(call.arrays.facetWords);
    const std::vector<uint32_t> first = frame();
    // The second frame starts from whatever the first left, so leftover state that affects drawing
    // shows up as a different picture.
    EXPECT_EQ(frame(), first);
    expectStaticsAtRest();
  }
}

TEST(Triangles, EachFailedAllocationIsSurvivedAndReportedFromItsPlace) {
  std::set<int> lines;
  for (unsigned seed = 0; seed < 90; ++seed) {
    SCOPED_TRACE(seed);
    RandomCase c(seed, 1.3f);
    if (seed % 2) switchOnExtras(c);
    // Set after the extras so that their coin cannot switch it off again.
    c.ctx.reverseNormals = true;
    // Leaves four triangles, and just the points that the 2 by 3 mesh below needs.
    c.shape.vertices.resize(6);
    const Call call(c.shape, kForms[seed % 3]);
    const FaceRecorder li2(c.ctx);
    const StateCheck check(c.ctx);
    failEachAllocation(
        [&] {
          // Assigning an empty vector gives up the capacity, so the draw has to allocate again.
          // clear() would keep the memory and hide that allocation.
          pipelineOf(c.ctx).triInfoBuf = std::vector<Veki_swp_tri_info>();
          call(c.ctx);
          c.ctx.quadrilateralMesh(2, 3, call.arrays.points, call.arrays.facets);
        },
        [&] {
          check.verify();
          expectStaticsAtRest();
          EXPECT_LE(c.stage.system.reports.size(), 1u);
          // The exchange empties the list, so the next round's limit of one report starts from
          // zero.
          for (const VekErrorReport& report : std::exchange(c.stage.system.reports, {})) {
            EXPECT_EQ(report.code, "di-1");
            lines.insert(report.line);
          }
        });
  }
  // The set is sorted and the match is exact: a place that no seed reaches fails the test just as
  // an unexpected one does.
  EXPECT_THAT(lines, testing::ElementsAre(323, 344, 401, 746, 1020, 1046, 1108, 1760, 1781, 1835));
}

}  // namespace
}  // namespace test::triangles
