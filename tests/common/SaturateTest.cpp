/*
 * Checks that vek::saturate cuts fractions toward zero, pins values beyond the target type to its
 * nearest limit and turns NaN into zero.
 */
#include "vek/Saturate.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Saturate, TruncatesWhatFitsAndPinsWhatDoesNot) {
  EXPECT_EQ(vek::saturate(-2.9f), -2);
  EXPECT_EQ(vek::saturate(2147483647.5), INT32_MAX);
  EXPECT_EQ(vek::saturate(2147483648.0f), INT32_MAX);
  EXPECT_EQ(vek::saturate(-INFINITY), INT32_MIN);
  EXPECT_EQ(vek::saturate(NAN), 0);
  EXPECT_EQ(vek::saturate<uint32_t>(-1.0), 0u);
  EXPECT_EQ(vek::saturate<int64_t>(1e30), INT64_MAX);
}
