// 2D rectangles, which go on as convex quadrilaterals with the rectangle's flag word on every
// corner.
#include "common/Failure.h"
#include "pipelib/SwpCtx2dDef.h"

namespace {

template <class Corner>
void sendAsPolygons(const Vek_rect_list& rectangles, const VekOpTable& table) {
  using Rectangle = Vek_rect_2d<decltype(Corner::x)>;
  // The point lists refer to the points in `corners`, so both vectors get their full size before
  // the loop and live until the call below has returned.
  std::vector<Vek_pt_list> polygons(rectangles.count);
  std::vector<std::array<Corner, 4>> corners(rectangles.count);
  for (uint32_t i = 0; i < rectangles.count; ++i) {
    const auto [x1, y1, flag, x2, y2] = rectangles.at<Rectangle>(i);
    // Neighbouring corners differ in one coordinate only, so the outline never crosses itself,
    // whichever two opposite corners are given. (0,0) and (4,2) become (0,0), (4,0), (4,2), (0,2).
    corners[i] = {{{x1, y1, flag}, {x2, y1, flag}, {x2, y2, flag}, {x1, y2, flag}}};
    polygons[i] = vek::pointList(corners[i]);
  }
  constexpr uint32_t kPromise = vek::polygon_flag::kQuadrilaterals | vek::polygon_flag::kConvex;
  table.li1MultiSimplePolygon(kPromise, nullptr, nullptr, polygons.size(), polygons.data(), 0);
}

}  // namespace

void VekSwpCtx2dDef::li1MultiRectangle(Vek_rect_list* rectangles, int tableSelector) {
  if (rectangles->count == 0) return;
  const VekOpTable& table = dpCtx->table(tableSelector);
  swp::reportingOutOfMemory(*ctx, {"Swp2dLi1Mrect", __LINE__}, [&] {
    // The corner type also fixes the coordinate type in which the rectangles are read. Any other
    // shape type draws nothing.
    if (rectangles->type == Vek_shape_type::I2d)
      sendAsPolygons<Vek_pt_flag_i2d>(*rectangles, table);
    if (rectangles->type == Vek_shape_type::F2d)
      sendAsPolygons<Vek_pt_flag_f2d>(*rectangles, table);
  });
}
