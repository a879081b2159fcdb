#pragma once

#include "kx_png.h"

#include <cstdlib>

// Pixels of `big` at (x, y) + p against `small` at p, where both exist: how many have a channel
// more than `tolerance` apart. For a picture drawn into a rectangle of a larger one.
inline long differingInside(const kxpng::Image& big, const kxpng::Image& small, int x, int y,
                            int tolerance = 8) {
    long differing = 0;
    for (int row = 0; row < small.height; ++row)
        for (int col = 0; col < small.width; ++col) {
            const int bx = x + col, by = y + row;
            if (bx < 0 || by < 0 || bx >= big.width || by >= big.height) continue;
            const size_t b = (static_cast<size_t>(by) * big.width + bx) * 3;
            const size_t s = (static_cast<size_t>(row) * small.width + col) * 3;
            for (int c = 0; c < 3; ++c)
                if (std::abs(big.rgb[b + c] - small.rgb[s + c]) > tolerance) {
                    ++differing;
                    break;
                }
        }
    return differing;
}
