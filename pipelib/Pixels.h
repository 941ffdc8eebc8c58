// Single pixels and images, which 2D and 3D contexts write alike.
//
// An image is placed by its top left pixel. It is dropped whole when that lies outside the clip
// rectangle, and otherwise cut at the two far edges.
#pragma once

#include <optional>

#include "vek/Context.h"

namespace swp {

void setPixels(const VekOpTable& table, unsigned long count, Vek_pt_i2d* positions,
               Vek_color* colors);
void setPixelRow(const VekOpTable& table, unsigned long x, unsigned long y, unsigned long count,
                 Vek_color* colors);

// Where an image goes, in device coordinates.
struct ImagePlace {
  Vek_pt_f2d corner;
  Vek_bounds_d2d clip;
  std::optional<float> depth;  // for the depth test
};

// `source` is a rectangle of the raster, or null for all of it.
void writeImage(VekContext& context, const VekOpTable& table, Veki_li3_kind kind,
                const Vek_bounds_i2d* source, VekRaster& raster, const ImagePlace& place);

}  // namespace swp
