// Ellipses and elliptical arcs in device coordinates, which the caller knows to be visible.
//
// A batch whose ellipses all lie along the axes is scan-converted directly. One rotated ellipse
// sends the whole batch on as polygons or polylines of generated points.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/Scopes.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/ArcOutline.h"
#include "raster2d/FillArc.h"
#include "raster2d/PolyArc.h"
#include "vek/ConicData.h"

namespace {

using namespace swp;
using Kind = VekConicData2d::Kind;
using vek::InteriorStyle;

bool isUnrotated(float rotation) { return std::abs(rotation) < kAxisTolerance; }
bool isUpright(float rotation) { return std::abs(rotation - kTwoPi / 4) < kAxisTolerance; }

bool isAxisAligned(const Veki_conic_level& level) {
  for (size_t i = 0; i < level.count; ++i) {
    if (!isUnrotated(level.rotations[i]) && !isUpright(level.rotations[i])) return false;
  }
  return true;
}

int16_t toAngleUnits(float radians) {
  return static_cast<int16_t>(vek::saturate(double{radians} * kHalfTurn / std::numbers::pi));
}

// A start next to 0 becomes 0, in the caller's record too.
void setAngles(Veki_arc& arc, float& start, float end) {
  const bool wraps = end < start, wasFullTurn = isFullTurn(end - start);
  if (std::abs(start) < kAxisTolerance) start = 0;
  const float difference = end - start;
  const float extent = difference >= 0 ? difference
                       : wraps         ? static_cast<float>(difference + kTwoPi)
                                       : 0;
  arc.angle1 = toAngleUnits(start);
  arc.angle2 = wasFullTurn || isFullTurn(extent) ? kFullTurn : toAngleUnits(extent);
}

// The pixel in which a corner of the box lies, the same on either side of the origin: panning an
// arc by whole pixels moves its box by as many.
int32_t cornerPixel(float position) {
  if (position >= -0x1p30f && position < 0x1p30f) [[likely]] {
    const auto whole = static_cast<int32_t>(position);
    return whole - (static_cast<float>(whole) > position);
  }
  return vek::saturate(position);  // far beyond any raster, where no box is scanned
}

// The device arcs of a level, leaving out what is too large or too far away to be on any raster.
// A level of a few arcs, as a call of one circle makes, takes no allocation.
class DeviceArcs {
 public:
  DeviceArcs(const Veki_conic_level& level, Kind kind) {
    Veki_arc* out = few_.data();
    if (level.count > few_.size()) {
      many_.resize(level.count);
      out = many_.data();
    }
    data_ = out;
    for (size_t i = 0; i < level.count; ++i) {
      const Vek_pt_flag_f2d& center = level.centers[i];
      auto rx = static_cast<float>(level.xRadii[i]), ry = static_cast<float>(level.yRadii[i]);
      if (!isUnrotated(level.rotations[i])) std::swap(rx, ry);
      Veki_arc arc{.x = cornerPixel(center.x - rx),
                   .y = cornerPixel(center.y - ry),
                   .width = vek::saturate(2 * rx),
                   .height = vek::saturate(2 * ry),
                   .angle2 = kFullTurn,
                   .flag = center.flag};
      if (kind == Kind::Arcs) setAngles(arc, level.startAngles[i], level.endAngles[i]);
      if (isScannable(arc) && !std::isunordered(center.x, center.y)) data_[count_++] = arc;
    }
  }
  DeviceArcs(const DeviceArcs&) = delete;
  DeviceArcs& operator=(const DeviceArcs&) = delete;

  std::span<Veki_arc> arcs() { return {data_, count_}; }

 private:
  std::array<Veki_arc, 4> few_;
  std::vector<Veki_arc> many_;
  Veki_arc* data_ = nullptr;
  size_t count_ = 0;
};

// Draws axis-aligned arcs with the context's stroke, interior style and edges.
class ArcPainter {
 public:
  ArcPainter(VekSwpCtx2d& pipeline, Kind kind, int tableSelector, bool withinClip)
      : pipeline_(pipeline),
        context_(*pipeline.ctx),
        face_(context_.surfFrontAttr),
        kind_(kind),
        fillStyle_(kind == Kind::Arcs ? context_.arcFillStyle : Vek_arc_fill_style::Open),
        tableSelector_(tableSelector),
        withinClip_(withinClip) {}

  void draw(std::span<Veki_arc> arcs) const {
    if (kind_ == Kind::Arcs && fillStyle_ == Vek_arc_fill_style::Open) {
      setSpanControl({});
      return outline(arcs, context_.curStroke);
    }
    if (face_.interiorStyle < InteriorStyle::Solid || face_.interiorStyle > InteriorStyle::Empty) {
      return;
    }
    selectInterior();
    if (!context_.surfEdgeFlag) return drawInterior(arcs);
    for (Veki_arc& arc : arcs) {
      drawInterior({&arc, 1});
      if (arc.flag == 0) continue;
      setSpanControl({});
      outline({&arc, 1}, edgeStroke());
      selectInterior();
    }
  }

 private:
  void setSpanControl(const Veki_fill_attr_2d& attributes) const {
    pipeline_.dpCtx->table(tableSelector_).li3SetSpanControl(&attributes);
  }

