/*
 * Registers the host tools' command-line switches in an OptionTable, each tied to the HostOptions
 * field it sets. The two helpers at the top parse switches whose values need more than one number
 * or a directory, and return false to refuse them. Their lambdas hold the options by reference, so
 * the HostOptions must outlive the parsing. addPlayerDefaults rewords switches that addHostOptions
 * registers, so it belongs after it and before the command line is parsed.
 */
#include "host_options.h"

#include <cstdint>

namespace {

// Both values are checked before either field is written, so a refused switch leaves the options
// as they were. The presenter saves frames divisible by the interval: 25 gives frames 0, 25, 50
// and so on.
bool takeFrameSequence(HostOptions& o, const std::vector<std::string>& v) {
    long long every = 0;
    // The upper bound keeps the cast to int below lossless; the lower bound of 1 keeps a given
    // interval from being 0, which stands for no sequence.
    if (!parseWholeNumber(v[0], 1, INT32_MAX, every) || v[1].empty()) return false;
    o.pngEvery = static_cast<int>(every);
    o.pngDir = v[1];
    return true;
}

// X,Y,W,H: a rectangle of at least 1 x 1 anywhere, partly outside the window too.
bool takeVideoRect(HostOptions& o, const std::vector<std::string>& v) {
    std::vector<long long> n;
    std::string rest = v[0];
    // Takes the parts before each comma and leaves the last one in `rest`: "10,-20,640,480" puts
    // 10, -20 and 640 into n and ends with "480". The erase runs after the body, so the body still
    // sees the comma's position.
    for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
        long long part = 0;
        if (!parseWholeNumber(rest.substr(0, comma), -65536, 65536, part)) return false;
        n.push_back(part);
    }
    long long last = 0;
    // The count is tested first, so n[2] exists when it is read; "1,2,3" leaves two parts in n and
    // is refused. The width passed the loop with the signed range of x and y, so its minimum of 1
    // is checked here, while the height gets its own range in the parse.
    if (n.size() != 3 || !parseWholeNumber(rest, 1, 65536, last) || n[2] < 1) return false;
    o.videoRect = PixelRect{static_cast<int>(n[0]), static_cast<int>(n[1]),
                            static_cast<int>(n[2]), static_cast<int>(last)};
    return true;
}

}  // namespace

