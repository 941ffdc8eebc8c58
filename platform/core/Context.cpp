// What 2D and 3D contexts have in common, and the 2D context.
//
// The operations take pointers to non-constant data and change none of it, hence the casts.
#include "vek/Context.h"

#include "core/Bindings.h"
#include "device/MemoryDevice2d.h"

namespace {

// T is deduced without its const, so the cast can change nothing else about the pointer's type.
template <class T>
T* unconst(const T* data) {
  return const_cast<T*>(data);
}

}  // namespace

VekContext::VekContext(VekSysState& system, VekRaster& target, vek::Dimension dimensions,
                       VekOpTable& table)
    : sysState(&system),
      raster(&target),
      device(&target.device),
      dimension(dimensions),
      table_(table) {}

void VekContext::multiPolyline(std::span<const Vek_pt_list> lists, Vek_bbox* bbox) {
  beginCall().li1MultiPolyline(bbox, lists.size(), unconst(lists.data()), 0);
}

// The list is a parameter held by value, so its address is good only until the call returns.
void VekContext::multiMarker(Vek_pt_list points) { beginCall().li1MultiMarker(&points, 0); }

void VekContext::polygon(std::span<const Vek_pt_list> contours, Vek_facet_list facet,
                         Vek_bbox* bbox) {
  beginCall().li1Polygon(facet.facetType, facet.facets, bbox, contours.size(),
                         unconst(contours.data()), 0);
}

void VekContext::multiSimplePolygon(uint32_t flags, std::span<const Vek_pt_list> polygons,
                                    Vek_facet_list facets, Vek_bbox* bbox) {
  beginCall().li1MultiSimplePolygon(flags, orNull(facets), bbox, polygons.size(),
                                    unconst(polygons.data()), 0);
}

void VekContext::multiArc(Vek_arc_list arcs) { beginCall().li1MultiArc(&arcs, 0); }

void VekContext::multiCircle(Vek_circle_list circles) { beginCall().li1MultiCircle(&circles, 0); }

void VekContext::multiRectangle(Vek_rect_list rectangles) {
  beginCall().li1MultiRectangle(&rectangles, 0);
}

void VekContext::nurbsCurve(Vek_nurbs_curve& curve, Vek_bounds_f1d* range,
                            Vek_curve_color_spline* colors) {
  beginCall().li1NurbsCurve(&curve, range, colors, nullptr, 0);
}

void VekContext::setMultiPixel(std::span<const Vek_pt_i2d> positions, const Vek_color* colors) {
  beginCall().li1SetMultiPixel(positions.size(), unconst(positions.data()), unconst(colors), 0);
}

void VekContext::setPixelRow(uint32_t x, uint32_t y, std::span<const Vek_color> colors) {
  beginCall().li1SetPixelRow(x, y, colors.size(), unconst(colors.data()), 0);
}

int VekContext::displayGcache(VekGcache& cache, bool test, bool draw) {
  return beginCall().li1DisplayGcache(&cache, test, draw, 0);
}

// The raster is cleared with the current background before the operation runs, so whatever the
// operation draws is not wiped.
void VekContext::newFrame() {
  raster->clear(backgroundColor);
  beginCall().li1NewFrame(0);
}

// Assigning a whole new stroke puts each field not named here back to its default, so nothing of
// the previous edge or outline stroke, such as a pattern or an edge flag mask, leaks into markers.
void VekContext::assignCurStrokeAsMarker() {
  curStroke = {.color = markerColor,
               .colorSelector = markerColorSelector,
               .blend = markerBlend,
               .blendValue = markerAttrWord};
}

void VekContext::assignCurStrokeAsEdge() {
  curStroke = {.color = surfEdgeColor,
               .color2 = surfEdgeAltColor,
               .width = surfEdgeWidth,
               .style = surfEdgeStyle,
               .pattern = surfEdgePattern,
               .cap = surfEdgeCap,
               .join = surfEdgeJoin,
               .zOffsetMode = surfEdgeZOffset};
}

