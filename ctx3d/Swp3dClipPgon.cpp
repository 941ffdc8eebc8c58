// Clipping of one 3D polygon, with every component of its points, to the device box.
//
// A flag word governs the edge that ends at its vertex. What is left of a cut edge keeps its word,
// and an edge that the clip lays along a side of the box is marked as internal.
#include <algorithm>
#include <bit>
#include <numeric>

#include "common/Failure.h"
#include "common/FloatMatrix.h"
#include "ctx3d/Swp3dClip.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace swp {
namespace {

// Keeps a point on a side of the box from being truncated into the pixel before it.
constexpr double kBias = 0.0005;

float biased(float value) { return static_cast<float>(value + kBias); }

// Whether the outline of what is clipped may be drawn as lines: hollow, or as edges.
bool outlineMayBeDrawn(const VekContext3d& ctx) {
  using vek::InteriorStyle;
  return ctx.surfEdgeFlag || ctx.silhouetteEdges ||
         ctx.surfFrontAttr.interiorStyle == InteriorStyle::Hollow ||
         ctx.surfBackAttr.interiorStyle == InteriorStyle::Hollow;
}

size_t dataValuesPerPoint(const Veki_point_list& list) {
  return list.ptType.hasData() ? list.numDataValues : 0;
}

}  // namespace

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

void PolygonClipper::clip(VekViewGrp3dItf& view, ClipReach reach, bool edgesAtCentres, bool rgb,
                          const Polygon& polygon, bool transform, bool negate, Veki_point_list& out,
                          ClipStorage& storage) {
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

  load(polygon, transform ? &view : nullptr, negate);
  clipPolygonToPlanes3d();
  if (edgeBox) endEdgesAtPixelCentres();
  storage.provide(out, clipPtrsA.size(), polygon.in);
  if (store(out)) out.numPts = static_cast<uint32_t>(clipPtrsA.size());
}

void PolygonClipper::load(const Polygon& polygon, VekViewGrp3dItf* transformingView, bool negate) {
  const std::array<float, 16>* matrix = nullptr;
  const vek::Matrix* exactMatrix = nullptr;
  if (transformingView) {
    matrix = &floatMatrixOf(transformingView->getDvmTrans());
    exactMatrix = &transformingView->getDvmTrans()->matrix();
  }
  const Veki_point_list& in = polygon.in;
  clipVertBuf.clear();
  clipDataBuf.clear();
  for (uint32_t i = 0; i < polygon.numPts; ++i) {
    Veki_swp_clip_vert& vertex = clipVertBuf.emplace_back();
    const Veki_point_list& source = i == 0 ? polygon.first : in;
    vertex.position = loadClipPoint(clipPtType, source.coords, i, matrix, negate);
    vertex.exact = loadExactPoint(clipPtType, source.coords, i, exactMatrix, negate);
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

void PolygonClipper::clipPolygonToPlanes3d() {
  clipPtrsA.resize(clipVertBuf.size());
  std::iota(clipPtrsA.begin(), clipPtrsA.end(), VertexIndex{0});
  clipContour<ClosingEdge::Last>(
      clipPtrsA, clipPtrsB, box.clipPlaneMask,
      [this](VertexIndex i, BoxSide side) {
        return static_cast<float>(box.distance(clipVertBuf[i].exact, side));
      },
      [this](const Crossing<VertexIndex>& crossing) { return addCrossing(crossing); });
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
  return addVertexAt(crossing.from, crossing.to, place, flag);
}

// The point at `place` on an edge, with everything that it carries.
PolygonClipper::VertexIndex PolygonClipper::addVertexAt(VertexIndex fromIndex, VertexIndex toIndex,
                                                        EdgeFraction place, uint32_t flag) {
  const Veki_swp_clip_vert& from = clipVertBuf[fromIndex];
  const Veki_swp_clip_vert& to = clipVertBuf[toIndex];
  const double t = place.t;
  Veki_swp_clip_vert vertex;
  vertex.exact = interpolate(from.exact, to.exact, place);
  const ExactPoint& p = vertex.exact;
  vertex.position = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                     static_cast<float>(p.w)};
  vertex.atCrossing = true;
  vertex.flag = flag;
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
  clipVertBuf.push_back(copy);
  return static_cast<VertexIndex>(clipVertBuf.size() - 1);
}

// Fails when a vertex has no place on the device.
bool PolygonClipper::store(Veki_point_list& out) const {
  for (size_t i = 0; i < clipPtrsA.size(); ++i) {
    const Veki_swp_clip_vert& vertex = clipVertBuf[clipPtrsA[i]];
    const std::optional<Vek_pt_f3d> device =
        box.settle(vertex.atCrossing ? divideByW(vertex.exact) : divideByW(vertex.position));
    if (!device) return false;

    out.point<Vek_pt_f3h>(i) = {biased(device->x), biased(device->y),
                                std::max(biased(device->z), 0.0f),
                                clipKeepW ? vertex.position.w : 1};
    out.flags[i] = vertex.flag;
    if (clipPtType.hasColor()) out.colors[i] = vertex.color;
    if (clipDataCount > 0) {
      std::copy_n(&clipDataBuf[vertex.firstDataValue], clipDataCount, &out.dataValues[i]);
    }
    if (clipLightComps) {
      out.lightComp1[i] = vertex.lightComp1;
      out.lightComp2[i] = vertex.lightComp2;
    }
  }
  return true;
}

}  // namespace swp

void VekSwpCtx3dDef::clipCorners(const swp::PolygonClipper::Polygon& polygon, Veki_point_list& out,
                                 swp::ClipStorage& storage, bool transform, bool negate,
                                 swp::ClipReach reach) {
  // A pick finds a fill where its outline would be found.
  if (ctx->pickMode) reach = swp::ClipReach::PixelCentres;
  const bool edgesAtCentres = swp::outlineMayBeDrawn(*ctx);
  out.numPts = 0;
  swp::whileMemoryLasts([&] {
    clipper.clip(*viewGroup, reach, edgesAtCentres, ctx->device->isRgb(), polygon, transform,
                 negate, out, storage);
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
