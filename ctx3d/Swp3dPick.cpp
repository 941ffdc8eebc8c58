// Whether a primitive in device coordinates touches the pick aperture, a box on the device.
//
// Without the depth test, geometry alone decides. With it, the parts inside the box are drawn once
// more through LI-2, which records a hit only where a pixel passes the test.
#include <algorithm>
#include <optional>

#include "common/Failure.h"
#include "common/Picking.h"
#include "ctx3d/Swp3dTransform.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "ctx3d/TriangleOrder.h"
#include "vek/Vector.h"

namespace {

using swp::BoxBounds;
using swp::BoxSide;
using swp::coordinate;
using Segment = std::array<Vek_pt_f3d, 2>;
using Outline = std::vector<Vek_pt_f3h>;

constexpr unsigned kAxes = 3;

// The aperture as points and segments see it: widened, so that rounding loses none on its border.
class PickBox {
 public:
  explicit PickBox(const Vek_bounds_d3d& aperture) : bounds_(swp::boundsOf(aperture, kMargin)) {}

  bool contains(const Vek_pt_f3d& point) const { return swp::isFinite(point) && !outcode(point); }

  // Where the line from `from` to `to` meets the box on the side of `end`, one of the two.
  std::optional<Vek_pt_f3d> meet(const Vek_pt_f3d& from, const Vek_pt_f3d& to,
                                 const Vek_pt_f3d& end) const {
    Vek_pt_f3d point = end;
    for (BoxSide side; side.index < swp::kBoxSides; ++side.index) {
      if (!excludes(side, point)) continue;
      const float bound = bounds_[side.index];
      const float t = (bound - coordinate(end, side.axis())) /
                      (coordinate(to, side.axis()) - coordinate(from, side.axis()));
      point = vek::toFloat(vek::toDouble(end) + (vek::toDouble(to) - vek::toDouble(from)) * t);
      coordinate(point, side.axis()) = bound;
    }
    return contains(point) ? std::optional(point) : std::nullopt;
  }

  // Rules out, without arithmetic, a segment that lies beyond one side.
  bool mayMeet(const Vek_pt_f3d& from, const Vek_pt_f3d& to) const {
    return !(outcode(from) & outcode(to)) && swp::isFinite(from) && swp::isFinite(to);
  }

  std::optional<Segment> clip(const Vek_pt_f3d& from, const Vek_pt_f3d& to) const {
    if (!mayMeet(from, to)) return std::nullopt;
    const std::optional<Vek_pt_f3d> start = meet(from, to, from), end = meet(from, to, to);
    return start && end ? std::optional(Segment{*start, *end}) : std::nullopt;
  }

 private:
  static constexpr double kMargin = 1e-5;

  bool excludes(BoxSide side, const Vek_pt_f3d& point) const {
    return side.excludes(coordinate(point, side.axis()) - bounds_[side.index]);
  }
  uint32_t outcode(const Vek_pt_f3d& point) const {
    uint32_t code = 0;
    for (BoxSide side; side.index < swp::kBoxSides; ++side.index) {
      if (excludes(side, point)) code |= side.bit();
    }
    return code;
  }

  BoxBounds bounds_;
};

template <class Test>
bool anyPoint(const Veki_point_list& list, Test test) {
  for (uint32_t i = 0; i < list.numPts; ++i) {
    if (test(list.point<Vek_pt_f3d>(i))) return true;
  }
  return false;
}

template <class Test>
bool anySegment(const Veki_point_list& list, bool closed, Test test) {
  const auto points = list.coords.as<Vek_pt_f3d>();
  for (uint32_t i = 1; i < list.numPts; ++i) {
    if (test(points[i - 1], points[i])) return true;
  }
  return closed && list.numPts > 0 && test(points[list.numPts - 1], points[0]);
}

template <class Points>
Veki_point_list listOver(const Points& points) {
  return Veki_point_list::of(vek::pointList(points));
}

// The two ways in which a find becomes a record.
class Recorder {
 public:
  explicit Recorder(const VekSwpCtx3dDef& pipeline)
      : ctx_(*pipeline.ctx), table_(pipeline.dpCtx->opTable) {}

  bool record() const {
    return swp::whileMemoryLasts([this] { swp::recordPick(ctx_, table_); });
  }

  // Draws the lists through an LI-2 entry, and says whether that left the hit recorded.
  template <class Entry>
  bool resend(Entry VekOpTable::*entry, std::span<Veki_point_list> lists,
              const Veki_surf_attr_3d* side = nullptr) const {
    VekPrimData carrier;
    VekLevel& level = *carrier.newLevel(false);
    level.numPtLists = static_cast<uint32_t>(lists.size());
    level.ptLists = lists.data();
    level.listFlag = true;
    level.surfAttrs = side;
    (table_.*entry)(&carrier, 0);
    table_.li1PickBufferFlush(0);
    return swp::lastPickIsOurs(ctx_);
  }

