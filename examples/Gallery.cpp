// gallery [--frames N] FOLDER [SCENE...]: draws the named scenes, or all, into FOLDER/SCENE.png.
//
// With --frames the scenes are drawn N times over, and the memory in use is printed after the
// first, the tenth and the last frame: a frame keeps nothing, so once warm it should not grow.
#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string_view>

#include "examples/Png.h"
#include "examples/Scene.h"

namespace {

bool drawScene(const gallery::Scene& scene, const std::filesystem::path* folder) {
  VekSysState system;
  VekRaster raster(scene.width, scene.height);
  scene.draw(system, raster);
  for (const VekErrorReport& report : system.reports) {
    std::cerr << scene.name << ": " << report.code << " from " << report.file << '\n';
  }
  if (folder == nullptr) return system.reports.empty();
  const std::string path = *folder / (scene.name + ".png");
  if (!gallery::savePng(raster, path)) {
    std::cerr << "cannot write " << path << '\n';
    return false;
  }
  std::cout << path << '\n';
  return system.reports.empty();
}

// In KiB: the pages that the process holds (the second field of /proc/self/statm), and the part of
// the heap that is allocated and not yet freed.
long residentKib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
long heapInUseKib() { return static_cast<long>(mallinfo2().uordblks / 1024); }

}  // namespace

int main(int argc, char** argv) {
  std::span arguments(argv + 1, argv + argc);
  long frames = 1;
  if (arguments.size() >= 2 && std::string_view(arguments[0]) == "--frames") {
    frames = std::max(1L, std::atol(arguments[1]));
    arguments = arguments.subspan(2);
  }
  if (arguments.empty()) {
    std::cerr << "usage: gallery [--frames N] FOLDER [SCENE...]\n";
    return 2;
  }
  const std::filesystem::path folder = arguments[0];
  const auto names = arguments.subspan(1);
  std::filesystem::create_directories(folder);
  bool succeeded = true;
  for (long frame = 1; frame <= frames; ++frame) {
    const bool last = frame == frames;
    for (const gallery::Scene* scene : gallery::Scene::all()) {
      if (names.empty() || std::ranges::count(names, scene->name) > 0)
        succeeded &= drawScene(*scene, last ? &folder : nullptr);
    }
    if (frames > 1 && (frame == 1 || frame == 10 || last)) {
      std::cout << "after frame " << frame << ": " << residentKib() << " KiB resident, "
                << heapInUseKib() << " KiB of heap in use\n";
    }
  }
  return succeeded ? 0 : 1;
}
