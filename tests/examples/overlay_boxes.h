#pragma once

// Finding the examples' boxes in a picture by their colour.

#include "kx_png.h"

#include <cstdint>
#include <string>

struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive, y downward; empty when right < left
    bool empty() const { return right < left; }
};

// The bounds of the pixels within 16 of the colour (0xRRGGBB) in every channel.
PixelBox colourBounds(const kxpng::Image& image, uint32_t rgb);

// The box of an analysis-space rectangle (0..8192, y downward) in a picture of this size.
PixelBox analysisBoxIn(const kxpng::Image& image, int left, int top, int right, int bottom);

// Empty when the picture shows a box in the colour at the place (within `slack` pixels on every
// edge, as wide lines reach either side of it) with no such colour inside it; else what differs.
std::string boxDifference(const kxpng::Image& image, uint32_t rgb, const PixelBox& expected,
                          int slack);

// Empty when `shown` holds `readBack` pixel for pixel somewhere (a window frame may surround
// it); else how they differ.
std::string pictureDifference(const kxpng::Image& shown, const kxpng::Image& readBack);
