#include "play_options.h"

#include <cstdint>

const char* const kPlayAbout =
    "Plays a video file through libmpv in an X window and draws the street scene's analytics\n"
    "overlay over it through libkestrix, frame by frame, keyed by the frame's number in decode\n"
    "order from 0 and its presentation time.";

void addPlayOptions(OptionTable& t, PlayOptions& o) {
    addDemoOptions(t, o.common);
    t.describe("--width", "window width in pixels (default 1280); the picture fills it");
    t.describe("--height", "window height in pixels (default 720)");
    t.describe("--frames", "frames to play (default 300; fewer when the file ends first)");
    t.describe("--fps", "frame rate of the generated clip (default 25)");
    t.describe("--pts-rate",
               "ticks per second of the 16-bit PTS passed with each frame (default\n"
               "1000). 90000 is the MPEG clock: see the README on why the library's\n"
               "tolerances want milliseconds");
    t.describe("--fast", "step frames back to back instead of at the frame rate");
    t.describe("--analysis-every",
               "the analyser reports every Nth frame only (default 1); ahead of\n"
               "the picture, it runs at least N frames ahead");
    t.describe("--png", "write the last frame drawn to FILE");
    t.describe("--png-every",
               "write every Nth frame to DIR/frame-NNNNNN.png, frames counted in\n"
               "decode order from 0");
    addPlayerDefaults(t, o.common);

    t.group("Player options");
    t.path("--video", "FILE", o.video,
           "the video (default: an ffmpeg test clip made once in the build folder\n"
           "at the window size, --fps and --frames)");
    t.path("--metadata", "FILE", o.metadata,
           "report FILE's analysis metadata instead of the scene's: JSON lines,\n"
           "or an ONVIF stream when it starts with '<' (kxdemo --write-metadata);\n"
           "JSON frames by number (from 0 in decode order, as an analyser counts\n"
           "the frames it decodes), ONVIF by UtcTime from its first frame");
    t.number("--metadata-lag", "N", 0, 1000, o.metadataLag,
             "the analyser runs N frames behind the picture instead of ahead of it");
    t.number("--pause-at", "F", 0, INT32_MAX, o.pauseAt,
             "hold the picture at frame F (from 0 in decode order) ...");
    t.number("--pause-draws", "N", 0, 100000, o.pauseDraws,
             "... and draw it N more times before going on (default 0)");
    t.flag("--keep-aspect", o.keepAspect, true,
           "the picture keeps its aspect ratio, with black bars beside or above\n"
           "and below it, and the overlay follows it (default: it fills the\n"
           "window)");
}
