#pragma once

// The video kxplay plays when it is given none: ffmpeg's test pattern (colour bars, a scrolling
// gradient, a seconds counter), made once and kept.

#include <string>

struct ClipFormat {
    int width, height, fps, frames;
};

// The clip's path in `dir`, made with ffmpeg first if it is not there yet. Empty on failure,
// with the reason in `error`.
std::string ensureTestClip(const std::string& dir, const ClipFormat& format, std::string& error);
