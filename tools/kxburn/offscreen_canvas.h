#pragma once

// An OpenGL context with no display: EGL on Mesa's surfaceless platform, desktop OpenGL in its
// compatibility profile (the fixed-function backend, as kxplay's GLX context gets), and two
// framebuffer objects of the video's size that frames are uploaded into, drawn over and read
// back from in turn: while llvmpipe's threads rasterise one frame, the next is drawn into the
// other. Pictures go in and out as RGBA rows from the bottom up, GL's own order.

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

    // The context current on the calling thread, with the state the constructor left; release()
    // leaves no context current on it, for another thread to take. The destructor may run on any
    // thread.
    void makeCurrent();
    void release();

    int width() const { return width_; }
    int height() const { return height_; }
    // The picture into the framebuffer whose turn it is, bound for drawing: width x height x 4
    // bytes. Returns the framebuffer's number, for readBack.
    int upload(const uint8_t* rgba);
    // What was drawn into the framebuffer goes to the rasteriser; the next upload goes into the
    // other.
    void submit();
    // The framebuffer's picture, once the drawing into it has ended.
    void readBack(int framebuffer, uint8_t* rgba);
    // OpenGL's own words for the context, for a message.
    std::string renderer() const;

private:
    int width_;
    int height_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned textures_[2] = {0, 0};
    unsigned framebuffers_[2] = {0, 0};
    int turn_ = 0;
};
