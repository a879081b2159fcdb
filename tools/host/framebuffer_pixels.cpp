/*
 * Copies the framebuffer bound for reading into an RGB image, dropping alpha and turning GL's
 * bottom-up rows top-down.
 */
#include "framebuffer_pixels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

kxpng::Image readFramebufferPixels(int width, int height) {
    glFinish();
    kxpng::Image image;
    image.width = width;
    image.height = height;
    const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // RGBA: the one format OpenGL ES reads back on every implementation.
    std::vector<uint8_t> bottomUp(w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgb.resize(w * h * 3);
    for (size_t y = 0; y < h; ++y) {
        // GL's row 0 is the bottom one: with h = 720, image row 0 comes from GL row 719 and image
        // row 719 from GL row 0.
        const uint8_t* from = &bottomUp[(h - 1 - y) * w * 4];
        uint8_t* to = &image.rgb[y * w * 3];
        for (size_t x = 0; x < w; ++x) std::copy_n(from + x * 4, 3, to + x * 3);
    }
    return image;
}
