#pragma once

// The demo's street frame on a port of the test's own, set up as kxdemo sets up its port, and the
// port's recorded frame of it.

#include "kestrix.h"

#include <cstdint>
#include <optional>

namespace streetport {

// kxdemo's golden frame: seed 109, frame 4, its analyser three frames ahead.
constexpr uint32_t kSeed = 109;
constexpr uint32_t kFrame = 4;
constexpr int kWidth = 1024;
constexpr int kHeight = 576;

struct VideoRect {
    int x, y, width, height;  // from the top left, as KX_VIDEO_RECT
};

// Opens the port with the players' readable labels (or the given label flags), the motion grid
// and complete reports, and reports the scene's frames 0 .. lastFrame.
void open(int port, uint32_t labelFlags, uint32_t lastFrame = kFrame + 3);
void report(int port, uint32_t frame);
uint32_t displayPts(uint32_t frame);

// The recorded frame of `frame` in an area of kWidth x kHeight, clipped to the video rectangle
// when one is given; null when the record fails.
const KX_FRAME_VIEW* record(int port, uint32_t frame, const std::optional<VideoRect>& video);
// The port's own video rectangle, clipped, for its OpenGL draws.
void setVideoRect(int port, const std::optional<VideoRect>& video);

}  // namespace streetport
