// 3D spans. The loop is chosen once for a batch: a shader for the pixel values, and a road: a plain
// copy, a depth test without branches that the compiler vectorises, or the general road of a
// fragment.
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Red, green and blue abreast in the first three of four lanes.
using ColorLanes = float __attribute__((vector_size(4 * sizeof(float))));
using WordLanes = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));

// A span's colour and its step. The two lie together in the record, so both are read in whole
// vectors from the 24 bytes that they fill: each fourth lane then holds a component of the other.
struct SpanColor {
  ColorLanes color{}, dcolor{};

  explicit SpanColor(const Veki_span_3d& span) {
    static_assert(std::is_standard_layout_v<Veki_span_3d> &&
                  offsetof(Veki_span_3d, dcolor) ==
                      offsetof(Veki_span_3d, color) + sizeof(Vek_color));
    const auto* bytes =
        reinterpret_cast<const unsigned char*>(&span) + offsetof(Veki_span_3d, color);
    ColorLanes tail;  // blue, then the three components of the step
    std::memcpy(&color, bytes, sizeof color);
    std::memcpy(&tail, bytes + 2 * sizeof(float), sizeof tail);
    dcolor = __builtin_shufflevector(tail, tail, 1, 2, 3, 0);
  }
};

// The pixel of three components from 0 to 255 in the first three lanes.
uint32_t packLanes(WordLanes bytes) {
#ifdef __SSE2__
  // Saturating to 16 and then to 8 bits leaves such components as they are, in the order of the
  // lanes, which is that of packPixel on this little-endian machine.
  const auto words = std::bit_cast<__m128i>(bytes);
  const __m128i halves = _mm_packs_epi32(words, words);
  constexpr uint32_t kRgbBits = packPixel(255, 255, 255);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves))) & kRgbBits;
#else
  return packPixel(static_cast<uint32_t>(bytes[0]), static_cast<uint32_t>(bytes[1]),
                   static_cast<uint32_t>(bytes[2]));
#endif
}

// Pixel i of a visible span has the bytes start + i * step, clamped to the range and truncated.
class RgbShader {
 public:
  explicit RgbShader(ByteRange range)
      : range_(range),
        low_{range.low, range.low, range.low, range.low},
        high_{range.high, range.high, range.high, range.high} {}

  // A component at a time, as loops over many pixels want it, which take neighbouring pixels
  // abreast.
  auto along(const Veki_span_3d& span, const VisibleSpan& visible) const {
    return [bytes = rampOf(span, visible), range = range_](int32_t i) {
      const auto byte = [&](int k) {
        return range.clamp(bytes.start[k] + bytes.step[k] * static_cast<float>(i));
      };
      return packPixel(byte(0), byte(1), byte(2));
    };
  }

  // The same values with the components abreast, for a road that writes a pixel at a time. The
  // fourth lane, which holds a mixture of the others, is left out of the pixel.
  auto each(const Veki_span_3d& span, const VisibleSpan& visible) const {
    return [bytes = rampOf(span, visible), low = low_, high = high_](int32_t i) {
      const ColorLanes value = bytes.start + bytes.step * static_cast<float>(i);
      const ColorLanes raised = value > low ? value : low;  // as ByteRange::clamp
      const ColorLanes lowered = high > raised ? raised : high;
      return packLanes(__builtin_convertvector(lowered, WordLanes));
    };
  }

 private:
  struct ByteRamp {
    ColorLanes start{}, step{};
  };

  // In byte units, rounded: start = (color + skipped dcolor) high + 1/2, step = dcolor (high dir),
  // where high dir is high or its negation.
  ByteRamp rampOf(const Veki_span_3d& span, const VisibleSpan& visible) const {
    constexpr ColorLanes kRounding{0.5f, 0.5f, 0.5f, 0.5f};
    const SpanColor color(span);
    const ColorLanes first = color.color + color.dcolor * static_cast<float>(visible.skipped);
    return {first * high_ + kRounding, color.dcolor * (visible.dir < 0 ? -high_ : high_)};
  }

  ByteRange range_;
  ColorLanes low_, high_;  // the range's bounds in every lane
};

// The pixel values for a road that writes a pixel at a time: the shader's `each` where it has one.
template <class Shader>
auto eachOf(const Shader& shader, const Veki_span_3d& span, const VisibleSpan& visible) {
  if constexpr (requires { shader.each(span, visible); }) {
    return shader.each(span, visible);
  } else {
    return shader.along(span, visible);
  }
}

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
    const uint32_t inSpan = i < count ? ~0u : 0u;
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
    const Ramp depths(span.z, span.dz, visible);

    if constexpr (kRoad == Road::Copy) {
      const auto shade = shader.along(span, visible);
      uint32_t* pixels = rows.pixel(visible.first, span.y);
      for (int32_t i = 0; i < count; ++i) pixels[i] = shade(i);
    } else if (kRoad == Road::Nearer && depths.needsNoDepthClamp(count)) {
      uint32_t* pixels = rows.pixel(visible.first, span.y);
      uint32_t* pixelDepths = rows.depth(visible.first, span.y);
      if (count <= kLongestShortSpan) {
        writeNearerEach(pixels, pixelDepths, count, depths, eachOf(shader, span, visible));
      } else {
        writeNearer(pixels, pixelDepths, count, depths, shader.along(span, visible));
      }
    } else {
      const auto shade = eachOf(shader, span, visible);
      for (int32_t i = 0; i < count; ++i) {
        writer.put(visible.first + i, span.y, depths.depth(i), [&] { return shade(i); });
      }
    }
  }
}

// Out of line and given its own copy of the writer, so that the plain roads need not keep one in
// memory.
template <class Shader>
[[gnu::noinline]] void drawGeneral(const FragmentWriter writer, const Veki_span_list_3d& list,
                                   Shader shader) {
  drawSpans<Road::General>(writer, list, shader);
}

// Sampling costs too much to be spent on hidden pixels, so textured spans take the general road.
template <class Shader>
void drawBatch(const FragmentWriter& writer, bool testsDepth, const Veki_span_list_3d& list,
               Shader shader) {
  if (!writer.isPlain() || std::is_same_v<Shader, TextureShader>) {
    drawGeneral(writer, list, shader);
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
    draw(RgbShader(byteRange_));
  } else {
    draw(IndexShader{});
  }
}

}  // namespace vek
