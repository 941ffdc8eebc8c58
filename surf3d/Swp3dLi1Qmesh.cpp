// The LI-1 quadrilateral mesh: each pair of neighbouring rows becomes one triangle strip.
//
// Strip vertex 2k is point k of the first row and vertex 2k + 1 that of the second, so triangles 2k
// and 2k + 1 make up quadrilateral k and share its facet. In the mesh, a point's near edge leads to
// the next row and its far edge to the column before; in the strip, the diagonals are internal.
#include <cstring>
#include <vector>

#include "common/Failure.h"
#include "common/ScopeExit.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

using namespace vek::vertex_flag;

// Where the vertices of the second row get their colours and normals.
enum class Shading {
  OwnCorners,
  FirstCorner,  // from the row before: both triangles then look like their quadrilateral's first
};

// Records may be misaligned, so all are moved as bytes.
class MeshStrips {
 public:
  // Throws std::bad_alloc.
  MeshStrips(uint32_t columns, const Vek_facet_list* facets, const Vek_pt_list& points,
             bool edgesOn, Shading shading)
      : columns_(columns),
        flagged_(points.ptType.hasFlag()),
        plainWord_(edgesOn ? kEdge | kFarEdge : 0),
        shading_(shading),
        from_(points),
        to_(points.ptType.with(Vek_pt_type::kFlag), points.numDataValues),
        meshPoints_(points.pts, from_.size),
        meshFacets_(facets ? facets->records() : vek::Strided<void>()),
        vertices_(size_t{2} * columns * to_.size),
        facets_(meshFacets_ ? size_t{2} * (columns - 1) * meshFacets_.stride() : 0),
        strip_{points.ptType.with(Vek_pt_type::kFlag), nullptr, 2 * columns, points.numDataValues,
               vertices_.data()},
        stripFacets_{facets && meshFacets_ ? facets->facetType : Vek_facet_type::None,
                     2 * (columns - 1), facets_.data()} {}

  void send(size_t row, const VekOpTable3d& table) {
    interleavePoints(row);
    if (meshFacets_) doubleFacets(row);
    Vek_pt_list strip = strip_;
    Vek_facet_list facets = stripFacets_;
    table.li1TriangleStrip(&facets, &strip, 0);
  }

 private:
  void interleavePoints(size_t row) {
    const auto points = meshPoints_.as<std::byte>() + row * columns_;
    std::byte* out = vertices_.data();
    for (size_t k = 0; k < columns_; ++k, out += 2 * to_.size) {
      const std::byte *first = &points[k], *second = &points[columns_ + k];
      const uint32_t firstWord = flagWordOf(first), secondWord = flagWordOf(second);
      copyPoint(first, (firstWord & ~kEdge) | kInternal, out);
      copyPoint(second, firstWord & kEdge ? (secondWord | kEdge) & ~kInternal : secondWord & ~kEdge,
                out + to_.size);
      if (shading_ == Shading::FirstCorner) {
        std::memcpy(out + to_.size + to_.colorOffset, first + from_.colorOffset,
                    from_.flagOffset - from_.colorOffset);
      }
    }
  }

  uint32_t flagWordOf(const std::byte* point) const {
    uint32_t word = plainWord_;
    if (flagged_) std::memcpy(&word, point + from_.flagOffset, sizeof word);
    return word;
  }

  void copyPoint(const std::byte* point, uint32_t flagWord, std::byte* out) const {
    std::memcpy(out, point, from_.flagOffset);
    std::memcpy(out + to_.flagOffset, &flagWord, sizeof flagWord);
    if (const size_t dataSize = from_.size - from_.dataOffset) {
      std::memcpy(out + to_.dataOffset, point + from_.dataOffset, dataSize);
    }
  }

  void doubleFacets(size_t row) {
    const size_t size = meshFacets_.stride(), quadrilaterals = columns_ - 1;
    const auto facets = meshFacets_.as<std::byte>() + row * quadrilaterals;
    for (size_t triangle = 0; triangle < 2 * quadrilaterals; ++triangle) {
      std::memcpy(&facets_[triangle * size], &facets[triangle / 2], size);
    }
  }

  const uint32_t columns_;
  const bool flagged_;
  const uint32_t plainWord_;  // of points without one
  const Shading shading_;
  const vek::PointLayout from_, to_;
  const vek::Strided<void> meshPoints_, meshFacets_;
  std::vector<std::byte> vertices_, facets_;
  const Vek_pt_list strip_;
  const Vek_facet_list stripFacets_;
};

void sendAsStrips(const VekSwpCtx3dDef& pipeline, unsigned long rows, unsigned long columns,
                  const Vek_facet_list* facets, const Vek_pt_list& points, Shading shading,
                  int tableSelector) {
  VekContext3d& ctx = *pipeline.ctx;
  const swp::ScopedValue allEdges(ctx.stripEdgeFlags,
                                  ctx.stripEdgeFlags && points.ptType.hasFlag());
  swp::whileMemoryLasts([&] {
    MeshStrips strips(static_cast<uint32_t>(columns), facets, points, ctx.surfEdgeFlag, shading);
    for (size_t row = 0; row + 1 < rows; ++row) {
      strips.send(row, pipeline.dpCtx->table(tableSelector));
    }
  });
}

// Whether a triangle of the side has the colour, or is lit with the normal, of its first vertex.
bool isShadedByFirstVertex(const Veki_surf_attr_3d& side, Vek_pt_type type) {
  const vek::Illumination illumination = side.faceAttr3d->illumination;
  return side.faceAttr->colorSelector == vek::ColorSource::Vertex &&
         (illumination == vek::Illumination::None || illumination == vek::Illumination::PerFacet) &&
         (type.hasColor() || type.hasNormal());
}

}  // namespace

void VekSwpCtx3dDef::li1QuadrilateralMesh(unsigned long rows, unsigned long columns,
                                          Vek_facet_list* facets, Vek_pt_list* points,
                                          int tableSelector) {
  using vek::CullMode;
  if (!points || !points->pts || rows < 2 || columns < 2 || points->numPts / columns < rows) return;
  const auto draw = [&](bool special) {
    if (special)
      return handleQmeshSpecialColorSelector(rows, columns, facets, points, tableSelector);
    sendAsStrips(*this, rows, columns, facets, *points, Shading::OwnCorners, tableSelector);
  };

  const bool front = isShadedByFirstVertex(ctx->surfFrontAttrs, points->ptType);
  const bool back =
      ctx->faceDistinguish ? isShadedByFirstVertex(ctx->surfBackAttrs, points->ptType) : front;
  if (front == back || ctx->faceCullMode == CullMode::Back) return draw(front);
  if (ctx->faceCullMode != CullMode::None) return draw(back);

  // The two sides need different strips, so each is drawn with the other culled.
  const swp::AttrScope culling(ctx, vekFaceCullModeAttr, front ? CullMode::Front : CullMode::Back);
  draw(false);
  culling.set(front ? CullMode::Back : CullMode::Front);
  draw(true);
}

void VekSwpCtx3dDef::handleQmeshSpecialColorSelector(unsigned long rows, unsigned long columns,
                                                     Vek_facet_list* facets, Vek_pt_list* points,
                                                     int tableSelector) {
  sendAsStrips(*this, rows, columns, facets, *points, Shading::FirstCorner, tableSelector);
}