// Mask and value go together: they single out the internal bit of an edge flag and ask for it to
// be 0.
void VekContext::assignCurStrokeAsOutline(const Vek_color& color) {
  curStroke = {.color = color, .edgeFlagMask = vek::vertex_flag::kInternal, .edgeFlagValue = 0};
}

void VekContext::addPickToBuffer(uint32_t id1, uint32_t id2) {
  const vek::PickHit hit{id1, id2};
  // Only a repeat of the latest hit is dropped: A, A, B, A is stored as A, B, A. The list is not
  // searched any further back.
  if (!pickHitListOn || (!pickHitList.empty() && pickHitList.back() == hit)) return;
  pickHitList.push_back(hit);
  // The count mirrors the list's size, so whatever changes the list must set it as well, as
  // clearPickHits does.
  pickHitCount = static_cast<uint32_t>(pickHitList.size());
}

void VekContext::clearPickHits() {
  pickHitList.clear();
  pickHitCount = 0;
}

// Delegating creates the tables before the base class is built, which needs their operation table
// as an argument.
VekContext2d::VekContext2d(VekSysState& system, VekRaster& target)
    : VekContext2d(system, target, std::make_unique<VekDpCtx2d>()) {}

// The base is initialised first, so `tables` is still whole when its opTable is named. Moving the
// unique_ptr afterwards leaves the tables at the same address.
VekContext2d::VekContext2d(VekSysState& system, VekRaster& target,
                           std::unique_ptr<VekDpCtx2d> tables)
    : VekContext(system, target, vek::Dimension::Two, tables->opTable),
      dpCtx(std::move(tables)),
      memoryDevice_(std::make_unique<vek::MemoryDevice2d>(*this)) {
  // Must come before setDcViewport, which makes the window follow the viewport only in this mode.
  vdcExtentMode = vek::VdcExtent::Pixels;
  // Both bounds are inclusive: a device 640 wide gets x from 0 to 639.
  setDcViewport({0, device->width - 1, 0, device->height - 1});
  // Comes last because it is handed the whole context and the memory device, which must exist by
  // then.
  pipeline_ = vek::connectPipeline(*this, *memoryDevice_);
}

VekContext2d::~VekContext2d() = default;

void VekContext2d::strokeText(const void* string, Vek_pt_f2d position,
                              vek::TextDirections directions) {
  beginCall2d().li1StrokeText(unconst(string), &position, directions.data(), 0);
}

void VekContext2d::annotationText(const void* string, Vek_pt_f2d reference, Vek_pt_f2d offset) {
  beginCall2d().li1AnnotationText(unconst(string), &reference, &offset, 0);
}

void VekContext2d::image(Vek_pt_f2d position, VekRaster& source, Vek_bounds_i2d* rectangle) {
  beginCall2d().li1Image(&position, rectangle, &source, 0);
}

// Leaves the Pixels mode, so later viewport changes no longer overwrite the window given here. The
// y direction goes to the view and to the text attributes together; if only one were set, text and
// geometry would disagree about which way is up.
void VekContext2d::setVdcWindow(const Vek_bounds_d2d& window, vek::YAxis yAxis) {
  vdcExtentMode = vek::VdcExtent::Window;
  vdcWindow = window;
  vek::ViewSettings& settings = viewGroup.change();
  settings.window = {window.xmin, window.xmax, window.ymin, window.ymax};
  settings.yUp = textAttrWords.mirrored = yAxis == vek::YAxis::Up;
}

void VekContext2d::setDcViewport(const Vek_bounds_i2d& viewport) {
  vek::ViewSettings& settings = viewGroup.change();
  settings.setViewport(viewport, 0);
  // With a window of its own the context keeps it, and only the mapping to the viewport changes.
  if (vdcExtentMode != vek::VdcExtent::Pixels) return;
  // Reads the viewport that setViewport has just stored, so the order matters. With window and
  // viewport equal, one unit is one pixel.
  settings.window = settings.viewport;
  vdcWindow = getDcViewport();
}
