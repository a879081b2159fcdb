#pragma once

// The decoded frames into the canvas's RGBA, rows from the bottom up, and the canvas's picture
// back into the encoder's format, both through libswscale at the video's size.

#include "av_handles.h"

#include <cstdint>
#include <vector>

class CanvasPictures {
public:
    CanvasPictures(int width, int height, AVPixelFormat encoderFormat);

    // The decoded frame in RGBA, upside down as GL holds pictures; a frame of another size is
    // scaled to the canvas's.
    const uint8_t* fromFrame(const AVFrame* frame);
    // RGBA rows from the bottom up into a frame of the encoder's format, its buffers its own.
    void toFrame(const uint8_t* rgba, AVFrame* frame);
    uint8_t* rgba() { return rgba_.data(); }

private:
    int width_;
    int height_;
    AVPixelFormat encoderFormat_;
    std::vector<uint8_t> rgba_;
    ScalePtr in_;  // made again when the frames' size or format changes
    ScalePtr out_;
};