  void selectInterior() const {
    const InteriorStyle style = face_.interiorStyle;
    if (style == InteriorStyle::Empty) return;
    const bool plain = style == InteriorStyle::Solid || style == InteriorStyle::Hollow;
    setSpanControl(plain ? Veki_fill_attr_2d{} : Veki_fill_attr_2d{style, face_.styleParams});
  }

  void drawInterior(std::span<Veki_arc> arcs) const {
    if (face_.interiorStyle == InteriorStyle::Hollow) {
      outline(arcs, {.color = face_.color, .width = 0, .miterLimit = 0});
    } else if (face_.interiorStyle != InteriorStyle::Empty) {
      polyFillArc(static_cast<int>(arcs.size()), arcs.data(), fillStyle_, &VekSwpCtx2dDef::spanList,
                  pipeline_.dpCtx, &face_.color, tableSelector_,
                  withinClip_ ? nullptr : pipeline_.viewGroup);
    }
  }

  Veki_stroke edgeStroke() const {
    // Not one of the named styles; it is drawn as a bevel.
    constexpr Vek_line_join kEdgeJoin{3};
    constexpr float kClosingMiterLimit = 10;  // a whole ellipse has no closing lines
    return {.color = context_.surfEdgeColor,
            .color2 = context_.surfEdgeAltColor,
            .width = context_.surfEdgeWidth,
            .style = context_.surfEdgeStyle,
            .pattern = context_.surfEdgePattern,
            .join = kEdgeJoin,
            .miterLimit = kind_ == Kind::Arcs ? kClosingMiterLimit : 0};
  }

  void outline(std::span<Veki_arc> arcs, const Veki_stroke& stroke) const {
    const bool dashed = stroke.style != Vek_line_style::Solid && stroke.pattern;
    const VekLinePattern pattern = dashed ? *stroke.pattern : VekLinePattern();
    polyArc(static_cast<int>(arcs.size()), arcs.data(), wholePixels(stroke.width), stroke.style,
            stroke.join, stroke.cap, stroke.miterLimit, vek::saturate(pattern.offset),
            pattern.numDashes, pattern.dashes, stroke.pattern, fillStyle_, pipeline_.dpCtx,
            tableSelector_, &VekSwpCtx2dDef::spanList, &stroke.color, &stroke.color2,
            pipeline_.viewGroup);
  }

  VekSwpCtx2d& pipeline_;
  const VekContext2d& context_;
  const Veki_surf_face_attr& face_;
  Kind kind_;
  Vek_arc_fill_style fillStyle_;
  int tableSelector_;
  bool withinClip_;  // the caller knows every ellipse to lie in the clip rectangle
};

void drawByPoints(VekSwpCtx2dDef& pipeline, const Veki_conic_level& level, Kind kind,
                  const VekOpTable2d& table) {
  VekPrimData primitive;
  for (size_t i = 0; i < level.count; ++i) {
    ArcOutline arc{level.centers[i], level.xRadii[i], level.yRadii[i], level.rotations[i]};
    const double rx = arc.xRadius, ry = arc.yRadius;
    arc.step = outlineStep(std::sqrt(rx * rx + ry * ry));
    if (kind == Kind::Arcs) {
      arc.startAngle = level.startAngles[i];
      arc.endAngle = level.endAngles[i];
      arc.fillStyle = pipeline.ctx->arcFillStyle;
    }
    const double halfWidth = wideHalfWidth(pipeline.ctx->curStroke, arc.fillStyle);
    Veki_point_list points = Veki_point_list::of(pipeline.traceOutline(arc, halfWidth));
    if (!pipeline.arcDevicePoints.empty()) points.devicePoints = pipeline.arcDevicePoints.data();

    const LevelScope scope(primitive);
    *primitive.newLevel(false) = {
        .numPtLists = 1, .ptLists = &points, .listFlag = true, .facets = {}};
    if (arc.fillStyle == Vek_arc_fill_style::Open) {
      table.li2MultiPolyline(&primitive, 0);
    } else {
      const ClosedScope closed(primitive);
      table.li2GeneralPolygon(&primitive, 0);
    }
  }
}

void drawConics(VekSwpCtx2dDef& pipeline, VekConicData2d& conics, Kind kind, int tableSelector) {
  const Veki_conic_level& level = *conics.getCurrentLevelData();
  whileMemoryLasts([&] {
    if (!isAxisAligned(level)) {
      return drawByPoints(pipeline, level, kind, pipeline.dpCtx->table(tableSelector));
    }
    DeviceArcs arcs(level, kind);
    ArcPainter(pipeline, kind, tableSelector, level.withinClip).draw(arcs.arcs());
  });
}

}  // namespace

void VekSwpCtx2dDef::li2MultiEllipse(VekConicData2d* conics, int tableSelector) {
  drawConics(*this, *conics, Kind::Circles, tableSelector);
}

void VekSwpCtx2dDef::li2MultiEllipticalArc(VekConicData2d* conics, int tableSelector) {
  drawConics(*this, *conics, Kind::Arcs, tableSelector);
}
