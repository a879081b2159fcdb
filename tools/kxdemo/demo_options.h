#pragma once

#include "option_table.h"

#include <cstdint>
#include <optional>
#include <string>

struct DemoOptions {
    int width = 1280;
    int height = 720;
    int frames = 300;
    int fps = 25;
    uint32_t ptsRate = 1000;
    uint32_t seed = 1;
    bool fast = false;  // draw frames back to back instead of at --fps
    bool faces = true;
    bool vehicles = true;
    bool bodies = true;
    bool goods = true;
    bool motion = true;
    int analysisEvery = 1;     // the analyser reports every Nth frame only
    bool interpolate = false;  // KX_TRACK_INTERPOLATE on the port
    std::optional<int> lineType;
    std::optional<int> lineWidth;
    std::optional<int> logOption;
    std::optional<uint32_t> labelStyle;  // KX_LABEL_* bits for KX_IOCTL_SET_LABEL_STYLE
    bool stats = false;                  // the port's frame stats drawn at the top left
    std::string pngFile;  // the last frame
    int pngEvery = 0;     // every Nth frame into pngDir
    std::string pngDir;
    std::string writeMetadata;  // kxdemo: the analyser's stream written here before playing
};

// The window, scene, overlay and picture options every host tool shares, into `options`.
void addDemoOptions(OptionTable& table, DemoOptions& options);
