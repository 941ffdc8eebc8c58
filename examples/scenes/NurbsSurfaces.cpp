// NURBS surfaces: three exact surfaces of revolution with their iso-parameter lines, over a
// free-form sheet whose facet edges show that its patches get more steps toward the eye.
#include <cmath>
#include <numbers>
#include <numeric>
#include <span>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;

constexpr int32_t kWidth = 1280, kHeight = 800;

// A point of a rational quadratic curve, and the knots of such a curve of quarter circles.
struct Weighted {
  // The coordinates are plain, not yet multiplied by the weight; drawRevolved does that.
  float x, y, weight = 1;
};
constexpr float kCorner = std::numbers::sqrt2_v<float> / 2;
constexpr Weighted kCircle[] = {{1, 0},           {1, 1, kCorner},  {0, 1},
                                {-1, 1, kCorner}, {-1, 0},          {-1, -1, kCorner},
                                {0, -1},          {1, -1, kCorner}, {1, 0}};

std::vector<float> arcKnots(size_t numPoints) {
  // The number of points must be odd, as neighbouring arcs share an end point. Five points make 2
  // arcs and the knots 0 0 0 1 1 2 2 2.
  const size_t arcs = numPoints / 2;
  std::vector<float> knots{0};
  for (size_t k = 0; k <= arcs; ++k) knots.insert(knots.end(), 2, static_cast<float>(k));
  knots.push_back(knots.back());
  return knots;
}

int32_t count(const std::vector<float>& knots) { return static_cast<int32_t>(knots.size()); }

// Turns a profile (x: distance from the z axis, y: height) about that axis.
void drawRevolved(VekContext3d& ctx, std::span<const Weighted> profile,
                  Vek_nurbs_surf_simple_geom* hint = nullptr) {
  std::vector<Vek_pt_f3h> points;
  for (const Weighted& p : profile) {
    for (const Weighted& turn : kCircle) {
      // The weights of profile and circle multiply, so where two corners meet the weight is 0.5.
      // The coordinates are stored multiplied by it.
      const float w = p.weight * turn.weight;
      points.push_back({p.x * turn.x * w, p.x * turn.y * w, p.y * w, w});
    }
  }
  // The inner loop above goes round the circle, so u belongs to the circle and v to the profile.
  // Swapping the loops means swapping these.
  std::vector<float> u = arcKnots(std::size(kCircle)), v = arcKnots(profile.size());
  Vek_nurbs_surf surface{3, 3, count(u), u.data(), count(v), v.data(), vek::pointList(points)};
  ctx.nurbsSurface(surface, nullptr, hint);
}

void drawTorus(VekContext3d& ctx) {
  std::vector<Weighted> tube;
  // The tube's centre is 0.85 from the axis and its radius 0.34, so the torus spans 0.51 to 1.19.
  // Moving and scaling the circle leaves its weights as they are.
  for (const Weighted& p : kCircle) tube.push_back({0.85f + 0.34f * p.x, 0.34f * p.y, p.weight});
  drawRevolved(ctx, tube);
}

// The hint gives it exact normals, at the poles too.
void drawSphere(VekContext3d& ctx) {
  // The half circle runs from the lower pole to the upper. At a pole the distance is 0, so a whole
  // row of points falls together and the surface's derivatives give no normal there.
  constexpr Weighted kMeridian[] = {{0, -1}, {1, -1, kCorner}, {1, 0}, {1, 1, kCorner}, {0, 1}};
  // Centre and radius must agree with the meridian above: the origin and 1.
  Vek_nurbs_surf_simple_geom hint{.type = Vek_nurbs_surf_type::Sphere, .sphere = {{}, 1, true}};
  drawRevolved(ctx, kMeridian, &hint);
}

void drawCone(VekContext3d& ctx) {
  // The middle point is the exact midpoint of the other two and all weights are 1, so the
  // quadratic is a straight line.
  constexpr Weighted kSlant[] = {{0.85f, -0.9f}, {0.425f, 0.15f}, {0, 1.2f}};
  drawRevolved(ctx, kSlant);
}

