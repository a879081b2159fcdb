// kxplay: a real video player as the library's host. libmpv decodes and draws the video, the
// street scene's analyser reports on its own thread, and the render loop asks the library to draw
// the overlay of the frame just put on screen. It links the library through kestrix.h alone.
#include "play_options.h"
#include "play_run.h"

int main(int argc, char** argv) {
    PlayOptions options;
    OptionTable table(argv[0], kPlayAbout, "Escape or q closes the window early.");
    addPlayOptions(table, options);
    return runCommandLine("kxplay", table, argc, argv, [&] { return runPlayer(options); });
}