  template <class Entry, size_t kCount>
  bool resend(Entry VekOpTable::*entry, std::array<Vek_pt_f3d, kCount> points) const {
    Veki_point_list list = listOver(points);
    return resend(entry, {&list, 1});
  }

 private:
  VekContext3d& ctx_;
  const VekOpTable3d& table_;
};

// Touching counts as overlapping.
bool overlaps(const Vek_bounds_d3d& aperture, const BoxBounds& viewport) {
  const auto [xmin, xmax, ymin, ymax, zmin, zmax] = viewport;
  return !(aperture.xmin > xmax || aperture.xmax < xmin || aperture.ymin > ymax ||
           aperture.ymax < ymin || aperture.zmin > zmax || aperture.zmax < zmin);
}

// How far apart two coordinates of a clipped outline may be and still count as one.
Vek_pt_f3d resolutionOf(const Outline& outline) {
  constexpr float kLeast = 0.0001f, kRelative = 1e-5f;
  Vek_pt_f3d resolution{kLeast, kLeast, kLeast};
  for (const Vek_pt_f3h& point : outline) {
    for (unsigned axis = 0; axis < kAxes; ++axis) {
      float& step = coordinate(resolution, axis);
      step = std::max(step, kRelative * std::abs(coordinate(point, axis)));
    }
  }
  return resolution;
}

// An outline that bends round the box without enclosing it is clipped to a path along the border
// and back again.
bool doublesBack(const Outline& outline, const Vek_pt_f3d& resolution) {
  const auto coincide = [&](const Vek_pt_f3h& a, const Vek_pt_f3h& b) {
    return std::abs(a.x - b.x) <= resolution.x && std::abs(a.y - b.y) <= resolution.y &&
           std::abs(a.z - b.z) <= resolution.z;
  };
  return outline.size() % 2 == 0 &&
         std::equal(outline.begin(), outline.end(), outline.rbegin(), coincide);
}

// One that winds round it further, such as a spiral, leaves a path that turns back more than once.
// Seen along any axis, that still has no more area than a strip as wide as the resolution.
bool enclosesNothing(const Outline& outline, const Vek_pt_f3d& resolution) {
  for (unsigned u = 0; u < kAxes; ++u) {
    const unsigned v = (u + 1) % kAxes;
    double area = 0, strip = 0;
    for (size_t i = 0, before = outline.size() - 1; i < outline.size(); before = i++) {
      const double u0 = coordinate(outline[before], u), u1 = coordinate(outline[i], u);
      const double v0 = coordinate(outline[before], v), v1 = coordinate(outline[i], v);
      area += (u1 - u0) * (v0 + v1) / 2;
      strip += (std::abs(u1 - u0) * coordinate(resolution, v) +
                std::abs(v1 - v0) * coordinate(resolution, u)) /
               2;
    }
    if (std::abs(area) > strip) return false;
  }
  return true;
}

Outline clipPolygonToPickBox(const Veki_point_list& contour, const BoxBounds& pickBoxFloat3d) {
  Outline outline(contour.numPts), spare;
  for (uint32_t i = 0; i < contour.numPts; ++i) outline[i] = contour.point<Vek_pt_f3h>(i);
  const Vek_pt_f3d resolution = resolutionOf(outline);

  swp::clipContour<swp::ClosingEdge::First>(
      outline, spare, swp::kSidesXYZ,
      [&](const Vek_pt_f3h& point, BoxSide side) {
        return coordinate(point, side.axis()) - pickBoxFloat3d[side.index];
      },
      [&](const swp::Crossing<Vek_pt_f3h>& crossing) {
        const Vek_pt_f3h &p = crossing.from, &q = crossing.to;
        const double t = crossing.t;
        Vek_pt_f3h point{swp::interpolate(p.x, q.x, t), swp::interpolate(p.y, q.y, t),
                         swp::interpolate(p.z, q.z, t), 1};
        coordinate(point, crossing.side.axis()) = pickBoxFloat3d[crossing.side.index];
        return point;
      });
  if (doublesBack(outline, resolution) || enclosesNothing(outline, resolution)) outline.clear();
  return outline;
}

// Once every edge has missed, a contour of which something is left encloses the aperture, and the
// even-odd rule is their parity. One that starts within the aperture's outline reaches into it.
bool coversAperture(std::span<const Outline> clipped, const BoxBounds& pickBoxFloat3d) {
  const auto [xmin, xmax, ymin, ymax, zmin, zmax] = pickBoxFloat3d;
  bool enclosed = false;
  for (const Outline& outline : clipped) {
    if (outline.empty()) continue;
    const auto [x, y, z, w] = outline.front();
    if (xmin < x && x < xmax && ymin < y && y < ymax && zmin <= z && z <= zmax) return true;
    enclosed = !enclosed;
  }
  return enclosed;
}

// Throws std::bad_alloc.
bool pickInterior(const VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d* side,
                  std::span<const Veki_point_list> contours) {
  const BoxBounds pickBoxFloat3d = swp::boundsOf(pipeline.ctx->pickAperture);
  std::vector<Outline> clipped;
  for (const Veki_point_list& contour : contours) {
    clipped.push_back(clipPolygonToPickBox(contour, pickBoxFloat3d));
  }
  if (!coversAperture(clipped, pickBoxFloat3d)) return false;

  const Recorder recorder(pipeline);
  if (!pipeline.ctx->zBufferMode) return recorder.record();
  std::vector<Veki_point_list> lists;
  for (const Outline& outline : clipped) lists.push_back(listOver(outline));
  recorder.resend(&VekOpTable::li2GeneralPolygon, lists, side);
  return false;
}

bool pickTriangles(VekSwpCtx3dDef& pipeline, const Veki_surf_attr_3d* side,
                   const Veki_point_list& points, swp::TriangleOrder order) {
  const auto source = points.coords.as<Vek_pt_f3h>();
  for (uint32_t k = 0; k < swp::triangleCount(order, points.numPts); ++k) {
    const auto [a, b, c] = swp::triangleCorners(order, k);
    const std::array corners{source[a], source[b], source[c]};
    const Veki_point_list triangle = listOver(corners);
    if (pipeline.pickPolygon(side, 1, &triangle)) return true;
  }
  return false;
}

}  // namespace

