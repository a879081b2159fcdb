// kxplay: a real video player as the library's host. libmpv decodes and draws the video, the
// street scene's analyser reports on its own thread, and the render loop asks the library to draw
// the overlay of the frame just put on screen. It links the library through kestrix.h alone.
#include "play_options.h"
#include "play_run.h"

namespace {

const char* const kAbout =
    "Plays a video file through libmpv in an X window and draws the street scene's analytics\n"
    "overlay over it through libkestrix, frame by frame, keyed by the frame's number in decode\n"
    "order from 0 and its presentation time.";

const PlayerWords kWindowWords = {
    "window width in pixels (default 1280); the picture fills it",
    "window height in pixels (default 720)",
    "ticks per second of the 16-bit PTS passed with each frame (default\n"
    "1000). 90000 is the MPEG clock: see the README on why the library's\n"
    "tolerances want milliseconds",
    "step frames back to back instead of at the frame rate",
    "the video (default: an ffmpeg test clip made once in the build folder\n"
    "at the window size, --fps and --frames)"};

}  // namespace

int main(int argc, char** argv) {
    PlayOptions options;
    OptionTable table(argv[0], kAbout, "Escape or q closes the window early.");
    addPlayOptions(table, options, kWindowWords);
    return runCommandLine("kxplay", table, argc, argv, [&] { return runPlayer(options); });
}
