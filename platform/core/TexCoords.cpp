/*
 * Turns a point's position, normal or data values into texture coordinates, and uses them in two
 * ways. VekiUtProcessTxCoords writes the coordinates of every switched-on map into a storage
 * vector and makes it the list's data values. VekiUtTexturePtLists samples the maps at once and
 * writes lists whose vertex colours already contain the texels. Both reach the coordinates through
 * sourceCoordinates, which takes them from data values or hands over to VekiUtTxGetUv.
 */
#include "vek/TexCoords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "vek/Vector.h"

namespace {

bool readsDataValues(const VekTmap& map) {
  return map.coordSource == Vek_texture_coord_source::Vertex &&
         map.coordKind == Vek_texture_coord_kind::Data;
}

Vek_pt_f3d sourceVector(const VekTmap& map, const Vek_pt_f3d& point, const Vek_pt_f3d& normal,
                        VekViewGrp3dItf& view) {
  if (map.coordSource == Vek_texture_coord_source::Vertex) return point;
  // transNormal multiplies by the rows, so with the inverse matrix it applies the inverse
  // transpose, which keeps normals perpendicular under uneven scaling.
  const Vek_pt_f3d unit = vek::normalized(view.getEmInvTrans()->transNormal(normal));
  if (map.coordSource == Vek_texture_coord_source::Normal) return unit;
  const Vek_pt_f3d eye = vek::toFloat(view.getLcEyePoint());
  // In a parallel view the eye point is itself a direction, the same for all points, so nothing is
  // subtracted from it.
  const Vek_pt_f3d sight =
      view.isViewParallel() ? eye : vek::normalized(view.getEmTrans()->transPt(point) - eye);
  // Mirrors the line of sight at the surface: sight (0, 0, -1) on normal (0, 0, 1) has dot product
  // -1 and gives (0, 0, 1).
  return sight - unit * (2 * vek::dot(sight, unit));
}

Vek_pt_f2d sourceCoordinates(const VekTmap& map, const Veki_point_list& points, uint32_t i,
                             const Vek_pt_f3d* facetNormal, VekViewGrp3dItf& view) {
  Vek_pt_f2d uv;
  if (!readsDataValues(map)) {
    // The point's own normal goes before the facet's, and the result may be null.
    const Vek_pt_f3d* normal = points.ptType.hasNormal() ? &points.normals[i] : facetNormal;
    VekiUtTxGetUv(&map, &points.point<Vek_pt_f3d>(i), normal, &view, &uv.x, &uv.y);
  } else if (points.ptType.hasData() &&
             std::max(map.uSourceIndex, map.vSourceIndex) < points.numDataValues) {
    const float* values = &points.dataValues[i];
    uv = {values[map.uSourceIndex], values[map.vSourceIndex]};
  }
  return uv;
}

Vek_color texelAt(const VekTmap& map, Vek_pt_f2d source) {
  Vek_texture_general_desc descriptor;
  map.getDescriptor(&descriptor);
  const auto column = [&, &m = descriptor.matrix](size_t j) {
    return source.x * m[0][j] + source.y * m[1][j] + m[2][j];
  };
  // The source is the row vector (x, y, 1), so row 2 of the matrix is the offset. Level 0 reads
  // the full-size image.
  return map.sample(column(0), column(1), 0);
}

Vek_color texturedColor(const VekContext3d& context, const Veki_point_list& points, uint32_t i,
                        VekViewGrp3dItf& view) {
  const Veki_surf_face_attr_3d& face = context.surfFrontAttr3d;
  Vek_color color = points.colors ? points.colors[i] : context.surfFrontAttr.color;
  for (uint32_t k = 0; k < face.numTextures; ++k) {
    if (!face.textureSwitches[k]) continue;
    // No facet normal is passed, so a map that needs a normal is sampled at source (0, 0) when the
    // points have none.
    const Vek_color texel =
        texelAt(*face.textures[k], sourceCoordinates(*face.textures[k], points, i, nullptr, view));
    color = {color.r * texel.r, color.g * texel.g, color.b * texel.b};
  }
  return color;
}

}  // namespace

