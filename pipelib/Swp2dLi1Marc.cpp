// 2D arcs and circles, from model coordinates to ellipses on the device.
//
// Runs of those that lie wholly inside the clip rectangle go to LI-2 as one batch, and so do arcs
// and circles along the axes that cross it, which LI-2 keeps to it. Any other that crosses it
// becomes points and re-enters LI-1 as a polygon or polyline, whose clipping does the rest.
// Device angles are radians, counter-clockwise as seen on the screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/FloatMatrix.h"
#include "common/Scopes.h"
#include "pipelib/DeviceEllipse.h"
#include "pipelib/SwpCtx2dDef.h"
#include "pipelib/VisibleArc.h"
#include "raster2d/ArcOutline.h"
#include "vek/BoundingBox.h"
#include "vek/ConicData.h"

namespace {

using swp::kTwoPi;
using Shape = Veki_ellipse::Kind;
using Box = Vek_bounds_f2d;

constexpr double kPi = kTwoPi / 2;
constexpr double kNegligible = 1e-5;
constexpr float kWideLine = 2;  // thinner lines go to the device as vectors

// What LI-2 gets for one element. A circle's angles and end points are not handed on.
struct ConicRecord {
  Vek_pt_flag_f2d center;
  uint32_t xRadius = 0, yRadius = 0;
  float rotation = 0;
  float startAngle = 0, endAngle = 0;
  Vek_pt_f2d start, end;
};

// One element on the device.
struct DeviceArc {
  Vek_pt_flag_f2d center;
  float radius = 0;  // in the model
  Vek_pt_f2d start{}, end{};
  double a1 = 0, a2 = kTwoPi;  // the directions of its ends from the centre
  double t1 = 0, t2 = kTwoPi;  // their parameters in the ellipse's own frame
  bool whole = true;

