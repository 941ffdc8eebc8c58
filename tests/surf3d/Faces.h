// Faces as LI-2 receives them, whichever entry they come through, and what geometry says they are.
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "ctx3d/TriangleOrder.h"
#include "tests/support/Pieces3d.h"
#include "vek/Saturate.h"
#include "vek/Vector.h"

namespace test::faces {

struct Vertex {
  static constexpr Vek_pt_type kType = Vek_pt_color_flag_f3d::kType.with(Vek_pt_type::kNormal);
  Vek_pt_f3d position;
  Vek_color color{};
  Vek_pt_f3d normal{0, 0, 1};
  uint32_t flag = 0;
};

using Contour = std::vector<Vertex>;

template <class Contours>
std::vector<Vek_pt_list> listsOf(const Contours& contours, uint32_t numDataValues = 0) {
  std::vector<Vek_pt_list> lists;
  for (const auto& contour : contours) lists.push_back(vek::pointList(contour, numDataValues));
  return lists;
}

// Counter-clockwise, in the plane z = 0.
inline Contour regularPolygon(size_t corners, double x, double y, double radius) {
  Contour contour;
  for (size_t i = 0; i < corners; ++i) {
    const double angle = 0.1 + 2 * std::numbers::pi * double(i) / double(corners);
    contour.push_back(
        {vek::toFloat({x + radius * std::cos(angle), y + radius * std::sin(angle), 0})});
  }
  return contour;
}

inline float difference(const Vek_color& a, const Vek_color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

template <class Points>
double areaOf(const Points& points) {
  double doubled = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const auto &a = points[i], &b = points[(i + 1) % points.size()];
    doubled += double{a.x} * b.y - double{b.x} * a.y;
  }
  return std::abs(doubled) / 2;
}

template <class Points>
double perimeterOf(const Points& points) {
  double length = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const auto step = points[(i + 1) % points.size()] - points[i];
    length += std::hypot(step.x, step.y);
  }
  return length;
}

// Fills are clipped half a pixel beyond the centres of the view's edge pixels, to their outer
// sides.
inline constexpr double kFillMargin = 0.5;

// What the view shows of a polygon in clip coordinates, on a square of 2 * `half` pixels between
// the centres of its edge pixels, and `margin` pixels beyond them.
inline std::vector<Vek_pt_d3d> visiblePart(std::vector<vek::Row> kept, double half,
                                           double margin = kFillMargin) {
  for (size_t plane = 0; plane < 6; ++plane) {
    const double reach = plane < 4 ? 1 + margin / half : 1;
    const auto inside = [&](const vek::Row& p) {
      return reach * p[3] + (plane % 2 ? 1 : -1) * p[plane / 2];
    };
    const std::vector<vek::Row> before = std::exchange(kept, {});
    for (size_t i = 0; i < before.size(); ++i) {
      vek::Row a = before[i];
      const vek::Row& b = before[(i + 1) % before.size()];
      if (inside(a) >= 0) kept.push_back(a);
      if ((inside(a) >= 0) == (inside(b) >= 0)) continue;
      const double t = inside(a) / (inside(a) - inside(b));
      for (size_t j = 0; j < 4; ++j) a[j] += t * (b[j] - a[j]);
      kept.push_back(a);
    }
  }
  std::vector<Vek_pt_d3d> pixels;
  for (const vek::Row& p : kept) {
    pixels.push_back({half * (1 + p[0] / p[3]), half * (1 - p[1] / p[3]), 0});
  }
  return pixels;
}

// One triangle, or one contour of a polygon, as the rasterizer would fill it.
struct Face {
  std::vector<Vek_pt_f3d> points;
  std::vector<Vek_color> colors;  // at the points
  std::vector<Vek_color> lights;  // the first component of the light at the points, if textured
  std::vector<Vek_pt_f2d> uv;
  int number = -1;  // of a facet that has kept its index as a colour
  bool isFront = true, filled = true, edged = false;
  size_t call = 0;
};

// Takes the place of all four surface entries of LI-2. Lists without points are left out.
class FaceRecorder {
 public:
  explicit FaceRecorder(VekContext3d& ctx) : ctx_(ctx) {}

  // The faces of `draw(ctx)` alone.
  template <class Draw>
  std::vector<Face> record(const Draw& draw) {
    faces.clear();
    sizes.clear();
    draw(ctx_);
    return faces;
  }

  // The number of faces in each hand-over that had any.
  std::vector<size_t> callSizes() const {
    std::vector<size_t> counts;
    for (size_t i = 0; i < faces.size(); ++i) {
      if (i == 0 || faces[i].call != faces[i - 1].call) counts.push_back(0);
      ++counts.back();
    }
    return counts;
  }

  std::vector<Face> faces;
  std::vector<int> sizes;  // points of each hand-over's first list; negative for polygons

 private:
  enum class Kind { Polygon, Polygons, Strip, List };

  std::function<void(VekPrimData*, int)> recording(Kind kind) {
    return [this, kind](VekPrimData* data, int) { keep(*data->getCurrentLevelData(), kind); };
  }

