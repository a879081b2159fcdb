#pragma once

// The clip's frames one after another: decoded, uploaded into the canvas, the overlay of that
// frame drawn over them by the library as a player would draw it, read back and encoded; the
// other streams' packets copied between them.

#include "burn_options.h"

#include <cstdint>
#include <string>

// How much of the burn each frame goes through; short of Overlay, for the benchmark's floors.
enum class BurnStage {
    Transcode,  // decoded and encoded, as ffmpeg would with no filter
    Canvas,     // through the canvas and back, nothing drawn
    CanvasAll,  // the same, every strip converted back as if the overlay drew into all of them
    Overlay,    // the overlay burned in
};

struct BurnResult {
    int64_t frames = 0;
    int width = 0, height = 0;
    double seconds = 0;
    std::string encoder;  // what the video was encoded with, in words
};

// Throws std::runtime_error, with the file's temporary sibling removed, when the clip cannot be
// read, the metadata holds no report, the output cannot be written or the run is interrupted.
BurnResult burnClip(const BurnOptions& options, BurnStage stage, bool progress);

// kxburn's run: SIGINT and SIGTERM stop it cleanly; returns the exit status.
int runBurn(const BurnOptions& options);