  bool isDrawable() const {
    return radius >= 0 &&
           std::isfinite(double{radius} + center.x + center.y + start.x + start.y + end.x + end.y);
  }
};

// ---- Angles

// From the device's x axis toward its y axis, in [0, 2 pi).
double directionFrom(const Vek_pt_flag_f2d& center, Vek_pt_f2d point) {
  const double dx = double{point.x} - center.x, dy = double{point.y} - center.y;
  if (std::abs(dx) < kNegligible) return dy >= 0 ? kPi / 2 : 3 * kPi / 2;
  const double angle = std::atan(dy / dx);
  return dx < 0 ? angle + kPi : angle < 0 ? angle + kTwoPi : angle;
}

bool spansWholeTurns(const Veki_conic_element& arc) {
  const double extent = double{arc.endAngle} - arc.startAngle;
  return std::abs(extent) > kPi && std::abs(std::remainder(extent, kTwoPi)) < kNegligible;
}

// The t for which (a cos t, b sin t), in the ellipse's own frame, lies in a direction on the
// screen.
double parameterOf(double direction, const Veki_ellipse& ellipse) {
  if (ellipse.kind == Shape::Circle) return direction;
  const double u = direction + ellipse.rotation;
  const double t = std::atan2(ellipse.a * std::sin(u), ellipse.b * std::cos(u));
  return u + std::remainder(t - u, kTwoPi);
}

// Equal directions make a full turn.
void setAnglesFromEnds(DeviceArc& arc, const Veki_ellipse& ellipse) {
  arc.a1 = kTwoPi - directionFrom(arc.center, ellipse.mirrored ? arc.start : arc.end);
  arc.a2 = kTwoPi - directionFrom(arc.center, ellipse.mirrored ? arc.end : arc.start);
  arc.whole = arc.whole || arc.a1 == arc.a2;
  if (arc.a1 >= arc.a2) arc.a1 -= kTwoPi;
  arc.t2 = parameterOf(arc.a2, ellipse);
  arc.t1 = arc.whole ? arc.t2 - kTwoPi : std::min(parameterOf(arc.a1, ellipse), arc.t2);
}

// A parameter is also the model's angle, measured from the one that lands on the first axis. Equal
// angles make a full turn. The directions stay those of the whole ellipse.
void setAnglesFromModel(DeviceArc& arc, const Veki_conic_element& element,
                        const Veki_ellipse& ellipse, VekTransform& toDevice) {
  const auto withinTurn = [](double angle) {
    const double rest = std::fmod(angle, kTwoPi);
    return rest > 0 ? rest : rest + kTwoPi;
  };
  const auto& m = swp::floatMatrixOf(&toDevice);
  const double c = std::cos(double{ellipse.rotation}), s = std::sin(double{ellipse.rotation});
  const double firstAxis = std::atan2(m[3] * c + m[4] * s, m[0] * c + m[1] * s);
  const double extent = withinTurn(double{element.endAngle} - element.startAngle);
  arc.t2 =
      withinTurn(ellipse.mirrored ? element.endAngle - firstAxis : firstAxis - element.startAngle);
  arc.t1 = arc.t2 - (arc.whole ? kTwoPi : extent);
}

void findEnds(DeviceArc& arc, const Veki_conic_element& element, const Veki_ellipse& ellipse,
              VekTransform& toDevice) {
  const auto pointAt = [&](double angle) {
    const double radius = element.radius;
    return toDevice.transPt(
        Vek_pt_f2d{static_cast<float>(element.center.x + radius * std::cos(angle)),
                   static_cast<float>(element.center.y + radius * std::sin(angle))});
  };
  arc.start = pointAt(element.startAngle);
  arc.end = pointAt(element.endAngle);
  arc.whole = spansWholeTurns(element);
  if (ellipse.isSliver()) {
    setAnglesFromModel(arc, element, ellipse, toDevice);
  } else {
    setAnglesFromEnds(arc, ellipse);
  }
}

// The device image of the model's circle or arc, C' + r (cos a) M0 + r (sin a) M1 for the rows M0,
// M1 of the transform's linear part and the model's angles a.
swp::ParametricArc exactImage(const Veki_conic_element& element, bool whole,
                              VekTransform& toDevice) {
  const auto& m = swp::floatMatrixOf(&toDevice);
  const double x = element.center.x, y = element.center.y, r = element.radius;
  const double w = x * m[2] + y * m[5] + m[8], scale = w != 0 ? 1 / w : 1;
  swp::ParametricArc image{
      .centre = {(x * m[0] + y * m[3] + m[6]) * scale, (x * m[1] + y * m[4] + m[7]) * scale},
      .u = {r * m[0] * scale, r * m[1] * scale},
      .v = {r * m[3] * scale, r * m[4] * scale},
      .from = 0,
      .to = kTwoPi,
      .whole = whole};
  if (!image.whole) {
    const double extent = std::fmod(double{element.endAngle} - element.startAngle, kTwoPi);
    image.from = element.startAngle;
    image.to = image.from + (extent > 0 ? extent : extent + kTwoPi);
  }
  return image;
}

// Has a stroke's pattern start at another offset, for as long as it stands.
class [[nodiscard]] PatternScope {
 public:
  PatternScope(Veki_stroke& stroke, uint32_t offset)
      : stroke_(stroke), given_(stroke.pattern), shifted_(*stroke.pattern) {
    shifted_.offset = static_cast<float>(offset);
    stroke.pattern = &shifted_;
  }
  PatternScope(const PatternScope&) = delete;
  PatternScope& operator=(const PatternScope&) = delete;
  ~PatternScope() { stroke_.pattern = given_; }

