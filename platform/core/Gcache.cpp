// A recording is filled in step by step, and has geometry only once it is whole.
#include "vek/Gcache.h"

#include <algorithm>
#include <cstring>

#include "core/Decomposition.h"
#include "core/Triangles.h"
#include "vek/ModelClip.h"
#include "vek/Text.h"

using Type = Vek_gcache_prim_type;

namespace {

// The first list speaks for the whole call: its point type and number of data values are applied
// to the other lists too, so these must share them. Without any list the format is that of a
// default list.
Vek_pt_list formatOf(std::span<const Vek_pt_list> lists) {
  return lists.empty() ? Vek_pt_list{} : lists[0];
}

VekContext3d* as3d(VekContext* context) {
  return context->dimension == vek::Dimension::Three ? static_cast<VekContext3d*>(context)
                                                     : nullptr;
}

// The result borrows the storage of `lists`, so it is taken after the last list has been added,
// and `lists` must then stay alive and unchanged.
Vek_pt_list_list recordOf(vek::OwnedLists& lists) {
  return {nullptr, lists.size(), lists.lists().data()};
}

void copyLists(std::span<const Vek_pt_list> lists, vek::OwnedLists& out) {
  const Vek_pt_list format = formatOf(lists);
  out.reset(format.ptType, format.numDataValues);
  for (const Vek_pt_list& list : lists) out.addList(list);
}

// Copies in which every point has a flag word.
vek::OwnedLists withFlagWords(std::span<const Vek_pt_list> lists, uint32_t plainEdge) {
  const Vek_pt_list format = formatOf(lists);
  const Vek_pt_type type = format.ptType.with(Vek_pt_type::kFlag);
  vek::OwnedLists out;
  out.reset(type, format.numDataValues);
  for (const Vek_pt_list& list : lists) {
    const auto points =
        Veki_point_list::of({format.ptType, nullptr, list.numPts, format.numDataValues, list.pts});
    out.beginList();
    for (uint32_t i = 0; i < list.numPts; ++i) {
      // Points that bring flag words keep their own; `plainEdge` stands in where the input has
      // none.
      vek::copyPoint((points.coords + i).data(), format, type,
                     points.flags ? points.flags[i] : plainEdge, out);
    }
  }
  return out;
}

// Adds a list for each triangle, and returns their number. The last corner also carries the closing
// edge as its far one, so that the triangle reads the same as a polygon and as a star.
uint32_t addTriangles(std::span<const Vek_pt_list> contours, vek::FillRule rule,
                      vek::OwnedLists& out) {
  const Vek_pt_list format = formatOf(contours);
  // The corners point at the vertices of the contours, which must therefore outlive the loop. Once
  // copied into `out`, the triangles no longer depend on them.
  const auto triangles = vek::decompose(contours, rule);
  for (const auto& [a, b, c] : triangles) {
    out.beginList();
    vek::copyPoint(a.point, format, format.ptType, a.edge, out);
    vek::copyPoint(b.point, format, format.ptType, b.edge, out);
    vek::copyPoint(c.point, format, format.ptType, vek::edge_bits::flagWord(c.edge, a.edge), out);
  }
  return static_cast<uint32_t>(triangles.size());
}

// One facet list with its storage.
class Facets {
 public:
  void append(const Vek_facet_list& source, size_t index, size_t copies = 1) {
    const auto* facet = static_cast<const std::byte*>((source.records() + index).data());
    // A null facet adds nothing and leaves the list as it was.
    if (!facet) return;
    for (size_t i = 0; i < copies; ++i)
      bytes_.insert(bytes_.end(), facet, facet + source.facetSize());
    // The bytes may have moved as they grew, so the pointer is set anew. The count comes from the
    // total size, which holds only if the appended sources share one facet size: 36 bytes of
    // 12-byte facets make 3.
    list_ = {source.facetType, static_cast<uint32_t>(bytes_.size() / source.facetSize()),
             bytes_.data()};
  }

