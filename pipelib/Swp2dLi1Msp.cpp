// Many simple 2D polygons in one call.
//
// Polygons that are promised to be triangles, quadrilaterals or convex are transformed many at a
// time into shared storage. Each run of them that lies inside the clip rectangle is one hand-over,
// and one that crosses it is clipped and handed over alone. All others, and all picks, go one by
// one.
#include <algorithm>

#include "common/Failure.h"
#include "common/Scopes.h"
#include "pipelib/ClippedPolygon.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"

using swp::ClipStatus;
namespace promise = vek::polygon_flag;

namespace {

constexpr uint32_t kChunkPolygons = 500, kChunkPoints = 2000;
constexpr uint32_t kTriangle = 3, kQuadrilateral = 4, kAnyCorners = 0;

std::array<Vek_pt_i2d, kChunkPoints> sharedPixels;

// Where the polygons of a chunk go on the device: each has a slot of the same size.
struct Slots {
  Vek_pt_i2d* pixels = nullptr;
  uint32_t size = 0;
  uint32_t count = 0;
};

// Consecutive polygons that lie inside, and whether the one after them must be clipped.
struct Run {
  uint32_t first = 0, count = 0;
  bool endsAtCrossing = false;
};

// Skips the polygons that are outside from `first` on, and transforms the run that follows into the
// lists of `device`.
template <class Point, uint32_t kCorners>
Run transformRun(const swp::DeviceMap& map, const VekLevel& model, VekLevel& device, Slots slots,
                 uint32_t first, uint32_t end) {
  Run run{first};
  while (run.first + run.count < end) {
    const Veki_point_list& polygon = model.ptLists[run.first + run.count];
    const uint32_t corners = kCorners == kAnyCorners ? polygon.numPts : kCorners;
    Vek_pt_i2d* pixels = slots.pixels + size_t{run.count} * slots.size;
    const ClipStatus status = corners < 2
                                  ? ClipStatus::Outside
                                  : swp::transformContour<Point>(map, polygon, corners, pixels);
    if (status == ClipStatus::Inside) {
      device.ptLists[run.count].coords = pixels;
      device.ptLists[run.count++].numPts = corners;
    } else if (status == ClipStatus::Outside && run.count == 0) {
      ++run.first;
    } else {
      run.endsAtCrossing = status == ClipStatus::Crossing;
      break;
    }
  }
  return run;
}

using RunTransform = decltype(&transformRun<Vek_pt_i2d, kTriangle>);

constexpr RunTransform transformTriI2d = transformRun<Vek_pt_i2d, kTriangle>;
constexpr RunTransform transformTriI2dUseW = transformRun<Vek_pt_i2h, kTriangle>;
constexpr RunTransform transformTriF2d = transformRun<Vek_pt_f2d, kTriangle>;
constexpr RunTransform transformTriF2dUseW = transformRun<Vek_pt_f2h, kTriangle>;
constexpr RunTransform transformQuadI2d = transformRun<Vek_pt_i2d, kQuadrilateral>;
constexpr RunTransform transformQuadI2dUseW = transformRun<Vek_pt_i2h, kQuadrilateral>;
constexpr RunTransform transformQuadF2d = transformRun<Vek_pt_f2d, kQuadrilateral>;
constexpr RunTransform transformQuadF2dUseW = transformRun<Vek_pt_f2h, kQuadrilateral>;
constexpr RunTransform transformCvxI2d = transformRun<Vek_pt_i2d, kAnyCorners>;
constexpr RunTransform transformCvxI2dUseW = transformRun<Vek_pt_i2h, kAnyCorners>;
constexpr RunTransform transformCvxF2d = transformRun<Vek_pt_f2d, kAnyCorners>;
constexpr RunTransform transformCvxF2dUseW = transformRun<Vek_pt_f2h, kAnyCorners>;

RunTransform variantFor(Vek_pt_type type, uint32_t corners) {
  switch (corners) {
    case kTriangle:
      return swp::byPointType(type, transformTriI2d, transformTriI2dUseW, transformTriF2d,
                              transformTriF2dUseW);
    case kQuadrilateral:
      return swp::byPointType(type, transformQuadI2d, transformQuadI2dUseW, transformQuadF2d,
                              transformQuadF2dUseW);
    default:
      return swp::byPointType(type, transformCvxI2d, transformCvxI2dUseW, transformCvxF2d,
                              transformCvxF2dUseW);
  }
}

// Makes `device` the `count` polygons from `first` on, in all but their coordinates.
void copyMspFacetData(uint32_t count, uint32_t first, const VekLevel& model, VekLevel& device) {
  device.numPtLists = count;
  device.facets = model.facets;
  device.facets.numFacets = count;
  device.facets.advance(first);
  for (uint32_t k = 0; k < count; ++k) {
    const Veki_point_list& polygon = model.ptLists[first + k];
    device.ptLists[k].ptType = polygon.ptType;
    device.ptLists[k].colors = polygon.colors;
    device.ptLists[k].flags = polygon.flags;
  }
}

void drawInChunks(VekSwpCtx2dDef& pipeline, VekPrimData& primitive, uint32_t corners, Slots slots,
                  int tableSelector) {
  const VekOpTable& table = pipeline.dpCtx->table(tableSelector);
  const swp::DeviceMap map = swp::polygonMap(*pipeline.viewGroup, *pipeline.ctx);
  const RunTransform transform = variantFor(primitive.apiPtType, corners);
  const VekLevel& model = *primitive.getCurrentLevelData();
  VekLevel& device = *primitive.newLevel(true);
  swp::ContourStorage clipped;

  const auto sendRun = [&](Run run) {
    copyMspFacetData(run.count, run.first, model, device);
    device.levelFlags |= primitive.apiFlags;
    table.li2MultiSimplePolygon(&primitive, 0);
  };
  const auto sendClipped = [&](uint32_t number) {
    Veki_point_list polygon = model.ptLists[number];
    if (corners != kAnyCorners) polygon.numPts = corners;
    copyMspFacetData(1, number, model, device);
    device.levelFlags &= ~primitive.apiFlags;
    device.ptLists->ptType = polygon.ptType.without(Vek_pt_type::kColor);
    // A clipped polygon goes on even when nothing of it is left.
    const auto clip = [&] {
      pipeline.clipPolygon(&polygon, device.ptLists, clipped);
      return true;
    };
    const auto handOver = [&] { table.li2GeneralPolygon(&primitive, 0); };
    clip();
    if (swp::clipsApart(*pipeline.ctx)) {
      swp::handOverApart(*pipeline.ctx, true, clip, handOver);
    } else {
      handOver();
    }
  };

  for (uint32_t next = 0; next < model.numPtLists;) {
    const uint32_t chunkEnd = next + std::min(slots.count, model.numPtLists - next);
    while (next < chunkEnd) {
      const Run run = transform(map, model, device, slots, next, chunkEnd);
      if (run.count > 0) sendRun(run);
      next = run.first + run.count;
      if (run.endsAtCrossing) sendClipped(next++);
    }
  }
}

}  // namespace

