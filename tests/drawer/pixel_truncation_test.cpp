#include "drawer/pixel_truncation.h"

#include <gtest/gtest.h>

#include <climits>

// Toward zero like a cast inside the int32 range; saturated outside it, NaN to 0.
TEST(PixelTruncation, DoublesTruncateTowardZeroAndSaturate) {
    const std::vector<std::pair<double, int32_t>> cases = {
        {10.7, 10},       {-10.7, -10},           {-0.5, 0},
        {2147483647.9, INT_MAX}, {-2147483648.0, INT_MIN}, {-2147483648.5, INT_MIN},
        {3e9, INT_MAX},   {-1e300, INT_MIN},      {NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(truncateToInt32(c.first), c.second);
    }
}

TEST(PixelTruncation, FloatsTruncateTowardZeroAndSaturate) {
    const std::vector<std::pair<float, int32_t>> cases = {
        {10.7f, 10},           {-10.7f, -10},           {2147483520.0f, 2147483520},
        {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN}, {-3e9f, INT_MIN},
        {INFINITY, INT_MAX},   {-INFINITY, INT_MIN},    {NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(truncateToInt32(c.first), c.second);
    }
}
