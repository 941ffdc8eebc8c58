// A trimmed NURBS surface: a curved sheet with a rounded outline and round, slanted and nested
// holes. It is drawn twice: shaded with its trim edges, and with every facet edge.
#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;

constexpr int32_t kWidth = 1440, kHeight = 640;

// The surface's knots run from 0 to kSpans both ways, and so do the loops' coordinates.
constexpr int kOrder = 4, kSpans = 4, kSize = kSpans + kOrder - 1;

// What lies to a loop's left is kept: islands run counter-clockwise, and holes clockwise.
enum class Keep { Inside, Outside };

// Trim loops of one curve each, with the arrays that they point to.
class Loops {
 public:
  void addPolygon(std::vector<Vek_pt_f3d> corners, Keep keep) {
    corners.push_back(corners.front());
    add(2, std::move(corners), keep);
  }

  // An ellipse is four rational quadratic arcs. A heavier weight pulls it toward its box.
  void addOval(Vek_pt_f2d center, Vek_pt_f2d radii, float tilt, Keep keep,
               float weight = std::numbers::sqrt2_v<float> / 2) {
    constexpr Vek_pt_f2d kBox[] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                   {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<Vek_pt_f3d> points;
    for (const Vek_pt_f2d& p : kBox) {
      const float x = p.x * radii.x, y = p.y * radii.y, w = points.size() % 2 ? weight : 1;
      points.push_back({(center.x + x * std::cos(tilt) - y * std::sin(tilt)) * w,
                        (center.y + x * std::sin(tilt) + y * std::cos(tilt)) * w, w});
    }
    add(3, std::move(points), keep);
  }

  Vek_trim_loop_list list() { return {static_cast<uint32_t>(loops_.size()), loops_.data()}; }

 private:
  struct Curve {
    std::vector<Vek_pt_f3d> points;  // (uw, vw, w), counter-clockwise as given
    std::vector<float> knots;
    Vek_trim_curve record;
  };

  // Bezier pieces end to end.
  void add(int32_t order, std::vector<Vek_pt_f3d> points, Keep keep) {
    Curve& curve = curves_.emplace_back();
    curve.points = std::move(points);
    if (keep == Keep::Outside) std::ranges::reverse(curve.points);
    const int pieces = static_cast<int>(curve.points.size() - 1) / (order - 1);
    for (int k = 0; k <= pieces; ++k) {
      const int multiplicity = k == 0 || k == pieces ? order : order - 1;
      curve.knots.insert(curve.knots.end(), multiplicity, static_cast<float>(k));
    }
    curve.record = {.order = order,
                    .numKnots = static_cast<int32_t>(curve.knots.size()),
                    .knots = curve.knots.data(),
                    .range = {0, curve.knots.back()},
                    .ctrlPts = vek::pointList(curve.points),
                    .visible = 1,
                    .approxType = Vek_trim_curve_approx::Adaptive,
                    .approxValue = 0.3f};
    loops_.push_back({1, &curve.record});
  }

  std::deque<Curve> curves_;
  std::vector<Vek_trim_loop> loops_;
};

void addPattern(Loops& loops) {
  loops.addOval({2, 2}, {2, 2}, 0, Keep::Inside, 3);

  // A hole, an island in it, and a hole in the island.
  loops.addOval({1.35f, 2.6f}, {0.95f, 0.95f}, 0, Keep::Outside);
  loops.addOval({1.35f, 2.6f}, {0.62f, 0.62f}, 0, Keep::Inside);
  std::vector<Vek_pt_f3d> star;
  for (int k = 0; k < 10; ++k) {
    const float radius = k % 2 ? 0.19f : 0.48f,
                angle = std::numbers::pi_v<float> * (0.5f + k / 5.0f);
    star.push_back({1.35f + radius * std::cos(angle), 2.6f + radius * std::sin(angle), 1});
  }
  loops.addPolygon(star, Keep::Outside);

  loops.addOval({3.1f, 3.1f}, {0.62f, 0.3f}, -0.9f, Keep::Outside);
  loops.addOval({0.8f, 0.85f}, {0.42f, 0.42f}, 0, Keep::Outside);
  for (const float u : {1.4f, 1.95f, 2.5f}) {
    const float top = 0.4f + 0.6f * u;
    loops.addPolygon({{u, 0.4f, 1},
                      {u + 0.25f, 0.4f, 1},
                      {u + 0.25f + 0.35f * u, top, 1},
                      {u + 0.35f * u, top, 1}},
                     Keep::Outside);
  }
}

void drawSheet(VekContext3d& ctx) {
  std::vector<float> knots;
  for (int k = 0; k < kSize + kOrder; ++k) {
    knots.push_back(static_cast<float>(std::clamp(k - (kOrder - 1), 0, kSpans)));
  }
  // Each control point stands over the mean of its knots, so the parameters are evenly spread.
  const auto place = [&](int k) { return (knots[k + 1] + knots[k + 2] + knots[k + 3]) / 3 - 2; };
  std::vector<Vek_pt_f3d> points;
  for (int j = 0; j < kSize; ++j) {
    for (int i = 0; i < kSize; ++i) {
      const float x = place(i), y = place(j);
      points.push_back({x, y, 0.5f * std::sin(1.5f * x + 0.6f) * std::cos(1.1f * y - 0.4f)});
    }
  }

  Loops loops;
  addPattern(loops);
  Vek_trim_loop_list trimming = loops.list();
  Vek_nurbs_surf surface{kOrder,         kOrder,       kSize + kOrder,        knots.data(),
                         kSize + kOrder, knots.data(), vek::pointList(points)};
  ctx.nurbsSurface(surface, &trimming);
}

void draw(VekContext3d& ctx) {
  using Kind = vek::Light::Kind;
  const vek::Light lights[] = {
      {.kind = Kind::Ambient, .color = {0.22f, 0.22f, 0.26f}},
      {.kind = Kind::Directional, .color = {0.85f, 0.82f, 0.76f}, .direction = {0.6, 0.3, -0.7}}};
  ctx.setLights(lights);
  ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
  ctx.zBufferMode = true;
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeZOffset = vek::ZOffset::Nearer;
  ctx.setViewTransform(vek::lookAt({0, -7, 10}, {0, -0.25, 0}, {0, 0, 1}) *
                       vek::perspective(0.36, double{kWidth} / kHeight, 6, 20));

  ctx.surfApprox = {Vek_curve_approx::FixedCount, 20, 20};
  ctx.surfFrontAttr.color = kCoral;
  ctx.surfEdgeColor = kPaper;
  ctx.setModelTransform(vek::translate(-2.25, 0, 0));
  drawSheet(ctx);

  ctx.surfApprox = {Vek_curve_approx::FixedCount, 5, 5, vek::SurfaceApprox::kAllFacetEdges};
  ctx.surfFrontAttr.color = kSky;
  ctx.surfEdgeColor = kBackdrop;
  ctx.setModelTransform(vek::translate(2.25, 0, 0));
  drawSheet(ctx);
}

const Scene scene("nurbs_trimmed", kWidth, kHeight, draw);

}  // namespace
