/*
 * Converts decoded frames into the canvas's bottom-up RGBA and the canvas's pictures back into the
 * encoder's format, sharing the rows out among worker threads. On the way in, each band of rows
 * has a libswscale context of its own; on the way out the picture is cut into finer strips, and a
 * strip the overlay left alone is copied from the decoded frame instead of converted. The two
 * directions use separate workers and contexts, which lets the burn's reader call fromFrame()
 * while its converter thread is inside toFrame().
 */
#include "canvas_pictures.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The picture is not scaled (but for a frame of another size): the flag picks the chroma filter.
constexpr int kScaleFlags = SWS_BILINEAR;
// Band and strip edges on whole rows of every plane's subsampling.
constexpr int kBandAlign = 16;
// The unit in which toFrame() chooses between copying and converting: one changed pixel costs the
// conversion of its 16 rows, over the full width.
constexpr int kStripRows = 16;

// Whether a format's planes are rows of the picture that a band can start inside.
bool splitsIntoBands(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    // A palette sits in a plane of its own that is no picture row, bitstream pixels need not start
    // on a byte, and a hardware frame's pointers need not lead to pixels in memory.
    const uint64_t notRows =
        AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL;
    return d != nullptr && (d->flags & notRows) == 0 && (1 << d->log2_chroma_h) <= kBandAlign;
}

// The planes' pointers at picture row `top`.
void planesAt(AVPixelFormat format, uint8_t* const data[4], const int linesize[4], int top,
              uint8_t* out[4]) {
    // Only components 1 and 2 of a non-RGB format are subsampled; alpha keeps full height. In
    // yuv420p, `top` 32 is row 32 of plane 0 and row 16 of planes 1 and 2.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    for (int p = 0; p < 4; ++p) {
        bool chroma = false;
        for (int c = 1; c <= 2 && c < d->nb_components; ++c)
            chroma |= d->comp[c].plane == p && (d->flags & AV_PIX_FMT_FLAG_RGB) == 0;
        const int row = chroma ? top >> d->log2_chroma_h : top;
        out[p] = data[p] != nullptr ? data[p] + static_cast<ptrdiff_t>(row) * linesize[p] : nullptr;
    }
}

// Rows a band: the picture in about `bands` bands on whole aligned rows.
int bandRows(int height, int bands) {
    // 1080 rows in 4 bands: 270 rounds up to 272, so three bands of 272 and a last one of 264.
    return (height / bands + kBandAlign - 1) / kBandAlign * kBandAlign;
}

// The count can differ from the one asked for: 135 rows in 8 bands gives 16 rows a band and so
// nine bands. It has to equal the number of entries the constructor puts in bands_, which the
// workers index by their number.
int bandCount(int height, int bands) {
    const int rows = bandRows(height, bands);
    return (height + rows - 1) / rows;
}

// The video's YUV matrix both ways (libswscale's own is BT.601): the picture comes back as it
// was, and the overlay's colours are those the clip's player shows for them.
void useMatrix(SwsContext* s, AVColorSpace colorspace) {
    if (colorspace == AVCOL_SPC_UNSPECIFIED) return;
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(s, &inverse, &srcRange, &table, &dstRange, &brightness,
                                 &contrast, &saturation) < 0)
        return;
    const int* coefficients = sws_getCoefficients(colorspace);
    // The call sets everything at once, so the ranges, brightness, contrast and saturation just
    // read are handed back unchanged. The matrix goes in for both sides because the same function
    // serves contexts from YUV and contexts to YUV.
    sws_setColorspaceDetails(s, coefficients, srcRange, coefficients, dstRange, brightness,
                             contrast, saturation);
}

ScalePtr converter(int width, int rows, AVPixelFormat from, AVPixelFormat to,
                   AVColorSpace colorspace) {
    ScalePtr s(sws_getContext(width, rows, from, width, rows, to, kScaleFlags, nullptr, nullptr,
                              nullptr));
    if (!s)
        throw std::runtime_error(std::string("libswscale cannot convert ") +
                                 av_get_pix_fmt_name(from) + " to " + av_get_pix_fmt_name(to));
    useMatrix(s.get(), colorspace);
    return s;
}

}  // namespace

CanvasPictures::CanvasPictures(int width, int height, AVPixelFormat encoderFormat,
                               AVColorSpace colorspace, int bands)
    : width_(width),
      height_(height),
      encoderFormat_(encoderFormat),
      colorspace_(colorspace),
      inWorkers_(bandCount(height, bands)),
      outWorkers_(bandCount(height, bands)) {
    const int rows = bandRows(height, bands);
    // The input contexts stay null here, since the decoder's format is taken from the first frame;
    // fromFrame() makes them then.
    for (int top = 0; top < height; top += rows)
        bands_.push_back({top, std::min(rows, height - top), nullptr});
    for (int top = 0; top < height; top += kStripRows) {
        const int strip = std::min(kStripRows, height - top);
        // The encoder's format is known already, so these are made once. At 1080 rows there are 68
        // strips, the last of 8 rows, which needs a context of its own height.
        strips_.push_back(
            {top, strip, converter(width, strip, AV_PIX_FMT_RGBA, encoderFormat, colorspace)});
    }
}

