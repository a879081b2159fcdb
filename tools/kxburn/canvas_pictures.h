#pragma once

// The decoded frames into the canvas's RGBA, rows from the bottom up, and the canvas's picture
// back into the encoder's format, both through libswscale at the video's size. A conversion
// takes longer than the encoder's share of a frame, so each works on bands of the picture on a
// few threads at once. Back, only the strips of 16 rows the overlay drew into are converted:
// the others are the decoded frame's own pixels, copied as they were.

#include "av_handles.h"
#include "band_workers.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <vector>

// The two ways are apart: each may run on a thread of its own.
class CanvasPictures {
public:
    // `colorspace`: the video's YUV matrix, used both ways.
    CanvasPictures(int width, int height, AVPixelFormat encoderFormat, AVColorSpace colorspace,
                   int bands);

    size_t bytes() const { return static_cast<size_t>(width_) * height_ * 4; }
    // The decoded frame into `rgba` (bytes() of them), upside down as GL holds pictures; a frame
    // of another size is scaled to the canvas's.
    void fromFrame(const AVFrame* frame, uint8_t* rgba);
    // RGBA rows from the bottom up into a frame of the encoder's format, its buffers its own:
    // `drawn`, the canvas's picture with the overlay, where it differs from `video`, the picture
    // uploaded, strip by strip; elsewhere the rows of `source`, the frame `video` was made from,
    // copied as they are when it has the encoder's format and size. With no `drawn`, `video`
    // is converted whole.
    void toFrame(const uint8_t* video, const uint8_t* drawn, const AVFrame* source,
                 AVFrame* frame);

private:
    struct Band {
        int top, rows;
        ScalePtr in;
    };
    struct Strip {
        int top, rows;
        ScalePtr out;
    };
    void makeBandsFrom(AVPixelFormat format);
    uint8_t* canvasRow(const uint8_t* rgba, int top) const;

    int width_;
    int height_;
    AVPixelFormat encoderFormat_;
    AVColorSpace colorspace_;
    std::vector<Band> bands_;
    std::vector<Strip> strips_;
    AVPixelFormat bandsFrom_ = AV_PIX_FMT_NONE;  // the decoded format the bands' `in` take
    ScalePtr whole_;  // frames of another size, or of a format whose planes bands cannot split
    BandWorkers inWorkers_;
    BandWorkers outWorkers_;
};
