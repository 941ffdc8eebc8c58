// Dots, vectors and pixel rectangles in 3D.
#include "device/MemoryDevice3d.h"

#include <bit>
#include <cmath>

namespace vek {
namespace {

// VectorDepths converts its starting coordinate with the same `saturate`, so its step 0 falls on
// the pixel that this gives for a vector's first end.
Vek_pt_i2d pixelAt(const Vek_pt_f3d& point) { return {saturate(point.x), saturate(point.y)}; }

// A vector's depth where it passes each whole coordinate of its longer axis, as a face's is taken
// at whole coordinates. So a part of a line has the depths of the whole, wherever it was cut.
class VectorDepths {
 public:
  // `walk` must be that of these two ends, as it decides which axis a step follows. With no steps
  // the depth stays `from.z` throughout, and the division by an extent that may be zero is never
  // reached.
  VectorDepths(const VectorWalk& walk, const Vek_pt_f3d& from, const Vek_pt_f3d& to)
      : first_(from.z),
        low_(std::min(from.z, to.z)),
        high_(std::max(from.z, to.z)),
        alongX_(walk.stepsAlongX()) {
    if (walk.steps() == 0) return;
    const double start = walk.stepsAlongX() ? from.x : from.y;
    const double extent = (walk.stepsAlongX() ? to.x : to.y) - start;
    const double slope = (to.z - first_) / extent;
    // Moves the depth from the exact start to the whole coordinate of the first pixel. From x =
    // 2.25, z = 10 to x = 6.25, z = 18 the slope is 2, so x = 2 gets 10 - 0.25 * 2 = 9.5 and the
    // next pixel, x = 3, gets 11.5.
    first_ += (saturate(start) - start) * slope;
    // The slope is per unit of the coordinate, but steps count up even where the coordinate falls,
    // so the sign turns with the direction.
    perStep_ = extent < 0 ? -slope : slope;
  }

  uint32_t at(uint32_t step) const { return clampDepth(between(step)); }
  bool alongX() const { return alongX_; }

  // Whether the depths lie in the device's range, where `inRangeAt` gives what `at` does.
  bool inRange() const {
    // A not-a-number `to.z` can pass the two comparisons, as std::min and std::max then return
    // `from.z`. It still reaches `first_` through the slope, and the finiteness tests catch it
    // before `inRangeAt` converts it to an integer, which would be undefined.
    return low_ >= 0 && high_ <= VekDevice::kMaxDepth && std::isfinite(first_) &&
           std::isfinite(perStep_);
  }
  // Valid only once `inRange` has returned true, since nothing here limits the value to the
  // device's range.
  uint32_t inRangeAt(uint32_t step) const { return static_cast<uint32_t>(between(step)); }

 private:
  // The first pixel's coordinate may lie just outside the segment, where the line runs past its
  // end depths: the 9.5 of the example above becomes 10.
  double between(uint32_t step) const { return std::clamp(first_ + step * perStep_, low_, high_); }

  double first_, perStep_ = 0;
  double low_, high_;
  bool alongX_;
};

// The depths of a stretch of a longer segment: that segment's at the same pixels.
class CutDepths {
 public:
  // The steps skipped are counted along the longer axis of the whole line, not of the stretch. If
  // the line starts at x = 10 and goes left, a stretch from x = 7 skips 3. The difference is taken
  // in 64 bits, as that of two int32_t can overflow.
  CutDepths(const Veki_cut_3d& cut, Vek_pt_i2d from)
      : whole_(VectorWalk(cut.line.from, cut.line.to), cut.from, cut.to),
        skipped_(
            static_cast<uint32_t>(std::abs(whole_.alongX() ? int64_t{from.x} - cut.line.from.x
                                                           : int64_t{from.y} - cut.line.from.y))) {}

  uint32_t at(uint32_t step) const { return whole_.at(step + skipped_); }
  uint32_t skipped() const { return skipped_; }
  bool inRange() const { return whole_.inRange(); }
  uint32_t inRangeAt(uint32_t step) const { return whole_.inRangeAt(step + skipped_); }

