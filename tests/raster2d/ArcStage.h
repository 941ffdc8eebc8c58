// Draws device arcs through the two scan converters, and counts the writes to each pixel.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/FillArc.h"
#include "raster2d/PolyArc.h"
#include "tests/support/CountingRaster.h"
#include "tests/support/Ellipses.h"
#include "tests/support/Stage.h"

namespace test {

using swp::kFullTurn;

// Converts degrees to the 1/64 degree units of Veki_arc, dropping any fraction: 90 gives 5760.
constexpr int32_t degrees(double angle) { return static_cast<int32_t>(angle * 64); }

// The ideal ellipse of a device arc. angle2 is an extent, not an end, and may be negative: 90
// degrees with an extent of -45 becomes the range from 45 to 90, in radians.
inline ExactArc exact(const Veki_arc& arc) {
  const double start = arc.angle1 * kPi / degrees(180),
               end = start + arc.angle2 * kPi / degrees(180);
  return {{arc.x + arc.width / 2.0, arc.y + arc.height / 2.0},
          {arc.width / 2.0, 0},
          {0, -arc.height / 2.0},
          std::min(start, end),
          std::max(start, end)};
}

inline std::string describe(const Veki_arc& arc) {
  return (testing::Message() << arc.width << " by " << arc.height << " at " << arc.x << ", "
                             << arc.y << " from " << arc.angle1 << " through " << arc.angle2)
      .GetString();
}

// A stage that calls the scan converters directly, with its own context and view group.
struct ArcStage : Stage2d {
  using Stage2d::Stage2d;

  void fill(Veki_arc arc, Vek_arc_fill_style style = Vek_arc_fill_style::Chord) {
    polyFillArc(1, &arc, style, &VekSwpCtx2dDef::spanList, ctx.dpCtx.get(), &kWhite, 0,
                &ctx.viewGroup);
  }

  void outline(std::vector<Veki_arc> arcs, const Veki_stroke& pen,
               Vek_arc_fill_style style = Vek_arc_fill_style::Open) {
    // Without a pattern, a default one supplies the dash arguments, while the null pen.pattern is
    // still passed on.
    const VekLinePattern pattern = pen.pattern ? *pen.pattern : VekLinePattern();
    // Width and dash offset lose their fractions here, so a pen 2.9 wide is drawn as 2.
    polyArc(static_cast<int>(arcs.size()), arcs.data(), static_cast<unsigned long>(pen.width),
            pen.style, pen.join, pen.cap, pen.miterLimit, static_cast<int>(pattern.offset),
            pattern.numDashes, pattern.dashes, pen.pattern, style, ctx.dpCtx.get(), 0,
            &VekSwpCtx2dDef::spanList, &pen.color, &pen.color2, &ctx.viewGroup);
  }

  // The first pixel that is on the wrong side of a shape by more than `tolerance`. `depth` is
  // positive inside the shape.
  template <class Depth>
  testing::AssertionResult covers(double tolerance, Depth depth) const {
    for (int32_t y = 0; y < raster.pixels.height; ++y) {
      for (int32_t x = 0; x < raster.pixels.width; ++x) {
        const double inside = depth(Xy{double(x), double(y)});
        // A written pixel may lie outside by up to the tolerance and an unwritten one inside by as
        // much. With tolerance 1, depth 0.6 passes either way, but a written pixel at -1.4 fails.
        // Writes count whatever their colour.
        if (writes.at(x, y) > 0 ? inside < -tolerance : inside > tolerance) {
          return testing::AssertionFailure() << "pixel " << x << ", " << y << " at depth " << inside
                                             << " has " << writes.at(x, y) << " writes";
        }
      }
    }
    return testing::AssertionSuccess();
  }

  // Bound to the base class's ctx, which is constructed before this member and destroyed after it.
  CountingRaster writes{ctx};
};

}  // namespace test
