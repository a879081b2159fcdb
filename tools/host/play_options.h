#pragma once

// A player's command line (kxplay, kxgtk): the demo's window, scene, overlay and picture options,
// and what a real player adds to them (the video file, a late analyser, a pause).

#include "host_options.h"

#include <string>

struct PlayOptions {
    HostOptions common;     // --fps and --frames: the generated clip's, when there is no --video
    std::string video;      // empty: a test clip generated into the build folder
    int metadataLag = 0;    // the analyser runs this many frames behind the picture
    int pauseAt = -1;       // frame number at which the player holds the picture
    int pauseDraws = 0;     // how many more times the held frame is drawn
    std::string metadata{}; // a sidecar file reported in place of the scene's analyser
    std::string shapes{};   // a shapes file given to the port (ShapeFile)
    bool keepAspect = false;  // the picture keeps its aspect ratio; its bars told to the port
};

// The help of the options whose words name what the player draws into (a window, a GL area) or
// how it is stepped.
struct PlayerWords {
    const char* width;
    const char* height;
    const char* ptsRate;
    const char* fast;
    const char* video;
};

// The demo's options as a player reads them, then the player's own.
void addPlayOptions(OptionTable& table, PlayOptions& options, const PlayerWords& words);
