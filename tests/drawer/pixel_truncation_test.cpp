#include "drawer/pixel_truncation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// Toward zero like a cast inside the int32 range; saturated outside it, NaN to 0. Each value is
// truncated as a double and, where `asFloat`, as the float it rounds to.
TEST(PixelTruncation, TruncatesTowardZeroAndSaturates) {
    struct Case {
        double value;
        bool asFloat;
        int32_t expected;
    };
    const Case cases[] = {
        {10.7, false, 10},           {-10.7, false, -10},          {-0.5, false, 0},
        {2147483647.9, false, INT_MAX}, {-2147483648.0, false, INT_MIN}, {-2147483648.5, false, INT_MIN},
        {3e9, false, INT_MAX},       {-1e300, false, INT_MIN},     {NAN, false, 0},
        {10.7, true, 10},            {-10.7, true, -10},           {2147483520.0, true, 2147483520},
        {2147483648.0, true, INT_MAX}, {-2147483648.0, true, INT_MIN}, {-3e9, true, INT_MIN},
        {INFINITY, true, INT_MAX},   {-INFINITY, true, INT_MIN},   {NAN, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << (c.asFloat ? " as float" : " as double"));
        EXPECT_EQ(c.asFloat ? truncateToInt32(static_cast<float>(c.value)) : truncateToInt32(c.value),
                  c.expected);
    }
}
