// 3D spans. The loop is chosen once for a batch: a shader for the pixel values, and a road: a plain
// copy, a depth test without branches that the compiler vectorises, or the general road of a
// fragment.
#include "device/MemoryDevice3d.h"
#include "vek/Lighting.h"
#include "vek/Texture.h"

namespace vek {
namespace {

// The part of a span that lies in the raster, left to right whatever the span's direction: pixel
// `first + i` lies `skipped + i * dir` steps from the span's start.
struct VisibleSpan {
  int32_t first = 0, count = 0, skipped = 0, dir = 1;

  VisibleSpan(const RasterRows& rows, const Veki_span_3d& span) : dir(span.dir < 0 ? -1 : 1) {
    if (static_cast<uint32_t>(span.y) >= static_cast<uint32_t>(rows.height)) return;
    const int64_t left = dir > 0 ? span.x : int64_t{span.x} - span.length + 1;
    if (left >= 0 && left + span.length <= rows.width) {  // most spans
      first = static_cast<int32_t>(left);
      count = span.length;
      skipped = dir > 0 ? 0 : span.length - 1;
      return;
    }
    first = static_cast<int32_t>(std::clamp<int64_t>(left, 0, rows.width));
    count = static_cast<int32_t>(std::clamp<int64_t>(left + span.length, 0, rows.width)) - first;
    if (count > 0) skipped = static_cast<int32_t>((int64_t{first} - span.x) * dir);
  }
};

// A fixed-point value along a visible span.
struct Ramp {
  int64_t start = 0, step = 0;

  Ramp(int32_t value, int32_t delta, const VisibleSpan& visible)
      : start(value + int64_t{delta} * visible.skipped), step(int64_t{delta} * visible.dir) {}

  uint32_t clamped(int32_t i, int fractionBits, uint32_t greatest) const {
    return static_cast<uint32_t>(
        std::clamp<int64_t>((start + i * step) >> fractionBits, 0, greatest));
  }
  uint32_t depth(int32_t i) const {
    return clamped(i, Veki_span_3d::kDepthFractionBits, VekDevice::kMaxDepth);
  }

  bool needsNoDepthClamp(int32_t count) const {
    constexpr uint64_t kRange = uint64_t{VekDevice::kMaxDepth + 1}
                                << Veki_span_3d::kDepthFractionBits;
    return static_cast<uint64_t>(start | (start + (count - 1) * step)) < kRange;
  }
};

// A shader's `along` gives the function from i to the pixel value of a visible span's i-th pixel.
struct FlatShader {
  uint32_t pixel;

  auto along(const Veki_span_3d&, const VisibleSpan&) const {
    return [value = pixel](int32_t) { return value; };
  }
};

struct IndexShader {
  auto along(const Veki_span_3d& span, const VisibleSpan& visible) const {
    const Ramp ramp(static_cast<int32_t>(span.color.index()),
                    static_cast<int32_t>(span.dcolor.index()), visible);
    return [ramp](int32_t i) {
      return ramp.clamped(i, Veki_span_3d::kIndexFractionBits, VekDevice::kMaxIndex);
    };
  }
};

struct RgbShader {
  ByteRange range;

  auto along(const Veki_span_3d& span, const VisibleSpan& visible) const {
    constexpr Vek_color kRounding{0.5f, 0.5f, 0.5f};
    const Vek_color first = span.color + span.dcolor * static_cast<float>(visible.skipped);
    const Vek_color start = first * range.high + kRounding;
    const Vek_color step = span.dcolor * (range.high * static_cast<float>(visible.dir));
    return [start, step, *this](int32_t i) {
      const Vek_color bytes = start + step * static_cast<float>(i);
      return packPixel(range.clamp(bytes.r), range.clamp(bytes.g), range.clamp(bytes.b));
    };
  }
};

// A textured pixel is its own colour times its texels, then lit, then depth-cued. An index device
// has no textures.
struct TextureShader {
  const VekContext3d& context;
  const Vek_color* flatColor;  // or null

  auto along(const Veki_span_3d& span, const VisibleSpan& visible) const {
    return [this, &span, visible](int32_t i) {
      return packPixel(colorAt(span, visible.skipped + i * visible.dir));
    };
  }

  Vek_color colorAt(const Veki_span_3d& span, double steps) const {
    const VekiUvSpanInfo3d& info = span.uvInfo;
    const double w = 1 / (info.q + steps * info.dq);
    Vek_color color = flatColor ? *flatColor : span.color + span.dcolor * static_cast<float>(steps);
    for (const Veki_uv_tex_info& map : info.textures) {
      color =
          color * map.texture->sample((map.u + steps * map.du) * w, (map.v + steps * map.dv) * w,
                                      map.level + steps * map.dlevel);
    }

    if (info.lightingMode == Veki_lighting_mode::PerTriangle) {
      color = lit(color, info, 0, 1 / info.q);
    } else if (info.lightingMode == Veki_lighting_mode::PerVertex) {
      color = lit(color, info, steps, w);
    }

    if (context.depthCueMode) {
      const double z = (span.z + steps * span.dz) / (1 << Veki_span_3d::kDepthFractionBits);
      VekiUtCalcDcueRgb(&context, nullptr, &color, static_cast<float>(z), &color);
    }
    return color;
  }