 private:
  Veki_stroke& stroke_;
  VekLinePattern* given_;
  VekLinePattern shifted_;
};

// Whether an arc from a1 to a2 passes an angle, give or take whole turns.
bool passes(double a1, double a2, double angle) {
  return angle + kTwoPi * std::floor((a2 - angle) / kTwoPi) >= a1;
}

// ---- Boxes

Box ellipseBox(const Veki_ellipse& ellipse, const DeviceArc& arc) {
  return {ellipse.xLow * arc.radius + arc.center.x, ellipse.xHigh * arc.radius + arc.center.x,
          ellipse.yLow * arc.radius + arc.center.y, ellipse.yHigh * arc.radius + arc.center.y};
}

// The ellipse's box, with each side that the arc does not touch drawn in to the arc's ends.
Box arcBbox2d(const Veki_ellipse& ellipse, const DeviceArc& arc, Vek_arc_fill_style fillStyle) {
  Box box = ellipseBox(ellipse, arc);
  if (arc.whole) return box;

  const bool rotated = ellipse.kind == Shape::Rotated;
  const double right = rotated ? -std::atan(ellipse.slopeX) : 0;
  const double top = rotated ? kPi / 2 + std::atan(ellipse.slopeY) : kPi / 2;
  const Vek_pt_f2d third =
      fillStyle == Vek_arc_fill_style::Pie ? Vek_pt_f2d{arc.center.x, arc.center.y} : arc.start;
  if (!passes(arc.a1, arc.a2, right)) box.xmax = std::max({arc.start.x, arc.end.x, third.x});
  if (!passes(arc.a1, arc.a2, right + kPi)) box.xmin = std::min({arc.start.x, arc.end.x, third.x});
  if (!passes(arc.a1, arc.a2, top)) box.ymin = std::min({arc.start.y, arc.end.y, third.y});
  if (!passes(arc.a1, arc.a2, top + kPi)) box.ymax = std::max({arc.start.y, arc.end.y, third.y});
  return box;
}

// A box for every pixel that LI-2 may make of a rotated outline, whose centre, radii and angles it
// rounds to points.
Box pixelBox(const swp::ArcOutline& arc) {
  const double angleError = kPi / 180;
  const double margin = 1 + 2.0 * arc.step + arc.xRadius * swp::kAxisTolerance;
  const double from = arc.startAngle - angleError, to = arc.endAngle + angleError;

  // The range of center + p cos t + q sin t.
  const auto range = [&](double center, double p, double q) {
    const auto at = [&](double t) { return p * std::cos(t) + q * std::sin(t); };
    const double peak = std::atan2(q, p),
                 apex = arc.fillStyle == Vek_arc_fill_style::Pie ? 0 : at(from);
    const auto [low, high] = std::minmax({at(from), at(to), apex});
    return std::pair{
        static_cast<float>(center - margin + (passes(from, to, peak + kPi) ? -at(peak) : low)),
        static_cast<float>(center + margin + (passes(from, to, peak) ? at(peak) : high))};
  };
  const double c = std::cos(double{arc.rotation}), s = std::sin(double{arc.rotation});
  const auto [xmin, xmax] = range(arc.center.x, arc.xRadius * c, arc.yRadius * s);
  const auto [ymin, ymax] = range(arc.center.y, arc.xRadius * s, arc.yRadius * -c);
  return {xmin, xmax, ymin, ymax};
}

Vek_bounds_d2d widened(const Vek_bounds_d2d& box, double by) {
  return {box.xmin - by, box.xmax + by, box.ymin - by, box.ymax + by};
}

template <class T>
bool overlaps(const Vek_bounds_2d<T>& box, const Vek_bounds_d2d& clip) {
  return box.xmin < clip.xmax && box.xmax > clip.xmin && box.ymin < clip.ymax &&
         box.ymax > clip.ymin;
}

bool liesWithin(const Box& box, const Vek_bounds_d2d& clip) {
  return box.xmin >= clip.xmin && box.xmax <= clip.xmax && box.ymin >= clip.ymin &&
         box.ymax <= clip.ymax;
}

// ---- Drawing

class ConicRoad {
 public:
  ConicRoad(VekSwpCtx2dDef& pipeline, VekConicData2d& conics, int tableSelector)
      : pipeline_(pipeline),
        conics_(conics),
        table_(pipeline.dpCtx->table(tableSelector)),
        toDevice_(*pipeline.viewGroup->getDvmTrans()),
        clip_(pipeline.viewGroup->getDcClipBounds()),
        isArcs_(conics.kind == VekConicData2d::Kind::Arcs),
        fillStyle_(isArcs_ ? pipeline.ctx->arcFillStyle : Vek_arc_fill_style::Chord) {
    pipeline.transformUnitCircle(ellipse_, &toDevice_);
  }