void VekiUtTxGetUv(const VekTmap* map, const Vek_pt_f3d* point, const Vek_pt_f3d* normal,
                   VekViewGrp3dItf* view, float* u, float* v) {
  constexpr float kPi = std::numbers::pi_v<float>;
  *u = *v = 0;
  if (!normal && map->coordSource != Vek_texture_coord_source::Vertex) return;
  const Vek_pt_f3d source = sourceVector(*map, *point, normal ? *normal : Vek_pt_f3d{}, *view);
  // u is the angle about the y axis, 0.5 towards +z and 0.75 towards +x; v runs from 0 at +y to 1
  // at -y. Only angles count, so the source needn't have unit length.
  const bool spherical = map->coordKind == Vek_texture_coord_kind::Spherical;
  *u = spherical ? 0.5f + std::atan2(source.x, source.z) / (2 * kPi) : source.x;
  *v = spherical ? std::atan2(std::hypot(source.x, source.z), source.y) / kPi : source.y;
}

void VekiUtProcessTxCoords(VekViewGrp3dItf* view, uint32_t count, Veki_point_list* points,
                           const Veki_facet_list* facets, uint32_t numMaps, VekTmap* const* maps,
                           const int* switches, std::vector<float>* storage) {
  const size_t perPoint = 2 * size_t{numMaps};
  // Maps that are switched off keep their pair of zeros, so map k is at 2k whatever the switches
  // are. The assignment overwrites the vector, which therefore must not hold the data values being
  // read.
  storage->assign(count * perPoint, 0);
  const bool hasFacetNormals = facets && facets->hasNormals() && facets->normals;
  // A strip of n points has n - 2 facets, and the later points share the last one: with 5 points
  // and 3 facets, points 2 to 4 use facet 2. The maxima come first to keep the unsigned
  // subtractions from wrapping.
  const uint32_t lastFacet =
      hasFacetNormals ? std::min(std::max(count, 3u) - 3, std::max(facets->numFacets, 1u) - 1) : 0;
  for (uint32_t k = 0; k < numMaps; ++k) {
    if (!switches[k]) continue;
    maps[k]->setT0Offset(2 * k);
    maps[k]->setT1Offset(2 * k + 1);
    for (uint32_t i = 0; i < count; ++i) {
      const Vek_pt_f3d* facetNormal =
          hasFacetNormals ? &facets->normals[std::min(i, lastFacet)] : nullptr;
      const Vek_pt_f2d uv = sourceCoordinates(*maps[k], *points, i, facetNormal, *view);
      (*storage)[i * perPoint + 2 * k] = uv.x;
      (*storage)[i * perPoint + 2 * k + 1] = uv.y;
    }
  }
  // The list is redirected only after the loop, because sourceCoordinates still reads the old data
  // values there. From here on it refers to `storage`, which must stay alive and unresized.
  points->numDataValues = 2 * numMaps;
  points->dataValues = {storage->data(), perPoint * sizeof(float)};
  points->ptType = points->ptType.with(Vek_pt_type::kData);
}

bool VekiUtTexturePtLists(VekContext3d* context, VekViewGrp3dItf* view, unsigned long numLists,
                          const Vek_pt_list* lists, vek::OwnedLists* out) {
  const bool perVertex = context->txInhibitMode == vek::TextureStage::PerVertex &&
                         context->txGateMode == vek::TextureGate::Open;
  if (!perVertex || context->numFrontTxMaps == 0 || !context->device->isRgb() || numLists == 0)
    return false;
  // The first list's format is used to read all of them, so they must share it. A false result
  // leaves `out` untouched.
  const Vek_pt_list& format = lists[0];
  if (format.ptType.hasColor() && !format.ptType.hasData()) return false;

  const Vek_pt_type outType = format.ptType.with(Vek_pt_type::kColor).without(Vek_pt_type::kData);
  const vek::PointLayout from(format), to(outType, 0);
  out->reset(outType);
  for (const Vek_pt_list& list : std::span(lists, numLists)) {
    const auto points =
        Veki_point_list::of({format.ptType, nullptr, list.numPts, format.numDataValues, list.pts});
    out->beginList();
    for (uint32_t i = 0; i < list.numPts; ++i) {
      const auto* point = &points.point<std::byte>(i);
      const Vek_color color = texturedColor(*context, points, i, *view);
      // The copy is made in pieces because the colour may be new: first what precedes it, then the
      // colour, then the normal at its shifted offset. The data values are left behind.
      auto* copy = static_cast<std::byte*>(out->addPoint(point, from.colorOffset));
      std::memcpy(copy + to.colorOffset, &color, sizeof color);
      std::memcpy(copy + to.normalOffset, point + from.normalOffset,
                  from.dataOffset - from.normalOffset);
    }
  }
  return true;
}
