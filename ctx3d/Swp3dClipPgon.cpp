// Clipping of one 3D polygon, with every component of its points, to the device box.
//
// A flag word governs the edge that ends at its vertex. What is left of a cut edge keeps its word,
// and an edge that the clip lays along a side of the box is marked as internal.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

#include "common/Failure.h"
#include "ctx3d/Swp3dClip.h"
#include "ctx3d/Swp3dTransform.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/Li2Rules.h"

namespace swp {
namespace {

// Whether the outline of what is clipped may be drawn as lines: hollow, in the stroke of a side,
// or as edges. Back faces take the back side's style only where the sides are told apart.
bool mayBeHollow(const VekContext3d& ctx) {
  using vek::InteriorStyle;
  return ctx.surfFrontAttr.interiorStyle == InteriorStyle::Hollow ||
         (ctx.faceDistinguish && ctx.surfBackAttr.interiorStyle == InteriorStyle::Hollow);
}

bool mayHaveEdges(const VekContext3d& ctx) { return ctx.surfEdgeFlag || ctx.silhouetteEdges; }

bool outlineMayBeDrawn(const VekContext3d& ctx) { return mayBeHollow(ctx) || mayHaveEdges(ctx); }

// The same for thin lines, which draw the whole edges that the view cuts.
bool thinOutlineMayBeDrawn(const VekContext3d& ctx) {
  return (mayBeHollow(ctx) && !isWide(ctx, Veki_stroke{}.width)) ||
         (mayHaveEdges(ctx) && !isWide(ctx, ctx.surfEdgeWidth));
}

// How far the sides of the wide lines that may draw the outline reach beyond its edges: the
// surface's own stroke where it is wide, and the edge stroke's.
std::optional<double> wideOutlineReach(const VekContext3d& ctx) {
  std::optional<double> reach;
  const auto widen = [&](const Veki_stroke& stroke) {
    reach = std::max(reach.value_or(0), wideReachOf(stroke));
  };
  if (mayBeHollow(ctx) && isWide(ctx, Veki_stroke{}.width)) widen(Veki_stroke{});
  if (mayHaveEdges(ctx) && isWide(ctx, ctx.surfEdgeWidth)) {
    widen(Veki_stroke{.width = ctx.surfEdgeWidth, .join = ctx.surfEdgeJoin});
  }
  return reach;
}

size_t dataValuesPerPoint(const Veki_point_list& list) {
  return list.ptType.hasData() ? list.numDataValues : 0;
}

// Where the line road puts a corner of the fill, so that an edge drawn as a thin line is that line
// in every view, however far out its corners lie: beyond the whole pixels of single precision, the
// transforms of two views round a corner differently, by pixels.
Vek_pt_f3d steadyCorner(const Veki_swp_clip_vert& corner) {
  return steadyDevicePoint({corner.device.x, corner.device.y, corner.device.z}, corner.exact);
}

// The greatest float below a whole number, without the library call.
float floatBelow(float whole) {
  if (whole == 0) return -std::numeric_limits<float>::denorm_min();
  const auto bits = std::bit_cast<int32_t>(whole);
  return std::bit_cast<float>(whole > 0 ? bits - 1 : bits + 1);
}

// The y of a corner that the clip made where an edge's line meets the box's side x = `bound`,
// rounded to single precision, moved where need be by a float step to the side of a row on which
// that line meets the box. Rounding can carry the corner across a row that the line passes within a
// hair of the box's side, and along a side near level the line lies pixels from the box there: that
// row would go to the box's side of the corner, where the line still crosses the view, or to the
// edge's, where it has left it. So the fill finds on each row its part of the edge where the whole
// edge lies, and nowhere else.
float rowsOfLineAt(float y, float bound, const Veki_side_line& line) {
  constexpr double kAgree = 1.0 / 1024;
  const double dx = double{line.to.x} - line.from.x;
  if (dx == 0) return y;
  const double meets =
      line.from.y + (bound - line.from.x) * ((double{line.to.y} - line.from.y) / dx);
  const double row = std::floor(meets);
  if (std::abs(meets - y) > kAgree || std::floor(double{y}) == row) return y;
  if (y < meets) return static_cast<float>(row);
  return floatBelow(static_cast<float>(row + 1));
}

}  // namespace

bool outlineMayReachIntoView(const VekContext3d& ctx) {
  return !ctx.pickMode && outlineMayBeDrawn(ctx);
}

void ClipStorage::provide(Veki_point_list& list, size_t count, const Veki_point_list& model) {
  list.coords = roomIn(coords_, count);
  list.flags = roomIn(flags_, count);
  if (model.ptType.hasColor()) list.colors = roomIn(colors_, count);
  if (const size_t values = dataValuesPerPoint(model)) {
    list.dataValues = {roomIn(dataValues_, count * values), values * sizeof(float)};
  }
  if (model.hasLightComps) {
    list.lightComp1 = roomIn(lightComp1_, count);
    list.lightComp2 = roomIn(lightComp2_, count);
  }
}

void ClipStorage::provideEdgeCuts(Veki_clip_record& record, size_t count) {
  record.edgeCuts = count ? roomIn(edgeCuts_, count) : nullptr;
  record.numEdgeCuts = static_cast<uint32_t>(count);
}

Veki_clip_record& ClipStorage::provideRecord(Veki_point_list& list) {
  record_ = {};
  list.clip = &record_;
  return record_;
}

void ClipStorage::provideClipVertices(Veki_clip_record& record, size_t count, size_t points) {
  record.clipVertices = count ? roomIn(clipVertices_, count) : nullptr;
  record.clipVertexOf = count ? roomIn(clipVertexOf_, points) : nullptr;
  record.numClipVertices = static_cast<uint32_t>(count);
}

Veki_whole_corner* ClipStorage::provideWholeCorners(Veki_clip_record& record, size_t count) {
  Veki_whole_corner* corners = roomIn(wholeCorners_, count);
  record.wholeCorners = corners;
  record.numWholeCorners = static_cast<uint32_t>(count);
  return corners;
}

Veki_side_line* ClipStorage::provideSideLines(Veki_clip_record& record, size_t count) {
  Veki_side_line* lines = roomIn(sideLines_, count);
  record.sideLines = lines;
  return lines;
}

void PolygonClipper::clip(VekViewGrp3dItf& view, ClipReach reach, Outline outline,
                          std::optional<double> wideReach, bool rgb, const Polygon& polygon,
                          bool transform, bool negate, Veki_point_list& out, ClipStorage& storage) {
  const bool edgesAtCentres = outline != Outline::None;
  box = ClipBox(view, reach);
  edgeBox.reset();
  if (edgesAtCentres && reach != ClipReach::PixelCentres) {
    edgeBox.emplace(view, ClipReach::PixelCentres);
  }
  clipPtType = polygon.in.ptType;
  clipDataCount = dataValuesPerPoint(polygon.in);
  clipRgb = rgb;
  clipLightComps = polygon.in.hasLightComps;
  clipKeepW = transform;
  clipCornerCount = polygon.numPts;

  load(polygon, transform ? &view : nullptr, negate);
  clipPolygonToPlanes3d();
  if (edgeBox) endEdgesAtPixelCentres();
  // Only an outline of thin or wide lines of which the clip has cut, split or left out an edge
  // needs the edges' cuts.
  const bool thin = outline == Outline::Thin;
  const bool cut =
      edgeBox && (thin || wideReach) && (clipVertBuf.size() > polygon.numPts || clipPtrsA.empty());
  // Where only the depth planes cut the fill, it is the whole fill.
  const bool moved = clipVertBuf.size() > sidesFrom && !clipPtrsA.empty();
  Veki_clip_record& record = storage.provideRecord(out);
  record.lead = cut || moved ? leadPoint() : std::nullopt;
  storage.provideEdgeCuts(record, cut ? polygon.numPts : 0);
  if (cut) storeEdgeCuts(record);
  if (cut && wideReach) storeWideEdgeCuts(record, *wideReach);
  if (cut && clipPtrsA.empty()) standInForEdges(record, thin, wideReach.has_value());
  storage.provide(out, clipPtrsA.size(), polygon.in);
  storage.provideClipVertices(record, moved ? clipVertBuf.size() : 0, clipPtrsA.size());
  if (moved) storeClipVertices(record);
  if (moved && !wholeRing.empty()) [[unlikely]]
    storeWholeCorners(record, storage);
  if (!store(out, storage.provideSideLines(record, clipPtrsA.size()))) return;
  out.numPts = static_cast<uint32_t>(clipPtrsA.size());
}

// A fill that a view holds whole is cued by its first point where cueing takes one point: the
// first point of the fill as the depth planes alone clip it, at the depth at which `store` would
// put it.
std::optional<Veki_lead_point> PolygonClipper::leadPoint() const {
  if (!wholeLead) return std::nullopt;
  const Veki_swp_clip_vert& lead = clipVertBuf[*wholeLead];
  const std::optional<float> depth = deviceDepth(lead);
  if (!depth) return std::nullopt;
  return Veki_lead_point{*depth, lead.color};
}

std::optional<float> PolygonClipper::deviceDepth(const Veki_swp_clip_vert& vertex) const {
  const std::optional<Vek_pt_f3d> device =
      box.settle({vertex.device.x, vertex.device.y, vertex.device.z});
  if (!device) return std::nullopt;
  return std::max(device->z, 0.0f);
}

// Every vertex, so that a cue per point can cue those of the whole fill and blend between them
// where the view's sides made a vertex.
void PolygonClipper::storeClipVertices(const Veki_clip_record& record) const {
  for (size_t i = 0; i < clipVertBuf.size(); ++i) {
    const Veki_swp_clip_vert& vertex = clipVertBuf[i];
    Veki_clip_vertex& stored = record.clipVertices[i];
    stored.made = i >= sidesFrom;
    stored.cued = vertex.color;
    if (stored.made) {
      stored.from = vertex.madeFrom;
      stored.to = vertex.madeTo;
      stored.t = vertex.madeAt;
    } else {
      stored.depth = deviceDepth(vertex).value_or(0);
      stored.color = vertex.color;
    }
  }
  std::ranges::copy(clipPtrsA, record.clipVertexOf);
}

// Whether the sides' vertices could not carry the colours that the whole fill may blend between
// its corners, its own or cued: with more than three, which need lie on no plane, or with indices,
// which the clip rounds. A contour of more than three corners that the depth planes leave three
// may be one of several, whose spans blend between the edges of different contours.
bool PolygonClipper::blendsAsWhole(size_t corners) const {
  return corners > 3 || clipCornerCount > 3 || !clipRgb;
}

// Where every corner lies in front of the eye and within the whole pixels of single precision, as
// the view that draws the fill whole has them.
void PolygonClipper::storeWholeCorners(Veki_clip_record& record, ClipStorage& storage) const {
  for (const VertexIndex i : wholeRing) {
    const Vek_pt_f3h& p = clipVertBuf[i].device;
    if (!(p.w > 0) || liesBeyondWholePixels({p.x, p.y, p.z}) || !deviceDepth(clipVertBuf[i])) {
      return;
    }
  }
  Veki_whole_corner* corners = storage.provideWholeCorners(record, wholeRing.size());
  for (size_t k = 0, count = wholeRing.size(); k < count; ++k) {
    const Veki_swp_clip_vert& vertex = clipVertBuf[wholeRing[k]];
    const Veki_swp_clip_vert& start = clipVertBuf[wholeRing[(k + count - 1) % count]];
    corners[k] = {{vertex.device.x, vertex.device.y, *deviceDepth(vertex)},
                  wholeRing[k],
                  sideLineTo(start, vertex)};
  }
  // A pixel is filled where its centre lies beyond a side's bound on the inside, as the clipped
  // contour's sides have it.
  const auto bound = [&](BoxSide side, bool low) {
    if (!(box.clipPlaneMask & side.bit())) return low ? -INT32_MAX : INT32_MAX;
    const float value = box.clipBounds[side.index];
    return static_cast<int32_t>(std::floor(value)) + (low ? 1 : 0);
  };
  record.viewPixels = {bound(BoxSide{0}, true), bound(BoxSide{1}, false), bound(BoxSide{2}, true),
                       bound(BoxSide{3}, false)};
}

// Where the clip leaves nothing of the fill, edges within reach of the view are still drawn. They
// go with a contour of two points at one place, which has no area to fill.
void PolygonClipper::standInForEdges(const Veki_clip_record& record, bool thin, bool wide) {
  const std::span<const Veki_edge_cut> edges{record.edgeCuts, record.numEdgeCuts};
  if (std::ranges::none_of(edges, [&](const Veki_edge_cut& edge) {
        return (thin && edge.shown) || (wide && edge.wide.shown);
      })) {
    return;
  }
  const VertexIndex standIn = addInternalCopy(0);
  clipPtrsA.assign(2, standIn);
}

// A corner that the clip keeps lands where every other way of a model point to the device puts
// it, since it is mapped there the same way; only the crossings come from the clip.
void PolygonClipper::load(const Polygon& polygon, VekViewGrp3dItf* transformingView, bool negate) {
  std::optional<Projector> projector;
  const vek::Matrix* exactMatrix = nullptr;
  if (transformingView) {
    projector.emplace(*transformingView);
    exactMatrix = &transformingView->getDvmTrans()->matrix();
  }
  const Veki_point_list& in = polygon.in;
  clipVertBuf.clear();
  clipDataBuf.clear();
  for (uint32_t i = 0; i < polygon.numPts; ++i) {
    Veki_swp_clip_vert& vertex = clipVertBuf.emplace_back();
    const Veki_point_list& source = i == 0 ? polygon.first : in;
    vertex.exact = loadExactPoint(clipPtType, source.coords, i, exactMatrix, negate);
    vertex.edge = i;
    if (projector) {
      const ClipPoint clip = clipPtType.hasW()
                                 ? projector->toClip(source.coords.as<Vek_pt_f3h>()[i])
                                 : projector->toClip(source.coords.as<Vek_pt_f3d>()[i]);
      // Negating all four coordinates leaves the quotients as they are.
      const Vek_pt_f3d onDevice = projector->toDevice(clip);
      vertex.device = {onDevice.x, onDevice.y, onDevice.z,
                       static_cast<float>(negate ? -clip.w : clip.w)};
    } else {
      const Vek_pt_f3h given = loadClipPoint(clipPtType, source.coords, i, nullptr, false);
      const Vek_pt_f3d onDevice = divideByW(given);
      vertex.device = {onDevice.x, onDevice.y, onDevice.z, given.w};
    }
    if (clipPtType.hasColor()) vertex.color = in.colors[i];
    if (clipPtType.hasFlag()) vertex.flag = in.flags[i];
    if (clipDataCount > 0) {
      vertex.firstDataValue = clipDataBuf.size();
      const float* values = &in.dataValues[i];
      clipDataBuf.insert(clipDataBuf.end(), values, values + clipDataCount);
    }
    if (clipLightComps) {
      vertex.lightComp1 = in.lightComp1[i];
      vertex.lightComp2 = in.lightComp2[i];
    }
  }
}

// The depth planes first, so that what the sides leave lies within the fill that a view holding
// the whole of it shows.
void PolygonClipper::clipPolygonToPlanes3d() {
  clipPtrsA.resize(clipVertBuf.size());
  std::iota(clipPtrsA.begin(), clipPtrsA.end(), VertexIndex{0});
  const auto clipTo = [this](uint32_t planes) {
    clipContour<ClosingEdge::Last>(
        clipPtrsA, clipPtrsB, planes,
        [this](VertexIndex i, BoxSide side) {
          return static_cast<float>(box.distance(clipVertBuf[i].exact, side));
        },
        [this](const Crossing<VertexIndex>& crossing) { return addCrossing(crossing); });
  };
  clipTo(box.clipPlaneMask & ~kSidesXY);
  wholeLead = clipPtrsA.empty() ? std::nullopt : std::optional(clipPtrsA.front());
  wholeRing.clear();
  if (blendsAsWhole(clipPtrsA.size())) [[unlikely]]
    wholeRing.assign(clipPtrsA.begin(), clipPtrsA.end());
  sidesFrom = clipVertBuf.size();
  clipTo(box.clipPlaneMask & kSidesXY);
}

// Walks the clipped contour once more for each side, keeping every vertex: an edge that passes
// a pixel centre side is split there, and whatever lies beyond it, in the half pixel that only the
// fill reaches, becomes internal. So an outline or an edge of the fill lights the pixels that the
// same edge drawn as a line would, and none beyond the box.
void PolygonClipper::endEdgesAtPixelCentres() {
  const ClipBox& centres = *edgeBox;
  for (uint32_t sides = centres.clipPlaneMask & kSidesXY; sides != 0 && !clipPtrsA.empty();
       sides &= sides - 1) {
    const BoxSide side{static_cast<unsigned>(std::countr_zero(sides))};
    const auto beyond = [&](VertexIndex i) {
      return side.excludes(static_cast<float>(centres.distance(clipVertBuf[i].exact, side)));
    };
    clipPtrsB.clear();
    VertexIndex from = clipPtrsA.back();
    bool fromBeyond = beyond(from);
    for (const VertexIndex to : clipPtrsA) {
      const bool toBeyond = beyond(to);
      if (fromBeyond != toBeyond) {
        const EdgeFraction place =
            centres.crossingAt(clipVertBuf[from].exact, clipVertBuf[to].exact, side, 0.5);
        const uint32_t flag = toBeyond ? clipVertBuf[to].flag : vek::vertex_flag::kInternal;
        clipPtrsB.push_back(addVertexAt(from, to, place, flag));
      }
      clipPtrsB.push_back(toBeyond ? addInternalCopy(to) : to);
      from = to;
      fromBeyond = toBeyond;
    }
    std::swap(clipPtrsA, clipPtrsB);
  }
}

PolygonClipper::VertexIndex PolygonClipper::addCrossing(const Crossing<VertexIndex>& crossing) {
  const EdgeFraction place = box.crossingAt(
      clipVertBuf[crossing.from].exact, clipVertBuf[crossing.to].exact, crossing.side, crossing.t);
  const uint32_t flag =
      crossing.enters ? vek::vertex_flag::kInternal : clipVertBuf[crossing.to].flag;
  const VertexIndex vertex = addVertexAt(crossing.from, crossing.to, place, flag);
  // Leaving, the segment to here is a piece of the one cut, which may itself lie along the box.
  if (crossing.enters) clipVertBuf[vertex].alongBox = true;
  return vertex;
}

// The point at `place` on an edge, with everything that it carries.
PolygonClipper::VertexIndex PolygonClipper::addVertexAt(VertexIndex fromIndex, VertexIndex toIndex,
                                                        EdgeFraction place, uint32_t flag) {
  const Veki_swp_clip_vert& from = clipVertBuf[fromIndex];
  const Veki_swp_clip_vert& to = clipVertBuf[toIndex];
  const double t = place.t;
  Veki_swp_clip_vert vertex;
  vertex.exact = interpolate(from.exact, to.exact, place);
  const Vek_pt_f3d onDevice = divideByW(vertex.exact);
  vertex.device = {onDevice.x, onDevice.y, onDevice.z, static_cast<float>(vertex.exact.w)};
  vertex.flag = flag;
  vertex.edge = to.edge;
  vertex.madeFrom = fromIndex;
  vertex.madeTo = toIndex;
  vertex.madeAt = t;
  vertex.alongBox = to.alongBox;
  if (clipPtType.hasColor()) vertex.color = interpolateColor(from.color, to.color, t, clipRgb);
  vertex.firstDataValue = clipDataBuf.size();
  for (size_t k = 0; k < clipDataCount; ++k) {
    clipDataBuf.push_back(
        interpolate(clipDataBuf[from.firstDataValue + k], clipDataBuf[to.firstDataValue + k], t));
  }
  if (clipLightComps) {
    vertex.lightComp1 = interpolateColor(from.lightComp1, to.lightComp1, t, /*rgb=*/true);
    vertex.lightComp2 = interpolateColor(from.lightComp2, to.lightComp2, t, /*rgb=*/true);
  }
  clipVertBuf.push_back(vertex);
  return static_cast<VertexIndex>(clipVertBuf.size() - 1);
}

// The same vertex, whose edge is not drawn.
PolygonClipper::VertexIndex PolygonClipper::addInternalCopy(VertexIndex index) {
  if (clipVertBuf[index].flag == vek::vertex_flag::kInternal) return index;
  Veki_swp_clip_vert copy = clipVertBuf[index];
  copy.flag = vek::vertex_flag::kInternal;
  copy.madeFrom = copy.madeTo = index;
  copy.madeAt = 0;
  clipVertBuf.push_back(copy);
  return static_cast<VertexIndex>(clipVertBuf.size() - 1);
}

// Fails when a vertex has no place on the device.
bool PolygonClipper::store(Veki_point_list& out, Veki_side_line* sideLines) const {
  const size_t count = clipPtrsA.size();
  for (size_t i = 0; i < count; ++i) {
    const Veki_swp_clip_vert& vertex = clipVertBuf[clipPtrsA[i]];
    const std::optional<Vek_pt_f3d> device =
        box.settle({vertex.device.x, vertex.device.y, vertex.device.z});
    if (!device) return false;

    out.point<Vek_pt_f3h>(i) = {device->x, device->y, std::max(device->z, 0.0f),
                                clipKeepW ? vertex.device.w : 1};
    out.flags[i] = vertex.flag;
    sideLines[i] = sideLineTo(clipVertBuf[clipPtrsA[(i + count - 1) % count]], vertex);
    if (clipPtType.hasColor()) out.colors[i] = vertex.color;
    if (clipDataCount > 0) {
      std::copy_n(&clipDataBuf[vertex.firstDataValue], clipDataCount, &out.dataValues[i]);
    }
    if (clipLightComps) {
      out.lightComp1[i] = vertex.lightComp1;
      out.lightComp2[i] = vertex.lightComp2;
    }
  }
  keepRowsOfSideLines(out, sideLines);
  return true;
}

// Each corner where the contour turns from an edge's line onto the box's left or right side, or
// from that side onto an edge, lies on the rows of that line.
void PolygonClipper::keepRowsOfSideLines(Veki_point_list& out,
                                         const Veki_side_line* sideLines) const {
  constexpr float kOnSide = 1.0f / 1024;
  const float top = box.clipBounds[2], bottom = box.clipBounds[3];
  for (size_t i = 0, count = clipPtrsA.size(); i < count; ++i) {
    const size_t next = (i + 1) % count;
    const bool toAlongBox = clipVertBuf[clipPtrsA[i]].alongBox;
    const bool fromAlongBox = clipVertBuf[clipPtrsA[next]].alongBox;
    if (toAlongBox == fromAlongBox) continue;
    const Veki_side_line& line = toAlongBox ? sideLines[next] : sideLines[i];
    if (!line.known) continue;
    Vek_pt_f3h& corner = out.point<Vek_pt_f3h>(i);
    for (const unsigned index : {0u, 1u}) {
      const float bound = box.clipBounds[index];
      if (!(box.clipPlaneMask & BoxSide{index}.bit()) || std::abs(corner.x - bound) > kOnSide) {
        continue;
      }
      const float y = rowsOfLineAt(corner.y, bound, line);
      if (top <= y && y <= bottom) corner.y = y;
    }
  }
}

namespace {

// The line through the device points of `a` and `b`, given in homogeneous device coordinates and
// not at infinity, as two points of single precision that every view finds alike. One is `corner`,
// where the edge has a corner that single precision holds, and the other the line's point 2^20
// further along its longer axis; elsewhere they are its points where that axis takes the values 0
// and 4096, about the device's pixels, where rounding moves them least. A point's other coordinate
// is formed in double precision from the nearer of `a` and `b` and rounded once. The line runs the
// way that `along` points. It is unknown where it runs across that, or where both points lie more
// than 2^31 pixels out, beyond which a fill's sides are not found to within a pixel fraction.
Veki_side_line steadyLineThrough(const ExactPoint& a, const ExactPoint& b, Vek_pt_f2d along,
                                 std::optional<Vek_pt_f2d> corner) {
  constexpr double kOther = 4096, kFarther = 0x1p20, kFarthest = 0x1p31;
  const std::array<double, 2> p{a.x / a.w, a.y / a.w}, q{b.x / b.w, b.y / b.w};
  const std::array<double, 2> d{q[0] - p[0], q[1] - p[1]};
  const size_t major = std::abs(d[0]) >= std::abs(d[1]) ? 0 : 1, minor = 1 - major;
  if (!std::isfinite(d[major]) || d[major] == 0) return {};
  const auto at = [&](double value) {
    const std::array<double, 2>& from =
        std::abs(p[major] - value) <= std::abs(q[major] - value) ? p : q;
    const double other = from[minor] + (value - from[major]) * (d[minor] / d[major]);
    return major == 0 ? Vek_pt_f2d{static_cast<float>(value), static_cast<float>(other)}
                      : Vek_pt_f2d{static_cast<float>(other), static_cast<float>(value)};
  };
  if (std::min(std::abs(p[major]), std::abs(q[major])) > kFarthest) return {};
  const Vek_pt_f2d first = corner ? *corner : at(0);
  const Vek_pt_f2d second = at((major == 0 ? first.x : first.y) + (corner ? kFarther : kOther));
  if (!std::isfinite(second.x) || !std::isfinite(second.y)) return {};
  const double forward =
      (double{second.x} - first.x) * along.x + (double{second.y} - first.y) * along.y;
  if (forward == 0) return {};
  return forward > 0 ? Veki_side_line{first, second, true} : Veki_side_line{second, first, true};
}

}  // namespace

// The line of the polygon's edge on which the segment from `start` to `vertex` lies: through the
// edge's corners where a view may draw the polygon whole, where both lie in front of the eye and
// within the whole pixels of single precision. Beyond those a corner's rounding may move the line
// by pixels, and every view cuts the edge, each at its own place: there it is the line through the
// corners in double precision, put as every view puts it.
Veki_side_line PolygonClipper::sideLineTo(const Veki_swp_clip_vert& start,
                                          const Veki_swp_clip_vert& vertex) const {
  if (vertex.alongBox) return {};
  const Veki_swp_clip_vert& from =
      clipVertBuf[(vertex.edge + clipCornerCount - 1) % clipCornerCount];
  const Veki_swp_clip_vert& to = clipVertBuf[vertex.edge];
  const auto drawsWhole = [](const Vek_pt_f3h& p) {
    return p.w > 0 && !liesBeyondWholePixels({p.x, p.y, p.z});
  };
  const bool fromWhole = drawsWhole(from.device), toWhole = drawsWhole(to.device);
  if (fromWhole && toWhole) {
    return {{from.device.x, from.device.y}, {to.device.x, to.device.y}, true};
  }
  if (from.exact.w == 0 || to.exact.w == 0) return {};
  std::optional<Vek_pt_f2d> corner;
  if (fromWhole) corner = Vek_pt_f2d{from.device.x, from.device.y};
  if (toWhole) corner = Vek_pt_f2d{to.device.x, to.device.y};
  return steadyLineThrough(from.exact, to.exact,
                           {vertex.device.x - start.device.x, vertex.device.y - start.device.y},
                           corner);
}

namespace {

// How far along the edge from a to b a point on it lies, as a fraction, by the coordinate in which
// the edge is longest.
double fractionAlong(const ExactPoint& a, const ExactPoint& b, const ExactPoint& p) {
  const std::array<double, 4> from{a.x, a.y, a.z, a.w}, to{b.x, b.y, b.z, b.w},
      at{p.x, p.y, p.z, p.w};
  size_t longest = 0;
  for (size_t k = 1; k < 4; ++k) {
    if (std::abs(to[k] - from[k]) > std::abs(to[longest] - from[longest])) longest = k;
  }
  const double extent = to[longest] - from[longest];
  return extent == 0 ? 0 : (at[longest] - from[longest]) / extent;
}

// The stretch of an edge between two fractions of the way along it.
struct Stretch {
  double from = 0, to = 1;

