/*
 * Passes the drawing calls of a 3D context to its operation table and keeps the state that goes
 * with them: view, lights, textures, transparency and current stroke. A drawing method starts with
 * beginCall3d and hands the operation pointers to its own parameters, which last no longer than
 * the call. View setters write through viewGroup.change(). Lights and textures are owned in
 * vectors and mirrored in plain counts and pointers, so a vector and its mirror must change
 * together. The constructor sets window and viewport first and connects the pipeline last.
 */
#include <algorithm>

#include "core/Bindings.h"
#include "core/LightCache.h"
#include "device/MemoryDevice3d.h"
#include "vek/Context.h"

VekContext3d::VekContext3d(VekSysState& system, VekRaster& target)
    : VekContext3d(system, target, std::make_unique<VekDpCtx3d>()) {}

// The base takes the operation table before `tables` is moved into dpCtx. The move hands over only
// the pointer, so the tables stay where they are.
VekContext3d::VekContext3d(VekSysState& system, VekRaster& target,
                           std::unique_ptr<VekDpCtx3d> tables)
    : VekContext(system, target, vek::Dimension::Three, tables->opTable),
      dpCtx(std::move(tables)),
      lightCache_(std::make_unique<vek::LightCache>()),
      memoryDevice_(std::make_unique<vek::MemoryDevice3d>(*this)) {
  // Unlike the 2D context, the window starts as a cube from -1 to 1 and does not follow the
  // viewport afterwards.
  setVdcWindow({-1, 1, -1, 1, -1, 1});
  setDcViewport({0, device->width - 1, 0, device->height - 1});
  pipeline_ = vek::connectPipeline(*this, *memoryDevice_);
}

VekContext3d::~VekContext3d() = default;

void VekContext3d::triangleStrip(Vek_pt_list points, Vek_facet_list facets) {
  beginCall3d().li1TriangleStrip(orNull(facets), &points, 0);
}

void VekContext3d::triangleList(uint32_t flags, Vek_pt_list points, Vek_facet_list facets) {
  beginCall3d().li1TriangleList(orNull(facets), &points, flags, 0);
}

void VekContext3d::quadrilateralMesh(uint32_t rows, uint32_t columns, Vek_pt_list points,
                                     Vek_facet_list facets) {
  beginCall3d().li1QuadrilateralMesh(rows, columns, orNull(facets), &points, 0);
}

void VekContext3d::multiEllipticalArc(Vek_ell_list arcs) {
  beginCall3d().li1MultiEllipticalArc(&arcs, 0);
}

void VekContext3d::nurbsSurface(Vek_nurbs_surf& surface, Vek_trim_loop_list* trimming,
                                Vek_nurbs_surf_simple_geom* hint, Vek_surf_color_spline* colors,
                                Vek_surf_data_spline_list* data) {
  beginCall3d().li1NurbsSurf(&surface, trimming, hint, colors, data, nullptr, 0);
}

void VekContext3d::strokeText(const void* string, Vek_pt_f3d position,
                              vek::TextDirections directions) {
  beginCall3d().li1StrokeText(const_cast<void*>(string), &position, directions.data(), 0);
}

void VekContext3d::annotationText(const void* string, Vek_pt_f3d reference, Vek_pt_f3d offset) {
  beginCall3d().li1AnnotationText(const_cast<void*>(string), &reference, &offset, 0);
}

void VekContext3d::image(Vek_pt_f3d position, VekRaster& source, Vek_bounds_i2d* rectangle) {
  beginCall3d().li1Image(&position, rectangle, &source, 0);
}

void VekContext3d::clearAccumulation(Vek_color color) {
  beginCall3d().li1ClearAccumulation(&color, 0);
}

void VekContext3d::accumulate(Vek_bounds_i2d source, Vek_pt_i2d position, float sourceWeight,
                              float accumulationWeight, Vek_buffer_id resultBuffer) {
  beginCall3d().li1Accumulate(&source, &position, sourceWeight, accumulationWeight, resultBuffer,
                              0);
}

void VekContext3d::setVdcWindow(const Vek_bounds_d3d& window, vek::YAxis yAxis) {
  vek::ViewSettings& settings = viewGroup.change();
  // Stored twice, as the context's own record and as the settings the view works from. Both must
  // be written, or they drift apart.
  settings.window = vdcWindow = window;
  settings.yUp = textAttrWords.mirrored = yAxis == vek::YAxis::Up;
}

void VekContext3d::setDcViewport(const Vek_bounds_i2d& viewport) {
  // The device's greatest depth gives the viewport its z range, where the 2D context passes 0.
  viewGroup.change().setViewport(viewport, device->maxDepth);
}

