// kxplay: a real video player as the library's host. libmpv decodes and draws the video, the
// street scene's analyser reports on its own thread, and the render loop asks the library to draw
// the overlay of the frame just put on screen. It links the library through kestrix.h alone.
#include "play_options.h"
#include "play_run.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    PlayOptions options;
    std::string message;
    switch (parsePlayOptions(argc, argv, options, message)) {
        case ParseOutcome::Help:
            std::fputs(playUsage(argv[0]).c_str(), stdout);
            return 0;
        case ParseOutcome::Error:
            std::fprintf(stderr, "kxplay: %s\n", message.c_str());
            return 2;
        case ParseOutcome::Run: break;
    }
    try {
        return runPlayer(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kxplay: %s\n", e.what());
        return 1;
    }
}
