// The LI-3 entries of a 2D context, drawn into its raster. In pick mode nothing is written.
#pragma once

#include "device/VectorWalk.h"
#include "vek/Context.h"

namespace vek {

class MemoryDevice2d {
 public:
  explicit MemoryDevice2d(const VekContext2d& context) : context_(context) {}

  void li3Begin(Veki_li3_kind) {}
  void li3End(Veki_li3_kind) {}
  void li3SetSpanControl(const Veki_fill_attr_2d*) {}
  void li3SetVectorAttr(const Veki_vector_attr_2d* attributes);

  void li3MultiDot(VekPrimData* primitive, const Vek_color* color);
  uint32_t li3Vector(const Veki_vector_2d* vector, const Vek_color* color);
  void li3MultiSpan(const Veki_span_list_2d* list, const Vek_color* color);
  void li3WritePixRect(const Vek_bounds_i2d* rectangle, const Vek_pt_i2d* position, long buffer,
                       const VekPixRectMem* source, const Veki_image_info* info);

 private:
  const VekContext2d& context_;
  Dashing dashing_;
  uint32_t gapPixel_ = 0;
};

}  // namespace vek
