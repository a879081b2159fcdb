#pragma once

// Running a player program (kxplay, kxgtk) and reading what it saved.

#include "kx_png.h"

#include <string>
#include <vector>

struct PlayResult {
    int exitCode = -1;   // -1 when it could not be started or did not exit normally
    std::string output;  // standard output and standard error together
    // From the player's closing line: the number of the frame drawn last and the video played.
    long long lastFrame = -1;
    std::string video;
};

// Runs the player program in workDir with these arguments and waits for it.
PlayResult runPlayerProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workDir);

kxpng::Image loadPng(const std::string& path);
// DIR/frame-NNNNNN.png, as --png-every names the pictures.
std::string sequenceFile(const std::string& dir, int frame);

// Every frame of a video as ffmpeg decodes it, RGB at the given size (the video's own); decoded
// once per video and kept. Empty on failure.
const std::vector<kxpng::Image>& decodedFrames(const std::string& video, int width, int height);
