// Polygons in device coordinates: one general polygon with its interior, outline and edges, and
// many simple ones, which are drawn one by one.
#include <vector>

#include "common/Failure.h"
#include "common/ScopeExit.h"
#include "raster3d/Face.h"
#include "raster3d/Li2Rules.h"

namespace {

Veki_facet_list oneFacet(const Veki_facet_list& facets, size_t index) {
  Veki_facet_list one = facets;
  one.numFacets = 1;
  if (!one.hasColors()) one.colors = {};
  if (!one.hasNormals()) one.normals = {};
  if (!one.hasLightColors) one.lightColors1 = one.lightColors2 = {};
  one.advance(index);
  return one;
}

// A polygon's closing edge is flagged at its first point; as a strip, the edge between its first
// and third points is flagged at the third. The words may be the application's, so a change is made
// in `copy`.
vek::Strided<uint32_t> stripFlagsOf(const Veki_point_list& polygon, std::vector<uint32_t>& copy) {
  if (polygon.numPts < 3 || polygon.flags[0] != vek::vertex_flag::kEdge) return polygon.flags;
  copy.resize(polygon.numPts);
  for (size_t i = 0; i < copy.size(); ++i) copy[i] = polygon.flags[i];
  copy[2] |= vek::vertex_flag::kFarEdge;
  return copy.data();
}

}  // namespace

void VekSwpCtx3dDef::li2GeneralPolygon(VekPrimData* primitive, int tableSelector) {
  VekLevel& level = *primitive->getCurrentLevelData();
  SwpSurfAttr& side = swp::sideOf(*this, level);

  // An empty face can be picked by its outline.
  vek::InteriorStyle style = side.faceAttr->interiorStyle;
  if (style == vek::InteriorStyle::Empty && ctx->pickMode && !ctx->pickVisibleOnly) {
    style = vek::InteriorStyle::Hollow;
  }
  if (style != vek::InteriorStyle::Empty) swp::evaluateSide(side, ctx, &level);

  swp::whileMemoryLasts([&] {
    Veki_span_control_3d spanControl;
    setSurfSpanControl(spanControl, &side, tableSelector);

    const swp::OutlinePen pen(*this, *primitive, tableSelector);
    const Vek_color* color = swp::flatColorsOf(level, side, side.colorSelector).data();
    if (swp::isFilled(style)) {
      renderGeneralPolygon(level.numPtLists, level.ptLists, &level.facets, color, &side,
                           tableSelector);
    } else if (style == vek::InteriorStyle::Hollow) {
      pen.drawHollow(side, color);
    }
    if (swp::edgesWanted(*ctx, *primitive)) pen.drawEdgesOfFace();
  });
}

void VekSwpCtx3dDef::li2MultiSimplePolygon(VekPrimData* primitive, int tableSelector) {
  VekLevel& level = *primitive->getCurrentLevelData();
  const std::span polygons = level.lists();
  const Veki_facet_list facets = level.facets;
  const bool strips = level.levelFlags & vek::triangle_flag::kStrip;
  const bool flaggedStrips = strips && swp::pointTypeOf(polygons).hasFlag();

  swp::ScopeExit restore([&level, saved = level] { level = saved; });
  level.numPtLists = 1;
  swp::whileMemoryLasts([&] {
    std::vector<uint32_t> flagCopy;
    for (size_t i = 0; i < polygons.size(); ++i) {
      Veki_point_list& polygon = polygons[i];
      polygon.ptType = polygons.front().ptType;
      polygon.hasLightComps = polygons.front().hasLightComps;
      swp::ScopedValue flags(polygon.flags,
                             flaggedStrips ? stripFlagsOf(polygon, flagCopy) : polygon.flags);
      level.ptLists = &polygon;
      level.facets = oneFacet(facets, i);
      strips ? li2TriangleStrip(primitive, tableSelector)
             : li2GeneralPolygon(primitive, tableSelector);
    }
  });
}
