#pragma once

#include "option_table.h"

#include <cstdint>
#include <optional>
#include <string>

// A rectangle of the window in pixels, the origin at its top left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

struct HostOptions {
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
    bool completeReports = false;  // KX_TRACK_COMPLETE_REPORTS on the port (the players)
    bool readableLabels = false;   // the players' label style under the one given
    std::optional<int> lineType;
    std::optional<int> lineWidth;
    std::optional<int> logOption;
    std::optional<uint32_t> labelStyle;  // KX_LABEL_* bits for KX_IOCTL_SET_LABEL_STYLE
    bool stats = false;                  // the port's frame stats drawn at the top left
    std::optional<int> textScale;        // percent, KX_LABEL_STYLE.textScale
    std::optional<int> minText;          // pixels, KX_LABEL_STYLE.minTextPixels
    // Where kxdemo and kxwall paint the street: the rectangle given, or 4:3 and centred; and
    // whether the port is told that rectangle.
    std::optional<PixelRect> videoRect;
    bool letterbox = false;
    bool sendVideoRect = true;
    std::string pngFile;  // the last frame
    int pngEvery = 0;     // every Nth frame into pngDir
    std::string pngDir;
    std::string writeMetadata;  // kxdemo: the analyser's stream written here before playing
};

// The window, scene, overlay and picture options every host tool shares, into `options`.
void addHostOptions(OptionTable& table, HostOptions& options);
// What the players (kxplay, kxgtk, kxwall) start with and the library does not: complete reports
// (--hold for the library's hold) and readable labels (--plain for the library's look).
void addPlayerDefaults(OptionTable& table, HostOptions& options);
// The street painters' own (kxdemo, kxwall): where in the window the street is painted.
void addStreetPictureOptions(OptionTable& table, HostOptions& options);
