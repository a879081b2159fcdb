#pragma once

#include "kx_png.h"
#include "support/test_output.h"

#include <string>
#include <vector>

struct PlayResult {
    int exitCode = -1;   // -1 when it could not be started or did not exit normally
    std::string output;  // standard output and standard error together
    // From kxplay's closing line: the number of the frame drawn last and the video played.
    long long lastFrame = -1;
    std::string video;
};

// Runs kxplay in workDir with these arguments and waits for it.
PlayResult runKxplay(const std::vector<std::string>& args, const std::string& workDir);

// A fresh, empty directory under the build's test output, named after the running test.
std::string freshOutputDir();

kxpng::Image loadPng(const std::string& path);

// Every frame of a video as ffmpeg decodes it, RGB at the given size (the video's own); decoded
// once per video and kept. Empty on failure.
const std::vector<kxpng::Image>& decodedFrames(const std::string& video, int width, int height);
