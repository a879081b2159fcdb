#include "canvas_pictures.h"

#include <stdexcept>

namespace {

// The picture is not scaled (but for a frame of another size): the flag picks the chroma filter.
constexpr int kScaleFlags = SWS_BILINEAR;

}  // namespace

CanvasPictures::CanvasPictures(int width, int height, AVPixelFormat encoderFormat)
    : width_(width),
      height_(height),
      encoderFormat_(encoderFormat),
      rgba_(static_cast<size_t>(width) * height * 4) {
    out_.reset(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, encoderFormat,
                              kScaleFlags, nullptr, nullptr, nullptr));
    if (!out_) throw std::runtime_error("libswscale cannot convert RGBA to the encoder's format");
}

const uint8_t* CanvasPictures::fromFrame(const AVFrame* frame) {
    in_.reset(sws_getCachedContext(in_.release(), frame->width, frame->height,
                                   static_cast<AVPixelFormat>(frame->format), width_, height_,
                                   AV_PIX_FMT_RGBA, kScaleFlags, nullptr, nullptr, nullptr));
    if (!in_) throw std::runtime_error("libswscale cannot convert the video's frames");
    // The last row first, stepping back: the picture lands bottom row first.
    const int stride = width_ * 4;
    uint8_t* const last[4] = {rgba_.data() + static_cast<size_t>(height_ - 1) * stride};
    const int strides[4] = {-stride};
    sws_scale(in_.get(), frame->data, frame->linesize, 0, frame->height, last, strides);
    return rgba_.data();
}

void CanvasPictures::toFrame(const uint8_t* rgba, AVFrame* frame) {
    av_frame_unref(frame);
    frame->format = encoderFormat_;
    frame->width = width_;
    frame->height = height_;
    if (av_frame_get_buffer(frame, 0) < 0) throw std::bad_alloc();
    const int stride = width_ * 4;
    const uint8_t* const last[4] = {rgba + static_cast<size_t>(height_ - 1) * stride};
    const int strides[4] = {-stride};
    sws_scale(out_.get(), last, strides, 0, height_, frame->data, frame->linesize);
}
