/*
 * Checks pictures against what they should show and answers in words, an empty string meaning a
 * match. Boxes are judged by colour: colourBounds finds the extent of the pixels that near
 * accepts, and boxDifference compares it with an expected box, such as analysisBoxIn computes, and
 * looks for paint inside. pictureDifference instead slides one picture over the other. Nothing is
 * kept between calls.
 */
#include "overlay_boxes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Rows are packed, three bytes a pixel. Neither x nor y is checked, so callers must keep them
// inside the image.
const uint8_t* pixel(const kxpng::Image& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

// Allows 16 either way per channel: for 0xFF0000, (239, 16, 16) passes and (238, 0, 0) does not.
bool near(const uint8_t* p, uint32_t rgb) {
    const int want[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - want[c]) > 16) return false;
    return true;
}

std::string describe(const PixelBox& b) {
    std::ostringstream s;
    if (b.empty()) return "nothing";
    s << "x " << b.left << ".." << b.right << ", y " << b.top << ".." << b.bottom;
    return s.str();
}

// Pixels of the two pictures that differ, `shown` read from (dx, dy); stops counting at `limit`.
long differing(const kxpng::Image& shown, const kxpng::Image& back, int dx, int dy, long limit) {
    long count = 0;
    for (int y = 0; y < back.height && count < limit; ++y)
        if (std::memcmp(pixel(shown, dx, y + dy), pixel(back, 0, y),
                        static_cast<size_t>(back.width) * 3) != 0)
            for (int x = 0; x < back.width; ++x)
                count += std::memcmp(pixel(shown, x + dx, y + dy), pixel(back, x, y), 3) != 0;
    return count;
}

}  // namespace

PixelBox colourBounds(const kxpng::Image& image, uint32_t rgb) {
    // Starts inside out so that the first match sets all four sides.
    PixelBox b{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (near(pixel(image, x, y), rgb)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b.empty() ? PixelBox{} : b;
}

// Analysis space spans 8192 on both axes: in a picture 640 wide, 1024 becomes 1024 * 640 / 8192 =
// 80. Dividing first would give 0.
PixelBox analysisBoxIn(const kxpng::Image& image, int left, int top, int right, int bottom) {
    return {left * image.width / 8192, top * image.height / 8192, right * image.width / 8192,
            bottom * image.height / 8192};
}

std::string boxDifference(const kxpng::Image& image, uint32_t rgb, const PixelBox& expected,
                          int slack) {
    const PixelBox found = colourBounds(image, rgb);
    const bool placed = !found.empty() && std::abs(found.left - expected.left) <= slack &&
                        std::abs(found.right - expected.right) <= slack &&
                        std::abs(found.top - expected.top) <= slack &&
                        std::abs(found.bottom - expected.bottom) <= slack;
    // The interior starts one pixel past the slack, so a thin outline shifted within tolerance is
    // not taken for filling: with left 80 and slack 2 the search starts at x 83.
    const PixelBox inside{expected.left + slack + 1, expected.top + slack + 1,
                          expected.right - slack - 1, expected.bottom - slack - 1};
    bool filled = false;
    for (int y = inside.top; placed && !filled && y <= inside.bottom; ++y)
        for (int x = inside.left; !filled && x <= inside.right; ++x) filled = near(pixel(image, x, y), rgb);
    if (placed && !filled) return "";
    std::ostringstream s;
    s << "colour " << std::hex << rgb << std::dec << ": expected a box at " << describe(expected)
      << ", found " << describe(found) << (filled ? " (filled inside)" : "");
    return s.str();
}

std::string pictureDifference(const kxpng::Image& shown, const kxpng::Image& back) {
    std::ostringstream s;
    if (shown.width < back.width || shown.height < back.height) {
        s << "the window shows " << shown.width << "x" << shown.height << ", smaller than the "
          << back.width << "x" << back.height << " read back";
        return s.str();
    }
    long best = -1;
    for (int dy = 0; dy <= shown.height - back.height; ++dy)
        for (int dx = 0; dx <= shown.width - back.width; ++dx) {
            // The best count so far is the limit, so a worse offset is given up early; 1L << 40
            // means no limit for the first. A count cut short is at least best, so it cannot
            // replace it.
            const long d = differing(shown, back, dx, dy, best < 0 ? 1L << 40 : best);
            if (d == 0) return "";
            if (best < 0 || d < best) best = d;
        }
    s << best << " of " << long{back.width} * back.height
      << " pixels the window shows differ from the read-back";
    return s.str();
}
