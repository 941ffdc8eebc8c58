// Texture coordinates of vertices, and texturing at the vertices in place of the pixels.
// All of these but the first may throw std::bad_alloc.
#pragma once

#include <cstdint>
#include <vector>

#include "vek/Context.h"
#include "vek/OwnedLists.h"
#include "vek/Texture.h"

// The source coordinates that a map makes from a point or its normal. Directions are taken in
// lighting coordinates. Without a normal, a map that needs one gives (0, 0).
void VekiUtTxGetUv(const VekTmap* map, const Vek_pt_f3d* point, const Vek_pt_f3d* normal,
                   VekViewGrp3dItf* view, float* u, float* v);

// Gives the first `count` points of the list new data values, kept in `storage`: a pair for each
// map, which is told where its pair lies. A point without a normal takes that of the facet of its
// index, or of the last facet. The pair is (0, 0) for a map that is off or lacks its source.
void VekiUtProcessTxCoords(VekViewGrp3dItf* view, uint32_t count, Veki_point_list* points,
                           const Veki_facet_list* facets, uint32_t numMaps, VekTmap* const* maps,
                           const int* switches, std::vector<float>* storage);

// When the context textures per vertex, makes copies of the lists whose colours are modulated by
// the front face's maps, and which have no data values. Returns false when it makes none, as for
// lists that have colours and no data values: they have been here before.
bool VekiUtTexturePtLists(VekContext3d* context, VekViewGrp3dItf* view, unsigned long numLists,
                          const Vek_pt_list* lists, vek::OwnedLists* out);

inline bool VekiUtTextureVertex(VekContext3d* context, VekViewGrp3dItf* view,
                                const Vek_pt_list* list, vek::OwnedLists* out) {
  return VekiUtTexturePtLists(context, view, 1, list, out);
}
