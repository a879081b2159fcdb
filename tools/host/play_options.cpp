/*
 * Fills a player's option table in two layers: the shared host options, some with their help
 * reworded, then the player's own. The player's entries hold references to fields of the
 * PlayOptions passed in and parsing writes through them, so that object must outlive the parse.
 */
#include "play_options.h"

#include <cstdint>

void addPlayOptions(OptionTable& t, PlayOptions& o, const PlayerWords& words) {
    // Has to come first: describe() finds an option by name and does nothing when there is none,
    // so a rewording placed earlier would be lost silently.
    addHostOptions(t, o.common);
    t.describe("--width", words.width);
    t.describe("--height", words.height);
    t.describe("--frames", "frames to play (default 300; fewer when the file ends first)");
    t.describe("--fps", "frame rate of the generated clip (default 25)");
    t.describe("--pts-rate", words.ptsRate);
    t.describe("--fast", words.fast);
    t.describe("--analysis-every",
               "the analyser reports every Nth frame only (default 1); ahead of\n"
               "the picture, it runs at least N frames ahead");
    t.describe("--png", "write the last frame drawn to FILE");
    t.describe("--png-every",
               "write every Nth frame to DIR/frame-NNNNNN.png, frames counted in\n"
               "decode order from 0");
    addPlayerDefaults(t, o.common);

    t.group("Player options");
    t.path("--video", "FILE", o.video, words.video);
    t.path("--metadata", "FILE", o.metadata,
           "report FILE's analysis metadata instead of the scene's: JSON lines,\n"
           "or an ONVIF stream when it starts with '<' (kxdemo --write-metadata);\n"
           "JSON frames by number (from 0 in decode order, as an analyser counts\n"
           "the frames it decodes), ONVIF by UtcTime from its first frame; its\n"
           "shapes (unless --shapes) and rule events too");
    t.path("--shapes", "FILE", o.shapes,
           "draw the zones, tripwires and texts of FILE with the objects: a JSON\n"
           "shapes line (docs/feed-json.md) or an ONVIF analytics configuration\n"
           "(its field and line detector rules) when it starts with '<'");
    // Above 0 the lag replaces the lead with its negative: 3 makes PlayedAnalysis give its feed
    // -3, while 0 keeps analysisLead().
    t.number("--metadata-lag", "N", 0, 1000, o.metadataLag,
             "the analyser runs N frames behind the picture instead of ahead of it");
    // The lower bound keeps the default of -1 distinct from a given frame, 0 included; the upper
    // one lets the value fit the int it is cast to.
    t.number("--pause-at", "F", 0, INT32_MAX, o.pauseAt,
             "hold the picture at frame F (from 0 in decode order) ...");
    t.number("--pause-draws", "N", 0, 100000, o.pauseDraws,
             "... and draw it N more times before going on (default 0)");
    t.flag("--keep-aspect", o.keepAspect, true,
           "the picture keeps its aspect ratio, with black bars beside or above\n"
           "and below it, and the overlay follows it (default: it fills the\n"
           "window)");
}
