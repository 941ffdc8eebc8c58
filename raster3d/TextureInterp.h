// Texture values on their way from the vertices, down the edges, into the spans.
//
// u, v and the lighting colours are interpolated weighted by q = 1 / w, which is linear on the
// screen; the device divides again at each pixel. The MIP level is interpolated as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "vek/DeviceRecords.h"
#include "vek/PrimData.h"

// One texture at one vertex, in texels.
struct Veki_pt_uv_info {
  float u = 0, v = 0, level = 0;
};

namespace swp {

// A block of records for each vertex, with the maps that are switched on packed at its start.
class TexCoordBlocks {
 public:
  void resize(size_t numVertices, const Veki_surf_face_attr_3d& face) {
    blockSize_ = face.numTextures;
    records_.resize(numVertices * blockSize_);
  }
  Veki_pt_uv_info* operator[](size_t vertex) { return records_.data() + vertex * blockSize_; }

 private:
  std::vector<Veki_pt_uv_info> records_;
  size_t blockSize_ = 0;
};

struct TexturedVertex {
  const Vek_pt_f3h* point = nullptr;
  const Veki_pt_uv_info* uv = nullptr;
  const Vek_color* light1 = nullptr;  // both null without lighting
  const Vek_color* light2 = nullptr;
};

// Where the lighting colours of a textured face lie: by facet or by point, as `mode` says. A lit
// face has none on an index device.
struct LightColors {
  LightColors() = default;
  LightColors(const Veki_surf_face_attr_3d& face, const Veki_point_list& points,
              const Veki_facet_list& facets);

  size_t indexOf(size_t facet, size_t point) const {
    return mode == Veki_lighting_mode::PerVertex ? point : facet;
  }

  Veki_lighting_mode mode = Veki_lighting_mode::None;
  vek::Strided<const Vek_color> first, second;
};

void computeTriangleTexCoords(const Vek_pt_f3h* const* pts, const float* const* data,
                              const Veki_surf_face_attr_3d& face, TexCoordBlocks& out);
void computePolygonTexCoords(const Veki_point_list& contour, const Veki_surf_face_attr_3d& face,
                             TexCoordBlocks& out);

// The texture values of an edge at one scanline; the steps of `body` lead to the next. One pair of
// lighting colours for the whole face is kept unweighted.
struct VekiSwp3dUvEdgeInfo {
  void setUvInfo(const Veki_surf_face_attr_3d& face, int64_t y, const TexturedVertex& a,
                 const TexturedVertex& b, Veki_lighting_mode mode);
  void advance();

  VekiUvSpanInfo3d body;
};

// Gives the first `spans` records of the span table room for `maps` textures, so that a face that
// has opened its bracket allocates nothing more.
void makeRoomForTextures(size_t spans, size_t maps);

// The texture values of a span of `length` pixels that starts `px` from edge `a` and runs to `b`.
void initSpanInterp(const VekiUvSpanInfo3d& a, const VekiUvSpanInfo3d& b, double px,
                    uint32_t length, VekiUvSpanInfo3d& out);

}  // namespace swp
