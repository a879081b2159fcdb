#pragma once

// kxplay's command line: the demo's window, scene, overlay and picture switches, and what a real
// player adds to them (the video file, a late analyser, a pause).

#include "demo_options.h"

#include <string>

struct PlayOptions {
    DemoOptions common;     // --fps and --frames describe the generated clip when there is no --video
    std::string video;      // empty: a test clip generated into the build folder
    int metadataLag = 0;    // the analyser runs this many frames behind the picture
    int pauseAt = -1;       // frame number at which the player holds the picture
    int pauseDraws = 0;     // how many more times the held frame is drawn
};

ParseOutcome parsePlayOptions(int argc, char** argv, PlayOptions& options, std::string& message);
std::string playUsage(const char* program);