  // A span with one pair of lighting colours leaves their steps unwritten.
  static Vek_color lit(const Vek_color& color, const VekiUvSpanInfo3d& info, double steps,
                       double w) {
    const auto light = [&](const auto& start, const auto& step) {
      const auto part = [&](size_t k) {
        return static_cast<float>((steps == 0 ? start[k] : start[k] + steps * step[k]) * w);
      };
      return Vek_color{part(0), part(1), part(2)};
    };
    return color * light(info.color1, info.dcolor1) + light(info.color2, info.dcolor2);
  }
};

// A multiple of the pixels that one vector instruction holds.
int32_t padded(int32_t count) { return (count + 3) & ~3; }

// The depths are known to be in range, so they fit 32 bits and compare as signed values. The loop
// runs on to a whole vector, putting back what it finds there, so a short span is a single step;
// the raster keeps room after its last row for that.
template <class Shade>
void writeNearer(uint32_t* __restrict pixels, uint32_t* __restrict depths, int32_t count,
                 const Ramp& ramp, Shade shade) {
  auto fixed = static_cast<uint32_t>(ramp.start);
  for (int32_t i = 0, end = padded(count); i < end;
       ++i, fixed += static_cast<uint32_t>(ramp.step)) {
    const uint32_t z = fixed >> Veki_span_3d::kDepthFractionBits;
    const uint32_t behind = static_cast<int32_t>(z) > static_cast<int32_t>(depths[i]) ? ~0u : 0u;
    const auto inSpan = static_cast<uint32_t>((i - count) >> 31);  // all ones where i < count
    const uint32_t shows = inSpan & ~behind;
    depths[i] = (z & shows) | (depths[i] & ~shows);
    pixels[i] = (shade(i) & shows) | (pixels[i] & ~shows);
  }
}

// Most spans of small triangles have one to three pixels, for which a vector step and its set-up
// cost more than a pixel at a time.
constexpr int32_t kLongestShortSpan = 3;

// The depth test of `writeNearer`, a pixel at a time: a hidden pixel costs no colour.
template <class Shade>
void writeNearerEach(uint32_t* pixels, uint32_t* depths, int32_t count, const Ramp& ramp,
                     Shade shade) {
  auto fixed = static_cast<uint32_t>(ramp.start);
  for (int32_t i = 0; i < count; ++i, fixed += static_cast<uint32_t>(ramp.step)) {
    const uint32_t z = fixed >> Veki_span_3d::kDepthFractionBits;
    if (static_cast<int32_t>(z) > static_cast<int32_t>(depths[i])) continue;
    depths[i] = z;
    pixels[i] = shade(i);
  }
}

// How the pixels of a batch are written.
enum class Road {
  Copy,     // every pixel replaces the old one
  Nearer,   // as Copy, where it passes the depth test
  General,  // through the fragment writer
};

template <Road kRoad, class Shader>
void drawSpans(const FragmentWriter& writer, const Veki_span_list_3d& list, Shader shader) {
  const RasterRows rows(writer.canvas().raster());
  for (const Veki_span_3d& span : std::span(list.spans, list.count)) {
    const VisibleSpan visible(rows, span);
    const int32_t count = visible.count;
    if (count <= 0) continue;
    const auto shade = shader.along(span, visible);
    const Ramp depths(span.z, span.dz, visible);

    if constexpr (kRoad == Road::Copy) {
      uint32_t* pixels = rows.pixel(visible.first, span.y);
      for (int32_t i = 0; i < count; ++i) pixels[i] = shade(i);
    } else if (kRoad == Road::Nearer && depths.needsNoDepthClamp(count)) {
      uint32_t* pixels = rows.pixel(visible.first, span.y);
      uint32_t* pixelDepths = rows.depth(visible.first, span.y);
      if (count <= kLongestShortSpan) {
        writeNearerEach(pixels, pixelDepths, count, depths, shade);
      } else {
        writeNearer(pixels, pixelDepths, count, depths, shade);
      }
    } else {
      for (int32_t i = 0; i < count; ++i) {
        writer.put(visible.first + i, span.y, depths.depth(i), [&] { return shade(i); });
      }
    }
  }
}

// Sampling costs too much to be spent on hidden pixels, so textured spans take the general road.
template <class Shader>
void drawBatch(const FragmentWriter& writer, bool testsDepth, const Veki_span_list_3d& list,
               Shader shader) {
  if (!writer.isPlain() || std::is_same_v<Shader, TextureShader>) {
    drawSpans<Road::General>(writer, list, shader);
  } else if (testsDepth) {
    drawSpans<Road::Nearer>(writer, list, shader);
  } else {
    drawSpans<Road::Copy>(writer, list, shader);
  }
}

}  // namespace

void MemoryDevice3d::li3SetSpanControl(const Veki_span_control_3d* control) {
  spanControl_ = *control;
  spanTransparency_ = {control->blendMethod, control->blendParam, control->blendValue};
}

void MemoryDevice3d::li3MultiSpan(const Veki_span_list_3d* list, const Vek_color* color, int* hit) {
  if (list->count == 0) return;
  const FragmentWriter writer(context_, spanTransparency_, hit);
  const auto draw = [&](auto shader) { drawBatch(writer, context_.zBufferMode, *list, shader); };
  if (spanControl_.texturing && context_.device->isRgb()) {
    draw(TextureShader{context_, color});
  } else if (color) {
    draw(FlatShader{context_.raster->pixelOf(*color)});
  } else if (context_.device->isRgb()) {
    draw(RgbShader{byteRange_});
  } else {
    draw(IndexShader{});
  }
}

}  // namespace vek
