// gallery FOLDER [SCENE...]: draws the named scenes, or all, into FOLDER/SCENE.png.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <span>

#include "examples/Png.h"
#include "examples/Scene.h"

namespace {

bool drawScene(const gallery::Scene& scene, const std::filesystem::path& folder) {
  VekSysState system;
  VekRaster raster(scene.width, scene.height);
  scene.draw(system, raster);
  for (const VekErrorReport& report : system.reports) {
    std::cerr << scene.name << ": " << report.code << " from " << report.file << '\n';
  }
  const std::string path = folder / (scene.name + ".png");
  if (!gallery::savePng(raster, path)) {
    std::cerr << "cannot write " << path << '\n';
    return false;
  }
  std::cout << path << '\n';
  return system.reports.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gallery FOLDER [SCENE...]\n";
    return 2;
  }
  const std::span names(argv + 2, argv + argc);
  std::filesystem::create_directories(argv[1]);
  bool succeeded = true;
  for (const gallery::Scene* scene : gallery::Scene::all()) {
    if (names.empty() || std::ranges::count(names, scene->name) > 0)
      succeeded &= drawScene(*scene, argv[1]);
  }
  return succeeded ? 0 : 1;
}
