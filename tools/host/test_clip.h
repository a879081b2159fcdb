#pragma once

// The video kxplay plays when it is given none: ffmpeg's test pattern (colour bars, a scrolling
// gradient, a seconds counter), made once and kept.

#include "play_options.h"

#include <string>

struct ClipFormat {
    int width, height, fps, frames;
};

// The clip's path in `dir`, made with ffmpeg first if it is not there yet. Empty on failure,
// with the reason in `error`.
std::string ensureTestClip(const std::string& dir, const ClipFormat& format, std::string& error);

// The file a player plays: --video, or else the test clip of the command line's size, frame rate
// and length, kept in the build folder. Empty on failure, with the reason in `error`.
std::string videoToPlay(const PlayOptions& options, std::string& error);