 private:
  // Must stay declared before `skipped_`, whose initialiser asks it for the axis.
  VectorDepths whole_;
  uint32_t skipped_;
};

// An index device blends the pixel values instead of the colours and rounds to the nearest: a
// quarter of the way from index 10 to 20 is 12.5, which gives 13.
uint32_t pixelBetween(const VekRaster& raster, const Vek_color& from, const Vek_color& to,
                      float t) {
  if (raster.device.isRgb()) return packPixel(mix(from, to, t));
  const double first = raster.pixelOf(from), last = raster.pixelOf(to);
  return static_cast<uint32_t>(std::lround(first + t * (last - first)));
}

// The accumulation buffer is made when it is first used, as deep as the device can have it.
VekPixRectMem& accumulationOf(VekRaster& raster) {
  const int32_t depth =
      raster.device.has48BitAccumulation ? VekPixRectMem::kDepth48 : VekPixRectMem::kDepth32;
  // A width of 0 marks a buffer not made yet. If the device's accumulation depth has changed
  // since, the next use reallocates it.
  if (raster.accumulation.width == 0 || raster.accumulation.depth != depth) {
    raster.accumulation.reallocate(raster.pixels.width, raster.pixels.height, depth);
  }
  return raster.accumulation;
}

void copyPixels(const Vek_bounds_i2d& rectangle, Vek_pt_i2d position, const VekPixRectMem& source,
                const VekPixRectMem& target) {
  // Buffers of different depths are left as they are, without any report to the caller. Otherwise
  // whole pixels are copied, past the raster operation and the depth test.
  if (source.depth != target.depth) return;
  forEachCopiedPixel(rectangle, position, source, target,
                     [&](int32_t u, int32_t v, int32_t x, int32_t y) {
                       if (source.depth == VekPixRectMem::kDepth48) {
                         target.row<Pixel48>(y)[x] = source.row<Pixel48>(v)[u];
                       } else {
                         target.row(y)[x] = source.row(v)[u];
                       }
                     });
}

}  // namespace

// Holds for the dots of later calls until it is set again. An amount of 0 or less makes them
// opaque, and one above 1 counts as 1.
void MemoryDevice3d::li3SetDotAttr(const Veki_dot_attr_3d* attributes) {
  dotTransparency_ = {attributes->blendMethod, attributes->blendEquation, attributes->blendValue};
}

void MemoryDevice3d::li3MultiDot(VekPrimData* primitive, const Vek_color* color, int* hit) {
  const FragmentWriter writer(context_, dotTransparency_, hit);
  const VekRaster& raster = *context_.raster;
  for (const Veki_point_list& list : primitive->getCurrentLevelData()->lists()) {
    for (uint32_t i = 0; i < list.numPts; ++i) {
      const auto& dot = list.point<Vek_pt_f3d>(i);
      const auto [x, y] = pixelAt(dot);
      // `put` does not check its coordinates, so a dot outside the raster has to be dropped here.
      if (!raster.pixels.contains(x, y)) continue;
      writer.put(x, y, clampDepth(dot.z),
                 [&] { return raster.pixelOf(color ? *color : list.colors[i]); });
    }
  }
}

void MemoryDevice3d::li3SetVectorAttr(const Veki_vector_attr_3d* attributes) {
  dashing_ = Dashing(attributes->style, attributes->pattern);
  // Copied, so the attribute's colour is not needed after this call. It fills the gaps of vectors
  // that bring no alternate colours of their own, or that are drawn in a single colour.
  gapColor_ = attributes->altColor ? *attributes->altColor : Vek_color{};
  vectorTransparency_ = {attributes->blendMethod, attributes->blendEquation,
                         attributes->blendValue};
}

template <bool kCut>
uint32_t MemoryDevice3d::drawVector(const Veki_vector_3d& vector, const Vek_color* color,
                                    int* hit) {
  const Vek_pt_i2d from = pixelAt(*vector.pt0), to = pixelAt(*vector.pt1);
  const VectorWalk walk = kCut ? VectorWalk(vector.cutFrom->line, from, to) : VectorWalk(from, to);
  // Such a vector has no pixel to draw or to pick.
  if (walk.steps() == 0 && !vector.lastPixel) return 0;
  const FragmentWriter writer(context_, vectorTransparency_, hit);
  const VekRaster& raster = *context_.raster;
  // The two kinds of depths are different types with the same `at`, so the lambda lets `kCut`
  // choose the type at compile time.
  const auto depths = [&] {
    if constexpr (kCut) {
      return CutDepths(*vector.cutFrom, from);
    } else {
      return VectorDepths(walk, *vector.pt0, *vector.pt1);
    }
  }();

  if (color && dashing_.isSolid()) {
    const uint32_t pixel = pixelOf(*color);
    const auto draw = [&](const auto& fragments, auto depthAt) {
      walk.forEachPixel(raster.pixels, vector.lastPixel, [&](uint32_t step, int32_t x, int32_t y) {
        fragments.put(x, y, depthAt(step), [pixel] { return pixel; });
      });
    };
    const auto at = [&depths](uint32_t step) { return depths.at(step); };
    // Pick mode, transparency and any raster operation but a copy need the general writer. For the
    // rest, whether depths need clamping is settled once for the vector, not at each pixel.
    if (!writer.isPlain()) {
      draw(writer, at);
    } else if (depths.inRange()) {
      draw(PlainWriter(context_), [&depths](uint32_t step) { return depths.inRangeAt(step); });
    } else {
      draw(PlainWriter(context_), at);
    }
    return walk.steps();
  }

  // The colours go from the first to the last pixel of the vector, or of the segment it was cut
  // from where that segment's colours are given, `skipped` of whose steps lie before the vector.
  using Ends = std::array<const Vek_color*, 2>;
  Ends dash = color ? Ends{color, color} : Ends{vector.color0, vector.color1};
  Ends gap = !color && vector.altColor0 ? Ends{vector.altColor0, vector.altColor1}
                                        : Ends{&gapColor_, &gapColor_};
  uint32_t skipped = 0, span = walk.steps();
  if constexpr (kCut) {
    const Veki_cut_3d& cut = *vector.cutFrom;
    // The colours then run over the whole segment, so the steps must be counted on it too. For a
    // stretch that begins 40 steps into a segment of 100, step 10 is drawn at (10 + 40) / 100 =
    // 0.5.
    if (!color && cut.color0) {
      dash = {cut.color0, cut.color1};
      if (vector.altColor0 && cut.altColor0) gap = {cut.altColor0, cut.altColor1};
      skipped = depths.skipped();
      span = VectorWalk(cut.line.from, cut.line.to).steps();
    }
  }
  // A vector of one pixel has a span of 0; the lower limit of 1 avoids the division by zero, and
  // its step 0 takes the first colour.
  const double perStep = 1.0 / std::max(span, 1u);
  walk.forEachPixel(raster.pixels, vector.lastPixel, [&](uint32_t step, int32_t x, int32_t y) {
    const bool inDash = dashing_.inDash(vector.dashOffset, step);
    // Returning before `put` also means that an unfilled gap cannot be picked.
    if (!inDash && !dashing_.fillsGaps()) return;
    const Ends& ends = inDash ? dash : gap;
    writer.put(x, y, depths.at(step), [&] {
      return pixelBetween(raster, *ends[0], *ends[1],
                          static_cast<float>((uint64_t{step} + skipped) * perStep));
    });
  });
  // The steps of the whole walk, whether or not their pixels lay in the raster or passed the depth
  // test.
  return walk.steps();
}

uint32_t MemoryDevice3d::drawCutVector(const Veki_vector_3d& vector, const Vek_color* color,
                                       int* hit) {
  return drawVector<true>(vector, color, hit);
}

uint32_t MemoryDevice3d::li3Vector(const Veki_vector_3d* vector, const Vek_color* color, int* hit) {
  if (vector->cutFrom) [[unlikely]]
    return drawCutVector(*vector, color, hit);
  return drawVector<false>(*vector, color, hit);
}

uint32_t MemoryDevice3d::pixelOf(const Vek_color& color) {
  const auto bits = std::bit_cast<std::array<uint32_t, 3>>(color);
  const VekRaster& raster = *context_.raster;
  const bool rgb = raster.device.isRgb();
  // Bits are compared rather than floats, so a colour with a not-a-number component still matches
  // itself. The kind of device belongs to the key because the same colour gives another pixel
  // value on an index device.
  if (!lastPixel_.known || bits != lastPixel_.colorBits || rgb != lastPixel_.rgb) {
    lastPixel_ = {bits, rgb, raster.pixelOf(color), true};
  }
  return lastPixel_.pixel;
}

void MemoryDevice3d::li3ReadPixRect(const Vek_bounds_i2d* rectangle, const Vek_pt_i2d* position,
                                    long buffer, VekPixRectMem* target) {
  VekRaster& raster = *context_.raster;
  // Pick mode does not stop a read. A buffer that is neither of these two leaves `target`
  // untouched.
  if (buffer == vekDisplayedBuffer) copyPixels(*rectangle, *position, raster.pixels, *target);
  if (buffer == vekAccumulationBuffer)
    copyPixels(*rectangle, *position, accumulationOf(raster), *target);
}

void MemoryDevice3d::li3WritePixRect(const Vek_bounds_i2d* rectangle, const Vek_pt_i2d* position,
                                     long buffer, const VekPixRectMem* source,
                                     const Veki_image_info* info) {
  VekRaster& raster = *context_.raster;
  // Tested before `accumulationOf`, so that picking never allocates the accumulation buffer.
  if (context_.pickMode) return;
  if (buffer == vekAccumulationBuffer)
    return copyPixels(*rectangle, *position, *source, accumulationOf(raster));
  if (buffer != vekDisplayedBuffer) return;
  // Without `info` the pixels replace the old ones whatever the raster operation; with it, both
  // branches below apply that operation.
  if (!info) return copyPixels(*rectangle, *position, *source, raster.pixels);

  // Opaque, and without a hit to report, as pick mode has already returned.
  const FragmentWriter writer(context_, {}, nullptr);
  forEachCopiedPixel(*rectangle, *position, *source, raster.pixels,
                     [&](int32_t u, int32_t v, int32_t x, int32_t y) {
                       const uint32_t pixel = source->row(v)[u];
                       // One depth serves the whole image. With the z-buffer on, it is tested and
                       // stored at each pixel; an image without depth leaves the stored depths
                       // alone.
                       if (info->hasDepth) {
                         writer.put(x, y, clampDepth(info->depth), [pixel] { return pixel; });
                       } else {
                         writer.canvas().write(raster.pixel(x, y), pixel);
                       }
                     });
}

}  // namespace vek
