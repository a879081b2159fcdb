#pragma once

#include "kx_png.h"

struct ImageComparison {
    bool sameSize = false;
    long differing = 0;  // pixels with a channel beyond the tolerance
    int largestDelta = 0;
    kxpng::Image diff;  // the expected picture dimmed, differing pixels in red
};

ImageComparison compareImages(const kxpng::Image& actual, const kxpng::Image& expected,
                              int channelTolerance);
