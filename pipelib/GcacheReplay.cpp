/*
 * Decides whether a recorded geometry cache is to be drawn, and sends its lists back through the
 * operation table. judgeGcache has to come first: it turns down a cache without data, which the
 * constructor of GcacheReplay dereferences. The replay methods then choose between the main,
 * alternative, decomposed and original lists by the type the cache is shown as and by whether
 * edges or a hollow interior are wanted. Empty lists are not sent.
 */
#include "pipelib/GcacheReplay.h"

#include "vek/BoundingBox.h"

namespace swp {

using Type = Vek_gcache_prim_type;

// A cache from the other dimension holds points of the other size, so it is as empty there,
// whether or not a test was asked for.
GcacheVerdict judgeGcache(VekContext& context, const VekGcache& cache, bool test, bool draw) {
  const VekGcacheData* data = cache.cacheData;
  // A cache without geometry gets past this even with replayOff set, so that a test can still
  // report it as failed.
  if (!data || (data->hasGeometry && data->replayOff)) return {};
  GcacheVerdict verdict{vekGcacheNotTested, draw && data->hasGeometry};
  if (test) {
    const bool passed = data->hasGeometry && data->checkContext(&context);
    verdict = {passed ? vekGcachePassed : vekGcacheFailed, passed && draw};
  }
  if (verdict.replay && data->dimension != context.dimension) return {};
  return verdict;
}

// Unlike polylines, this hands over no count of lists, since li1MultiMarker takes one list.
void GcacheReplay::markers() const {
  if (data_.mainLists->numLists > 0) table_.li1MultiMarker(data_.mainLists->lists, 0);
}

void GcacheReplay::polylines() const {
  const Vek_pt_list_list& lines = *data_.mainLists;
  if (lines.numLists > 0) table_.li1MultiPolyline(nullptr, lines.numLists, lines.lists, 0);
}

void GcacheReplay::outlines() const {
  const Type shownAs = cache_.getDisplayPrimType();
  if (shownAs == Type::Polylines) polylines();
  if (shownAs == Type::SimplePolygons)
    sendSimplePolygons(vek::polygon_flag::kConvex, *data_.mainFacets, *data_.mainLists);
}

// The alternative lists serve only when outlines show; a plain fill takes the main lists with the
// fill flags.
void GcacheReplay::simplePolygons(bool hollow) const {
  const bool outlined = hollow || context_.surfEdgeFlag;
  if (outlined && cache_.altPolygonSet) {
    sendSimplePolygons(data_.edgeFlags, data_.altFacets, data_.altLists);
  } else {
    sendSimplePolygons(outlined ? data_.edgeFlags : data_.fillFlags, *data_.mainFacets,
                       *data_.mainLists);
  }
}

// A hollow polygon skips the pieces and goes on as its whole contours. Shown as any type but these
// two, it draws nothing.
void GcacheReplay::polygon(bool hollow) const {
  const Type shownAs = cache_.getDisplayPrimType();
  const bool decomposed = shownAs == Type::SimplePolygons && cache_.hasPolygonDecomp;
  if (decomposed && !hollow) {
    decomposedPolygon();
  } else if (decomposed || shownAs == Type::Polygon) {
    sendPolygon(cache_.altPolygonSet ? data_.altLists : *data_.pgonLists);
  }
}

void GcacheReplay::decomposedPolygon() const {
  if (data_.decompAsSimple) {
    const Vek_pt_list_list& whole = *data_.mainLists;
    return table_.li1MultiSimplePolygon(data_.fillFlags, &data_.singleFacets, whole.bbox, 1,
                                        whole.lists, 0);
  }
  const Vek_pt_list_list& pieces = *data_.decompPlm.get_pll();
  if (pieces.numLists == 0) return;

  const bool edged = context_.surfEdgeFlag && !cache_.decompFillOnly;
  {
    // When the outline follows separately, the pieces go without edges, or the cuts between them
    // would be outlined too. The block ends this override before polygonOutline runs, which needs
    // the edge flag on again.
    const AttrScope edges(&context_, vekSurfEdgeFlagAttr, context_.surfEdgeFlag && !edged);
    sendSimplePolygons(data_.fillFlags, *data_.mainFacets, pieces, pieces.bbox);
  }
  if (edged) polygonOutline();
}

// Both sides are emptied, so that the interior is not filled again whichever of them shows.
void GcacheReplay::polygonOutline() const {
  const AttrScope front(&context_, vekSurfFrontStyleAttr, vek::InteriorStyle::Empty);
  if (context_.dimension == vek::Dimension::Two) return sendPolygon(*data_.pgonLists);
  // Only a 3D context has a back style, and the cast is valid only because 2D has returned above.
  const AttrScope back(static_cast<VekContext3d*>(&context_), vekSurfBackStyleAttr,
                       vek::InteriorStyle::Empty);
  sendPolygon(*data_.pgonLists);
}

void GcacheReplay::strokeText(uint32_t rejected) const {
  if (data_.mainLists->numLists == 0) return;
  if (vek_context_check_bbox(&context_, Vek_bbox_primitive::Polyline,
                             data_.textPlm.get_pll_bbox()) &
      rejected)
    return;
  // Set up before the stroke changes to text, so that leaving the function undoes the change.
  const StrokeScope backToLines(context_);
  context_.assignCurStrokeAsText();
  polylines();
}

void GcacheReplay::sendPolygon(const Vek_pt_list_list& contours) const {
  if (contours.numLists == 0) return;
  table_.li1Polygon(data_.pgonFacetType, data_.pgonFacets, contours.bbox, contours.numLists,
                    contours.lists, 0);
}

// Without a box, null is passed on; only the pieces of a decomposed polygon bring their own.
void GcacheReplay::sendSimplePolygons(uint32_t flags, const Vek_facet_list_list& facets,
                                      const Vek_pt_list_list& polygons, Vek_bbox* bbox) const {
  if (polygons.numLists == 0) return;
  table_.li1MultiSimplePolygon(flags, facets.lists, bbox, polygons.numLists, polygons.lists, 0);
}

}  // namespace swp
