// What the stages of a multi simple polygon's batch road share.
//
// A batch is at most 500 polygons of the model level. Those that culling leaves are listed with
// their sides, and are transformed from that list until one needs clipping. A run is a stretch of
// transformed polygons that show the same side: it is shaded and handed over as one level.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ctx3d/SwpCtx3dDef.h"
#include "surf3d/FaceTextures.h"

struct Veki_swp_msp_info {
  uint32_t facet = 0;                       // the polygon's index in the model level
  const Veki_surf_attr_3d* side = nullptr;  // the side that is seen
};

namespace swp {

inline constexpr uint32_t kMspBatchPolygons = 500;
inline constexpr uint32_t kMspBatchVertices = 2000;

// The polygons of the current batch that culling leaves, in order.
extern std::array<Veki_swp_msp_info, kMspBatchPolygons> mspFacetSides;

// An entry of each kind for every vertex of a batch: in static arrays or, for a polygon that is too
// large for those, on the heap.
class MspVertexBuffers : Scope {
 public:
  explicit MspVertexBuffers(size_t vertices);  // throws std::bad_alloc

  size_t capacity = kMspBatchVertices;
  Vek_pt_f3h* devCoords;
  Vek_color *litColors, *lightColors1, *lightColors2, *edgeColors, *edgeColors2, *dcueColors;

 private:
  std::vector<Vek_pt_f3h> heapCoords_;
  std::vector<Vek_color> heapColors_;
};

// List k and facet k of `device` belong to `polygons[k]`. A device list's count says how many of
// its model list's points are used.
struct MspRun {
  std::span<const Veki_swp_msp_info> polygons;
  const VekLevel& model;
  VekLevel& device;
  const MspVertexBuffers& buffers;

  bool isFront() const { return polygons.front().side->isFront; }
  Veki_point_list modelPoints(size_t k) const;
  Veki_facet_list modelFacet(size_t k) const;
};

// surf3d/MspTransform.cpp
// Transforms the polygons of `mspFacetSides` from `first` on, into the room that `device`'s lists
// point at. Leading polygons that are outside the view, or lack points, are skipped; `start` is the
// position after them. The next such polygon stops it (Outside), as does one that needs clipping
// (Crossing). `device` gets the number of lists filled, and each list its count.
using MspTransform = ClipStatus(VekViewGrp3dItf* view, const VekLevel* model, VekLevel* device,
                                uint32_t first, uint32_t end, uint32_t* start);
MspTransform transformMspTri3d, transformMspTri3dUseW, transformMspQuad3d, transformMspQuad3dUseW,
    transformCvxMsp3d, transformCvxMsp3dUseW;

// surf3d/MspBatch.cpp
// Each lists the polygons from `first` to `end` in `mspFacetSides`, culling only those on the side
// that is kept, and returns how many it has listed.
using MspSideFinder = uint32_t(const VekContext3d* ctx, VekViewGrp3dItf* view,
                               const VekLevel* model, uint32_t first, uint32_t end);
MspSideFinder faceCullMspsParallel, faceCullMspsPersp, faceDistMspsParallel, faceDistMspsPersp;

// Derives the device level afresh from the model: all but coordinates and counts.
void gatherMspsFacetData(const MspRun& run);

// Gives each device list texture coordinates for data values. Throws std::bad_alloc.
void calcMspsTexCoords(VekViewGrp3dItf* view, const MspRun& run, const FaceTextures& textures,
                       std::vector<std::vector<float>>& storage);

}  // namespace swp
