/*
 * Compares two RGB pictures pixel by pixel, counting those beyond a tolerance and painting a
 * difference picture; a size mismatch returns early with the counts at zero.
 */
#include "image_compare.h"

#include <algorithm>
#include <cstdlib>

ImageComparison compareImages(const kxpng::Image& actual, const kxpng::Image& expected,
                              int channelTolerance) {
    ImageComparison c;
    c.sameSize = actual.width == expected.width && actual.height == expected.height &&
                 actual.rgb.size() == expected.rgb.size();
    if (!c.sameSize) return c;
    c.diff = expected;
    for (size_t p = 0; p + 2 < expected.rgb.size(); p += 3) {
        int delta = 0;
        for (size_t k = 0; k < 3; ++k)
            delta = std::max(delta, std::abs(int(actual.rgb[p + k]) - int(expected.rgb[p + k])));
        c.largestDelta = std::max(c.largestDelta, delta);
        const bool differs = delta > channelTolerance;
        if (differs) ++c.differing;
        // Dividing the sum by 9 leaves a third of the mean, so white (765) becomes 85 and cannot
        // be mistaken for the red marks.
        const int grey = (expected.rgb[p] + expected.rgb[p + 1] + expected.rgb[p + 2]) / 9;
        c.diff.rgb[p] = static_cast<uint8_t>(differs ? 255 : grey);
        c.diff.rgb[p + 1] = static_cast<uint8_t>(differs ? 0 : grey);
        c.diff.rgb[p + 2] = static_cast<uint8_t>(differs ? 0 : grey);
    }
    return c;
}