void VekSwpCtx2dDef::handleMspsFast(VekPrimData* primitive, unsigned long flags,
                                    int tableSelector) {
  const uint32_t corners = flags & promise::kTriangles ? kTriangle : kQuadrilateral;
  drawInChunks(*this, *primitive, corners, {sharedPixels.data(), kQuadrilateral, kChunkPolygons},
               tableSelector);
}

// The largest polygon decides the size of a slot. One too large for the shared storage has its own.
void VekSwpCtx2dDef::handleCvxMspsFast(VekPrimData* primitive, unsigned long, int tableSelector) {
  const std::span polygons = primitive->getCurrentLevelData()->lists();
  const uint32_t largest = std::ranges::max_element(polygons, {}, &Veki_point_list::numPts)->numPts;
  if (largest == 0) return;

  std::vector<Vek_pt_i2d> ownPixels(largest > kChunkPoints ? largest : 0);
  const Slots slots = ownPixels.empty() ? Slots{sharedPixels.data(), largest,
                                                std::min(kChunkPolygons, kChunkPoints / largest)}
                                        : Slots{ownPixels.data(), largest, 1};
  drawInChunks(*this, *primitive, kAnyCorners, slots, tableSelector);
}

void VekSwpCtx2dDef::li1MultiSimplePolygon(unsigned long flags, Vek_facet_list* facets,
                                           Vek_bbox* bbox, unsigned long numLists,
                                           Vek_pt_list* lists, int tableSelector) {
  static VekPrimData filePrimData;
  if (numLists == 0) return;

  if (ctx->pickMode || !(flags & (promise::kTriangles | promise::kConvex))) {
    const Vek_facet_list each = facets ? *facets : Vek_facet_list{};
    if (each.facetType > Vek_facet_type::ColorNormal) return;
    for (unsigned long i = 0; i < numLists; ++i)
      li1Polygon(each.facetType, (each.records() + i).data(), bbox, 1, &lists[i], tableSelector);
    return;
  }

  swp::reportingOutOfMemory(*ctx, {"Swp2dLi1Msp", __LINE__}, [&] {
    filePrimData.setApiData(numLists, flags, 0, bbox, lists, facets);
    const swp::LevelScope levels(filePrimData);
    if (flags & (promise::kTriangles | promise::kQuadrilaterals)) {
      handleMspsFast(&filePrimData, flags, tableSelector);
    } else {
      handleCvxMspsFast(&filePrimData, flags, tableSelector);
    }
  });
}
