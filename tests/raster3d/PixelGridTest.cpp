// Which corners the scan converters accept: finite ones below 2^31 in magnitude, in x and in y.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster3d/SpanOutput.h"

namespace test {
namespace {

// Puts edge values in turn into the x or y of one corner of an ordinary triangle, and expects
// swp::areOnPixelGrid to judge the whole triangle by that value.
TEST(PixelGrid, TakesCornersOfMagnitudeBelowTwoToThe31Alone) {
  struct Case {
    float value;
    bool onGrid;
  };
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  // The largest float below 2^31 is 2147483520, because floats just under that power lie 128
  // apart.
  const float kBelowLimit = std::nextafter(0x1p31f, 0.0f);
  const Case kCases[] = {
      {0.0f, true},        {-0.0f, true},        {1e-45f, true},    {-1.5f, true},
      {kBelowLimit, true}, {-kBelowLimit, true}, {0x1p31f, false},  {-0x1p31f, false},
      {3e38f, false},      {-3e38f, false},      {INFINITY, false}, {-INFINITY, false},
      {kNan, false},       {-kNan, false},
  };
  for (const Case& c : kCases) {
    // coordinate / 2 picks the corner and an odd number picks y, so 5 is the third corner's y.
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
      Vek_pt_f3h corners[3] = {{1, 2, 3, 1}, {-4, 5, 6, 1}, {7, -8, 9, 1}};
      (coordinate % 2 ? corners[coordinate / 2].y : corners[coordinate / 2].x) = c.value;
      EXPECT_EQ(swp::areOnPixelGrid(corners[0], corners[1], corners[2]), c.onGrid)
          << "value " << c.value << " as coordinate " << coordinate;
    }
  }
}

}  // namespace
}  // namespace test