  void draw(uint32_t count) {
    if (isOpen()) pipeline_.ctx->assignCurStrokeAsLine();
    batch_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const DeviceArc arc = place(conics_.apiElement(i));
      if (!arc.isDrawable()) continue;
      const Box box = arcBbox2d(ellipse_, arc, fillStyle_);
      if (!overlaps(box, clip_) && !widthReachesIn(box)) continue;

      const swp::ArcOutline outline = outlineOf(arc);
      const bool within = liesWithin(box, clip_);
      if ((within || clipsOnDevice(outline, arc)) && !pipeline_.ctx->pickMode &&
          staysWithinClip(outline)) {
        batchWithin_ = batchWithin_ && within && (arc.whole || holdsEllipse(arc));
        batch_.push_back(recordOf(arc, outline));
      } else {
        flush();
        drawByPoints(outline, i, !isArcs_ || arc.whole, arc.center.flag);
      }
    }
    flush();
  }

 private:
  bool isOpen() const { return fillStyle_ == Vek_arc_fill_style::Open; }

  DeviceArc place(const Veki_conic_element& element) const {
    const auto [x, y] = toDevice_.transPt(Vek_pt_f2d{element.center.x, element.center.y});
    DeviceArc arc{{x, y, element.center.flag}, element.radius};
    if (isArcs_) findEnds(arc, element, ellipse_, toDevice_);
    return arc;
  }

  swp::ArcOutline outlineOf(const DeviceArc& arc) const {
    const double radiiLength = arc.radius * std::sqrt(double{ellipse_.lambda1} + ellipse_.lambda2);
    return {.center = arc.center,
            .xRadius = vek::saturate<uint32_t>(ellipse_.a * arc.radius),
            .yRadius = vek::saturate<uint32_t>(ellipse_.b * arc.radius),
            .rotation = ellipse_.rotation,
            .startAngle = static_cast<float>(arc.t1),
            .endAngle = static_cast<float>(arc.t2),
            .fillStyle = fillStyle_,
            .step = swp::outlineStep(radiiLength)};
  }

  bool strokesWide() const {
    return isOpen() && !pipeline_.ctx->pickMode && pipeline_.ctx->curStroke.width >= kWideLine;
  }

  // Whether a wide open arc, or a wide edge, whose centre line passes outside the clip rectangle
  // lights pixels in it: its stroke reaches half the width beyond the centre line, a projecting
  // cap's corner √2 times that, and rounding a pixel more.
  [[gnu::noinline, gnu::cold]] bool widthReachesIn(const Box& box) const {
    return !pipeline_.ctx->pickMode && strokeWidth() >= kWideLine &&
           overlaps(box, widened(clip_, std::numbers::sqrt2 * usefulHalfWidth() + 1));
  }

  // A wide line at LI-2 keeps to the clip rectangle, and joins its segments there too.
  void strokeOnDevice(std::span<Veki_point_list> lists) const {
    VekPrimData primitive;
    const swp::LevelScope scope(primitive);
    *primitive.newLevel(false) = {.numPtLists = static_cast<uint32_t>(lists.size()),
                                  .ptLists = lists.data(),
                                  .listFlag = true,
                                  .facets = {}};
    table_.li2MultiPolyline(&primitive, 0);
  }