// The canvas's picture, bottom row first: picture row `top` and those below it run backwards.
uint8_t* CanvasPictures::canvasRow(const uint8_t* rgba, int top) const {
    // Goes with a stride of minus one row: at height 1080, picture row 0 is the last row in
    // memory, 1079, and each step down the picture is a step back. The const is dropped for
    // libswscale's destination pointers; toFrame() only reads through the result.
    return const_cast<uint8_t*>(rgba) + static_cast<size_t>(height_ - 1 - top) * width_ * 4;
}

// Runs on the calling thread before the workers start, as it replaces the contexts they use. The
// format is noted last, so a conversion that cannot be made is not recorded as ready.
void CanvasPictures::makeBandsFrom(AVPixelFormat format) {
    for (Band& b : bands_) b.in = converter(width_, b.rows, format, AV_PIX_FMT_RGBA, colorspace_);
    bandsFrom_ = format;
}

void CanvasPictures::fromFrame(const AVFrame* frame, uint8_t* rgba) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const int stride = -width_ * 4;
    if (frame->width != width_ || frame->height != height_ || !splitsIntoBands(format)) {
        // sws_getCachedContext() either returns the context it is given or frees it and makes
        // another, so ownership is released to it and taken back from its result.
        whole_.reset(sws_getCachedContext(whole_.release(), frame->width, frame->height, format,
                                          width_, height_, AV_PIX_FMT_RGBA, kScaleFlags, nullptr,
                                          nullptr, nullptr));
        if (!whole_) throw std::runtime_error("libswscale cannot convert the video's frames");
        useMatrix(whole_.get(), colorspace_);
        uint8_t* const last[4] = {canvasRow(rgba, 0)};
        const int strides[4] = {stride};
        sws_scale(whole_.get(), frame->data, frame->linesize, 0, frame->height, last, strides);
        return;
    }
    // Also catches a stream that changes its pixel format midway.
    if (format != bandsFrom_) makeBandsFrom(format);
    inWorkers_.run([&](int i) {
        const Band& b = bands_[static_cast<size_t>(i)];
        uint8_t* from[4];
        planesAt(format, frame->data, frame->linesize, b.top, from);
        uint8_t* const to[4] = {canvasRow(rgba, b.top)};
        const int strides[4] = {stride};
        // Each band is a whole picture to its context, hence a slice from 0 to b.rows with the
        // pointers already moved to the band's first row.
        sws_scale(b.in.get(), from, frame->linesize, 0, b.rows, to, strides);
    });
}

// `drawn` is null when there was no canvas, and `video` is then converted; a null `source` forces
// each strip through the conversion. The frame comes out without a timestamp, which the caller
// sets.
void CanvasPictures::toFrame(const uint8_t* video, const uint8_t* drawn, const AVFrame* source,
                             AVFrame* frame) {
    av_frame_unref(frame);
    frame->format = encoderFormat_;
    frame->width = width_;
    frame->height = height_;
    if (av_frame_get_buffer(frame, 0) < 0) throw std::bad_alloc();
    // Rows can be copied only from a frame laid out just as the encoder's: one of another size was
    // scaled on its way to the canvas, and its rows do not match.
    const bool copies = drawn != nullptr && source != nullptr &&
                        source->format == encoderFormat_ && source->width == width_ &&
                        source->height == height_;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(encoderFormat_);
    const size_t row = static_cast<size_t>(width_) * 4;
    const int workers = outWorkers_.bands();
    outWorkers_.run([&](int worker) {
        // Strips are dealt out in turn, worker 2 of 8 taking 2, 10, 18 and so on, so an overlay
        // gathered in one part of the picture spreads its conversions over the workers. No strip,
        // and so no context, is used by two of them.
        for (size_t i = static_cast<size_t>(worker); i < strips_.size(); i += workers) {
            const Strip& s = strips_[i];
            uint8_t* to[4];
            planesAt(encoderFormat_, frame->data, frame->linesize, s.top, to);
            // Bottom row first: the strip's lowest row starts its bytes.
            const size_t at = static_cast<size_t>(height_ - s.top - s.rows) * row;
            // Equal bytes before and after drawing mean the overlay left the strip alone, and
            // copying then spares it the rounding of a trip through RGBA as well as the work.
            if (copies && std::memcmp(drawn + at, video + at, s.rows * row) == 0) {
                uint8_t* from[4];
                planesAt(encoderFormat_, source->data, source->linesize, s.top, from);
                for (int p = 0; p < 4 && to[p] != nullptr; ++p) {
                    const int shift = p == 1 || p == 2 ? d->log2_chroma_h : 0;
                    const int first = s.top >> shift;
                    // Rounded up so that an odd last row keeps its chroma: with 4:2:0 and 1081
                    // rows, the strip at 1072 has 9 rows and copies chroma rows 536 to 540.
                    const int end = (s.top + s.rows + (1 << shift) - 1) >> shift;
                    av_image_copy_plane(to[p], frame->linesize[p], from[p], source->linesize[p],
                                        av_image_get_linesize(encoderFormat_, width_, p),
                                        end - first);
                }
                continue;
            }
            const uint8_t* const picture[4] = {canvasRow(drawn != nullptr ? drawn : video, s.top)};
            const int strides[4] = {-width_ * 4};
            sws_scale(s.out.get(), picture, strides, 0, s.rows, to, frame->linesize);
        }
    });
}