  // A fraction of the way along the edge as one of the way along the stretch.
  double share(double fraction) const { return to == from ? 0 : (fraction - from) / (to - from); }
};

}  // namespace

// A thin outline of a fill whose edges the clip cut or split draws each edge as the view shows the
// whole edge, so that it lights the pixels of the edge drawn as a line: the stretch of the edge's
// own pixel line whose pixels lie in the view, in the same phase. An edge that the fill's clip
// leaves out, within a pixel beyond a side, still lights the pixels that it truncates to there.
// The colours, which go linearly along the edge, are found between those of the clipped contour's
// points at the ends of what is left of the edge, where they may have been cued or lit since.
void PolygonClipper::storeEdgeCuts(const Veki_clip_record& record) const {
  const uint32_t corners = clipCornerCount;
  Veki_edge_cut* edges = record.edgeCuts;
  const auto cornersOf = [&](uint32_t end) {
    return std::pair<const Veki_swp_clip_vert&, const Veki_swp_clip_vert&>{
        clipVertBuf[(end + corners - 1) % corners], clipVertBuf[end]};
  };
  for (uint32_t end = 0; end < corners; ++end) {
    const auto& [a, b] = cornersOf(end);
    edges[end] = thinEdgeCut(*edgeBox, a.exact, b.exact, steadyCorner(a), steadyCorner(b));
    edges[end].flag = b.flag;
    edges[end].rgb = clipRgb;
    if (clipPtType.hasColor()) {
      edges[end].wholeStartColor =
          interpolateColor(a.color, b.color, edges[end].drawnFrom, clipRgb);
      edges[end].wholeEndColor = interpolateColor(a.color, b.color, edges[end].drawnTo, clipRgb);
    }
  }
  // An edge takes the colours of the segment on it that is drawn, else of any segment on it, else
  // its corners'.
  const size_t count = clipPtrsA.size();
  for (uint32_t end = 0; end < corners; ++end) edges[end].hasOwnColors = clipPtType.hasColor();
  for (const bool drawn : {false, true}) {
    for (size_t i = 0; i < count; ++i) {
      const Veki_swp_clip_vert& point = clipVertBuf[clipPtrsA[i]];
      if (drawn && (point.flag & vek::vertex_flag::kInternal)) continue;
      Veki_edge_cut& edge = record.edgeCuts[point.edge];
      edge.toPoint = static_cast<uint32_t>(i);
      edge.fromPoint = static_cast<uint32_t>((i + count - 1) % count);
      edge.hasOwnColors = false;
    }
  }
  for (uint32_t end = 0; end < corners; ++end) {
    Veki_edge_cut& edge = edges[end];
    const auto& [a, b] = cornersOf(end);
    if (edge.hasOwnColors || count == 0) {
      edge.hasOwnColors = clipPtType.hasColor();
      edge.startColor = interpolateColor(a.color, b.color, edge.colorFrom, clipRgb);
      edge.endColor = interpolateColor(a.color, b.color, edge.colorTo, clipRgb);
      continue;
    }
    const double from =
        fractionAlong(a.exact, b.exact, clipVertBuf[clipPtrsA[edge.fromPoint]].exact);
    const double to = fractionAlong(a.exact, b.exact, clipVertBuf[clipPtrsA[edge.toPoint]].exact);
    const double span = to - from;
    edge.colorFrom = span == 0 ? 0 : (edge.colorFrom - from) / span;
    edge.colorTo = span == 0 ? 0 : (edge.colorTo - from) / span;
  }
}

// A wide outline draws each edge as a piece of its whole part as drawn, of which the view keeps
// what lies in it. The colours at the ends of that part are found as the thin edge's are.
void PolygonClipper::storeWideEdgeCuts(const Veki_clip_record& record, double reach) const {
  const uint32_t corners = clipCornerCount;
  const size_t count = clipPtrsA.size();
  for (uint32_t end = 0; end < corners; ++end) {
    const Veki_swp_clip_vert& a = clipVertBuf[(end + corners - 1) % corners];
    const Veki_swp_clip_vert& b = clipVertBuf[end];
    const Veki_edge_cut& thin = record.edgeCuts[end];
    Veki_wide_edge_cut& edge = record.edgeCuts[end].wide;
    edge = wideEdgeCut(*edgeBox, reach, a.exact, b.exact, {a.device.x, a.device.y, a.device.z},
                       {b.device.x, b.device.y, b.device.z});
    if (thin.hasOwnColors || count == 0) {
      edge.startColor = interpolateColor(a.color, b.color, edge.colorFrom, clipRgb);
      edge.endColor = interpolateColor(a.color, b.color, edge.colorTo, clipRgb);
      continue;
    }
    const auto along = [&](uint32_t point) {
      return fractionAlong(a.exact, b.exact, clipVertBuf[clipPtrsA[point]].exact);
    };
    const Stretch between{along(thin.fromPoint), along(thin.toPoint)};
    edge.colorFrom = between.share(edge.colorFrom);
    edge.colorTo = between.share(edge.colorTo);
  }
}

}  // namespace swp

