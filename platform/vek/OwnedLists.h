// Point lists together with their storage: the form in which the core's utilities hand over what
// they make. All lists have one point type, and a facet list each.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vek/Geometry.h"
#include "vek/PrimData.h"

namespace vek {

class OwnedLists {
 public:
  OwnedLists() = default;
  OwnedLists(OwnedLists&&) = default;
  OwnedLists& operator=(OwnedLists&&) = default;

  // Drops all lists, and keeps the room that they took.
  void reset(Vek_pt_type type, uint32_t numDataValues = 0,
             Vek_facet_type facetType = Vek_facet_type::None);

  // Points and facets go to the list begun last. What `addPoint` returns is good until the next.
  void beginList();
  void* addPoint(const void* point, size_t size);
  void addFacet(const void* facet);

  // Adds a list with copies of the points, which are of this object's type.
  void addList(const Vek_pt_list& list);

  bool empty() const { return lists_.empty(); }
  uint32_t size() const { return static_cast<uint32_t>(lists_.size()); }

  // The records are good until something is added.
  std::span<Vek_pt_list> lists();
  std::span<Vek_facet_list> facetLists();

  // `data` with these lists in place of its own: for VekPrimData::replaceApiData.
  Veki_api_data inPlaceOf(Veki_api_data data);

 private:
  Vek_pt_list format_;
  Vek_facet_list facetFormat_;
  std::vector<Vek_pt_list> lists_;
  std::vector<Vek_facet_list> facetLists_;
  std::vector<std::byte> points_, facets_;
};

}  // namespace vek
