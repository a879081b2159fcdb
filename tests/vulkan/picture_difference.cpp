/*
 * Compares an RGB picture with an RGBA one, leaving alpha out, and paints the pixels that differ
 * beyond the rounding red in a copy of the first.
 */
#include "picture_difference.h"

#include <algorithm>
#include <cstdlib>

PictureDifference comparePictures(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& rgba,
                                  int rounding) {
    PictureDifference d;
    d.pixels = static_cast<long>(std::min(rgb.size() / 3, rgba.size() / 4));
    d.marked.assign(rgb.begin(), rgb.begin() + d.pixels * 3);
    for (long i = 0; i < d.pixels; ++i) {
        int delta = 0;
        for (int c = 0; c < 3; ++c)
            delta = std::max(delta,
                             std::abs(int(rgb[size_t(i * 3 + c)]) - int(rgba[size_t(i * 4 + c)])));
        d.largest = std::max(d.largest, delta);
        // With rounding 2, channel differences of 1, 2 and 0 pass and a 3 is marked; largest
        // counts both.
        if (delta <= rounding) continue;
        ++d.differing;
        d.marked[size_t(i * 3)] = 255, d.marked[size_t(i * 3 + 1)] = 0,
                            d.marked[size_t(i * 3 + 2)] = 0;
    }
    return d;
}
