/*
 * Splits packed point and facet records into strided views of their components, and keeps a
 * primitive's data as a stack of levels. Level 0 describes the caller's lists, and each new level
 * is put above the current one, empty or as a copy of its list descriptions. The views refer to
 * the caller's memory, and no point is copied.
 */
#include "vek/PrimData.h"

namespace {

template <class T>
vek::Strided<T> componentAt(void* records, size_t offset, size_t stride, bool present) {
  // An absent component becomes an empty view, which users test before reading.
  if (!present || !records) return {};
  return {static_cast<std::byte*>(records) + offset, stride};
}

}  // namespace

Veki_point_list Veki_point_list::of(const Vek_pt_list& list) {
  const Vek_pt_type type = list.ptType;
  const vek::PointLayout layout(list);
  Veki_point_list points;
  points.numPts = list.numPts;
  points.numDataValues = type.hasData() ? list.numDataValues : 0;
  points.ptType = type;
  points.coords = {list.pts, layout.size};
  points.colors =
      componentAt<Vek_color>(list.pts, layout.colorOffset, layout.size, type.hasColor());
  points.normals =
      componentAt<Vek_pt_f3d>(list.pts, layout.normalOffset, layout.size, type.hasNormal());
  points.flags = componentAt<uint32_t>(list.pts, layout.flagOffset, layout.size, type.hasFlag());
  points.dataValues = componentAt<float>(list.pts, layout.dataOffset, layout.size, type.hasData());
  return points;
}

Veki_facet_list Veki_facet_list::of(const Vek_facet_list* list) {
  Veki_facet_list facets;
  if (!list || !list->records()) return facets;
  const size_t size = list->facetSize();
  facets.flags = static_cast<uint32_t>(list->facetType);
  facets.numFacets = list->numFacets;
  facets.colors = componentAt<Vek_color>(list->facets, 0, size, list->hasColors());
  // The normal ends the facet record, so its offset is counted back from the record's size,
  // whether or not a colour comes before it.
  facets.normals =
      componentAt<Vek_pt_f3d>(list->facets, size - sizeof(Vek_pt_f3d), size, list->hasNormals());
  return facets;
}

void VekPrimData::setApiData(unsigned long numLists, unsigned long polygonFlags,
                             unsigned long triangleFlags, Vek_bbox* bbox, Vek_pt_list* lists,
                             Vek_facet_list* facets) {
  current_ = numSaved_ = 0;
  primFlags = 0;
  Veki_api_data data;
  data.apiNumLists = static_cast<uint32_t>(numLists);
  data.apiFlags = static_cast<uint32_t>(polygonFlags | triangleFlags);
  data.apiBbox = bbox;
  data.apiPtLists = lists;
  data.apiFacetList = facets;
  replaceApiData(data);
}

// Refills level 0 only; the current level and the saved ones stay as they were.
void VekPrimData::replaceApiData(const Veki_api_data& data) {
  auto& [level, records] = slots_[0];
  const uint32_t numLists = data.apiPtLists ? data.apiNumLists : 0;
  // Only grows, so the records can be used again for the next primitive.
  if (records.size() < numLists) records.resize(numLists);

  // Must come first, since the lines below read the new lists through the base class's members.
  static_cast<Veki_api_data&>(*this) = data;
  const Vek_pt_list first = numLists > 0 ? apiPtLists[0] : Vek_pt_list{};
  const vek::PointLayout layout(first);
  apiPtType = first.ptType;
  apiPtSize = layout.size;
  apiColorOffset = layout.colorOffset;
  apiFlagOffset = layout.flagOffset;

  for (uint32_t i = 0; i < numLists; ++i) {
    const Vek_pt_list& list = apiPtLists[i];
    // The first list's type and data count apply to all lists; only the point count and address
    // are each list's own.
    records[i] =
        Veki_point_list::of({first.ptType, nullptr, list.numPts, first.numDataValues, list.pts});
  }
  level = {.numPtLists = numLists,
           .ptLists = records.data(),
           .listsOwned = numLists > 0,
           .facets = Veki_facet_list::of(apiFacetList)};
}

void VekPrimData::saveLevel() { saved_.at(numSaved_++) = current_; }

// With nothing saved this goes back to level 0.
void VekPrimData::restoreLevel() { current_ = numSaved_ > 0 ? saved_[--numSaved_] : 0; }

VekLevel* VekPrimData::newLevel(bool copy) {
  const VekLevel& source = *getCurrentLevelData();
  // Overwrites whatever an earlier level left in this slot. When no slot remains, at throws before
  // current_ has changed.
  auto& [level, records] = slots_.at(current_ + 1);
  level = {};
  if (copy) {
    records.assign(source.ptLists, source.ptLists + source.numPtLists);
    level.numPtLists = source.numPtLists;
    level.ptLists = records.data();
    level.listsOwned = !records.empty();
    level.facets = source.facets;
  }
  ++current_;
  return &level;
}
