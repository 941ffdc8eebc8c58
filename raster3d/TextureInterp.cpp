// Texture coordinates and MIP levels at the vertices of a contour, and their interpolation along
// edges and across spans.
#include "raster3d/TextureInterp.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ctx3d/SwpCtx3dDef.h"
#include "vek/Texture.h"

namespace swp {
namespace {

// Calls visit(j, map) for the j-th map of the face that is switched on.
template <class Visit>
size_t forEachActiveMap(const Veki_surf_face_attr_3d& face, Visit visit) {
  // Packs the active maps: with switches on, off, on, the visitor gets j = 0 for the first map and
  // j = 1 for the third. A map's pointer is followed only when its switch is on.
  size_t count = 0;
  for (uint32_t t = 0; t < face.numTextures; ++t) {
    if (face.textureSwitches[t]) visit(count++, *face.textures[t]);
  }
  return count;
}

// About log2 of the texels that one pixel step crosses at corner c, whose neighbours are p and n.
// With A twice the corner's area and all w equal, x, y, z and w are the four derivatives of u and v
// on the screen, up to sign.
float mipLevel(const TexturedVertex& p, const TexturedVertex& c, const TexturedVertex& n) {
  constexpr double kCollapsed = 1e-8;
  // log10(2) is about 0.301, so dividing by this turns a base-10 logarithm into roughly a base-2
  // one. The 0.5 in the result takes the square root of the sum of squares: at one texel per pixel
  // both ways squares is 2 and the level about 0.5, at four it is 32 and about 2.5.
  constexpr double kDecadesPerLevel = 0.3;

  const float dxp = p.point->x - c.point->x, dyp = p.point->y - c.point->y;
  const float dxn = n.point->x - c.point->x, dyn = n.point->y - c.point->y;
  const float a = dxp * dyn - dyp * dxn;
  // A zero area gives infinities or NaNs here, which the finiteness test below turns into level 0.
  const float k1 = p.point->w / (a * c.point->w);
  const float k2 = p.point->w / (a * n.point->w);

  const float dup = p.uv->u - c.uv->u, dun = n.uv->u - c.uv->u;
  const float dvp = p.uv->v - c.uv->v, dvn = n.uv->v - c.uv->v;
  const float x = k1 * dxn * dup - k2 * dxp * dun;
  const float y = k1 * dyn * dup - k2 * dyp * dun;
  const float z = k1 * dyn * dvp - k2 * dyp * dvn;
  const float w = k1 * dxn * dvp - k2 * dxp * dvn;
  const double squares = x * x + y * y + z * z + w * w;

  // A corner in line with its neighbours has no area, and says nothing about the mapping.
  if (!std::isfinite(squares) || squares <= kCollapsed) return 0;
  return static_cast<float>(std::log10(squares) / kDecadesPerLevel * 0.5);
}

template <class PointAt, class DataAt>
void computeContourTexCoords(size_t count, PointAt pointAt, DataAt dataAt,
                             const Veki_surf_face_attr_3d& face, TexCoordBlocks& out) {
  // Blocks are sized for all the face's maps, though only the active ones are written. Old records
  // are not cleared, so slots past the active count hold nothing meaningful.
  out.resize(count, face);
  forEachActiveMap(face, [&](size_t j, const VekTmap& map) {
    Vek_texture_general_desc descriptor;
    map.getDescriptor(&descriptor);
    const auto& m = descriptor.matrix;
    for (size_t k = 0; k < count; ++k) {
      const float u = dataAt(k)[map.uDataIndex], v = dataAt(k)[map.vDataIndex];
      // The matrix acts on the row vector (u, v, 1), so its third row is the translation.
      out[k][j].u = u * m[0][0] + v * m[1][0] + m[2][0];
      out[k][j].v = u * m[0][1] + v * m[1][1] + m[2][1];
    }

    const auto vertex = [&](size_t k) { return TexturedVertex{pointAt(k), &out[k][j]}; };
    // Needs a second loop, since a level reads the transformed u and v of both neighbours. Adding
    // count before subtracting 1 keeps the unsigned index from wrapping below zero: with three
    // vertices, vertex 0 has 2 and 1 as neighbours.
    for (size_t k = 0; k < count; ++k) {
      out[k][j].level =
          mipLevel(vertex((k + count - 1) % count), vertex(k), vertex((k + 1) % count));
    }
  });
}

// Linear interpolation between two ends, sampled some way in from the first.
struct Interval {
  double inverseLength;
  double prestep;

