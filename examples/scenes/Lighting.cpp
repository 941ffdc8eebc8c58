// One ring as a quadrilateral mesh: under each kind of illumination, then with edges, with its
// silhouette, depth-cued, and transparent in front of an opaque one.
#include <cmath>
#include <numbers>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;
using vek::Illumination;

// The picture is 4 by 2 tiles, 1120 by 560 pixels, with the tiles numbered 0 to 7 from left to
// right and top to bottom.
constexpr int kTile = 280, kColumns = 4;
constexpr int kWidth = kColumns * kTile, kHeight = 2 * kTile;

struct RingPoint {
  // The type with normals gains the colour flag, to match the three fields below. Change the flags
  // and the fields together.
  static constexpr Vek_pt_type kType = Vek_pt_normal_f3d::kType.with(Vek_pt_type::kColor);
  Vek_pt_f3d position;
  Vek_color color;
  Vek_pt_f3d normal;
};

// The colours of its points run once round the rainbow.
void drawRing(VekContext3d& ctx, uint32_t around, uint32_t across, float tube = 0.27f) {
  constexpr float kFullTurn = 2 * std::numbers::pi_v<float>, kRadius = 0.6f;
  std::vector<RingPoint> points;
  for (uint32_t i = 0; i <= around; ++i) {
    for (uint32_t j = 0; j <= across; ++j) {
      // The remainder brings the last row and column back to angle 0 exactly, so the seam closes
      // on identical points and not on rounded ones.
      const float u = kFullTurn * (i % around) / around, v = kFullTurn * (j % across) / across;
      // With the default tube of 0.27 the distance from the ring's axis runs from 0.33 to 0.87.
      const float reach = kRadius + tube * std::cos(v);
      const auto wave = [=](float turns) {
        // The bracket stays within ±1.9, so a channel stays between 0.22 and 0.98 and needs no
        // clamping.
        return 0.6f + 0.2f * (std::cos(u + kFullTurn * turns) * 1.4f + 0.5f * std::sin(v));
      };
      points.push_back({{reach * std::cos(u), reach * std::sin(u), tube * std::sin(v)},
                        {wave(0), wave(1 / 3.0f), wave(2 / 3.0f)},
                        {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)}});
    }
  }
  // The mesh is sized in points, one more than the quadrilaterals each way: 32 by 16 of them take
  // 33 by 17 points. The second count must be that of the inner loop.
  ctx.quadrilateralMesh(around + 1, across + 1, vek::pointList(points));
}

vek::Matrix tilted() { return vek::rotateX(-0.95) * vek::rotateY(0.3); }

// Both front attributes are replaced as a whole, which drops the colour selector and transparency
// of the tile before. Edge, offset, blend and depth cue settings are left as they are, so the
// callers switch those themselves.
void beginTile(VekContext3d& ctx, int tile, Vek_color color, Illumination illumination) {
  const int x = tile % kColumns * kTile, y = tile / kColumns * kTile;
  // The bounds are inclusive, hence the -1: tile 6 covers x 560 to 839 and y 280 to 559.
  ctx.setDcViewport({x, x + kTile - 1, y, y + kTile - 1});
  ctx.setModelTransform(tilted());
  ctx.surfFrontAttr = {.color = color};
  ctx.surfFrontAttr3d = {.illumination = illumination, .specular = 0.6f, .specularExp = 48};
}

void drawIlluminations(VekContext3d& ctx) {
  for (const Illumination illumination : {Illumination::None, Illumination::NoneInterpolated,
                                          Illumination::PerFacet, Illumination::PerVertex}) {
    beginTile(ctx, static_cast<int>(illumination), kPaper, illumination);
    // This has to follow beginTile, which would overwrite it.
    ctx.surfFrontAttr.colorSelector = vek::ColorSource::Vertex;
    illumination == Illumination::PerVertex ? drawRing(ctx, 96, 48) : drawRing(ctx, 32, 16);
  }
}

void drawEdged(VekContext3d& ctx) {
  ctx.surfZOffset = true;
  beginTile(ctx, 4, kSky, Illumination::PerFacet);
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeColor = kPaper;
  ctx.zOffsetFactor = 0.006f;
  drawRing(ctx, 24, 12);
  // Left on, the flag would carry over into the silhouette tile, since beginTile does not clear
  // it.
  ctx.surfEdgeFlag = false;

  beginTile(ctx, 5, kSlate, Illumination::PerVertex);
  ctx.silhouetteEdges = true;
  ctx.surfEdgeColor = kAmber;
  ctx.surfEdgeWidth = 2;
  ctx.zOffsetFactor = 0.02f;
  drawRing(ctx, 192, 96);
  ctx.silhouetteEdges = ctx.surfZOffset = false;
}

void drawDepthCued(VekContext3d& ctx) {
  beginTile(ctx, 6, kMint, Illumination::PerVertex);
  ctx.depthCueMode = true;
  ctx.depthCue = {.color = kBackdrop,
                  .nearZ = 0.25f * VekDevice::kMaxDepth,
                  .farZ = 0.8f * VekDevice::kMaxDepth};
  drawRing(ctx, 96, 48);
  ctx.depthCueMode = false;
}

// The glass comes first, yet the passes see to it that the core shows through.
void drawTransparent(VekContext3d& ctx) {
  beginTile(ctx, 7, kSky, Illumination::PerVertex);
  ctx.blendMethod = vek::BlendMethod::Blended;
  ctx.faceCullMode = vek::CullMode::Back;
  for (const vek::BlendPass pass : {vek::BlendPass::Opaque, vek::BlendPass::Transparent}) {
    ctx.blendPass = pass;
    // Colour and transparency are set again in both passes, because the core leaves coral and 0
    // behind. The core shares the ring's radius of 0.6 and has the thinner tube, 0.11 against
    // 0.27, so it lies wholly inside the glass.
    ctx.surfFrontAttr.color = kSky;
    ctx.setTransparency(vek::Side::Front, 0.55f);
    drawRing(ctx, 96, 48);
    ctx.surfFrontAttr.color = kCoral;
    ctx.setTransparency(vek::Side::Front, 0);
    drawRing(ctx, 96, 24, 0.11f);
  }
}

void draw(VekContext3d& ctx) {
  using enum vek::Light::Kind;
  const vek::Light lights[] = {
      {.kind = Ambient, .color = {0.16f, 0.17f, 0.21f}},
      {.kind = Directional, .color = {0.9f, 0.86f, 0.78f}, .direction = {0.6, -0.7, -0.7}},
      {.kind = Directional, .color = {0.16f, 0.2f, 0.3f}, .direction = {-0.8, 0.5, -0.3}}};
  ctx.setLights(lights);
  ctx.zBufferMode = true;
  drawIlluminations(ctx);
  drawEdged(ctx);
  drawDepthCued(ctx);
  // This tile leaves blending, culling and the blend pass changed, so a tile drawn after it would
  // inherit them.
  drawTransparent(ctx);
}

const Scene scene("lighting", kWidth, kHeight, draw);

}  // namespace
