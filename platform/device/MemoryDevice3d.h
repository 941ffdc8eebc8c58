// The LI-3 entries of a 3D context, drawn into its raster. Depths, indices and colours are clamped.
#pragma once

#include <array>

#include "device/FragmentWriter.h"
#include "device/VectorWalk.h"
#include "vek/Context.h"

namespace vek {

// The values of one component of a pixel. The device keeps the bounds as data: given constants,
// g++ turns each clamp of a vectorised loop into a dozen instructions instead of two. Written
// `raised < high ? raised : high`, the upper bound too becomes a conversion of both values and a
// choice between them rather than a vector minimum.
struct ByteRange {
  float low = 0, high = 255;

  // Truncates; not-a-number is `low`.
  uint32_t clamp(float value) const {
    const float raised = value > low ? value : low;
    const float lowered = high > raised ? raised : high;
    return static_cast<uint32_t>(static_cast<int32_t>(lowered));
  }
};

class MemoryDevice3d {
 public:
  explicit MemoryDevice3d(const VekContext3d& context) : context_(context) {}

  // MemoryDevice3d.cpp
  void li3Begin(Veki_li3_kind) {}
  void li3End(Veki_li3_kind) {}
  void li3SetDotAttr(const Veki_dot_attr_3d* attributes);
  void li3MultiDot(VekPrimData* primitive, const Vek_color* color, int* hit);
  void li3SetVectorAttr(const Veki_vector_attr_3d* attributes);
  [[gnu::flatten]] uint32_t li3Vector(const Veki_vector_3d* vector, const Vek_color* color,
                                      int* hit);
  void li3ReadPixRect(const Vek_bounds_i2d* rectangle, const Vek_pt_i2d* position, long buffer,
                      VekPixRectMem* target);
  void li3WritePixRect(const Vek_bounds_i2d* rectangle, const Vek_pt_i2d* position, long buffer,
                       const VekPixRectMem* source, const Veki_image_info* info);

  // Spans3d.cpp
  const Veki_span_control_3d* li3GetSpanControl() { return &spanControl_; }
  void li3SetSpanControl(const Veki_span_control_3d* control);
  void li3MultiSpan(const Veki_span_list_3d* list, const Vek_color* color, int* hit);

 private:
  // A vector, or with `kCut` the stretch of `cutFrom` between its ends' pixels: a whole vector's
  // walk is known to start at its first pixel, which its loop makes use of. li3Vector writes the
  // whole one into itself with everything that it calls, as drawCutVector does the cut one, which
  // is rare and stays out of its way.
  template <bool kCut>
  uint32_t drawVector(const Veki_vector_3d& vector, const Vek_color* color, int* hit);
  [[gnu::noinline, gnu::flatten]] uint32_t drawCutVector(const Veki_vector_3d& vector,
                                                         const Vek_color* color, int* hit);
  const VekContext3d& context_;
  Transparency dotTransparency_, vectorTransparency_, spanTransparency_;
  Dashing dashing_;
  Vek_color gapColor_;
  Veki_span_control_3d spanControl_;
  ByteRange byteRange_;

  // The pixel value of the last solid vector's colour, which the vectors of a polyline share.
  struct LastPixel {
    std::array<uint32_t, 3> colorBits{};
    bool rgb = false;
    uint32_t pixel = 0;
    bool known = false;
  };
  uint32_t pixelOf(const Vek_color& color);
  LastPixel lastPixel_;
};

}  // namespace vek