// The std::optional fields (line type and width, label style, text sizes, log) start empty, and
// empty means not given: the session code then keeps the library's value instead of sending a
// default of its own.
void addHostOptions(OptionTable& t, HostOptions& o) {
    t.number("--width", "N", 16, 8192, o.width, "window width in pixels (default 1280)");
    t.number("--height", "N", 16, 8192, o.height, "window height in pixels (default 720)");
    t.number("--frames", "N", 1, 100000000, o.frames, "frames to play (default 300)");
    t.number("--fps", "N", 1, 240, o.fps, "frame rate (default 25)");
    t.number("--pts-rate", "HZ", 1, 1000000, o.ptsRate,
             "ticks per second of the 16-bit PTS (default 1000). 90000, the\n"
             "MPEG clock, wraps every 0.73 s: within the library's window of\n"
             "250 frames, so boxes of objects gone for about 3.6 s come back");
    t.number("--seed", "N", 0, UINT32_MAX, o.seed,
             "scene seed; the same seed plays the same scene (default 1)");
    // The third argument is the value the switch stores, so the --no-... switches store false over
    // fields that start true.
    t.flag("--fast", o.fast, true, "draw frames back to back instead of at the frame rate");
    t.flag("--no-faces", o.faces, false, "no face overlays");
    t.flag("--no-vehicles", o.vehicles, false, "no vehicle overlays");
    t.flag("--no-bodies", o.bodies, false, "no pedestrian overlays");
    t.flag("--no-goods", o.goods, false, "no shelf goods overlays");
    t.flag("--no-motion", o.motion, false, "no motion grid");
    t.number("--line-type", "N", INT32_MIN, INT32_MAX, o.lineType,
             "boxes: 0 whole, 1 corner marks (default), other none; motion\n"
             "cells: 1 corner marks, other whole (default)");
    t.number("--line-width", "N", INT32_MIN, INT32_MAX, o.lineWidth,
             "line width of both (defaults 3 and 2)");
    t.number("--analysis-every", "N", 1, 1000, o.analysisEvery,
             "the analyser reports every Nth frame only (default 1), and runs\n"
             "at least N frames ahead of the picture");
    t.flag("--interpolate", o.interpolate, true,
           "boxes move between the reports either side of the frame\n"
           "(KX_TRACK_INTERPOLATE; reports at most 250 ticks apart)");
    // 127 is all seven bits from 1 to 64 together; 15 is 1 + 2 + 4 + 8.
    t.number("--label-style", "FLAGS", 0, 127, o.labelStyle,
             "label style bits, added up: 1 a plate behind the text, 2 outlined\n"
             "text, 4 label columns kept inside the window, 8 label columns kept\n"
             "apart, 16 rows spaced for the text's size, 32 all that for name\n"
             "bands too, 64 plates and outlines in contrast to the text (e.g.\n"
             "15; default 0)");
    t.number("--text-scale", "PERCENT", 25, 400, o.textScale,
             "all text this much of its size (default 100)");
    t.number("--min-text", "N", 1, 1000, o.minText,
             "no text smaller than N pixels (default: no floor)");
    t.flag("--stats", o.stats, true,
           "what each draw did, in a line at the top left (drawn by the library\n"
           "through a second port)");
    t.path("--png", "FILE", o.pngFile, "write the last frame to FILE");
    t.values("--png-every", "N DIR", 2, "a frame interval of at least 1 and a directory",
             "write every Nth frame to DIR/frame-NNNNNN.png",
             [&o](const std::vector<std::string>& v) { return takeFrameSequence(o, v); });
    t.number("--log", "N", 0, 255, o.logOption,
             "library log option: 1 on, 2 console, 4 ./kestrix.log (e.g. 3)");
}

// Turns the two fields on first and lets --hold and --plain turn them off. Run after parsing, it
// would overwrite what those switches stored.
void addPlayerDefaults(OptionTable& t, HostOptions& o) {
    o.completeReports = true;
    o.readableLabels = true;
    t.describe("--label-style",
               "label style bits, added up: 1 a plate behind the text, 2 outlined\n"
               "text, 4 label columns kept inside the window, 8 label columns kept\n"
               "apart, 16 rows spaced for the text's size, 32 all that for name\n"
               "bands too, 64 plates and outlines in contrast to the text (default\n"
               "127; 0 with --plain)");
    t.describe("--min-text", "no text smaller than N pixels (default 12; no floor with --plain)");
    t.flag("--hold", o.completeReports, false,
           "an object stays up to 250 ms after its last report (the library's\n"
           "hold; default: each report is its frame's whole report, and an object\n"
           "missing from it is not drawn)");
    // Clears only readableLabels. A --label-style or --min-text given is kept in its own field and
    // applied later over the readable look, so the order of these switches on the command line
    // does not matter.
    t.flag("--plain", o.readableLabels, false,
           "the library's plain labels (default: --label-style 127 --min-text\n"
           "12; either given wins)");
}

// These only record what was asked. Which of --video-rect and --letterbox wins is settled in
// pictureRect, so both may be given, in either order.
void addStreetPictureOptions(OptionTable& t, HostOptions& o) {
    t.group("Picture options");
    t.values("--video-rect", "X,Y,W,H", 1,
             "X,Y,W,H: whole numbers, the width and height at least 1",
             "paint the street into this rectangle of the window (from its top\n"
             "left, partly outside it too) and pass the rectangle to the port",
             [&o](const std::vector<std::string>& v) { return takeVideoRect(o, v); });
    t.flag("--letterbox", o.letterbox, true,
           "the street in 4:3, as large as fits, centred; black bars beside or\n"
           "above and below it (--video-rect wins)");
    t.flag("--no-video-rect", o.sendVideoRect, false,
           "paint the street where those put it but tell the port nothing: the\n"
           "overlay covers the whole window, as a player unaware of its bars");
}
