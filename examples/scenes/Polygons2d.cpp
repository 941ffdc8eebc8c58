// Polygons: both fill rules on crossing and nested contours, then hollow, edged and empty ones.
#include <array>
#include <cmath>
#include <vector>

#include "examples/Scene.h"

namespace {

using namespace gallery;
using Points = std::vector<Vek_pt_f2d>;

// Joins every `skip`-th of `corners` points on a circle.
Points star(Vek_pt_f2d center, float radius, int corners, int skip = 1) {
  // Passing the corners in steps of `skip` is what makes the outline cross itself: with 5 corners
  // and skip 2 the angles are 0, 144, 288, 432 and 576 degrees. The first corner lies at `center.y
  // - radius`. A `skip` that shares a factor with `corners` would go round fewer points and repeat
  // them.
  Points points;
  for (int i = 0; i < corners; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * i * skip / corners;
    points.push_back({center.x + radius * std::sin(angle), center.y - radius * std::cos(angle)});
  }
  return points;
}

// Three discs that wind the same way, as one polygon.
void drawRings(VekContext2d& ctx, Vek_pt_f2d center) {
  // The middles lie 36 from `center` and the discs reach 58, so all three cover the centre. It is
  // wound three times and filled under both rules, while places inside just two discs are holes
  // under EvenOdd.
  std::vector<Points> discs;
  for (Vek_pt_f2d middle : star(center, 36, 3)) discs.push_back(star(middle, 58, 60));
  ctx.polygon({{vek::pointList(discs[0]), vek::pointList(discs[1]), vek::pointList(discs[2])}});
}

// A star's centre is wound `skip` times: 2 and 12 leave it open under EvenOdd, 5 fills it, and
// NonZero fills all of them.
void drawUnderRule(VekContext2d& ctx, vek::FillRule rule, Vek_color color, float y) {
  ctx.surfFrontAttr.fillRule = rule;
  ctx.surfFrontAttr.color = color;
  ctx.polygon(vek::pointList(star({130, y + 8}, 98, 5, 2)));
  ctx.polygon(vek::pointList(star({360, y}, 94, 13, 5)));
  drawRings(ctx, {595, y + 8});
  ctx.polygon(vek::pointList(star({830, y}, 94, 31, 12)));
}

void drawOutlines(VekContext2d& ctx, float y) {
  Veki_surf_face_attr& face = ctx.surfFrontAttr;
  face = {.color = kMint, .interiorStyle = vek::InteriorStyle::Hollow};
  ctx.polygon(vek::pointList(star({130, y}, 90, 17, 7)));

  // Assigning a whole new struct also drops the Hollow style.
  face = {.color = kViolet};
  // The flag stays set, so the remaining polygons are edged too.
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeColor = kPaper;
  ctx.surfEdgeWidth = 3;
  ctx.polygon(vek::pointList(star({360, y}, 90, 8, 3)));

  face.color = kSlate;
  ctx.surfEdgeColor = kAmber;
  ctx.surfEdgeWidth = 7;
  ctx.surfEdgeJoin = Vek_line_join::Miter;
  const Points outer = star({595, y}, 86, 6), hole = star({595, y}, 46, 3);
  ctx.polygon({{vek::pointList(outer), vek::pointList(hole)}});

  constexpr std::array<float, 2> kDashes{14, 8};
  VekLinePattern pattern(kDashes);
  face.interiorStyle = vek::InteriorStyle::Empty;
  ctx.surfEdgeColor = kMint;
  ctx.surfEdgeWidth = 4;
  ctx.surfEdgeStyle = Vek_line_style::Dashed;
  // The context gets the pattern's address, so `pattern` must live until the polygon has been
  // drawn.
  ctx.surfEdgePattern = &pattern;
  ctx.polygon(vek::pointList(star({830, y}, 86, 7, 2)));
}

// The outlines come last because they leave edges on and the interior Empty, which `drawUnderRule`
// does not reset.
void draw(VekContext2d& ctx) {
  drawUnderRule(ctx, vek::FillRule::EvenOdd, kCoral, 115);
  drawUnderRule(ctx, vek::FillRule::NonZero, kSky, 330);
  drawOutlines(ctx, 545);
}

const Scene scene("polygons_2d", 960, 660, draw);

}  // namespace