bool VekSwpCtx3dDef::pickMarker(const Veki_point_list* points) {
  const PickBox box(ctx->pickAperture);
  const Recorder recorder(*this);
  return anyPoint(*points, [&](const Vek_pt_f3d& point) {
    if (!box.contains(point)) return false;
    return ctx->zBufferMode ? recorder.resend(&VekOpTable::li2MultiDot, std::array{point})
                            : recorder.record();
  });
}

bool VekSwpCtx3dDef::pickPolyline(const Veki_point_list* points, bool closed) {
  const PickBox box(ctx->pickAperture);
  const Recorder recorder(*this);
  if (ctx->zBufferMode) {
    return anySegment(*points, closed, [&](const Vek_pt_f3d& from, const Vek_pt_f3d& to) {
      const std::optional<Segment> part = box.clip(from, to);
      return part && recorder.resend(&VekOpTable::li2MultiPolyline, *part);
    });
  }
  const bool startsInside = points->numPts > 0 && box.contains(points->point<Vek_pt_f3d>(0));
  const auto reachesBox = [&](const Vek_pt_f3d& from, const Vek_pt_f3d& to) {
    return box.mayMeet(from, to) && box.meet(from, to, to);
  };
  return (startsInside || anySegment(*points, closed, reachesBox)) && recorder.record();
}

bool VekSwpCtx3dDef::pickPolygon(const Veki_surf_attr_3d* side, unsigned long numLists,
                                 const Veki_point_list* lists) {
  const std::span contours(lists, numLists);
  const auto anyContour = [&](auto test) {
    return std::any_of(contours.begin(), contours.end(), test);
  };
  const auto isBroken = [](const Veki_point_list& contour) {
    return anyPoint(contour, [](const Vek_pt_f3d& point) { return !swp::isFinite(point); });
  };
  if (!overlaps(ctx->pickAperture, swp::boundsOf(ctx->getDcViewport())) || anyContour(isBroken)) {
    return false;
  }

  // Edges that are drawn again must be thin and solid, as the marker stroke is.
  std::optional<swp::StrokeScope> stroke;
  if (ctx->zBufferMode) {
    stroke.emplace(*ctx);
    ctx->assignCurStrokeAsMarker();
  }
  if (anyContour([this](const Veki_point_list& edges) { return pickPolyline(&edges, true); })) {
    return true;
  }
  if (ctx->pickVisibleOnly && !swp::hasInterior(*side->faceAttr)) return false;

  bool hit = false;
  swp::whileMemoryLasts([&] { hit = pickInterior(*this, side, contours); });
  return hit;
}

bool VekSwpCtx3dDef::pickTristrip(const Veki_surf_attr_3d* side, const Veki_point_list* strip) {
  return pickTriangles(*this, side, *strip, swp::TriangleOrder::Strip);
}

bool VekSwpCtx3dDef::pickTristar(const Veki_surf_attr_3d* side, const Veki_point_list* star) {
  return pickTriangles(*this, side, *star, swp::TriangleOrder::Star);
}
