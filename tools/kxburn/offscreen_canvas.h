#pragma once

// An OpenGL context with no display: EGL on Mesa's surfaceless platform, desktop OpenGL in its
// compatibility profile (the fixed-function backend, as kxplay's GLX context gets), and a
// framebuffer object of the video's size that each frame is uploaded into, drawn over and read
// back from. Pictures go in and out as RGBA rows from the bottom up, GL's own order.

#include <cstdint>
#include <string>

class OffscreenCanvas {
public:
    // Makes the context current on the calling thread, the framebuffer bound with a projection
    // of one unit per pixel from its bottom left. Throws std::runtime_error when EGL or OpenGL
    // cannot give it.
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The picture into the framebuffer: width x height x 4 bytes.
    void upload(const uint8_t* rgba);
    // The framebuffer's picture, once the drawing into it has ended.
    void readBack(uint8_t* rgba);
    // OpenGL's own words for the context, for a message.
    std::string renderer() const;

private:
    int width_;
    int height_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned texture_ = 0;
    unsigned framebuffer_ = 0;
};