  // From 0 to 20 with inverse length 0.1 and prestep 0.75, the step is 2 and the first value 1.5.
  void interpolate(double from, double to, double& value, double& step) const {
    step = (to - from) * inverseLength;
    value = from + step * prestep;
  }

  using Rgb = std::array<double, 3>;
  void interpolate(const Rgb& from, const Rgb& to, Rgb& value, Rgb& step) const {
    for (size_t i = 0; i < from.size(); ++i) interpolate(from[i], to[i], value[i], step[i]);
  }
};

Interval::Rgb rgbOf(const Vek_color& color) { return {color.r, color.g, color.b}; }

Interval::Rgb weighted(const Interval::Rgb& color, double q) {
  return {color[0] * q, color[1] * q, color[2] * q};
}

float single(double value) { return static_cast<float>(value); }

}  // namespace

// Mode stays None, and both colour sequences stay at their defaults, when the list that the
// illumination calls for carries no light colours.
LightColors::LightColors(const Veki_surf_face_attr_3d& face, const Veki_point_list& points,
                         const Veki_facet_list& facets) {
  if (face.illumination == vek::Illumination::PerFacet && facets.hasLightColors) {
    mode = Veki_lighting_mode::PerTriangle;
    first = facets.lightColors1;
    second = facets.lightColors2;
  } else if (face.illumination == vek::Illumination::PerVertex && points.hasLightComps) {
    mode = Veki_lighting_mode::PerVertex;
    first = points.lightComp1;
    second = points.lightComp2;
  }
}

// Blocks come out in the order in which the vertices were given, not sorted by y, so a caller that
// sorts must index them by the original vertex number.
void computeTriangleTexCoords(const Vek_pt_f3h* const* pts, const float* const* data,
                              const Veki_surf_face_attr_3d& face, TexCoordBlocks& out) {
  computeContourTexCoords(
      3, [pts](size_t k) { return pts[k]; }, [data](size_t k) { return data[k]; }, face, out);
}

void computePolygonTexCoords(const Veki_point_list& contour, const Veki_surf_face_attr_3d& face,
                             TexCoordBlocks& out) {
  computeContourTexCoords(
      contour.numPts, [&](size_t k) { return &contour.point<Vek_pt_f3h>(k); },
      [&](size_t k) { return &contour.dataValues[k]; }, face, out);
}

void VekiSwp3dUvEdgeInfo::setUvInfo(const Veki_surf_face_attr_3d& face, int64_t y,
                                    const TexturedVertex& a, const TexturedVertex& b,
                                    Veki_lighting_mode mode) {
  // Counted in a pass of its own, because the loop below writes into body.textures by index.
  body.setNumInfo(forEachActiveMap(face, [](size_t, const VekTmap&) {}));

  // An edge without height makes the inverse infinite. The triangle walk never fills a span from
  // such an edge, as it has no scanline.
  const Interval edge{1.0 / (b.point->y - a.point->y), static_cast<double>(y) - a.point->y};
  // Without perspective correction q is 1 at both ends, so dq is 0 and the weighting below changes
  // nothing.
  const double qa = face.perspectiveCorrect ? 1 / a.point->w : 1;
  const double qb = face.perspectiveCorrect ? 1 / b.point->w : 1;
  edge.interpolate(qa, qb, body.q, body.dq);

  // Visits the maps in the same order as computeContourTexCoords, so that j picks the record made
  // for the same map.
  forEachActiveMap(face, [&](size_t j, const VekTmap& map) {
    Veki_uv_tex_info& info = body.textures[j];
    edge.interpolate(a.uv[j].u * qa, b.uv[j].u * qb, info.u, info.du);
    edge.interpolate(a.uv[j].v * qa, b.uv[j].v * qb, info.v, info.dv);
    edge.interpolate(a.uv[j].level, b.uv[j].level, info.level, info.dlevel);
    // Only the address is kept, so the map must outlive the edge and the spans that copy this
    // pointer.
    info.texture = &map;
  });

  body.lightingMode = mode;
  // Only `a` is read, so each edge of a face must be given the same pair here. The light pointers
  // are followed only in the two lit modes.
  if (mode == Veki_lighting_mode::PerTriangle) {
    body.color1 = rgbOf(*a.light1);
    body.color2 = rgbOf(*a.light2);
  } else if (mode == Veki_lighting_mode::PerVertex) {
    edge.interpolate(weighted(rgbOf(*a.light1), qa), weighted(rgbOf(*b.light1), qb), body.color1,
                     body.dcolor1);
    edge.interpolate(weighted(rgbOf(*a.light2), qa), weighted(rgbOf(*b.light2), qb), body.color2,
                     body.dcolor2);
  }
}

void VekiSwp3dUvEdgeInfo::advance() {
  for (Veki_uv_tex_info& info : body.textures) {
    info.u += info.du;
    info.v += info.dv;
    info.level += info.dlevel;
  }
  body.q += body.dq;
  // A pair for the whole face stays constant down the edge, and setUvInfo gives it no steps to
  // add.
  if (body.lightingMode != Veki_lighting_mode::PerVertex) return;
  for (size_t i = 0; i < body.color1.size(); ++i) {
    body.color1[i] += body.dcolor1[i];
    body.color2[i] += body.dcolor2[i];
  }
}

void makeRoomForTextures(size_t spans, size_t maps) {
  // A face may cover more scanlines than the table has records, as its spans go out in batches
  // that reuse them.
  const size_t count = std::min(spans, VekSwpCtx3dDef::span.size());
  for (size_t i = 0; i < count; ++i) VekSwpCtx3dDef::span[i].uvInfo.textures.reserve(maps);
}

// The steps cross the span's pixel count, not the exact distance between the edges.
void initSpanInterp(const VekiUvSpanInfo3d& a, const VekiUvSpanInfo3d& b, double px,
                    uint32_t length, VekiUvSpanInfo3d& out) {
  // The length must not be 0. With edges at x = 2.4 and 7.9 a span starts at column 3 with px 0.6
  // and length 5; u running from 10 to 20 then steps by 2 from 11.2.
  const Interval span{1.0 / length, px};
  span.interpolate(a.q, b.q, out.q, out.dq);

  // Both edges must have been set up from the same face, since the count and the map pointers are
  // taken from `a` alone and `b` is read at the same indices.
  out.setNumInfo(a.textures.size());
  for (size_t j = 0; j < a.textures.size(); ++j) {
    const Veki_uv_tex_info &from = a.textures[j], &to = b.textures[j];
    Veki_uv_tex_info& info = out.textures[j];
    // The ends are rounded to single precision before they are subtracted, whereas q and the
    // colours are interpolated from the doubles.
    span.interpolate(single(from.u), single(to.u), info.u, info.du);
    span.interpolate(single(from.v), single(to.v), info.v, info.dv);
    span.interpolate(single(from.level), single(to.level), info.level, info.dlevel);
    info.texture = from.texture;
  }

  out.lightingMode = a.lightingMode;
  if (a.lightingMode == Veki_lighting_mode::PerTriangle) {
    // The device divides this pair by the span's starting q.
    out.color1 = weighted(a.color1, out.q);
    out.color2 = weighted(a.color2, out.q);
  } else if (a.lightingMode == Veki_lighting_mode::PerVertex) {
    // The edges already hold these colours weighted by q, so they are not weighted again.
    span.interpolate(a.color1, b.color1, out.color1, out.dcolor1);
    span.interpolate(a.color2, b.color2, out.color2, out.dcolor2);
  }
}

}  // namespace swp
