/*
 * Saves a raster as a PNG named after its workload, if the environment gives a folder.
 */
#include "bench/Workload.h"

#include <cstdlib>

#include "examples/Png.h"

void bench::keepPicture(const VekRaster& raster, const char* name) {
  if (const char* folder = std::getenv("VEK_BENCH_PICTURES")) {
    gallery::savePng(raster, std::string(folder) + "/" + name + ".png");
  }
}