// Bicubic dunes of 5 by 10 patches, which run away from the eye.
void drawSheet(VekContext3d& ctx) {
  constexpr int kColumns = 8, kRows = 13, kOrder = 4;
  std::vector<float> u(kColumns + kOrder), v(kRows + kOrder);
  // The knots are uniform and not repeated at the ends, so u is defined from 3 to 8 and v from 3
  // to 13, and the sheet stops short of its outermost control points.
  std::iota(u.begin(), u.end(), 0.f);
  std::iota(v.begin(), v.end(), 0.f);
  std::vector<Vek_pt_f3d> points;
  for (float j = 0; j < kRows; ++j) {
    for (float i = 0; i < kColumns; ++i) {
      const float height =
          0.6f * std::sin(1.3f * i + 0.4f * j) * std::cos(1.1f * j) + 0.02f * j * j;
      // The columns spread from 1.25 apart in the nearest row to 3.17 in the farthest, as the view
      // widens with distance, and the term in j squared lifts the far end by 2.88.
      points.push_back({(1.25f + 0.16f * j) * (i - 3.5f), 1.5f * (j - 2.2f), height - 1.6f});
    }
  }
  Vek_nurbs_surf surface{
      kOrder, kOrder, count(u), u.data(), count(v), v.data(), vek::pointList(points)};
  ctx.nurbsSurface(surface);
}

void setStage(VekContext3d& ctx) {
  using Kind = vek::Light::Kind;
  const vek::Light lights[] = {
      {.kind = Kind::Ambient, .color = {0.28f, 0.28f, 0.32f}},
      {.kind = Kind::Directional, .color = {0.8f, 0.77f, 0.72f}, .direction = {0.5, 0.55, -0.7}}};
  ctx.setLights(lights);
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  ctx.zBufferMode = true;
  // Lines and edges lie exactly in the surfaces, so they are moved nearer to win the depth test.
  ctx.line.zOffsetMode = ctx.surfEdgeZOffset = vek::ZOffset::Nearer;
  ctx.setViewTransform(vek::lookAt({0, -7.5, 3.0}, {0, 0, 0}, {0, 0, 1}) *
                       vek::perspective(0.72, double{kWidth} / kHeight, 2, 30));
}

void draw(VekContext3d& ctx) {
  setStage(ctx);

  ctx.surfApprox = {Vek_curve_approx::LengthPixels, 40, 40, vek::SurfaceApprox::kAllFacetEdges};
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeColor = {0.55f, 0.62f, 0.72f};
  ctx.surfFrontAttr.color = kSlate;
  // The sheet is drawn before any model transform is set, and so stands where its points say.
  drawSheet(ctx);

  ctx.surfApprox = {Vek_curve_approx::LengthPixels, 8, 8, vek::SurfaceApprox::kIsoLines};
  // The counts come after the assignment above, which replaces the whole record.
  ctx.surfApprox.uIsoCount = 3;
  ctx.surfApprox.vIsoCount = 2;
  ctx.surfEdgeFlag = false;
  ctx.line.color = kBackdrop;
  ctx.surfFrontAttr3d.specular = 0.45f;

  ctx.surfFrontAttr.color = kCoral;
  // The rotations come first and the translation last, so the torus turns about its own centre and
  // is then moved to the left. The sphere and the cone are placed the same way, near the middle
  // and to the right.
  ctx.setModelTransform(vek::rotateX(0.75) * vek::rotateZ(0.5) * vek::translate(-2.6, 0, 0.3));
  drawTorus(ctx);
  ctx.surfFrontAttr.color = kSky;
  ctx.setModelTransform(vek::rotateX(0.4) * vek::rotateY(0.3) * vek::translate(0.1, 0, 0.3));
  drawSphere(ctx);
  ctx.surfFrontAttr.color = kAmber;
  ctx.setModelTransform(vek::translate(2.6, 0, 0.2));
  drawCone(ctx);
}

const Scene scene("nurbs_surfaces", kWidth, kHeight, draw);

}  // namespace
