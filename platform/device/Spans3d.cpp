// 3D spans. The loop is chosen once for a batch: a shader for the pixel values, and either a plain
// loop without branches, which the compiler vectorises, or the general road of a fragment.
#include "device/MemoryDevice3d.h"

namespace vek {
namespace {

// The part of a span that lies in the raster, left to right whatever the span's direction: pixel
// `first + i` lies `skipped + i * dir` steps from the span's start.
struct VisibleSpan {
  int32_t first = 0, count = 0, skipped = 0, dir = 1;

  VisibleSpan(const Canvas& canvas, const Veki_span_3d& span) : dir(span.dir < 0 ? -1 : 1) {
    const int64_t left = dir > 0 ? span.x : int64_t{span.x} - span.length + 1;
    const PixelRun run = canvas.visiblePart(left, span.y, span.length);
    first = run.first;
    count = run.end - run.first;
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
  auto along(const Veki_span_3d& span, const VisibleSpan& visible) const {
    const auto advanced = [d = span.dcolor](const Vek_color& c, float steps) {
      return Vek_color{c.r + d.r * steps, c.g + d.g * steps, c.b + d.b * steps};
    };
    return [advanced, start = span.color, skipped = static_cast<float>(visible.skipped),
            dir = static_cast<float>(visible.dir)](int32_t i) {
      return packPixel(advanced(start, skipped + static_cast<float>(i) * dir));
    };
  }
};

// The depths are known to be in range, so they fit 32 bits and compare as signed values.
template <class Shade>
void writeNearer(uint32_t* __restrict pixels, uint32_t* __restrict depths, int32_t count,
                 const Ramp& ramp, Shade shade) {
  auto fixed = static_cast<uint32_t>(ramp.start);
  for (int32_t i = 0; i < count; ++i, fixed += static_cast<uint32_t>(ramp.step)) {
    const uint32_t z = fixed >> Veki_span_3d::kDepthFractionBits;
    const uint32_t hidden = static_cast<int32_t>(z) > static_cast<int32_t>(depths[i]) ? ~0u : 0u;
    depths[i] = (depths[i] & hidden) | (z & ~hidden);
    pixels[i] = (pixels[i] & hidden) | (shade(i) & ~hidden);
  }
}

template <class Shader>
void drawSpans(const FragmentWriter& writer, bool testsDepth, const Veki_span_list_3d& list,
               Shader shader) {
  const VekRaster& raster = writer.canvas().raster();
  const bool plain = writer.isPlain();
  for (const Veki_span_3d& span : std::span(list.spans, list.count)) {
    const VisibleSpan visible(writer.canvas(), span);
    const int32_t count = visible.count;
    if (count <= 0) continue;
    const auto shade = shader.along(span, visible);
    const Ramp depths(span.z, span.dz, visible);
    uint32_t* pixels = &raster.pixel(visible.first, span.y);

    if (plain && !testsDepth) {
      for (int32_t i = 0; i < count; ++i) pixels[i] = shade(i);
    } else if (plain && depths.needsNoDepthClamp(count)) {
      writeNearer(pixels, &raster.depth(visible.first, span.y), count, depths, shade);
    } else {
      for (int32_t i = 0; i < count; ++i) {
        writer.put(visible.first + i, span.y, depths.depth(i), [&] { return shade(i); });
      }
    }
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
  const auto draw = [&](auto shader) { drawSpans(writer, context_.zBufferMode, *list, shader); };
  if (color) {
    draw(FlatShader{context_.raster->pixelOf(*color)});
  } else if (context_.device->isRgb()) {
    draw(RgbShader{});
  } else {
    draw(IndexShader{});
  }
}

}  // namespace vek