  // An arc or a circle along the axes that the view cuts is drawn as a whole one is, with its
  // spans and vectors kept to the clip rectangle, so that its pattern lies along the ellipse where
  // the whole arc has it and panning moves none of its pixels. Of an outline too large to follow
  // whole with points, LI-2 visits only the rows in sight where it draws one solid open arc
  // without a ring; any other is left to the pieces in sight.
  bool clipsOnDevice(const swp::ArcOutline& outline, const DeviceArc& arc) const {
    if (ellipse_.kind == Shape::Rotated) return false;
    return outline.step <= 1 ||
           (isOpen() && !hasPattern() &&
            (!arc.whole || swp::wholePixels(pipeline_.ctx->curStroke.width) == 0));
  }

  // LI-2 keeps arcs along the axes to the clip rectangle. Beyond that, a rotated arc close to the
  // border could be rounded across it.
  bool staysWithinClip(const swp::ArcOutline& outline) const {
    if (outline.xRadius > swp::kMaxArcSize / 2) return false;
    return ellipse_.kind != Shape::Rotated || liesWithin(pixelBox(outline), clip_);
  }

  [[gnu::noinline]] bool holdsEllipse(const DeviceArc& arc) const {
    return liesWithin(ellipseBox(ellipse_, arc), clip_);
  }

  // LI-2 measures the angles of an ellipse along the axes from the device's x axis.
  ConicRecord recordOf(const DeviceArc& arc, const swp::ArcOutline& outline) const {
    const float turn = ellipse_.kind == Shape::Rotated ? 0 : outline.rotation;
    return {outline.center,
            outline.xRadius,
            outline.yRadius,
            outline.rotation,
            outline.startAngle - turn,
            outline.endAngle - turn,
            arc.start,
            arc.end};
  }

  void flush() {
    if (batch_.empty()) return;
    const auto component = [this]<class T>(T ConicRecord::*field) {
      return vek::Strided<T>(&(batch_.front().*field), sizeof(ConicRecord));
    };
    Veki_conic_level& level = *conics_.newLevel();
    level.count = static_cast<uint32_t>(batch_.size());
    level.centers = component(&ConicRecord::center);
    level.xRadii = component(&ConicRecord::xRadius);
    level.yRadii = component(&ConicRecord::yRadius);
    level.rotations = component(&ConicRecord::rotation);
    level.withinClip = std::exchange(batchWithin_, true);
    if (isArcs_) {
      level.startAngles = component(&ConicRecord::startAngle);
      level.endAngles = component(&ConicRecord::endAngle);
      level.startPoints = component(&ConicRecord::start);
      level.endPoints = component(&ConicRecord::end);
      table_.li2MultiEllipticalArc(&conics_, 0);
    } else {
      table_.li2MultiEllipse(&conics_, 0);
    }
    batch_.clear();
  }

  // The element's index serves to find it again in the list.
  [[gnu::noinline]] void drawByPoints(const swp::ArcOutline& outline, uint32_t index, bool whole,
                                      uint32_t centerFlag) {
    if (outline.step > 1) return drawVisiblePart(index, whole, centerFlag);
    // Drawn whole, as when the clip rectangle holds it, through the points on the ellipse.
    if (strokesWide()) {
      const double halfWidth = swp::wideHalfWidth(pipeline_.ctx->curStroke, fillStyle_);
      Vek_pt_list points = pipeline_.traceOutline(outline, halfWidth);
      Veki_point_list list = Veki_point_list::of(points);
      if (!pipeline_.arcDevicePoints.empty()) list.devicePoints = pipeline_.arcDevicePoints.data();
      return strokeOnDevice({&list, 1});
    }
    Vek_pt_list points = pipeline_.traceOutline(outline);
    const swp::CoordSysScope onDevice(pipeline_.viewGroup->viewCache, Vek_coord_sys_2d::Device);
    if (isOpen()) {
      table_.li1MultiPolyline(nullptr, 1, &points, 0);
    } else {
      table_.li1Polygon(Vek_facet_type::None, nullptr, nullptr, 1, &points, 0);
    }
  }

