#pragma once

// The real videos of Debian's opencv-doc and the example analyser's reports of their first
// frames.

#include "kx_png.h"

#include <string>
#include <vector>

struct Footage {
    const char* file;  // under opencv-doc's example data
    int width, height;
    double fps;
};

// A campus street, pedestrians walking; an animated face.
extern const Footage kStreet;
extern const Footage kFace;

// The video's path, or empty when opencv-doc is not installed.
std::string footagePath(const Footage& footage);

// The analyser's JSON lines and ONVIF files of the first `frames` frames, written once per test
// program under `dir`; empty paths, with `error`, when it did not run.
struct AnalysedFootage {
    std::string jsonLines, onvif;
    std::string error;
};
const AnalysedFootage& analysedFootage(const Footage& footage, int frames, const std::string& dir);

// The first `frames` frames as ffmpeg decodes them, RGB at the video's size, in the order they
// come out of the decoder; decoded once per video and kept.
const std::vector<kxpng::Image>& firstFrames(const Footage& footage, int frames);
