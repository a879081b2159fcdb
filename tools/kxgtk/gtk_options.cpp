/*
 * Adds the GTK player's options to a table: the shared play options, worded for a GL area, and
 * then its own --gles.
 */
#include "gtk_options.h"

const char* const kGtkAbout =
    "Plays a video file through libmpv in a GTK 4 GL area and draws the street scene's\n"
    "analytics overlay over it through libkestrix, frame by frame, keyed by the frame's number\n"
    "in decode order from 0 and its presentation time.";

const PlayerWords kAreaWords = {
    "width of the GL area in pixels (default 1280); the picture fills it",
    "height of the GL area in pixels (default 720)",
    "ticks per second of the 16-bit PTS passed with each frame (default 1000)",
    "step frames at every frame of the toolkit's clock, not at the frame rate",
    "the video (default: an ffmpeg test clip made once in the build folder\n"
    "at the area's size, --fps and --frames)"};

// Play options land in o.play, where GtkPlayer reads them. The group call comes between the two
// sets, so its heading precedes --gles only.
void addGtkOptions(OptionTable& t, GtkOptions& o) {
    addPlayOptions(t, o.play, kAreaWords);

    t.group("GTK options");
    t.flag("--gles", o.gles, true,
           "an OpenGL ES context for the area (default: GTK's desktop OpenGL)");
}