  // An outline too large to follow whole with points a pixel or two apart: only what the clip
  // rectangle can show, and what a wide line along it might, is followed.
  void drawVisiblePart(uint32_t index, bool whole, uint32_t centerFlag) {
    const swp::ParametricArc exact = exactImage(conics_.apiElement(index), whole, toDevice_);
    const double reach = 4 + usefulHalfWidth();
    const swp::Window window{std::floor(clip_.xmin) - reach, std::ceil(clip_.xmax) + reach,
                             std::floor(clip_.ymin) - reach, std::ceil(clip_.ymax) + reach};
    if (isOpen() && hasPattern()) return drawDashedPieces(exact, window);
    const uint32_t flag = isOpen() ? vek::vertex_flag::kEdge : centerFlag;
    const std::vector<swp::Contour> contours = swp::visibleOutline(exact, fillStyle_, window, flag);
    if (contours.empty()) return;
    if (strokesWide()) {
      std::vector<Veki_point_list> lists;
      for (const swp::Contour& contour : contours) {
        lists.push_back(Veki_point_list::of(vek::pointList(contour)));
      }
      return strokeOnDevice(lists);
    }
    std::vector<Vek_pt_list> lists;
    for (const swp::Contour& contour : contours) lists.push_back(vek::pointList(contour));
    const swp::CoordSysScope onDevice(pipeline_.viewGroup->viewCache, Vek_coord_sys_2d::Device);
    if (isOpen()) {
      table_.li1MultiPolyline(nullptr, lists.size(), lists.data(), 0);
    } else {
      table_.li1Polygon(Vek_facet_type::None, nullptr, nullptr, lists.size(), lists.data(), 0);
    }
  }

  bool hasPattern() const {
    const Veki_stroke& stroke = pipeline_.ctx->curStroke;
    return stroke.style != Vek_line_style::Solid && swp::hasDashes(stroke.pattern);
  }

  // Each piece in sight is followed on the steps that the arc alone fixes, so that panning leaves
  // its dashes where they are. A running pattern starts each piece where the whole arc, drawn from
  // its start, would have it there: the steps out of sight are measured as the rasterizer walks a
  // line, a thin one by the longer axis, a wide one by its length up to the next whole pixel. A
  // centred pattern is centred on each step, as on each segment of an arc drawn whole as points.
  void drawDashedPieces(const swp::ParametricArc& exact, const swp::Window& window) {
    Veki_stroke& stroke = pipeline_.ctx->curStroke;
    const bool wide = !pipeline_.ctx->pickMode && stroke.width >= kWideLine;
    const swp::StepLength length =
        wide ? [](Vek_pt_i2d from, Vek_pt_i2d to) {
          const double d = std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
          return vek::saturate<uint64_t>(std::ceil(d));
        }
             : swp::chessboardDistance;
    VekLinePattern* const pattern = stroke.pattern;
    const uint32_t period = swp::wholePixels(pattern->length);
    const bool centred = swp::isCentered(pattern);
    for (const swp::ArcPiece& piece : swp::visiblePieces(exact, window)) {
      const uint32_t phase =
          centred ? 0
                  : swp::advancePhase(swp::wholePixels(pattern->offset),
                                      swp::lengthUpTo(exact, piece.firstStep, length), period);
      if (wide) {
        Veki_point_list list = Veki_point_list::of(vek::pointList(piece.points));
        list.patternState = !centred;
        list.dashOffset = phase;
        strokeOnDevice({&list, 1});
        continue;
      }
      std::optional<PatternScope> shifted;
      if (!centred) shifted.emplace(stroke, phase);
      Vek_pt_list list = vek::pointList(piece.points);
      const swp::CoordSysScope onDevice(pipeline_.viewGroup->viewCache, Vek_coord_sys_2d::Device);
      table_.li1MultiPolyline(nullptr, 1, &list, 0);
    }
  }

