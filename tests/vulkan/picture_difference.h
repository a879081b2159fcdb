#pragma once

// How far two pictures of one frame lie apart, pixel by pixel: a pixel's difference is its
// largest channel difference (0..255).

#include <cstdint>
#include <vector>

struct PictureDifference {
    long pixels = 0;
    long differing = 0;  // pixels whose difference exceeds the rounding allowed
    int largest = 0;
    std::vector<uint8_t> marked;  // RGB: the first picture, differing pixels in red
};

// `rgb` 3 bytes a pixel, `rgba` 4, both rows from the top down and of one size.
PictureDifference comparePictures(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& rgba,
                                  int rounding);