  void appendFirst(const Vek_facet_list& source, size_t count) {
    for (size_t i = 0; i < count; ++i) append(source, i);
  }

  // The result points at `list_` itself, so this object has to stay where it is for as long as the
  // result is used.
  Vek_facet_list_list record() {
    return list_.facets ? Vek_facet_list_list{1, &list_} : Vek_facet_list_list{};
  }
  const Vek_facet_list& list() const { return list_; }

 private:
  std::vector<std::byte> bytes_;
  Vek_facet_list list_;
};

}  // namespace

class VekGcache::Record final : public VekGcacheData {
 public:
  explicit Record(vek::Dimension recordedIn) {
    dimension = recordedIn;
    // These pointers lead to members of the same object, so filling the members is enough later
    // on. A copied or moved record would still point into the old one; `beginRecord` builds it on
    // the heap, where it stays put.
    mainLists = pgonLists = &lists_;
    mainFacets = &facetLists;
  }

  bool checkContext(VekContext* context) const override {
    if (context->dimension != dimension) return false;
    // The same bits clip alike, so a record is reused only under a bitwise copy of its planes.
    static_assert(sizeof(Veki_plane) == 2 * sizeof(Vek_pt_d3d) &&
                  sizeof(Vek_pt_d3d) == 3 * sizeof(double));
    const auto same = [](const Veki_plane& a, const Veki_plane& b) {
      // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise identity is the test meant
      return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // Clipped contours fit only the planes that cut them, in the same order. The cast does not
    // give null here: `modelClip` sets `modelClipped` for 3D contexts, and the dimensions were
    // found equal above.
    return !modelClipped ||
           std::ranges::equal(planes_, as3d(context)->viewGroup.activeModelClipPlanes(), same);
  }

  // Replaces the contours by what the context's planes leave of them.
  void modelClip(VekContext3d& context, vek::OwnedLists& contours, Vek_facet_list facet) {
    const auto planes = context.viewGroup.activeModelClipPlanes();
    // With no active plane the contours stay whole and `modelClipped` stays unset, so
    // `checkContext` compares no planes for this record.
    if (planes.empty()) return;
    VekPrimData polygon;
    polygon.setApiData(contours.size(), 0, 0, nullptr, contours.lists().data(), &facet);
    // The polygon borrows the contours while it is being clipped, so the result is gathered apart
    // and moved in afterwards.
    vek::OwnedLists clipped;
    VekiUtPdModelClipPgon(&context, &context.viewGroup, &polygon, &clipped);
    contours = std::move(clipped);
    planes_.assign(planes.begin(), planes.end());
    modelClipped = true;
  }

  // Only pointers to `lists` are kept, so it must be a member of this record and already complete.
  // Marking the geometry as present is the last step.
  void finish(vek::OwnedLists& lists) {
    lists_ = recordOf(lists);
    hasGeometry = true;
  }

  void finishWithCopies(std::span<const Vek_pt_list> lists) {
    copyLists(lists, points);
    finish(points);
  }

  // In `cacheSimplePolygons` the triangles go to `points` and `facets`, while the caller's
  // polygons stay in the given pair.
  vek::OwnedLists points, givenPoints;
  Facets facets, givenFacets;
  Vek_facet_list_list facetLists;

 private:
  Vek_pt_list_list lists_;
  std::vector<Veki_plane> planes_;
};

VekGcache::~VekGcache() { dropRecord(); }

// The NURBS handles are given back while the record that holds them still exists. `cacheData`
// points at that record and is cleared with it. A second call finds no record and does nothing.
void VekGcache::dropRecord() {
  if (!record_) return;
  system_.pipeLib().destroyNurbsCurveGcache(record_->curveHandle);
  system_.pipeLib().destroyNurbsSurfGcache(record_->surfHandle);
  record_.reset();
  cacheData = nullptr;
}

// Each cache function starts here. The old record is destroyed before any input is copied, so the
// input must not point into it.
VekGcache::Record& VekGcache::beginRecord(VekContext* context, Type type) {
  dropRecord();
  record_ = std::make_unique<Record>(context->dimension);
  cacheData = record_.get();
  // Both types start out equal; outlines and decomposed polygons change `displayType_` afterwards,
  // and `recordedType_` still tells what was recorded.
  recordedType_ = displayType_ = type;
  altPolygonSet = hasPolygonDecomp = false;
  return static_cast<Record&>(*record_);
}

void VekGcache::cacheMarkers(VekContext* context, const Vek_pt_list& points) {
  beginRecord(context, Type::Markers).finishWithCopies({&points, 1});
}

void VekGcache::cachePolylines(VekContext* context, std::span<const Vek_pt_list> lists) {
  beginRecord(context, Type::Polylines).finishWithCopies(lists);
}

void VekGcache::cacheOutlines(VekContext* context, std::span<const Vek_pt_list> lists,
                              Vek_facet_list facets, bool filled) {
  Record& record = beginRecord(context, Type::Outlines);
  displayType_ = filled ? Type::SimplePolygons : Type::Polylines;
  // One facet is taken for each list, so facets that are present must number at least as many as
  // the lists.
  record.facets.appendFirst(facets, lists.size());
  record.facetLists = record.facets.record();
  record.finishWithCopies(lists);
}

void VekGcache::cacheSimplePolygons(VekContext* context, uint32_t flags,
                                    std::span<const Vek_pt_list> lists, Vek_facet_list facets) {
  Record& record = beginRecord(context, Type::SimplePolygons);
  record.fillFlags = record.edgeFlags = flags;
  record.givenFacets.appendFirst(facets, lists.size());
  record.facetLists = record.givenFacets.record();
  if (!decompose_) return record.finishWithCopies(lists);

  // The polygons as given remain available as the alternative set, while the triangles below
  // become the main geometry.
  copyLists(lists, record.givenPoints);
  record.altLists = recordOf(record.givenPoints);
  record.altFacets = record.givenFacets.record();
  altPolygonSet = true;

  vek::OwnedLists polygons = withFlagWords(lists, vek::vertex_flag::kEdge);
  const auto flagged = polygons.lists();
  record.points.reset(formatOf(flagged).ptType, formatOf(flagged).numDataValues);
  // Each list is cut up by itself, so overlapping polygons do not become holes in one another. The
  // number of triangles is also the number of facet copies: a square followed by a triangle gives
  // 2 + 1 lists with facets 0, 0, 1.
  for (size_t i = 0; i < flagged.size(); ++i) {
    record.facets.append(
        facets, i, addTriangles(flagged.subspan(i, 1), vek::FillRule::EvenOdd, record.points));
  }
  // Replaces the facets set above, which number one per polygon and would not match the triangles.
  record.facetLists = record.facets.record();
  record.fillFlags = vek::polygon_flag::kTriangles;
  record.finish(record.points);
}

void VekGcache::cachePolygon(VekContext* context, Vek_facet_type facetType, Vek_facet* facet,
                             Vek_bbox*, unsigned long numLists, Vek_pt_list* lists) {
  Record& record = beginRecord(context, Type::Polygon);
  record.givenFacets.append({facetType, 1, facet}, 0);
  record.singleFacets = record.givenFacets.list();
  record.pgonFacetType = record.singleFacets.facetType;
  record.pgonFacets = record.singleFacets.facets;

  // Triangles that are to show their silhouette must not show the polygon's outline with it.
  VekContext3d* solid = as3d(context);
  const bool silhouetteOnly = decompose_ && solid && solid->silhouetteEdges && !solid->surfEdgeFlag;
  record.points = withFlagWords({lists, numLists}, silhouetteOnly ? 0 : vek::vertex_flag::kEdge);
  // Clipping comes before the decomposition, so that the triangles cover only what the planes
  // leave.
  if (solid) record.modelClip(*solid, record.points, record.singleFacets);

  if (decompose_) {
    const auto contours = record.points.lists();
    vek::OwnedLists& triangles = record.decompPlm.lists;
    triangles.reset(formatOf(contours).ptType, formatOf(contours).numDataValues);
    // All the triangles come from one polygon and repeat its single facet: a plain square contour
    // gives two triangles and two copies.
    record.facets.append(record.singleFacets, 0,
                         addTriangles(contours, context->surfFrontAttr.fillRule, triangles));
    record.facetLists = record.facets.record();
    record.fillFlags = vek::polygon_flag::kTriangles;
    // Looks at the contours after clipping, so a triangle that a plane has cut to four points does
    // not count.
    record.decompAsSimple = contours.size() == 1 && contours[0].numPts == 3;
    displayType_ = Type::SimplePolygons;
    hasPolygonDecomp = true;
  }
  // The contours stay the main lists even when decomposed; the triangles are found in `decompPlm`.
  record.finish(record.points);
}

void VekGcache::cacheTriangleLists(VekContext3d* context, uint32_t flags,
                                   std::span<const Vek_pt_list> lists) {
  Record& record = beginRecord(context, Type::TriangleLists);
  record.tlistFlags = flags;
  record.finishWithCopies(lists);
}

void VekGcache::cacheTriangleStrips(VekContext3d* context, std::span<const Vek_pt_list> strips,
                                    std::span<const Vek_facet_list> facets) {
  Record& record = beginRecord(context, Type::TriangleStrips);
  const Vek_pt_list format = formatOf(strips);
  record.points.reset(format.ptType, format.numDataValues,
                      facets.empty() ? Vek_facet_type::None : facets[0].facetType);
  for (size_t i = 0; i < strips.size(); ++i) {
    record.points.addList(strips[i]);
    // A strip of n points has n - 2 triangles, so 5 points take facets 0, 1 and 2. Adding 2 to
    // `k`, rather than subtracting it from the unsigned `numPts`, keeps strips of fewer than two
    // points from wrapping around.
    for (uint32_t k = 0; !facets.empty() && k + 2 < strips[i].numPts; ++k)
      record.points.addFacet((facets[i].records() + k).data());
  }
  record.facetLists = {record.points.size(), record.points.facetLists().data()};
  record.finish(record.points);
}

void VekGcache::cacheStrokeText(VekContext2d* context, const char* text, Vek_pt_f2d position) {
  Record& record = beginRecord(context, Type::StrokeText);
  record.textPlm.reset(Vek_pt_f2d::kType);
  // The text is stored as polylines, made with the context as it is now. The directions come from
  // the context here, and from the caller in 3D.
  veki_stroketext_to_mpline2d(context, text, &position, context->uprightText().data(),
                              &record.textPlm);
  record.finish(record.textPlm.lists);
}

void VekGcache::cacheStrokeText(VekContext3d* context, const char* text, Vek_pt_f3d position,
                                vek::TextDirections directions) {
  Record& record = beginRecord(context, Type::StrokeText);
  record.textPlm.reset(Vek_pt_f3d::kType);
  veki_stroketext_to_mpline3d(context, text, &position, directions.data(), &record.textPlm);
  record.finish(record.textPlm.lists);
}

void VekGcache::cacheNurbsCurve(VekContext* context, const VekNurbsCurveData& curve,
                                Vek_gcache_nurbs_mode mode) {
  Record& record = beginRecord(context, Type::NurbsCurve);
  record.curveData = curve;
  record.nurbsMode = mode;
  // A curve has no point lists, so the flag is set here directly instead of through `finish`.
  record.hasGeometry = true;
}

void VekGcache::cacheNurbsSurface(VekContext3d* context, const VekNurbsSurfData& surface,
                                  Vek_gcache_nurbs_mode mode) {
  Record& record = beginRecord(context, Type::NurbsSurface);
  record.surfData = surface;
  record.nurbsMode = mode;
  record.hasGeometry = true;
}
