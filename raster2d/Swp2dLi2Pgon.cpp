// Device-space polygons and rectangles.
//
// The front face's interior style says whether a shape is filled, outlined with the surface stroke
// or left empty; its edges follow in any case, with the edge stroke. Outlines and edges are closed
// polylines, handed on through the operation table.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/Failure.h"
#include "common/ScopeExit.h"
#include "common/Scopes.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/Plane.h"
#include "raster2d/SpanGroup.h"
#include "vek/RectData.h"

namespace {

using vek::InteriorStyle;

// Turns polygons and rectangles into span lists for their interiors and closed polylines for their
// outlines, with the front face's interior style choosing the path. The polygon entry points work
// on the primitive's current level, which forEachContour can narrow to one contour at a time.
// Every outline ends in drawClosedOutline, which swaps in the surface or the edge stroke, marks
// the primitive closed and calls li2MultiPolyline; scopes hold these changes for that one call.
// Interiors go out inside a span bracket that closes before any edge is drawn, so edges land on
// top.
enum class Outline { Surface, Edges };

// The first facet's colour, when facets have colours and the face takes them.
const Vek_color* facetColor(const Veki_surf_face_attr& face, const Veki_facet_list& facets) {
  // The range test relies on Facet through Vertex being neighbours in ColorSource. A null result
  // tells the caller to keep the face's own colour.
  const bool wanted = face.colorSelector >= vek::ColorSource::Facet &&
                      face.colorSelector <= vek::ColorSource::Vertex;
  return wanted && facets.hasColors() ? facets.colors.data() : nullptr;
}

// With `color`, that is the surface colour for the while.
void drawClosedOutline(VekContext2d& context, const VekOpTable2d& table, VekPrimData& primitive,
                       Outline outline, const Vek_color* color = nullptr) {
  // Set before the stroke is taken from the surface attributes, so that the stroke can pick the
  // colour up. The scopes unwind in reverse: closed flag, stroke, then colour.
  std::optional<swp::AttrScope<VekContext, Vek_color>> surfaceColor;
  if (color) surfaceColor.emplace(&context, vekSurfFrontColorAttr, *color);
  const swp::StrokeScope stroke(context);
  if (outline == Outline::Surface) {
    context.assignCurStrokeAsSurfFront();
  } else {
    context.assignCurStrokeAsEdge();
  }
  const swp::ClosedScope closed(primitive);
  table.li2MultiPolyline(&primitive, 0);
}

void sendFillAttributes(const VekOpTable2d& table, const Veki_surf_face_attr& face) {
  const Veki_fill_attr_2d attributes{face.interiorStyle, face.styleParams};
  table.li3SetSpanControl(&attributes);
}

// Narrows the current level to each of its contours in turn, with that contour's facet colour.
template <class Draw>
void forEachContour(VekPrimData& primitive, Draw draw) {
  VekLevel& level = *primitive.getCurrentLevelData();
  const swp::LevelScope saved(primitive);
  // The loop overwrites the count and advances the pointers in place, so callers that hold a
  // reference to this level see each contour in turn; the saved copy brings the whole level back.
  const swp::ScopedValue whole(level, level);
  for (uint32_t left = std::exchange(level.numPtLists, 1); left > 0; --left) {
    draw();
    ++level.ptLists;
    level.facets.colors += 1;
  }
}

void fillRectangle(const VekOpTable2d& table, const Veki_rect_2d& rect, const Vek_color& color) {
  // Besides skipping empty and reversed rectangles, this keeps the row count below positive before
  // its cast to unsigned.
  if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1) return;
  // The right column and bottom row are left out: corners (2,3) and (5,5) give rows 3 and 4, each
  // starting at x 2 with length 3. Differences are taken in 64 bits because opposite extremes
  // overflow 32.
  const int32_t length = swp::clampToInt32(int64_t{rect.x2} - rect.x1);
  swp::SpanArray rows;
  Veki_span_2d* end = rows.roomFor(static_cast<uint32_t>(int64_t{rect.y2} - rect.y1));
  for (int32_t y = rect.y1; y < rect.y2; ++y) *end++ = {.length = length, .y = y, .x = rect.x1};
  rows.extendTo(end);
  const Veki_span_list_2d list = rows.list();
  table.li3MultiSpan(&list, &color);
}

void fillRectangles(const VekOpTable2d& table, const Veki_rect_level& level,
                    const Veki_surf_face_attr& face) {
  sendFillAttributes(table, face);
  const swp::Bracket bracket(table, li3KindSpans2d);
  for (uint32_t i = 0; i < level.numRects; ++i) {
    // The span array lives for one rectangle, so the rows of only one are held at a time.
    swp::whileMemoryLasts([&] { fillRectangle(table, level.rects[i], face.color); });
  }
}

