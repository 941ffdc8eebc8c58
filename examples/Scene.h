// A scene of the gallery: a name, a picture size, and a function that draws it.
//
// A file of scenes/ makes itself known with one object:
//
//   const gallery::Scene scene("lines_2d", 960, 640, draw);
//
// where `draw` takes a VekContext2d& or a VekContext3d& on a raster cleared to the backdrop.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "vek/Context.h"

namespace gallery {

inline constexpr Vek_color kBackdrop{0.07f, 0.08f, 0.11f};
inline constexpr Vek_color kPaper{0.93f, 0.92f, 0.88f};
inline constexpr Vek_color kSlate{0.30f, 0.34f, 0.42f};
inline constexpr Vek_color kCoral{0.96f, 0.42f, 0.36f};
inline constexpr Vek_color kAmber{0.98f, 0.74f, 0.26f};
inline constexpr Vek_color kMint{0.36f, 0.82f, 0.62f};
inline constexpr Vek_color kSky{0.33f, 0.64f, 0.96f};
inline constexpr Vek_color kViolet{0.68f, 0.52f, 0.95f};

struct Scene {
  template <class Context>
  Scene(std::string title, int32_t columns, int32_t rows, void (*function)(Context&))
      : name(std::move(title)),
        width(columns),
        height(rows),
        draw([function](VekSysState& system, VekRaster& raster) {
          Context context(system, raster);
          context.backgroundColor = kBackdrop;
          context.newFrame();
          function(context);
        }),
        redraw([function](VekContext& context) {
          context.newFrame();
          function(static_cast<Context&>(context));
        }),
        is3d(std::is_same_v<Context, VekContext3d>) {
    all().push_back(this);
  }

  static std::vector<const Scene*>& all() {
    static std::vector<const Scene*> scenes;
    return scenes;
  }

  std::string name;
  int32_t width, height;
  std::function<void(VekSysState&, VekRaster&)> draw;  // on a context of its own
  std::function<void(VekContext&)> redraw;             // on one that `draw` would make
  bool is3d;
};

}  // namespace gallery
