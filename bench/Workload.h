// What the workloads share. One iteration of a workload is one frame, drawn through the
// application's calls from input that was built beforehand.
//
// With VEK_BENCH_PICTURES set to a folder, each workload leaves its last frame there.
#pragma once

#include <benchmark/benchmark.h>

#include <random>

#include "vek/Context.h"

namespace bench {

inline constexpr int32_t kRasterSize = 1024;

void keepPicture(const VekRaster& raster, const char* name);

template <class Context>
struct Stage {
  VekSysState system;
  VekRaster raster{kRasterSize, kRasterSize};
  Context ctx{system, raster};

  template <class Frame>
  void run(benchmark::State& state, const char* name, Frame frame) {
    for (auto _ : state) frame();
    if (!system.reports.empty()) state.SkipWithError(system.reports[0].code.c_str());
    keepPicture(raster, name);
  }
};

// The same numbers on every machine.
class Random {
 public:
  float operator()(double low, double high) {
    return static_cast<float>(low + (high - low) * static_cast<double>(engine_()) /
                                        std::minstd_rand::modulus);
  }

  Vek_pt_f2d center() { return {(*this)(80, 944), (*this)(80, 944)}; }

 private:
  std::minstd_rand engine_{1};
};

// A bright colour that differs from its neighbours'.
inline Vek_color colorOf(size_t shape) {
  return vek::unpackPixel(static_cast<uint32_t>(shape) * 0x9e3779u | 0x404040u);
}

}  // namespace bench

#define WORKLOAD(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)
