// A 3D context that is drawn on through its LI-2 entries, and a log of what reaches the device.
#pragma once

#include <gmock/gmock.h>

#include <random>
#include <vector>

#include "tests/support/CountingRaster.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"

namespace test {

// A device point with every component. Its type claims a colour and w; a test adds what it needs.
struct Vertex {
  static constexpr Vek_pt_type kType =
      Vek_pt_f3h::kType.with(Vek_pt_type::kColor | Vek_pt_type::kFlag | Vek_pt_type::kData);
  float x = 0, y = 0, z = 0, w = 1;
  Vek_color color = kWhite;
  uint32_t flag = vek::vertex_flag::kEdge | vek::vertex_flag::kFarEdge;
  float u = 0, v = 0;
};
using Vertices = std::vector<Vertex>;

enum class Road { Strip, Star, Restart, Polygon };
inline constexpr Road kRoads[] = {Road::Strip, Road::Star, Road::Restart, Road::Polygon};
inline constexpr Road kTriangleRoads[] = {Road::Strip, Road::Star, Road::Restart};

inline std::ostream& operator<<(std::ostream& out, Road road) {
  return out << std::array{"strip", "star", "restart", "polygon"}[static_cast<size_t>(road)];
}

// Lists of vertices as one level, with the components that its type does not claim left out.
class Shape {
 public:
  explicit Shape(std::vector<Vertices> contours, uint32_t components = Vek_pt_type::kColor)
      : points(std::move(contours)), level(listsOf(points)) {
    for (Veki_point_list& list : level->lists()) {
      list.ptType = Vek_pt_f3h::kType.with(components);
      if (!list.ptType.hasColor()) list.colors = {};
      if (!list.ptType.hasFlag()) list.flags = {};
    }
  }
  explicit Shape(const Vertices& only, uint32_t components = Vek_pt_type::kColor)
      : Shape(std::vector<Vertices>(1, only), components) {}

  Veki_point_list& list(size_t index = 0) { return level->ptLists[index]; }
  void setFacetColors(std::vector<Vek_color>& colors) {
    const Vek_facet_list facets = vek::facetList(colors);
    level->facets = Veki_facet_list::of(&facets);
  }

  std::vector<Vertices> points;
  DeviceLevel level;

 private:
  static std::vector<Vek_pt_list> listsOf(const std::vector<Vertices>& contours) {
    std::vector<Vek_pt_list> lists;
    for (const Vertices& contour : contours) lists.push_back(vek::pointList(contour, 2));
    return lists;
  }
};

struct Li2Stage : Stage3d {
  using Stage3d::Stage3d;

  void draw(Road road, Shape& shape, int tableSelector = 0) {
    if (!shape.level->surfAttrs) shape.level->surfAttrs = &ctx.surfFrontAttrs;
    shape.level->levelFlags = road == Road::Strip  ? vek::triangle_flag::kStrip
                              : road == Road::Star ? vek::triangle_flag::kStar
                                                   : 0;
    if (road == Road::Polygon) return table().li2GeneralPolygon(&shape.level.data, tableSelector);
    table().li2TriangleList(&shape.level.data, tableSelector);
  }
  void draw(Road road, const Vertices& points) {
    Shape shape(points);
    draw(road, shape);
  }

  void drawLines(Shape& shape, bool closed = false, int tableSelector = 0) {
    ctx.assignCurStrokeAsLine();
    shape.level.data.primFlags = closed ? uint32_t{VekPrimData::kClosed} : 0;
    table().li2MultiPolyline(&shape.level.data, tableSelector);
  }
  void drawLine(const Vertices& points, bool closed = false) {
    Shape shape(points);
    drawLines(shape, closed);
  }

  void interpolateColors() {
    ctx.surfFrontAttr.colorSelector = vek::ColorSource::Vertex;
    ctx.surfFrontAttr3d.illumination = vek::Illumination::NoneInterpolated;
  }

  void pickAt(double x, double y) {
    ctx.pickMode = true;
    ctx.pickAperture = {x, x, y, y, 0, VekDevice::kMaxDepth};
  }

  bool isDrawn(int32_t x, int32_t y) const { return pixel(x, y) != 0; }
};

// The spans that pass through a table, and the sizes of their batches.
struct SpanLog {
  explicit SpanLog(VekOpTable3d& table)
      : brackets(table.li3Begin),
        hook_(table.li3MultiSpan, [this](const Veki_span_list_3d* list, auto...) {
          batches.push_back(list->count);
          spans.insert(spans.end(), list->spans, list->spans + list->count);
        }) {}

  std::vector<Veki_span_3d> spans;
  std::vector<uint32_t> batches;
  Watched<decltype(VekOpTable3d::li3Begin)> brackets;

 private:
  Watched<decltype(VekOpTable3d::li3MultiSpan)> hook_;
};

// The same numbers on every machine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  float operator()(double low, double high) {
    return static_cast<float>(low + (high - low) * static_cast<double>(engine_()) / 0x1p32);
  }

 private:
  std::mt19937 engine_;
};

inline double twiceArea(const Vertex& a, const Vertex& b, double x, double y) {
  return (double{b.x} - a.x) * (y - a.y) - (double{b.y} - a.y) * (x - a.x);
}

// The value at (x, y) of the plane through a triangle's three values.
template <class Value>
double planeAt(const Vertices& t, double x, double y, Value valueOf) {
  return (twiceArea(t[1], t[2], x, y) * valueOf(t[0]) +
          twiceArea(t[2], t[0], x, y) * valueOf(t[1]) +
          twiceArea(t[0], t[1], x, y) * valueOf(t[2])) /
         twiceArea(t[0], t[1], t[2].x, t[2].y);
}

inline double distanceToSegment(const Vertex& a, const Vertex& b, double x, double y) {
  const double dx = double{b.x} - a.x, dy = double{b.y} - a.y;
  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// A triangle in a square of `size` pixels, with a fair area and no edge that is nearly level.
inline Vertices plumpTriangle(Dice& dice, float size) {
  for (;;) {
    Vertices t(3);
    for (Vertex& p : t) p = {dice(1, size - 1), dice(1, size - 1)};
    const auto steep = [&](size_t i) { return std::abs(t[i].y - t[(i + 1) % 3].y) > 1; };
    const bool plump = std::abs(twiceArea(t[0], t[1], t[2].x, t[2].y)) > size * size / 8;
    if (plump && steep(0) && steep(1) && steep(2)) return t;
  }
}

}  // namespace test
