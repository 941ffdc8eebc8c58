// Saves an RGB raster as a PNG file.
#pragma once

#include <png.h>

#include <string>
#include <vector>

#include "vek/Raster.h"

namespace gallery {

// Flattens the raster into tightly packed RGB bytes, row by row from y = 0, and hands them to
// libpng; false means the file was not written.
inline bool savePng(const VekRaster& raster, const std::string& path) {
  std::vector<png_byte> bytes;
  for (int32_t y = 0; y < raster.pixels.height; ++y) {
    for (int32_t x = 0; x < raster.pixels.width; ++x) {
      // The lowest byte goes first, so a pixel of 0x332211 is stored as 11 22 33.
      for (const int shift : {0, 8, 16})
        bytes.push_back(static_cast<png_byte>(raster.pixel(x, y) >> shift));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(raster.pixels.width);
  image.height = static_cast<png_uint_32>(raster.pixels.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace gallery
