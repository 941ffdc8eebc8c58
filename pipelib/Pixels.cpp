/*
 * Sends pixels one at a time, and an image as one rectangle, to the operation table that the
 * caller hands in. An image must first pass three tests: its corner lies in the clip rectangle,
 * then something is left of its source in x, then in y. Failing one ends the call before the
 * raster's pixels are fetched or any mode is set.
 */
#include "pipelib/Pixels.h"

#include <algorithm>

#include "common/Scopes.h"
#include "vek/Saturate.h"

namespace swp {
namespace {

// Cuts one axis of a source rectangle to the raster and to the room beyond the image's corner, and
// says whether anything is left. What is cut off at the near end does not move the image.
bool cutAxis(int32_t& low, int32_t& high, double rasterSize, int32_t corner, double clipEnd) {
  low = std::max(low, 0);
  const int64_t lastInRaster = int64_t{vek::saturate(rasterSize)} - 1;
  // The pixel at `low` lands on the corner, so with low 0, corner 10 and clip end 19 the last one
  // that shows is 0 + 19 - 10 = 9. The sum is taken in 64 bits because it may not fit 32.
  const int64_t lastInClip = int64_t{low} + vek::saturate(clipEnd) - corner;
  const int64_t last = std::min({int64_t{high}, lastInRaster, lastInClip});
  // `high` is inclusive, so a raster of size 0 has -1 as its last pixel and ends here, with `high`
  // unchanged.
  if (last < low) return false;
  high = static_cast<int32_t>(last);
  return true;
}

// The borders count as inside; a not-a-number coordinate counts as outside.
bool contains(const Vek_bounds_d2d& clip, Vek_pt_f2d point) {
  return point.x >= clip.xmin && point.x <= clip.xmax && point.y >= clip.ymin &&
         point.y <= clip.ymax;
}

}  // namespace

void setPixels(const VekOpTable& table, unsigned long count, Vek_pt_i2d* positions,
               Vek_color* colors) {
  for (unsigned long i = 0; i < count; ++i) table.li1SetPixel(&positions[i], &colors[i], 0);
}

void setPixelRow(const VekOpTable& table, unsigned long x, unsigned long y, unsigned long count,
                 Vek_color* colors) {
  for (unsigned long i = 0; i < count; ++i) {
    Vek_pt_i2d position{static_cast<int32_t>(x + i), static_cast<int32_t>(y)};
    table.li1SetPixel(&position, &colors[i], 0);
  }
}

void writeImage(VekContext& context, const VekOpTable& table, Veki_li3_kind kind,
                const Vek_bounds_i2d* source, VekRaster& raster, const ImagePlace& place) {
  if (!contains(place.clip, place.corner)) return;
  const Vek_pt_i2d corner{vek::saturate(place.corner.x), vek::saturate(place.corner.y)};
  // A copy, so cutting it leaves the caller's rectangle alone.
  Vek_bounds_i2d part = source ? *source : Vek_bounds_i2d{0, INT32_MAX, 0, INT32_MAX};
  if (!cutAxis(part.xmin, part.xmax, raster.width, corner.x, place.clip.xmax)) return;
  if (!cutAxis(part.ymin, part.ymax, raster.height, corner.y, place.clip.ymax)) return;

  const VekPixRectMem* pixels = raster.pixRect->getMemPixRect();
  const AttrScope writeMode(&context, vekImageWriteModeAttr);
  if (context.imageWriteModeState != vek::ImageWriteMode::Replace)
    writeMode.set(vek::ImageWriteMode::Replace);
  const bool variant = context.imageVariantMode == vek::ImageVariant::On &&
                       pixels->formatWord == VekPixRectMem::kVariantFormat;
  const Veki_image_info info{raster.imageInfo, place.depth.has_value(), place.depth.value_or(0),
                             variant};

  // Declared after `writeMode` and so destroyed before it: the bracket ends while that scope still
  // stands.
  const Bracket bracket(table, kind);
  table.li3WritePixRect(&part, &corner, vekDisplayedBuffer, pixels, &info);
}

}  // namespace swp