// Only flagged rectangles have edges.
void outlineRectangles(VekContext2d& context, const VekOpTable2d& table,
                       const Veki_rect_level& level, Outline outline) {
  swp::whileMemoryLasts([&] {
    std::vector<std::array<Vek_pt_i2d, 4>> corners;
    std::vector<Vek_pt_list> lists;
    corners.reserve(level.numRects);  // the lists point into it
    for (uint32_t i = 0; i < level.numRects; ++i) {
      const auto [x1, y1, flag, x2, y2] = level.rects[i];
      // A hollow interior is outlined whatever the flag says.
      if (outline == Outline::Edges && flag == 0) continue;
      corners.push_back({{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}});
      lists.push_back(vek::pointList(corners.back()));
    }
    VekPrimData primitive;
    primitive.setApiData(lists.size(), 0, 0, nullptr, lists.data(), nullptr);
    drawClosedOutline(context, table, primitive, outline);
  });
}

}  // namespace

void VekSwpCtx2dDef::li2GeneralPolygon(VekPrimData* primitive, int tableSelector) {
  const VekLevel& level = *primitive->getCurrentLevelData();
  if (level.numPtLists == 0) return;
  const VekOpTable2d& table = dpCtx->table(tableSelector);
  const Veki_surf_face_attr& face = ctx->surfFrontAttr;
  const Vek_color* ownColor = facetColor(face, level.facets);

  const bool empty = face.interiorStyle == InteriorStyle::Empty;
  const bool picksInvisible = ctx->pickMode && !ctx->pickVisibleOnly;
  // While picking includes invisible things, an empty polygon still takes the outline path, as a
  // hollow one does.
  if (face.interiorStyle == InteriorStyle::Hollow || (empty && picksInvisible)) {
    drawClosedOutline(*ctx, table, *primitive, Outline::Surface, ownColor);
  } else if (!empty) {
    sendFillAttributes(table, face);
    const swp::Bracket bracket(table, li3KindSpans2d);
    // All contours form one shape here, so the first facet's colour serves the whole of it.
    renderGeneralPolygon(level.numPtLists, level.ptLists, ownColor ? ownColor : &face.color,
                         tableSelector);
  }
  if (ctx->surfEdgeFlag) drawClosedOutline(*ctx, table, *primitive, Outline::Edges);
}

void VekSwpCtx2dDef::li2MultiSimplePolygon(VekPrimData* primitive, int tableSelector) {
  const VekLevel& level = *primitive->getCurrentLevelData();
  if (level.numPtLists == 0) return;
  const VekOpTable2d& table = dpCtx->table(tableSelector);
  const Veki_surf_face_attr& face = ctx->surfFrontAttr;

  if (face.interiorStyle == InteriorStyle::Hollow) {
    const auto outline = [&] {
      drawClosedOutline(*ctx, table, *primitive, Outline::Surface, facetColor(face, level.facets));
    };
    // Without facet colours one call outlines all contours. With them, the lambda asks for the
    // colour again after each narrowing, and so gets that contour's own.
    facetColor(face, level.facets) ? forEachContour(*primitive, outline) : outline();
  } else if (face.interiorStyle != InteriorStyle::Empty) {
    const auto fillWithEdges = [&] { li2GeneralPolygon(primitive, tableSelector); };
    // li2GeneralPolygon draws the edges too, so this returns before the edge call below. With two
    // contours the order is fill 1, edges 1, fill 2, edges 2, and a later contour can cover an
    // earlier one's edges.
    return level.numPtLists > 1 ? forEachContour(*primitive, fillWithEdges) : fillWithEdges();
  }
  if (ctx->surfEdgeFlag) drawClosedOutline(*ctx, table, *primitive, Outline::Edges);
}

void VekSwpCtx2dDef::li2MultiRect(VekRectData2d* rectangles, int tableSelector) {
  const Veki_rect_level& level = rectangles->current();
  const VekOpTable2d& table = dpCtx->table(tableSelector);
  const Veki_surf_face_attr& face = ctx->surfFrontAttr;

  if (face.interiorStyle == InteriorStyle::Hollow) {
    outlineRectangles(*ctx, table, level, Outline::Surface);
  } else if (face.interiorStyle != InteriorStyle::Empty) {
    fillRectangles(table, level, face);
  }
  if (ctx->surfEdgeFlag) outlineRectangles(*ctx, table, level, Outline::Edges);
}