void VekSwpCtx3dDef::clipCorners(const swp::PolygonClipper::Polygon& polygon, Veki_point_list& out,
                                 swp::ClipStorage& storage, bool transform, bool negate,
                                 swp::ClipReach reach) {
  // A pick finds a fill where its outline would be found.
  if (ctx->pickMode) reach = swp::ClipReach::PixelCentres;
  using Outline = swp::PolygonClipper::Outline;
  const Outline outline = swp::thinOutlineMayBeDrawn(*ctx) ? Outline::Thin
                          : swp::outlineMayBeDrawn(*ctx)   ? Outline::Wide
                                                           : Outline::None;
  out.numPts = 0;
  swp::whileMemoryLasts([&] {
    clipper.clip(*viewGroup, reach, outline, swp::wideOutlineReach(*ctx), ctx->device->isRgb(),
                 polygon, transform, negate, out, storage);
  });
}

void VekSwpCtx3dDef::clipPolygon(const Veki_point_list* in, Veki_point_list* out,
                                 swp::ClipStorage& storage, bool transform, bool negate,
                                 swp::ClipReach reach) {
  clipCorners({*in, *in, in->numPts}, *out, storage, transform, negate, reach);
}

void VekSwpCtx3dDef::clipTstar(const Veki_point_list* window, const Veki_point_list* hub,
                               Veki_point_list* out, swp::ClipStorage& storage, bool transform,
                               bool negate) {
  clipCorners({*window, *hub, 3}, *out, storage, transform, negate,
              swp::ClipReach::PixelOuterSides);
}