  // The width of the line along an open arc, or of a closed shape's edges; none without edges.
  double strokeWidth() const {
    const VekContext2d& context = *pipeline_.ctx;
    if (isOpen()) return context.curStroke.width;
    return context.surfEdgeFlag ? context.surfEdgeWidth : 0;
  }

  // Half that width, or of a width several times the clip rectangle's, whose edges would be out
  // of sight all the same.
  double usefulHalfWidth() const {
    const double across = (clip_.xmax - clip_.xmin) + (clip_.ymax - clip_.ymin);
    const double width = strokeWidth();
    return std::isfinite(width) ? std::clamp(width, 0.0, 4 * across) / 2 : 0;
  }

  VekSwpCtx2dDef& pipeline_;
  VekConicData2d& conics_;
  const VekOpTable2d& table_;
  VekTransform& toDevice_;
  const Vek_bounds_d2d clip_;
  const bool isArcs_;
  const Vek_arc_fill_style fillStyle_;  // a circle is closed whatever the context says of arcs
  Veki_ellipse ellipse_;
  std::vector<ConicRecord> batch_;
  bool batchWithin_ = true;  // whether the clip rectangle holds every ellipse of the batch
};

// Circles are still circles in the model, so the visible part of the aperture is taken there.
void pickCircles(VekSwpCtx2dDef& pipeline, const VekConicData2d& circles, uint32_t count) {
  const Vek_bounds_d2d aperture = pipeline.ctx->pickAperture;
  const Vek_bounds_d2d clip = pipeline.viewGroup->getDcClipBounds();
  if (!overlaps(aperture, clip)) return;

  const double left = std::max(aperture.xmin, clip.xmin), top = std::max(aperture.ymin, clip.ymin);
  const double right = std::min(aperture.xmax, clip.xmax);
  const double bottom = std::min(aperture.ymax, clip.ymax);
  const auto inModel = [toModel = pipeline.viewGroup->getAnnotPlaceTrans()](double x, double y) {
    return toModel->transPt(Vek_pt_f2d{static_cast<float>(x), static_cast<float>(y)});
  };
  std::array corners{inModel(right, bottom), inModel(left, bottom), inModel(left, top),
                     inModel(right, top)};
  for (uint32_t i = 0; i < count; ++i) {
    Veki_conic_element circle = circles.apiElement(i);
    if (!DeviceArc{circle.center, circle.radius}.isDrawable()) continue;
    if (pipeline.pickCircle(corners.data(), circle.center, circle.radius)) return;
  }
}

// Of a list that is too small to see, the first element stands for all.
void drawOrPick(VekSwpCtx2dDef& pipeline, VekConicData2d conics, int tableSelector) {
  const uint32_t status = conics.apiBbox
                              ? VekiUt2dCheckBbox(pipeline.ctx, Vek_bbox_primitive::Circle,
                                                  conics.apiBbox, pipeline.viewGroup)
                              : 0;
  if (status & Vek_bbox::kOutsideView) return;
  const uint32_t count =
      status & Vek_bbox::kTooSmall ? std::min(conics.apiCount, 1u) : conics.apiCount;
  swp::whileMemoryLasts([&] {
    if (pipeline.ctx->pickMode && conics.kind == VekConicData2d::Kind::Circles) {
      pickCircles(pipeline, conics, count);
    } else {
      ConicRoad(pipeline, conics, tableSelector).draw(count);
    }
  });
}

}  // namespace

void VekSwpCtx2dDef::li1MultiArc(Vek_arc_list* arcs, int tableSelector) {
  drawOrPick(*this, VekConicData2d(*arcs), tableSelector);
}

void VekSwpCtx2dDef::li1MultiCircle(Vek_circle_list* circles, int tableSelector) {
  drawOrPick(*this, VekConicData2d(*circles), tableSelector);
}
