// kxburn's parts in process: the conversion back that keeps the decoded pixels of every strip
// the overlay left alone, and the progress line's words.
#include "canvas_pictures.h"
#include "progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;  // three strips of 16 rows

// A gentle gradient in every plane, colours well inside what RGB holds: a conversion there and
// back keeps it within a level or two, and copying keeps it exactly.
FramePtr patternFrame() {
    FramePtr frame = allocFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? kWidth : kWidth / 2, h = p == 0 ? kHeight : kHeight / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame->data[p][y * frame->linesize[p] + x] =
                    static_cast<uint8_t>(p == 0 ? 80 + x + y : p == 1 ? 124 + (x + y) / 4
                                                                      : 132 - (x + y) / 4);
    }
    return frame;
}

// The largest difference between the two frames' pixels of picture rows [top, bottom).
int rowsDiffer(const AVFrame* a, const AVFrame* b, int top, int bottom) {
    int most = 0;
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1, w = kWidth >> shift;
        for (int y = top >> shift; y < bottom >> shift; ++y)
            for (int x = 0; x < w; ++x)
                most = std::max(most, std::abs(a->data[p][y * a->linesize[p] + x] -
                                               b->data[p][y * b->linesize[p] + x]));
    }
    return most;
}

TEST(KxburnCanvasPictures, StripsTheOverlayLeftAloneKeepTheDecodedPixels) {
    CanvasPictures pictures(kWidth, kHeight, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, 2);
    ASSERT_EQ(pictures.bytes(), static_cast<size_t>(kWidth) * kHeight * 4);
    const FramePtr source = patternFrame();
    std::vector<uint8_t> video(pictures.bytes());
    pictures.fromFrame(source.get(), video.data());
    // One white pixel at picture row 20, x 10: in the middle strip. Rows run bottom up.
    std::vector<uint8_t> drawn = video;
    const size_t at = (static_cast<size_t>(kHeight - 1 - 20) * kWidth + 10) * 4;
    std::fill_n(drawn.begin() + static_cast<long>(at), 3, 255);
    const struct {
        const char* what;
        const uint8_t* drawn;
        int firstStripMost, middleStripMost;  // at most this far from the decoded frame
        bool middleDiffers;
    } cases[] = {
        {"nothing drawn", video.data(), 0, 0, false},
        {"a pixel drawn in the middle strip", drawn.data(), 0, 255, true},
        {"no read-back: all converted", nullptr, 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FramePtr out = allocFrame();
        pictures.toFrame(video.data(), c.drawn, source.get(), out.get());
        EXPECT_LE(rowsDiffer(out.get(), source.get(), 0, 16), c.firstStripMost);
        EXPECT_LE(rowsDiffer(out.get(), source.get(), 32, 48), c.firstStripMost);
        const int middle = rowsDiffer(out.get(), source.get(), 16, 32);
        EXPECT_LE(middle, c.middleStripMost);
        if (c.middleDiffers) {
            EXPECT_GT(middle, 50);  // the white pixel's luma
        }
    }
}

TEST(KxburnProgressBar, SaysFramesSpeedAndTimeLeft) {
    const struct {
        int64_t done, total;
        double seconds;
        int width;
        const char* line;
    } cases[] = {
        {0, 795, 0, 80, "[------------------------------] 0/795 frames  0.0 fps  -:-- left"},
        {400, 800, 2, 80, "[###############---------------] 400/800 frames  200.0 fps  0:02 left"},
        {800, 800, 4, 80, "[##############################] 800/800 frames  200.0 fps  0:00 left"},
        {120, 90000, 1, 0, " 120/90000 frames  120.0 fps  12:29 left"},
        {10, -1, 4, 80, " 10 frames  2.5 fps  0:04"},
        // A narrow terminal: the bar takes the room the numbers leave.
        {100, 200, 10, 50, "[#####------] 100/200 frames  10.0 fps  0:10 left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressBar::line(c.done, c.total, c.seconds, c.width), c.line);
}

}  // namespace
