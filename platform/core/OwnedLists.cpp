/*
 * Gathers points and facets of one format into two growing byte buffers and hands them out as
 * lists. A reset fixes the format, each list must be begun before points or facets are added to
 * it, and the lists' pointers are set only when the lists are asked for.
 */
#include "vek/OwnedLists.h"

#include <algorithm>

namespace vek {
namespace {

void append(std::vector<std::byte>& bytes, const void* data, size_t size) {
  const auto* first = static_cast<const std::byte*>(data);
  bytes.insert(bytes.end(), first, first + size);
}

}  // namespace

void OwnedLists::reset(Vek_pt_type type, uint32_t numDataValues, Vek_facet_type facetType) {
  format_ = {.ptType = type, .numDataValues = type.hasData() ? numDataValues : 0};
  facetFormat_ = {.facetType = facetType};
  lists_.clear();
  facetLists_.clear();
  points_.clear();
  facets_.clear();
}

void OwnedLists::beginList() {
  // Keeps one facet list for each point list, so it must run before lists_ grows.
  facetLists_.resize(lists_.size() + 1, facetFormat_);
  lists_.push_back(format_);
}

// What the source lacks of a whole point is left 0.
void* OwnedLists::addPoint(const void* point, size_t size) {
  const size_t start = points_.size(), whole = PointLayout(format_).size;
  points_.resize(start + whole);
  std::copy_n(static_cast<const std::byte*>(point), std::min(size, whole), points_.data() + start);
  ++lists_.back().numPts;
  // Valid only until the next point is added, which may move the buffer.
  return points_.data() + start;
}

void OwnedLists::addFacet(const void* facet) {
  if (!facet) return;
  append(facets_, facet, facetFormat_.facetSize());
  ++facetLists_.back().numFacets;
}

void OwnedLists::addList(const Vek_pt_list& list) {
  beginList();
  // The bytes are taken as they are, so the list must already have the layout set by reset.
  append(points_, list.pts, list.numPts * PointLayout(format_).size);
  lists_.back().numPts = list.numPts;
}

std::span<Vek_pt_list> OwnedLists::lists() {
  // Set afresh on each call, because the buffer moves as it grows. Adding more points can leave
  // these pointers stale.
  Strided<void> next(points_.data(), PointLayout(format_).size);
  for (Vek_pt_list& list : lists_) {
    list.pts = next.data();
    next += list.numPts;
  }
  return lists_;
}

std::span<Vek_facet_list> OwnedLists::facetLists() {
  Strided<void> next(facets_.data(), facetFormat_.facetSize());
  for (Vek_facet_list& list : facetLists_) {
    list.facets = list.numFacets > 0 ? next.data() : nullptr;
    next += list.numFacets;
  }
  return facetLists_;
}

Veki_api_data OwnedLists::inPlaceOf(Veki_api_data data) {
  data.apiNumLists = size();
  data.apiPtLists = lists().data();
  return data;
}

}  // namespace vek
