#pragma once

// What a player's saved picture of the generated clip must show: the clip's frame as ffmpeg
// decodes it, and the overlay the scene (seed 1, 25 fps) puts on a frame.

#include "kx_png.h"

#include <cstdint>
#include <string>
#include <vector>

// The clip the player tests play: the test pattern at this size and length.
constexpr int kClipWidth = 640, kClipHeight = 360, kClipFrames = 40;

// The clip's frames, decoded by ffmpeg once per video.
const std::vector<kxpng::Image>& clipFrames(const std::string& video);

// The picture shows the clip's frame `frame`, and not one next to it.
void expectVideoFrame(const kxpng::Image& shown, const std::string& video, int frame);

// Every object the scene reports for `frame` has its box drawn where the scene puts it, and its
// label column next to it; the moving ones are not drawn where they were or will be. `video` is
// the decoded frame under the overlay, `rate` the PTS clock the run used.
void expectOverlayOf(const kxpng::Image& shown, const kxpng::Image& video, uint32_t rate,
                     int frame);

// No box of the frame's objects is drawn.
void expectNoOverlay(const kxpng::Image& shown, int frame);