  void keep(const VekLevel& level, Kind kind) {
    const bool triangles = kind == Kind::Strip || kind == Kind::List;
    const uint32_t count = level.ptLists->numPts;
    sizes.push_back(triangles ? static_cast<int>(count) : -static_cast<int>(count));
    if (triangles) {
      const auto order =
          kind == Kind::Strip ? swp::TriangleOrder::Strip : swp::triangleOrder(level.levelFlags);
      for (uint32_t i = 0; i < swp::triangleCount(order, count); ++i) {
        add(level, *level.ptLists, swp::triangleCorners(order, i), i, i);
      }
      return;
    }
    for (uint32_t i = 0; i < level.numPtLists; ++i) {
      std::vector<uint32_t> corners(level.ptLists[i].numPts);
      std::iota(corners.begin(), corners.end(), 0u);
      if (corners.empty()) continue;
      add(level, level.ptLists[i], corners, kind == Kind::Polygons ? i : 0, 0);
    }
  }

  // A face of one point's colour has that of point `flatPoint`.
  void add(const VekLevel& level, const Veki_point_list& list, std::span<const uint32_t> corners,
           uint32_t facet, uint32_t flatPoint) {
    using enum Veki_swp_color_selector;
    const Veki_surf_attr_3d& drawn = *level.surfAttrs;
    VekSwpCtx3dDef::SwpSurfAttr side(drawn.faceAttr, drawn.faceAttr3d, drawn.isFront);
    side.li2EvalTexturing(&ctx_, &level);
    side.li2SelectColor(&ctx_, &level);
    if (ctx_.pickMode) side.colorSelector = Surface;  // what a pick draws again has no colours

    Face face{.isFront = drawn.isFront,
              .filled = swp::hasInterior(*drawn.faceAttr),
              .edged = ctx_.surfEdgeFlag,
              .call = sizes.size()};
    if (level.facets.hasColors()) face.number = vek::saturate(level.facets.colors[facet].r);
    for (const uint32_t corner : corners) {
      face.points.push_back(list.point<Vek_pt_f3d>(corner));
      face.colors.push_back(side.colorSelector == PerVertex  ? list.colors[corner]
                            : side.colorSelector == OnePoint ? list.colors[flatPoint]
                            : side.colorSelector == Facet    ? level.facets.colors[facet]
                                                             : drawn.faceAttr->color);
      if (list.hasLightComps) face.lights.push_back(list.lightComp1[corner]);
      if (level.facets.hasLightColors) face.lights.push_back(level.facets.lightColors1[facet]);
      if (side.texturing) face.uv.push_back(list.dataValues.as<Vek_pt_f2d>()[corner]);
    }
    faces.push_back(std::move(face));
  }

  VekContext3d& ctx_;
  VekOpTable3d& table_ = ctx_.dpCtx->opTable;
  Replaced<decltype(table_.li2GeneralPolygon)> polygon_{table_.li2GeneralPolygon,
                                                        recording(Kind::Polygon)};
  Replaced<decltype(table_.li2MultiSimplePolygon)> polygons_{table_.li2MultiSimplePolygon,
                                                             recording(Kind::Polygons)};
  Replaced<decltype(table_.li2TriangleStrip)> strip_{table_.li2TriangleStrip,
                                                     recording(Kind::Strip)};
  Replaced<decltype(table_.li2TriangleList)> list_{table_.li2TriangleList, recording(Kind::List)};
};

// A square raster whose view is worked out here as well, in double precision.
struct Viewer : Stage3d {
  static constexpr int32_t kSize = 128;
  static constexpr Vek_pt_d3d kEye{0, 0, 3};

  explicit Viewer(bool inPerspective = false, vek::PipeColorType type = vek::PipeColorType::Rgb)
      : Stage3d(kSize, kSize, type), perspective(inPerspective) {
    if (perspective) view = vek::lookAt(kEye, {}, {0, 1, 0}) * vek::perspective(0.65, 1, 2, 4);
    ctx.setViewTransform(view);
  }

  // The cosine between the normal (b - a) x (c - a) and the way to the viewer; 0 without an area.
  double facing(const Contour& polygon) const {
    const Vek_pt_d3d a = vek::toDouble(polygon[0].position);
    return vek::dot(normalOf(polygon),
                    perspective ? vek::normalized(kEye - a) : Vek_pt_d3d{0, 0, 1});
  }

  static Vek_pt_d3d normalOf(const Contour& polygon) {
    const auto at = [&](size_t i) { return vek::toDouble(polygon[i].position); };
    return vek::normalized(vek::cross(at(1) - at(0), at(2) - at(0)));
  }

  // What is in view of a polygon, in pixels.
  std::vector<Vek_pt_d3d> visiblePart(const Contour& polygon, double margin = kFillMargin) const {
    std::vector<vek::Row> kept;
    for (const auto& [p, color, normal, flag] : polygon) {
      kept.push_back(vek::Row{p.x, p.y, p.z, 1} * view);
    }
    return faces::visiblePart(std::move(kept), (kSize - 1) / 2.0, margin);
  }

  // One white lamp, from the upper right of the viewer.
  static constexpr Vek_pt_d3d kToLamp{0.48, 0.6, 0.64};
  void light(vek::Illumination illumination) {
    const vek::Light lamp{.kind = vek::Light::Kind::Directional, .direction = -kToLamp};
    ctx.setLights({&lamp, 1});
    ctx.surfFrontAttr3d.illumination = ctx.surfBackAttr3d.illumination = illumination;
  }

  void takeColorsFrom(vek::ColorSource source) {
    ctx.surfFrontAttr.colorSelector = ctx.surfBackAttr.colorSelector = source;
  }

  bool perspective;
  vek::Matrix view;
};

}  // namespace test::faces