// Planes beyond kMaxModelClipPlanes are dropped without notice. Slots past the new count keep
// their old contents, so readers must go by modelClipPlaneCount.
void VekContext3d::setModelClipPlanes(std::span<const Veki_plane> planes) {
  modelClipPlaneCount =
      static_cast<uint32_t>(std::min<size_t>(planes.size(), vek::kMaxModelClipPlanes));
  std::copy_n(planes.begin(), modelClipPlaneCount, viewGroup.change().modelClipPlanes.begin());
}

void VekContext3d::setLights(std::span<const vek::Light> newLights) {
  // Here the cache is only told how many lights to expect. Its entries are brought up to date by
  // calcCachedLights, which needs a view as well.
  lightCache_->reserve(newLights.size());
  lights_.assign(newLights.begin(), newLights.end());
  numLights = static_cast<uint32_t>(lights_.size());
  lightsChanged = true;
}

// Writes one int for each light, so the caller's array must have room for numLights of them.
void VekContext3d::getLightSwitches(int* switches) const {
  std::ranges::transform(lights_, switches, &vek::Light::on);
}

void VekContext3d::calcCachedLights(VekViewGrp3dItf* view) { lightCache_->update(lights_, *view); }

// The face attributes get bare pointers into vectors that the context owns. They hold until the
// next call for the same side. Two counts are kept: all the maps, and those whose switch is not 0.
void VekContext3d::setTextures(vek::Side side, std::span<VekTmap* const> maps,
                               std::span<const int> switches) {
  Textures textures{{maps.begin(), maps.end()}, {switches.begin(), switches.end()}};
  // A missing switch counts as on and a surplus one is cut off: three maps with the switches {0}
  // give {0, 1, 1}, so 3 maps in all and 2 switched on.
  textures.switches.resize(maps.size(), 1);

  const bool front = side == vek::Side::Front;
  Veki_surf_face_attr_3d& face = front ? surfFrontAttr3d : surfBackAttr3d;
  face.numTextures = static_cast<uint32_t>(maps.size());
  // These pointers are taken before `textures` is moved into the member. Moving a vector hands
  // over its buffer, so they stay valid; a copy in its place would leave them dangling.
  face.textures = textures.maps.data();
  face.textureSwitches = textures.switches.data();
  (front ? frontTxMapCount : backTxMapCount) = face.numTextures;
  (front ? numFrontTxMaps : numBackTxMaps) =
      face.numTextures - static_cast<uint32_t>(std::ranges::count(textures.switches, 0));
  (front ? frontTextures_ : backTextures_) = std::move(textures);
}

// The caller provides the array, with room for frontTxMapCount pointers.
void VekContext3d::getSurfFrontTxMap(VekTmap** maps) const {
  std::ranges::copy(frontTextures_.maps, maps);
}

void VekContext3d::getSurfBackTxMap(VekTmap** maps) const {
  std::ranges::copy(backTextures_.maps, maps);
}

void VekContext3d::getSurfFrontTxMapSwitches(int* switches) const {
  std::ranges::copy(frontTextures_.switches, switches);
}

void VekContext3d::getSurfBackTxMapSwitches(int* switches) const {
  std::ranges::copy(backTextures_.switches, switches);
}

// The flag is on only for a value above 0, yet the value itself is stored in either case.
void VekContext3d::setTransparency(vek::Side side, float transparency) {
  const bool front = side == vek::Side::Front;
  (front ? frontTransparency : backTransparency) = transparency > 0;
  (front ? frontBlendValue : backBlendValue) = transparency;
}

void VekContext3d::assignCurStrokeAsSurface(const Veki_surf_attr_3d& side) {
  using enum vek::Illumination;
  // Resets the whole stroke, so it has to come before the changes below.
  assignCurStrokeAsOutline(side.faceAttr->color);
  const vek::Illumination illumination = side.faceAttr3d->illumination;
  const vek::ColorSource source = side.faceAttr->colorSelector;
  const bool fromVertices =
      source == vek::ColorSource::VertexIfInterpolated || source == vek::ColorSource::Vertex;
  // Per-vertex illumination takes the vertex colours whatever the colour source is. Interpolation
  // without illumination does so only when the source is the vertices. Otherwise the outline keeps
  // the plain face colour.
  if (illumination == PerVertex || (illumination == NoneInterpolated && fromVertices)) {
    curStroke.colorSelector = vek::StrokeColor::Vertex;
    curStroke.colorInterp = true;
  }
  if (surfZOffset) curStroke.zOffsetMode = vek::ZOffset::Farther;
}
